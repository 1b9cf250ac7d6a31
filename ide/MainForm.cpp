#include "ide/MainForm.h"

#include "ide/AboutBox.h"
#include "ide/CodeAssist.h"
#include "ide/DiskBar.h"
#include "ide/FindDialog.h"
#include "ide/OutputPane.h"
#include "ide/PascalLexer.h"
#include "ide/ProblemsPane.h"
#include "ide/RecentMenu.h"
#include "ide/SourceEditor.h"
#include "ide/SourceFiles.h"
#include "ide/TextFile.h"
#include "ide/preview/SWFForm.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabBar>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

namespace velkaro::ide {

namespace {

using Sci = QsciScintillaBase;

QString WithoutFolder(const QString& path) {
    return QFileInfo(path).fileName();
}

QString LineEndName(LineEnd ends) {
    switch (ends) {
    case LineEnd::CrLf: return "CR LF";
    case LineEnd::Cr: return "CR";
    default: return "LF";
    }
}

// A selection this long or longer is not taken as the search text.
constexpr int MaxSelectionForSearch = 20;

} // namespace

struct TMainForm::Actions {
    QMenu* File = nullptr;
    QMenu* View = nullptr;
    QMenu* Code = nullptr;
    QMenu* Flash = nullptr;
    QAction* New = nullptr;
    QAction* Open = nullptr;
    QAction* Save = nullptr;
    QAction* SaveAs = nullptr;
    QAction* CloseTab = nullptr;
    QAction* Quit = nullptr;
    QAction* ZoomIn = nullptr;
    QAction* ZoomOut = nullptr;
    QAction* ZoomReset = nullptr;
    QAction* CompleteWord = nullptr;
    QAction* ParameterInfo = nullptr;
    QAction* GoToDeclaration = nullptr;
    QAction* GoBack = nullptr;
    QAction* Outline = nullptr;
    QAction* Compile = nullptr;
    QAction* Run = nullptr;
    QAction* GoToError = nullptr;
    QAction* AutoRefresh = nullptr;
    QAction* UsePlayer = nullptr;
    QAction* RunWithChecks = nullptr;
    QAction* About = nullptr;
};

TMainForm::TMainForm(const QString& settingsPath, QWidget* parent)
    : QMainWindow(parent), settings_(settingsPath), files_(new TSourceFiles(this)),
      actions_(std::make_unique<Actions>()) {
    setWindowTitle(StartCaption);
    flash_ = new TFlashController(*this, this);
    CreateActions();
    CreateControls();
    CreateMenus();
    CreateDocks();
    ConnectParts();
    resize(800, 600);
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    ReadLayout();
    ShowNoFile();
}

TMainForm::~TMainForm() = default;

// ---- construction: actions, controls, menus and docks, each made in one place ----

void TMainForm::CreateActions() {
    Actions& a = *actions_;
    auto make = [this](const char* name, const QString& text, const QKeySequence& keys) {
        auto* action = new QAction(text, this);
        action->setObjectName(name);
        action->setShortcut(keys);
        return action;
    };
    a.New = make("mnNew", "&New", QKeySequence(Qt::CTRL | Qt::Key_N));
    a.Open = make("Open1", "&Open...", QKeySequence(Qt::CTRL | Qt::Key_O));
    a.Save = make("btnSave", "&Save", QKeySequence(Qt::CTRL | Qt::Key_S));
    a.SaveAs = make("mnSaveAs", "Save &As...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    a.CloseTab = make("mnCloseTab", "&Close Tab", QKeySequence(Qt::CTRL | Qt::Key_W));
    a.Quit = make("Quit1", "&Quit", QKeySequence(Qt::ALT | Qt::Key_F4));
    a.ZoomIn = make("mnZoomIn", "Zoom &In", QKeySequence(Qt::CTRL | Qt::Key_Equal));
    a.ZoomOut = make("mnZoomOut", "Zoom &Out", QKeySequence(Qt::CTRL | Qt::Key_Minus));
    a.ZoomReset = make("mnZoomReset", "&Reset Zoom", QKeySequence(Qt::CTRL | Qt::Key_0));
    a.CompleteWord = make("mnCompleteWord", "&Complete Word", QKeySequence(Qt::CTRL | Qt::Key_Space));
    a.ParameterInfo =
        make("mnParameterInfo", "&Parameter Info", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Space));
    a.GoToDeclaration = make("mnGoToDeclaration", "Go to &Declaration", QKeySequence(Qt::Key_F12));
    a.GoBack = make("mnGoBack", "&Back", QKeySequence(Qt::ALT | Qt::Key_Left));
    a.Outline = make("mnOutline", "&Outline...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    a.Compile = make("btnCompile", "&Compile", QKeySequence(Qt::CTRL | Qt::Key_F9));
    a.Run = make("btnRun", "&Run", QKeySequence(Qt::Key_F9));
    a.GoToError = make("mnGoToError", "&Go to error", QKeySequence(Qt::Key_F8));
    // Two check items of which at most one is on; both may be off. Their state is not saved.
    a.AutoRefresh = make("mnAutoRefresh", "&Auto refresh", QKeySequence());
    a.AutoRefresh->setCheckable(true);
    a.UsePlayer = make("mnUsePlayer", "Use &player", QKeySequence());
    a.UsePlayer->setCheckable(true);
    auto* group = new QActionGroup(this);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    group->addAction(a.AutoRefresh);
    group->addAction(a.UsePlayer);
    // Off by default; remembered in the settings (ReadLayout).
    a.RunWithChecks = make("mnRunWithChecks", "Run with &checks", QKeySequence());
    a.RunWithChecks->setCheckable(true);
    a.About = make("mnAbout", "?", QKeySequence());
}

void TMainForm::CreateMenus() {
    Actions& a = *actions_;
    a.File = menuBar()->addMenu("&File");
    a.File->setObjectName("mnFile");
    a.File->addAction(a.New);
    a.File->addAction(a.Open);
    recent_ = new TRecentMenu(settings_, this);
    a.File->addMenu(recent_);
    a.File->addAction(a.Save);
    a.File->addAction(a.SaveAs);
    a.File->addAction(a.CloseTab);
    a.File->addSeparator();
    a.File->addAction(a.Quit);

    a.View = menuBar()->addMenu("&View");
    a.View->setObjectName("mnView");
    a.View->addAction(a.ZoomIn);
    a.View->addAction(a.ZoomOut);
    a.View->addAction(a.ZoomReset);
    a.View->addSeparator(); // the panes follow (CreateDocks)

    a.Code = menuBar()->addMenu("C&ode");
    a.Code->setObjectName("mnCode");
    a.Code->addAction(a.CompleteWord);
    a.Code->addAction(a.ParameterInfo);
    a.Code->addSeparator();
    a.Code->addAction(a.GoToDeclaration);
    a.Code->addAction(a.GoBack);
    a.Code->addAction(a.Outline);

    a.Flash = menuBar()->addMenu("F&lash");
    a.Flash->setObjectName("mnFlash");
    a.Flash->addAction(a.Compile);
    a.Flash->addAction(a.Run);
    a.Flash->addAction(a.GoToError);
    a.Flash->addSeparator();
    a.Flash->addAction(a.AutoRefresh);
    a.Flash->addAction(a.UsePlayer);
    a.Flash->addAction(a.RunWithChecks);

    menuBar()->addAction(a.About);
}

// From the top: the tabs, the bar of a file changed on disk, the editor with the panes docked
// round it; then, from the bottom up, the error bar and the status bar.
void TMainForm::CreateControls() {
    editor_ = new TSourceEditor;
    assist_ = new TCodeAssist(
        editor_, *this,
        [this](const QString& file, int line, int column) { GoTo(file, line, column); }, this);

    tabs_ = new QTabBar;
    tabs_->setObjectName("TabControl");
    tabs_->setFocusPolicy(Qt::NoFocus);
    tabs_->setExpanding(false);
    tabs_->setDocumentMode(true);
    tabs_->setElideMode(Qt::ElideNone);
    tabs_->setUsesScrollButtons(true);

    diskBar_ = new TDiskBar;
    connect(diskBar_, &TDiskBar::Reload, this, [this] {
        if (current_) ReloadFromDisk(current_->TabIndex);
    });
    connect(diskBar_, &TDiskBar::KeepMine, this, &TMainForm::KeepMine);

    status_ = new QStatusBar;
    status_->setObjectName("StatusBar1");
    status_->setSizeGripEnabled(false);
    caretLabel_ = new QLabel;
    caretLabel_->setObjectName("CaretPosition");
    encodingLabel_ = new QLabel;
    encodingLabel_->setObjectName("Encoding");
    for (QLabel* label : {caretLabel_, encodingLabel_})
        label->setContentsMargins(6, 0, 6, 0);
    status_->addPermanentWidget(caretLabel_);
    status_->addPermanentWidget(encodingLabel_);

    errorBar_ = new QLabel;
    errorBar_->setObjectName("lbError");
    errorBar_->setStyleSheet("QLabel#lbError { background: #ff0000; color: white;"
                             " font-weight: bold; padding: 3px 6px; }");
    errorBar_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    errorBar_->setTextFormat(Qt::PlainText);
    // A long note wraps instead of widening the window.
    errorBar_->setWordWrap(true);
    errorBar_->hide();

    findDialog_ = new TFindDialog(this);
    findDialog_->setObjectName("FindDialog1");

    auto* editing = new QWidget;
    auto* editingLayout = new QVBoxLayout(editing);
    editingLayout->setContentsMargins(0, 0, 0, 0);
    editingLayout->setSpacing(0);
    editingLayout->addWidget(tabs_);
    editingLayout->addWidget(diskBar_);
    editingLayout->addWidget(editor_, 1);
    workspace_ = new QMainWindow(nullptr, Qt::Widget);
    workspace_->setObjectName("Workspace");
    workspace_->setCentralWidget(editing);
    workspace_->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    // The preview takes the whole right side; the panes at the bottom stay under the editor.
    workspace_->setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
    workspace_->setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(workspace_, 1);
    layout->addWidget(status_);
    layout->addWidget(errorBar_);
    setCentralWidget(central);
}

// The preview on the right of the workspace; the Output pane (what the movies trace) and the
// Problems pane share its bottom. Each is hidden until it has something to show.
void TMainForm::CreateDocks() {
    preview_ = new TSWFForm;
    workspace_->addDockWidget(Qt::RightDockWidgetArea, preview_);
    preview_->hide();

    output_ = new TOutputPane;
    outputDock_ = new QDockWidget("Output");
    outputDock_->setObjectName("OutputDock");
    outputDock_->setWidget(output_);
    workspace_->addDockWidget(Qt::BottomDockWidgetArea, outputDock_);
    outputDock_->hide();

    problems_ = new TProblemsPane;
    problemsDock_ = new QDockWidget("Problems");
    problemsDock_->setObjectName("ProblemsDock");
    problemsDock_->setWidget(problems_);
    workspace_->addDockWidget(Qt::BottomDockWidgetArea, problemsDock_);
    workspace_->tabifyDockWidget(outputDock_, problemsDock_);
    problemsDock_->hide();
    // Seven lines of the Output's font, as the pane had before it could be moved.
    workspace_->resizeDocks({outputDock_}, {output_->fontMetrics().lineSpacing() * 7 + 8},
                            Qt::Vertical);

    actions_->View->addAction(preview_->toggleViewAction());
    actions_->View->addAction(outputDock_->toggleViewAction());
    actions_->View->addAction(problemsDock_->toggleViewAction());
    // Floated the first time, the preview goes beside the window, or where it hides the least.
    connect(preview_, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        if (!floating || previewFloated_ || !screen()) return;
        previewFloated_ = true;
        preview_->move(
            PreviewPosition(frameGeometry(), preview_->Frame(), screen()->availableGeometry()));
    });
    for (QDockWidget* dock : {static_cast<QDockWidget*>(preview_), outputDock_, problemsDock_}) {
        connect(dock, &QDockWidget::topLevelChanged, this, &TMainForm::SaveLayout);
        connect(dock, &QDockWidget::dockLocationChanged, this, &TMainForm::SaveLayout);
    }
}

void TMainForm::ConnectParts() {
    Actions& a = *actions_;
    connect(a.New, &QAction::triggered, this, &TMainForm::NewClick);
    connect(a.Open, &QAction::triggered, this, &TMainForm::Open1Click);
    connect(a.Save, &QAction::triggered, this, &TMainForm::btnSaveClick);
    connect(a.SaveAs, &QAction::triggered, this, &TMainForm::SaveAsClick);
    connect(a.CloseTab, &QAction::triggered, this, &TMainForm::CloseTabClick);
    connect(a.Quit, &QAction::triggered, this, &QWidget::close);
    connect(a.ZoomIn, &QAction::triggered, editor_, [this] { editor_->zoomIn(); });
    connect(a.ZoomOut, &QAction::triggered, editor_, [this] { editor_->zoomOut(); });
    connect(a.ZoomReset, &QAction::triggered, editor_, [this] { editor_->SetZoom(0); });
    connect(a.CompleteWord, &QAction::triggered, assist_, &TCodeAssist::Complete);
    connect(a.ParameterInfo, &QAction::triggered, assist_, &TCodeAssist::ShowSignature);
    connect(a.GoToDeclaration, &QAction::triggered, assist_, &TCodeAssist::GoToDeclaration);
    connect(a.GoBack, &QAction::triggered, assist_, &TCodeAssist::GoBack);
    connect(a.Outline, &QAction::triggered, assist_, &TCodeAssist::ShowOutline);
    connect(assist_, &TCodeAssist::Message, status_, [this](const QString& text) {
        status_->showMessage(text, 4000);
    });
    connect(a.Compile, &QAction::triggered, flash_, &TFlashController::Compile);
    connect(a.Run, &QAction::triggered, flash_, &TFlashController::Run);
    connect(a.GoToError, &QAction::triggered, this, &TMainForm::GoToErrorClick);
    connect(a.AutoRefresh, &QAction::toggled, flash_, &TFlashController::SetAutoRefresh);
    connect(a.UsePlayer, &QAction::toggled, flash_, &TFlashController::SetUsePlayer);
    connect(a.RunWithChecks, &QAction::toggled, this, [this](bool on) {
        flash_->SetChecks(on);
        settings_.SetValue("Flash/RunWithChecks", on);
    });
    connect(a.About, &QAction::triggered, this, &TMainForm::mnAboutClick);

    connect(recent_, &TRecentMenu::Chosen, this, &TMainForm::RecentClick);
    connect(tabs_, &QTabBar::currentChanged, this, &TMainForm::TabControlChange);
    connect(files_, &TSourceFiles::DiskChanged, this, &TMainForm::DiskChanged);

    connect(editor_, &TSourceEditor::Edited, flash_, &TFlashController::SourcesChanged);
    // Every key pressed in the editor hides the error bar; Ctrl+F opens the search.
    connect(editor_, &TSourceEditor::KeyPressed, errorBar_, &QWidget::hide);
    connect(editor_, &TSourceEditor::FindRequested, this, &TMainForm::ShowFindDialog);
    connect(editor_, &QsciScintilla::cursorPositionChanged, this, &TMainForm::UpdateStatus);
    connect(editor_, &QsciScintilla::modificationChanged, this, [this] {
        if (current_) UpdateTabText(current_->TabIndex);
    });
    connect(editor_, &QsciScintillaBase::SCN_ZOOM, this,
            [this] { settings_.SetValue("View/Zoom", editor_->Zoom()); });
    connect(findDialog_, &TFindDialog::find, this, &TMainForm::FindDialog1Find);

    connect(flash_, &TFlashController::Compiled, this, &TMainForm::ShowCompiled);
    connect(flash_, &TFlashController::CompileError, this, &TMainForm::ShowCompileError);
    connect(flash_, &TFlashController::Failure, this, [this](const QString& text, bool fromMenu) {
        status_->showMessage(text.section('\n', 0, 0));
        if (fromMenu) ShowFailure(text);
    });
    connect(flash_, &TFlashController::RunStarted, output_, &QPlainTextEdit::clear);
    connect(flash_, &TFlashController::ShowMovie, this, [this](const QString& movie) {
        output_->clear();
        ShowPreview(movie);
    });
    connect(flash_, &TFlashController::PlayerNotStarted, this,
            [this](const QString& player) { status_->showMessage("Cannot start " + player); });
    connect(preview_, &TSWFForm::Trace, this,
            [this](const QString& line) { OutputLine(line, false); });
    connect(preview_, &TSWFForm::PlayerError, this,
            [this](const QString& text) { OutputLine(text, true); });
    connect(problems_, &TProblemsPane::GoTo, this, &TMainForm::GoTo);
    connect(output_, &TOutputPane::GoTo, this, &TMainForm::GoTo);
}

// The window's size and place, the panes' places and the editor's zoom, as the last session left
// them (a first start keeps the window at 800 x 600 in the middle of the screen), and whether
// movies may reach the network.
void TMainForm::ReadLayout() {
    const QByteArray geometry = settings_.Value("Window/Geometry").toByteArray();
    if (!geometry.isEmpty()) restoreGeometry(geometry);
    const QByteArray state = settings_.Value("Window/Workspace").toByteArray();
    // The panes keep their places (docked or floating, and where), hidden until they have
    // something to show.
    if (!state.isEmpty() && workspace_->restoreState(state)) {
        previewPlaced_ = previewFloated_ = true;
        for (QDockWidget* dock : {static_cast<QDockWidget*>(preview_), outputDock_, problemsDock_})
            dock->hide();
    }
    editor_->SetZoom(settings_.Value("View/Zoom", 0).toInt());
    // Whether movies in the preview and the player may reach other servers than their own (off:
    // only the files beside the movie): a setting of the file alone, "AllowNetwork=true" in its
    // [Flash] section, for a user who wants it.
    const bool allowNetwork = settings_.Value("Flash/AllowNetwork", false).toBool();
    flash_->SetAllowNetwork(allowNetwork);
    preview_->SetAllowNetwork(allowNetwork);
    actions_->RunWithChecks->setChecked(settings_.Value("Flash/RunWithChecks", false).toBool());
}

void TMainForm::SaveLayout() {
    settings_.SetValues(
        {{"Window/Geometry", saveGeometry()}, {"Window/Workspace", workspace_->saveState()}});
}

void TMainForm::OpenStartFile(const QStringList& arguments) {
    if (arguments.size() == 1) {
        OpenFile(arguments[0]);
        return;
    }
    const QStringList remembered = recent_->Paths();
    if (!remembered.isEmpty()) RecentClick(remembered.first());
}

// ---- files and tabs ----

QString TMainForm::FileName() const {
    return current_ ? current_->Path : QString();
}

bool TMainForm::OpenFile(const QString& name) {
    SaveEditorState();
    const QString path = QDir::cleanPath(QFileInfo(name).absoluteFilePath());
    const int index = files_->IndexOf(path);
    if (index < 0) {
        TextFile text;
        QString why;
        if (!LoadTextFile(path, text, why)) {
            ShowFailure("Cannot open file " + path + "\n" + why);
            return false;
        }
        TSourceFile file;
        file.Path = path;
        file.Text = std::move(text.Text);
        file.Ends = text.Ends;
        file.Encoding = text.Encoding;
        file.Stamp = text.Stamp;
        AddFile(std::move(file));
        SetDialogFolder(path);
        recent_->AddRecent(path);
    } else if (index != tabs_->currentIndex()) {
        SetDialogFolder(files_->At(index).Path);
        ShowCurrent(index);
    }
    return true;
}

// Appends a tab for a file (path empty for a new text) and shows it.
void TMainForm::AddFile(TSourceFile file) {
    const TSourceFile& added = files_->Add(std::move(file));
    {
        QSignalBlocker block(tabs_);
        tabs_->addTab(QString());
    }
    UpdateTabText(added.TabIndex);
    ShowCurrent(added.TabIndex);
    UpdateFileActions();
}

void TMainForm::ShowCurrent(int index) {
    current_ = &files_->At(index);
    RestoreEditorState();
}

void TMainForm::SaveEditorState() {
    if (current_) editor_->SaveState(*current_);
}

void TMainForm::RestoreEditorState() {
    editor_->RestoreState(*current_);
    {
        QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(current_->TabIndex);
    }
    SetCaption();
    ShowDiskBar();
    UpdateStatus();
}

void TMainForm::ShowNoFile() {
    current_ = nullptr;
    editor_->ShowNoFile();
    diskBar_->hide();
    SetCaption();
    UpdateFileActions();
    UpdateStatus();
}

void TMainForm::SetCaption() {
    if (!current_)
        setWindowTitle(StartCaption);
    else if (current_->Path.isEmpty())
        setWindowTitle(ApplicationTitle);
    else
        setWindowTitle(ApplicationTitle + " [" + WithoutFolder(current_->Path) + "]");
}

void TMainForm::SetDialogFolder(const QString& path) {
    dialogFolder_ = QFileInfo(path).path();
}

void TMainForm::UpdateFileActions() {
    const bool open = current_ != nullptr;
    actions_->Save->setEnabled(open);
    actions_->SaveAs->setEnabled(open);
    actions_->CloseTab->setEnabled(open);
    for (QAction* code : {actions_->CompleteWord, actions_->ParameterInfo,
                          actions_->GoToDeclaration, actions_->Outline})
        code->setEnabled(open);
}

// A tab is captioned with its file's name; a file deleted or changed on disk says so.
void TMainForm::UpdateTabText(int index) {
    const TSourceFile& file = files_->At(index);
    QString caption = file.Path.isEmpty() ? QString("Untitled") : WithoutFolder(file.Path);
    if (file.Disk == DiskState::Deleted) caption += " (deleted)";
    if (file.Disk == DiskState::Changed) caption += " (changed on disk)";
    tabs_->setTabText(index, caption);
    tabs_->setTabToolTip(index, file.Path);
}

// The caret's line and column, and the current file's encoding and line ends.
void TMainForm::UpdateStatus() {
    if (!current_) {
        caretLabel_->clear();
        encodingLabel_->clear();
        return;
    }
    const auto [line, column] = editor_->Caret();
    caretLabel_->setText(QString("Line %1, Column %2").arg(line).arg(column));
    const char* start =
        reinterpret_cast<const char*>(editor_->SendScintilla(Sci::SCI_GETRANGEPOINTER, 0, 3));
    const long length = editor_->SendScintilla(Sci::SCI_GETLENGTH);
    const std::string_view head(start ? start : "", start ? std::min<long>(length, 3) : 0);
    encodingLabel_->setText(EncodingName(current_->Encoding, head) + "  " +
                            LineEndName(current_->Ends));
}

void TMainForm::TabControlChange(int index) {
    if (current_ && index == current_->TabIndex) return;
    if (index < 0 || index >= files_->Count()) return;
    SaveEditorState();
    ShowCurrent(index);
}

void TMainForm::NewClick() {
    SaveEditorState();
    AddFile(TSourceFile());
}

void TMainForm::Open1Click() {
    const QString name = ChooseOpenFile();
    if (name.isEmpty()) return;
    // A file opened again by the user becomes the most recent one, also when it was open.
    if (OpenFile(name)) recent_->AddRecent(FileName());
    // With "Auto refresh" on and the preview shown, the preview follows the opened file.
    if (flash_->AutoRefresh() && preview_->isVisible()) flash_->Run();
}

void TMainForm::RecentClick(const QString& path) {
    if (OpenFile(path)) recent_->AddRecent(FileName());
}

// ---- saving and closing ----

// Writes the editor's text to path in the file's encoding. A Windows-1252 file holding a
// character the code page cannot write is written as UTF-8 once the user agrees, never with
// the character lost.
bool TMainForm::WriteCurrent(const QString& path) {
    const std::string text = editor_->Text();
    QString unwritable;
    SourceEncoding encoding = current_->Encoding;
    std::optional<QByteArray> bytes = EncodeText(text, encoding, &unwritable);
    if (!bytes) {
        if (!AskSaveAsUtf8(path, unwritable)) return false;
        encoding = SourceEncoding::Utf8;
        bytes = EncodeText(text, encoding);
    }
    QString why;
    DiskStamp stamp;
    if (!SaveTextFile(path, *bytes, why, &stamp)) {
        ShowFailure("Cannot write file " + path + "\n" + why);
        return false;
    }
    current_->Encoding = encoding;
    files_->Written(current_->TabIndex, path, stamp);
    return true;
}

bool TMainForm::btnSaveClick() {
    if (!current_) return false;
    if (current_->Path.isEmpty()) return SaveAsClick();
    // Another program's change is not written over without a question.
    if (files_->DiffersOnDisk(current_->TabIndex) && !AskOverwriteChanged(current_->Path))
        return false;
    if (!WriteCurrent(current_->Path)) return false;
    editor_->SetModified(false);
    UpdateTabText(current_->TabIndex);
    ShowDiskBar();
    UpdateStatus();
    return true;
}

bool TMainForm::SaveAsClick() {
    if (!current_) return false;
    const QString chosen = ChooseSaveFile();
    if (chosen.isEmpty()) return false;
    const QString path = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
    const int other = files_->IndexOf(path);
    if (other >= 0 && other != current_->TabIndex) {
        ShowFailure("Cannot write file " + path + "\nIt is open in another tab.");
        return false;
    }
    if (!WriteCurrent(path)) return false;
    editor_->SetModified(false);
    UpdateTabText(current_->TabIndex);
    SetDialogFolder(path);
    SetCaption();
    ShowDiskBar();
    UpdateStatus();
    return true;
}

bool TMainForm::CloseTabClick() {
    if (!current_) return false;
    if (editor_->Modified()) {
        const QMessageBox::StandardButton answer = AskSaveFile();
        if (answer == QMessageBox::Cancel) return false;
        if (answer == QMessageBox::Yes && !btnSaveClick()) return false;
    }
    const int index = current_->TabIndex;
    current_ = nullptr;
    files_->Remove(index);
    {
        QSignalBlocker block(tabs_);
        tabs_->removeTab(index);
    }
    if (files_->Count() == 0) {
        ShowNoFile();
        return true;
    }
    const int next = std::min(index, files_->Count() - 1);
    if (!files_->At(next).Path.isEmpty()) SetDialogFolder(files_->At(next).Path);
    ShowCurrent(next);
    return true;
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    SaveLayout();
    event->accept();
}

// Asks about each modified tab in turn, showing it first. Cancel, or a save that did not
// happen, keeps the window open.
bool TMainForm::FormCloseQuery() {
    SaveEditorState();
    for (int i = 0; i < files_->Count(); ++i) {
        if (!files_->At(i).Modified) continue;
        ShowCurrent(i);
        const QMessageBox::StandardButton answer = AskSaveFile();
        if (answer == QMessageBox::Cancel) return false;
        if (answer == QMessageBox::Yes && !btnSaveClick()) return false;
    }
    return true;
}

// ---- files changed on disk ----

// An unmodified tab takes its file's new text; a modified one shows the bar above the editor
// and lets the user choose. A deleted file's tab says so; Save writes it anew.
void TMainForm::DiskChanged(int index) {
    TSourceFile& file = files_->At(index);
    const bool current = &file == current_;
    const bool modified = current ? editor_->Modified() : file.Modified;
    if (file.Disk == DiskState::Changed && !modified) {
        ReloadFromDisk(index);
        return;
    }
    UpdateTabText(index);
    if (current) ShowDiskBar();
}

void TMainForm::ReloadFromDisk(int index) {
    TSourceFile& file = files_->At(index);
    TextFile text;
    QString why;
    if (!LoadTextFile(file.Path, text, why)) return; // gone again: the next look tells
    file.Encoding = text.Encoding;
    file.Ends = text.Ends;
    if (&file == current_) {
        editor_->ReplaceText(text.Text);
        editor_->UseLineEnds(text.Ends);
    } else {
        file.Text = std::move(text.Text);
        file.Modified = false;
        const int length = static_cast<int>(file.Text.size());
        file.SelStart = std::min(file.SelStart, length);
        file.SelEnd = std::min(file.SelEnd, length);
    }
    files_->Reloaded(index, text.Stamp);
    UpdateTabText(index);
    if (&file == current_) {
        ShowDiskBar();
        UpdateStatus();
    }
    flash_->SourcesChanged();
}

void TMainForm::ShowDiskBar() {
    if (!current_ || current_->Disk != DiskState::Changed) {
        diskBar_->hide();
        return;
    }
    diskBar_->ShowFor(WithoutFolder(current_->Path));
}

// The user keeps the tab's text: the file's new version counts as seen, and Save writes over it.
void TMainForm::KeepMine() {
    if (!current_) return;
    current_->Stamp = current_->Seen;
    current_->Disk = DiskState::Same;
    UpdateTabText(current_->TabIndex);
    ShowDiskBar();
}

// ---- the compiler's sources ----

TSourceSnapshot TMainForm::Snapshot() const {
    TSourceSnapshot snapshot;
    for (int i = 0; i < files_->Count(); ++i) {
        const TSourceFile& file = files_->At(i);
        if (file.Path.isEmpty()) continue;
        const bool current = &file == current_;
        snapshot.Add(
            {file.Canonical, current ? editor_->Text() : file.Text, file.Encoding, current});
    }
    return snapshot;
}

std::unique_ptr<TSourceProvider> TMainForm::FindSource(const std::string& fileName) const {
    return Snapshot().FindSource(fileName);
}

// ---- the Flash menu's results ----

void TMainForm::ShowCompiled(const QString& file, qint64 bytes, qint64 milliseconds) {
    status_->showMessage(QString("Compiled %1 in %2 ms: %3 bytes")
                             .arg(WithoutFolder(file))
                             .arg(milliseconds)
                             .arg(bytes));
    problems_->ClearProblems();
}

// A compile error: its message in the status bar and the Problems pane; from a menu command the
// editor goes to its file (opening a unit's tab), line and column, and the bar shows it; from
// Auto refresh only the bar, leaving the caret and the tab where the user types.
void TMainForm::ShowCompileError(const CompilerException& e, bool fromMenu) {
    status_->showMessage(QString("Error in %1, line %2, column %3")
                             .arg(QString::fromStdString(e.FileName))
                             .arg(e.Line)
                             .arg(e.Column));
    problems_->ShowError(e);
    if (problemsDock_->isHidden()) problemsDock_->show();
    problemsDock_->raise();
    if (fromMenu) {
        if (!OpenFile(QString::fromStdString(e.FileName))) return;
        // The bar first: the caret is then scrolled into view in the editor's new height.
        ShowErrorBar(QString::fromStdString(e.what()), e.Notes);
        editor_->MoveCaretTo(e.Line, e.Column, current_->Encoding == SourceEncoding::Windows1252);
    } else {
        ShowErrorBar(QString::fromStdString(e.what()), e.Notes);
    }
}

void TMainForm::GoTo(const QString& file, int line, int column) {
    if (!OpenFile(file)) return;
    editor_->MoveCaretTo(line, column, current_->Encoding == SourceEncoding::Windows1252);
}

void TMainForm::GoToErrorClick() {
    problems_->GoToError();
}

// The error bar: the message on its first line, then each of its notes on a line of its own.
void TMainForm::ShowErrorBar(const QString& message, const std::vector<Note>& notes) {
    QString text = message;
    for (const Note& note : notes)
        text += "\nnote: " + QString::fromStdString(note.Text);
    errorBar_->setText(text);
    errorBar_->show();
    // The bar's lines take their height from the editor: laid out now, the line being worked on
    // is kept in view.
    centralWidget()->layout()->activate();
    editor_->ensureCursorVisible();
}

// The movie in the preview, which is shown. Docked the first time, it takes the stage's width
// beside the editor, the window growing by as much when the screen has room. Floating, the
// preview keeps the focus when it has just appeared; else the main window gets it back.
void TMainForm::ShowPreview(const QString& movie) {
    preview_->LoadMovie(movie);
    const bool wasVisible = preview_->isVisible();
    if (!wasVisible) {
        preview_->show();
        if (!previewPlaced_ && !preview_->isFloating()) MakeRoomForPreview();
    }
    previewPlaced_ = true;
    if (!preview_->isFloating()) return;
    if (wasVisible)
        activateWindow();
    else
        preview_->activateWindow();
}

// The preview beside the editor, the stage at 100 % when the screen has room: the window grows
// by the preview's width (the editor keeps its own) and, when the stage lacks height, by that
// much, moving to stay on the screen. Measured once the preview has been laid out.
void TMainForm::MakeRoomForPreview() {
    const QSize before = size();
    QTimer::singleShot(0, this, [this, before] {
        const QSize chrome = preview_->size() - preview_->StageArea();
        const QSize wanted = preview_->Frame() + chrome;
        QScreen* screen = this->screen();
        if (screen && !isMaximized() && !isFullScreen()) {
            const QRect free = screen->availableGeometry();
            const QMargins decoration(geometry().left() - frameGeometry().left(),
                                      geometry().top() - frameGeometry().top(),
                                      frameGeometry().right() - geometry().right(),
                                      frameGeometry().bottom() - geometry().bottom());
            const QSize room = free.size() - QSize(decoration.left() + decoration.right(),
                                                   decoration.top() + decoration.bottom());
            const QSize grown(std::min(before.width() + wanted.width(), room.width()),
                              std::min(height() + std::max(wanted.height() - preview_->height(), 0),
                                       room.height()));
            QRect frame(geometry().topLeft(), grown);
            frame.moveLeft(std::clamp(frame.left(), free.left() + decoration.left(),
                                      free.right() - decoration.right() - grown.width() + 1));
            frame.moveTop(std::clamp(frame.top(), free.top() + decoration.top(),
                                     free.bottom() - decoration.bottom() - grown.height() + 1));
            setGeometry(frame);
        }
        // Once the window has its size; the editor keeps at least half of the workspace.
        QTimer::singleShot(0, this, [this, wanted] {
            workspace_->resizeDocks({preview_}, {std::min(wanted.width(), workspace_->width() / 2)},
                                    Qt::Horizontal);
        });
    });
}

// One line of the preview's output; the pane appears with its first line.
void TMainForm::OutputLine(const QString& text, bool error) {
    output_->AddLine(text, error);
    if (outputDock_->isHidden()) {
        outputDock_->show();
        outputDock_->raise();
    }
}

QStringList TMainForm::OutputText() const {
    return output_->Lines();
}

// ---- search ----

void TMainForm::ShowFindDialog() {
    const QString selected = editor_->selectedText();
    if (selected.size() < MaxSelectionForSearch) findDialog_->SetFindText(selected);
    findDialog_->show();
    findDialog_->raise();
    findDialog_->activateWindow();
}

void TMainForm::FindDialog1Find() {
    const QString what = findDialog_->FindText();
    if (what.isEmpty()) return;
    if (!editor_->FindFromCaret(what, findDialog_->MatchCase(), findDialog_->WholeWord(),
                                findDialog_->Down()))
        ShowMessage(what + " not found");
}

void TMainForm::mnAboutClick() {
    TAboutBox box(this);
    box.exec();
}

// ---- the user's answers ----

QMessageBox::StandardButton TMainForm::AskSaveFile() {
    // Enter answers Yes, and Escape counts as Cancel, so dismissing the question closes nothing.
    return QMessageBox::question(this, "Confirm", "Save file ?",
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                 QMessageBox::Yes);
}

bool TMainForm::AskOverwriteChanged(const QString& path) {
    return QMessageBox::warning(this, ApplicationTitle,
                                path + "\nhas been changed on disk by another program since it was "
                                       "read. Write the editor's text over it?",
                                QMessageBox::Save | QMessageBox::Cancel,
                                QMessageBox::Cancel) == QMessageBox::Save;
}

bool TMainForm::AskSaveAsUtf8(const QString& path, const QString& character) {
    return QMessageBox::question(this, ApplicationTitle,
                                 path + " is written in Windows-1252, which has no " + character +
                                     ".\nWrite the file as UTF-8?",
                                 QMessageBox::Yes | QMessageBox::Cancel,
                                 QMessageBox::Cancel) == QMessageBox::Yes;
}

void TMainForm::ShowMessage(const QString& text) {
    QMessageBox::information(this, ApplicationTitle, text);
}

void TMainForm::ShowFailure(const QString& text) {
    QMessageBox::critical(this, ApplicationTitle, text);
}

QString TMainForm::ChooseOpenFile() {
    QFileDialog dialog(this, "Open");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({"Velkaro (*.pas)", "All files (*.*)"});
    dialog.setDefaultSuffix("pas");
    if (!dialogFolder_.isEmpty()) dialog.setDirectory(dialogFolder_);
    // An empty string means that nothing was chosen, and Open1Click then leaves everything as it
    // is.
    if (dialog.exec() != QDialog::Accepted) return QString();
    return dialog.selectedFiles().value(0);
}

QString TMainForm::ChooseSaveFile() {
    QFileDialog dialog(this, "Save As");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({"Pascal Source (*.pas)", "All files (*.*)"});
    // A name typed without a suffix gets this one: demo becomes demo.pas.
    dialog.setDefaultSuffix("pas");
    if (!dialogFolder_.isEmpty()) dialog.setDirectory(dialogFolder_);
    if (dialog.exec() != QDialog::Accepted) return QString();
    return dialog.selectedFiles().value(0);
}

} // namespace velkaro::ide
