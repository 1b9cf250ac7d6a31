// The main window on Qt's offscreen platform: tabs, the shared editor, recent files, search,
// saving and closing. Dialogs are answered by the test form in place of the user.
#include "ide/FindDialog.h"
#include "ide/MainForm.h"

#include <Qsci/qsciscintilla.h>

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <deque>

using namespace velkaro::ide;

namespace {

// A main window whose questions are answered from a list and whose messages are recorded.
class TestForm : public TMainForm {
  public:
    using TMainForm::TMainForm;
    std::deque<QMessageBox::StandardButton> Answers;
    int Asked = 0;
    QStringList AskedFiles; // the file shown at each question
    QStringList Messages;
    QStringList Failures;
    QString OpenName, SaveName;

    QMessageBox::StandardButton AskSaveFile() override {
        ++Asked;
        AskedFiles << FileName();
        if (Answers.empty()) return QMessageBox::Cancel;
        auto answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    void ShowMessage(const QString& text) override { Messages << text; }
    void ShowFailure(const QString& text) override { Failures << text; }
    QString ChooseOpenFile() override { return OpenName; }
    QString ChooseSaveFile() override { return SaveName; }
};

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

class MainFormTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QString Settings() const { return dir_.filePath("ide.ini"); }

  private slots:
    void init() { QFile::remove(Settings()); }

    void StartsEmptyWithTheStartCaption() {
        TestForm form(Settings());
        form.OpenStartFile({});
        QCOMPARE(form.windowTitle(), QString("Velkaro IDE 12.05.20"));
        QCOMPARE(form.TabControl->count(), 0);
        QVERIFY(form.FileName().isEmpty());
        QVERIFY(!form.mnuRecent->isEnabled());
        QVERIFY(form.SynEdit1->isReadOnly());
        QVERIFY(form.lbError->isHidden());
    }

    void MenusHoldTheEntriesInOrder() {
        TestForm form(Settings());
        QStringList file, flash;
        for (QAction* a : form.mnFile->actions())
            file << (a->isSeparator() ? "-" : a->text() + " " + a->shortcut().toString());
        for (QAction* a : form.mnFlash->actions())
            flash << (a->isSeparator() ? "-" : a->text() + " " + a->shortcut().toString());
        QCOMPARE(file, QStringList({"&New Ctrl+N", "&Open... Ctrl+O", "&Recent Files ",
                                    "&Save Ctrl+S", "Save &As... Ctrl+Shift+S", "&Close Tab Ctrl+W",
                                    "-", "&Quit Alt+F4"}));
        QCOMPARE(flash, QStringList({"&Compile Ctrl+F9", "&Run F9", "-", "&Auto refresh ",
                                     "Use &player "}));
        // The two check items: at most one on, both may be off.
        form.mnAutoRefresh->trigger();
        QVERIFY(form.mnAutoRefresh->isChecked());
        form.mnUsePlayer->trigger();
        QVERIFY(form.mnUsePlayer->isChecked() && !form.mnAutoRefresh->isChecked());
        form.mnUsePlayer->trigger();
        QVERIFY(!form.mnUsePlayer->isChecked() && !form.mnAutoRefresh->isChecked());
    }

    void OpensTheCommandLineFile() {
        WriteAll(Path("Hello.pas"), "program Hello;\nbegin\nend.\n");
        TestForm form(Settings());
        form.OpenStartFile({Path("Hello.pas")});
        QCOMPARE(form.windowTitle(), QString("Velkaro Editor 12.05.20 [Hello.pas]"));
        QCOMPARE(form.TabControl->count(), 1);
        QCOMPARE(form.TabControl->tabText(0), QString("Hello.pas"));
        QCOMPARE(form.FileName(), Path("Hello.pas"));
        QCOMPARE(form.SynEdit1->text(), QString("program Hello;\nbegin\nend.\n"));
        QVERIFY(!form.EditorModified());
        QVERIFY(form.mnuRecent->isEnabled());
    }

    void SaveWritesTheTextAndClearsTheModifiedFlag() {
        WriteAll(Path("Save.pas"), "program Save;\nbegin\nend.\n");
        TestForm form(Settings());
        QVERIFY(form.OpenFile(Path("Save.pas")));
        form.SynEdit1->insertAt("{ edited }\n", 1, 0);
        QVERIFY(form.EditorModified());
        QVERIFY(form.btnSaveClick());
        QVERIFY(!form.EditorModified());
        QCOMPARE(ReadAll(Path("Save.pas")), QByteArray("program Save;\n{ edited }\nbegin\nend.\n"));
        QVERIFY(form.Failures.isEmpty());
    }
};

QTEST_MAIN(MainFormTest)
#include "mainform_test.moc"
