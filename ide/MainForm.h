// The main window: the menu, the source tabs sharing one editor, the recent-files list, the
// search, the status bar and the red error bar in which compile errors appear. It also answers
// the compiler's question whether a unit's source is open in a tab.
#pragma once

#include "compiler/Compilation.h"
#include "compiler/Compiler.h"
#include "compiler/CompileEntry.h"
#include "compiler/Source.h"
#include "ide/SourceFile.h"

#include <QMainWindow>
#include <QMessageBox>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSettings;
class QStatusBar;
class QTabBar;
class QTimer;
class QsciScintilla;

namespace velkaro::ide {

class TFindDialog;
class TPascalLexer;
class TSWFForm;

class TMainForm : public QMainWindow, public OpenSources {
    Q_OBJECT
  public:
    // The caption before a file is opened, and the application title that names the window
    // once one is.
    static inline const QString StartCaption = "Velkaro IDE 12.05.20";
    static inline const QString ApplicationTitle = "Velkaro Editor 12.05.20";

    // Reads the recent-files list from the settings file at settingsPath.
    explicit TMainForm(const QString& settingsPath, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The start: opens the one file named on the command line, or else the most recent
    // remembered file that still exists.
    void OpenStartFile(const QStringList& arguments);

    // Opens name in a new tab, or switches to its tab when it is already open. Answers false
    // (after saying why) when the file cannot be opened; nothing has changed then.
    bool OpenFile(const QString& name);
    void SaveEditorState();
    void RestoreEditorState();
    void AddRecent(const QString& name);

    // An open tab's source for the compiler: the editor's live lines for the current tab,
    // the stored text for another, none when the file is not open.
    std::unique_ptr<TSourceProvider> FindSource(const std::string& fileName) const override;

    // What the compile commands work on.
    const QString& FileName() const { return FFileName; } // empty while the text has no name
    std::vector<std::string> EditorLines() const;
    std::string EditorText() const;
    CompileOptions EditorCompileOptions() const; // units are looked for in the tabs first
    bool EditorModified() const;
    void SetEditorModified(bool modified);
    // The red bar with a compile error's message, and its notes after it.
    void ShowErrorBar(const QString& message, const std::vector<Note>& notes = {});

    // The preview: the movie file is loaded into the preview window, which is shown.
    void ShowPreview(const QString& movie);
    // What the movies in the preview traced, one entry a line, since the last Run.
    QStringList OutputText() const;
    int CompileCount() const { return compileCount_; } // compiles since the window was made
    bool ChangedSinceRefresh() const { return changedSinceRefresh_; }
    const QList<qint64>& PlayerProcesses() const { return playerProcesses_; } // started players

    int FileCount() const { return static_cast<int>(FFiles.size()); }
    QString FilePath(int index) const { return FFiles.at(index).Path; }
    const TSourceFile* SourceFile(int index) const { return FFiles.at(index).File.get(); }
    const TSourceFile* Current() const { return FCurrent; }

    // The controls.
    QsciScintilla* SynEdit1 = nullptr;
    TPascalLexer* SynPasSyn1 = nullptr;
    QTabBar* TabControl = nullptr;
    QLabel* lbError = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    TFindDialog* FindDialog1 = nullptr;
    QMenu* mnFile = nullptr;
    QMenu* mnuRecent = nullptr;
    QMenu* mnFlash = nullptr;
    QAction* mnNew = nullptr;
    QAction* Open1 = nullptr;
    QAction* btnSave = nullptr;
    QAction* mnSaveAs = nullptr;
    QAction* mnCloseTab = nullptr;
    QAction* Quit1 = nullptr;
    QAction* btnCompile = nullptr;
    QAction* btnRun = nullptr;
    QAction* mnAutoRefresh = nullptr;
    QAction* mnUsePlayer = nullptr;
    QAction* mnAbout = nullptr;
    TSWFForm* SWFForm = nullptr;      // the preview window
    QPlainTextEdit* Output = nullptr; // the preview's trace lines and player errors

  public slots:
    void NewClick();
    void Open1Click();
    bool btnSaveClick(); // answers whether the text was written
    bool SaveAsClick();
    bool CloseTabClick(); // answers whether the tab was closed
    void Quit1Click();
    void btnCompileClick(QAction* sender);
    void IdleRefresh();
    void mnAboutClick();
    void TabControlChange(int index);
    void RecentClick(QAction* entry);
    void ShowFindDialog();
    void FindDialog1Find();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The window's questions and messages to the user, each in one place.
    virtual QMessageBox::StandardButton AskSaveFile();
    virtual void ShowMessage(const QString& text);
    virtual void ShowFailure(const QString& text);
    virtual QString ChooseOpenFile();
    virtual QString ChooseSaveFile();

  private:
    struct FileEntry {
        QString Path; // empty for a new text that has no name yet
        std::unique_ptr<TSourceFile> File;
    };

    void CreateActions();
    void CreateMenus();
    void CreateControls();
    void ReadSettings(const QString& settingsPath);
    void AddRecentEntry(const QString& path, QAction* before);
    bool FormCloseQuery();
    int IndexOf(const QString& path) const;
    void AddFile(const QString& path, TSourceFile file, const QString& caption);
    void ShowNoFile();
    bool WriteEditor(const QString& path);
    void Rename(const QString& path);
    void SetCaption();
    void SetDialogFolder(const QString& path);
    void UpdateFileActions();
    void WriteSettings(const QString& key, const QString& value);
    // The Flash menu's work (FlashMenu.cpp).
    void CreatePreview();
    void ClearOutput();
    void OutputLine(const QString& text, bool error);
    void MoveCaretTo(int line, int column);
    void ShowCompiled(const CompileResult& result, qint64 milliseconds);
    void ShowCompileError(const CompilerException& e);
    void StartPlayer(const QString& movie);

    std::unique_ptr<QSettings> FIniFile;
    bool settingsUsable_ = true; // false when a bad settings file could not be moved aside
    QString FFileName;
    std::vector<FileEntry> FFiles;
    TSourceFile* FCurrent = nullptr;
    QString dialogFolder_;
    bool forcedModified_ = false; // the current tab came back modified: the editor's own
                                  // flag does not survive putting its text back
    QTimer* idleTimer_ = nullptr;
    bool changedSinceRefresh_ = false; // the text changed since the last automatic compile
    int compileCount_ = 0;
    bool previewPlaced_ = false; // the preview has been put beside the window once
    QList<qint64> playerProcesses_;
};

} // namespace velkaro::ide
