// The main window: the menus, the source tabs sharing one editor, the docked panes (the
// preview, the Output and the Problems), the status bar and the red error bar in which compile
// errors appear. The tabs' files are a TSourceFiles, the editor a TSourceEditor, the recent files
// a TRecentMenu and the Flash menu's work a TFlashController; the window puts them together and
// answers the compiler's question whether a unit's source is open in a tab.
#pragma once

#include "compiler/Compile.h"
#include "compiler/OpenSources.h"
#include "ide/FlashController.h"
#include "ide/SettingsFile.h"

#include <QMainWindow>
#include <QMessageBox>

#include <memory>
#include <string>

class QAction;
class QDockWidget;
class QLabel;
class QStatusBar;
class QTabBar;

namespace velkaro::ide {

class TCodeAssist;
class TDiskBar;
class TFindDialog;
class TOutputPane;
class TProblemsPane;
class TRecentMenu;
class TSWFForm;
class TSourceEditor;
class TSourceFiles;
struct TSourceFile;

class TMainForm : public QMainWindow, public OpenSources, public TCompileSources {
    Q_OBJECT
  public:
    // The caption before a file is opened, and the application title that names the window
    // once one is.
    static inline const QString StartCaption = "Velkaro IDE 12.05.20";
    static inline const QString ApplicationTitle = "Velkaro Editor 12.05.20";

    // Reads the settings file at settingsPath: the recent files, the window's layout, the zoom.
    explicit TMainForm(const QString& settingsPath, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The start: opens the one file named on the command line, or else the most recent
    // remembered file that still exists.
    void OpenStartFile(const QStringList& arguments);

    // Opens name in a new tab, or switches to its tab when it is already open. Answers false
    // (after saying why) when the file cannot be opened; nothing has changed then.
    bool OpenFile(const QString& name);

    // An open tab's source for the compiler: the editor's live lines for the current tab,
    // the stored text for another, none when the file is not open.
    std::unique_ptr<TSourceProvider> FindSource(const std::string& fileName) const override;
    // What the compile commands work on.
    QString MainFile() const override { return FileName(); }
    TSourceSnapshot Snapshot() const override;

    QString FileName() const; // the current tab's file; empty while the text has no name
    // The red bar with a compile error's message, and its notes after it.
    void ShowErrorBar(const QString& message, const std::vector<Note>& notes = {});
    // What the movies in the preview traced, one entry a line, since the last Run.
    QStringList OutputText() const;

    // The parts the window is made of.
    TSourceEditor* Editor() const { return editor_; }
    TSourceFiles& Files() const { return *files_; }
    TFlashController& Flash() const { return *flash_; }
    TRecentMenu* RecentMenu() const { return recent_; }
    TSWFForm* Preview() const { return preview_; }
    TProblemsPane* Problems() const { return problems_; }
    TCodeAssist* Assist() const { return assist_; }
    const TSourceFile* Current() const { return current_; }

  public slots:
    void NewClick();
    void Open1Click();
    bool btnSaveClick(); // answers whether the text was written
    bool SaveAsClick();
    bool CloseTabClick(); // answers whether the tab was closed
    void GoToErrorClick();

  protected:
    void closeEvent(QCloseEvent* event) override;

    // The window's questions and messages to the user, each in one place.
    virtual QMessageBox::StandardButton AskSaveFile();
    // Save over a file another program changed since it was read: answers whether to write.
    virtual bool AskOverwriteChanged(const QString& path);
    // Save of a Windows-1252 text holding a character the code page cannot write: answers
    // whether to write it as UTF-8.
    virtual bool AskSaveAsUtf8(const QString& path, const QString& character);
    virtual void ShowMessage(const QString& text);
    virtual void ShowFailure(const QString& text);
    virtual QString ChooseOpenFile();
    virtual QString ChooseSaveFile();

  private:
    struct Actions; // the menu commands

    void CreateActions();
    void CreateMenus();
    void CreateControls();
    void CreateDocks();
    void ConnectParts();
    void ReadLayout();
    void SaveLayout();

    void SaveEditorState();
    void RestoreEditorState();
    void ShowCurrent(int index);
    void AddFile(TSourceFile file);
    void ShowNoFile();
    bool WriteCurrent(const QString& path);
    bool FormCloseQuery();
    void TabControlChange(int index);
    void RecentClick(const QString& path);
    void SetCaption();
    void SetDialogFolder(const QString& path);
    void UpdateFileActions();
    void UpdateTabText(int index);
    void UpdateStatus();

    // Files changed on disk by another program.
    void DiskChanged(int index);
    void ReloadFromDisk(int index);
    void ShowDiskBar();
    void KeepMine();

    // The Flash menu's results.
    void ShowCompiled(const QString& file, qint64 bytes, qint64 milliseconds);
    void ShowCompileError(const CompilerException& e, bool fromMenu);
    void ShowPreview(const QString& movie);
    void MakeRoomForPreview();
    void GoTo(const QString& file, int line, int column);
    void OutputLine(const QString& text, bool error);

    void ShowFindDialog();
    void FindDialog1Find();
    void mnAboutClick();

    TSettingsFile settings_;
    TSourceFiles* files_;
    TSourceEditor* editor_ = nullptr;
    TRecentMenu* recent_ = nullptr;
    TFlashController* flash_ = nullptr;
    TCodeAssist* assist_ = nullptr;
    TSWFForm* preview_ = nullptr;
    TProblemsPane* problems_ = nullptr;
    TFindDialog* findDialog_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QLabel* errorBar_ = nullptr;
    TDiskBar* diskBar_ = nullptr;
    QStatusBar* status_ = nullptr;
    QLabel* caretLabel_ = nullptr;
    QLabel* encodingLabel_ = nullptr;
    TOutputPane* output_ = nullptr;
    QMainWindow* workspace_ = nullptr; // the tabs and the editor, with the panes docked round
    QDockWidget* outputDock_ = nullptr;
    QDockWidget* problemsDock_ = nullptr;
    std::unique_ptr<Actions> actions_;

    TSourceFile* current_ = nullptr;
    QString dialogFolder_;
    bool previewPlaced_ = false;  // the preview has been shown docked once (or had a place)
    bool previewFloated_ = false; // it has been floated once (or had a place)
};

} // namespace velkaro::ide
