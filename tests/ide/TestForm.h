// The main window under test: its questions are answered from a list, its messages recorded,
// and its file dialogs answer names the test sets. Its controls are found as a user finds them:
// by their names.
#pragma once

#include "ide/FindDialog.h"
#include "ide/FlashController.h"
#include "ide/MainForm.h"
#include "ide/RecentMenu.h"
#include "ide/SourceEditor.h"
#include "ide/SourceFiles.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>

#include <deque>
#include <unistd.h>

namespace velkaro::ide {

class TestForm : public TMainForm {
  public:
    using TMainForm::TMainForm;
    std::deque<QMessageBox::StandardButton> Answers; // Cancel once they run out
    QStringList AskedFiles;                          // the file shown at each question
    std::deque<bool> OverwriteAnswers;               // no once they run out
    QStringList OverwriteAsked;                      // the file of each question
    std::deque<bool> Utf8Answers;                    // no once they run out
    QStringList Utf8Asked;                           // the character of each question
    QStringList Messages;
    QStringList Failures;
    QString OpenName, SaveName;

    QAction* Act(const char* name) const { return Find<QAction>(name); }
    QMenu* Menu(const char* name) const { return Find<QMenu>(name); }
    QTabBar* Tabs() const { return Find<QTabBar>("TabControl"); }
    QLabel* ErrorBar() const { return Find<QLabel>("lbError"); }
    QStatusBar* Status() const { return Find<QStatusBar>("StatusBar1"); }
    TFindDialog* FindDlg() const { return Find<TFindDialog>("FindDialog1"); }
    QPlainTextEdit* OutputPane() const { return Find<QPlainTextEdit>("Output"); }
    QWidget* DiskBar() const { return Find<QWidget>("DiskBar"); }
    template <class T> T* Find(const char* name) const {
        T* found = findChild<T*>(name);
        if (!found) qFatal("no control named %s", name);
        return found;
    }

    QMessageBox::StandardButton AskSaveFile() override {
        AskedFiles << FileName();
        if (Answers.empty()) return QMessageBox::Cancel;
        auto answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    bool AskOverwriteChanged(const QString& path) override {
        OverwriteAsked << path;
        return Take(OverwriteAnswers);
    }
    bool AskSaveAsUtf8(const QString&, const QString& character) override {
        Utf8Asked << character;
        return Take(Utf8Answers);
    }
    static bool Take(std::deque<bool>& answers) {
        if (answers.empty()) return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void ShowMessage(const QString& text) override { Messages << text; }
    void ShowFailure(const QString& text) override { Failures << text; }
    QString ChooseOpenFile() override { return OpenName; }
    QString ChooseSaveFile() override { return SaveName; }
};

inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A small tmpfs mounted on a folder for the life of the object; needs root and the right to
// mount (a container may refuse it). Mounted() tells whether it worked.
class TmpfsMount {
  public:
    TmpfsMount(const QString& folder, const QString& options) : folder_(folder) {
        if (geteuid() != 0) return;
        mounted_ = Run({"-t", "tmpfs", "-o", options, "tmpfs", folder});
    }
    ~TmpfsMount() {
        if (mounted_) QProcess::execute("umount", {"-l", folder_});
    }
    bool Mounted() const { return mounted_; }
    bool MakeReadOnly() { return Run({"-o", "remount,ro", folder_}); }

  private:
    static bool Run(const QStringList& args) {
        QProcess p;
        p.start("mount", args);
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }
    QString folder_;
    bool mounted_ = false;
};

} // namespace velkaro::ide
