/*
 * Runs the editor's main window, in which one text control serves several open files, shown as
 * tabs. FCurrent and FFileName stand for the tab on view, and FFiles holds the records of the open
 * files. OpenFile, NewClick and TabControlChange first copy the control into the old record with
 * SaveEditorState, then move FCurrent, and RestoreEditorState fills the control from the new
 * record. A file's place in FFiles, its TabIndex and its tab's index in the bar must stay equal.
 * Saving and closing return a bool, so a cancelled question or a failed write stops the caller
 * too.
 */
#include "ide/MainForm.h"

#include "compiler/Source.h"
#include "ide/AboutBox.h"
#include "ide/FindDialog.h"
#include "ide/PascalLexer.h"
#include "ide/RecentFiles.h"
#include "ide/TextFile.h"
#include "ide/preview/SWFForm.h"

#include <Qsci/qsciscintilla.h>

#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabBar>
#include <QVBoxLayout>

namespace velkaro::ide {

namespace {

using Sci = QsciScintillaBase;

QsciScintilla::EolMode EolModeOf(LineEnd ends) {
    switch (ends) {
    case LineEnd::CrLf: return QsciScintilla::EolWindows;
    case LineEnd::Cr: return QsciScintilla::EolMac;
    default: return QsciScintilla::EolUnix;
    }
}

QString WithoutFolder(const QString& path) {
    return QFileInfo(path).fileName();
}

// A path as a menu caption: '&' would otherwise mark an accelerator.
QString MenuCaption(const QString& path) {
    // QString::replace changes the string in place, hence the copy. The name a&b.pas becomes
    // a&&b.pas and is drawn as a&b.pas; AddRecentEntry keeps the plain path as the action's data.
    QString caption = path;
    return caption.replace('&', "&&");
}

// A selection this long or longer is not taken as the search text.
constexpr int MaxSelectionForSearch = 20;

} // namespace

// The order matters: the menus take the actions, the preview made by CreateControls connects to
// the editor and to mnAutoRefresh, and ReadSettings fills the Recent Files menu. ShowNoFile comes
// last, since it touches the editor and the save and close actions.
TMainForm::TMainForm(const QString& settingsPath, QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(StartCaption);
    CreateActions();
    CreateMenus();
    CreateControls();
    ReadSettings(settingsPath);
    resize(800, 600);
    // Centres the size just set: an available area of 1920 by 1080 at the origin has its centre at
    // 959, 539 and the window has its own at 399, 299, which gives the position 560, 240.
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    ShowNoFile();
}

TMainForm::~TMainForm() = default;

// ---- construction: actions, menus, controls and settings, each made in one place ----

void TMainForm::CreateActions() {
    mnNew = new QAction("&New", this);
    mnNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(mnNew, &QAction::triggered, this, &TMainForm::NewClick);

    Open1 = new QAction("&Open...", this);
    Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(Open1, &QAction::triggered, this, &TMainForm::Open1Click);

    btnSave = new QAction("&Save", this);
    btnSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(btnSave, &QAction::triggered, this, &TMainForm::btnSaveClick);

    mnSaveAs = new QAction("Save &As...", this);
    mnSaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(mnSaveAs, &QAction::triggered, this, &TMainForm::SaveAsClick);

    mnCloseTab = new QAction("&Close Tab", this);
    mnCloseTab->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(mnCloseTab, &QAction::triggered, this, &TMainForm::CloseTabClick);

    Quit1 = new QAction("&Quit", this);
    Quit1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    connect(Quit1, &QAction::triggered, this, &TMainForm::Quit1Click);

    btnCompile = new QAction("&Compile", this);
    btnCompile->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F9));
    connect(btnCompile, &QAction::triggered, this, [this] { btnCompileClick(btnCompile); });

    btnRun = new QAction("&Run", this);
    btnRun->setShortcut(QKeySequence(Qt::Key_F9));
    connect(btnRun, &QAction::triggered, this, [this] { btnCompileClick(btnRun); });

    // Two check items of which at most one is on; both may be off. Their state is not saved.
    mnAutoRefresh = new QAction("&Auto refresh", this);
    mnAutoRefresh->setCheckable(true);
    mnUsePlayer = new QAction("Use &player", this);
    mnUsePlayer->setCheckable(true);
    auto* group = new QActionGroup(this);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    group->addAction(mnAutoRefresh);
    group->addAction(mnUsePlayer);

    mnAbout = new QAction("?", this);
    connect(mnAbout, &QAction::triggered, this, &TMainForm::mnAboutClick);
}

void TMainForm::CreateMenus() {
    mnFile = menuBar()->addMenu("&File");
    mnFile->addAction(mnNew);
    mnFile->addAction(Open1);
    mnuRecent = mnFile->addMenu("&Recent Files");
    // One connection serves the whole submenu: QMenu::triggered passes the chosen action, so
    // entries added or moved later need no connection of their own.
    connect(mnuRecent, &QMenu::triggered, this, &TMainForm::RecentClick);
    mnFile->addAction(btnSave);
    mnFile->addAction(mnSaveAs);
    mnFile->addAction(mnCloseTab);
    mnFile->addSeparator();
    mnFile->addAction(Quit1);

    mnFlash = menuBar()->addMenu("F&lash");
    mnFlash->addAction(btnCompile);
    mnFlash->addAction(btnRun);
    mnFlash->addSeparator();
    mnFlash->addAction(mnAutoRefresh);
    mnFlash->addAction(mnUsePlayer);

    menuBar()->addAction(mnAbout);
}

void TMainForm::CreateControls() {
    SynEdit1 = new QsciScintilla;
    // The text is kept as UTF-8, so EditorText returns UTF-8 bytes, positions count bytes, and
    // FindDialog1Find must convert its search text likewise.
    SynEdit1->setUtf8(true);
    SynPasSyn1 = new TPascalLexer(SynEdit1);
    SynEdit1->setLexer(SynPasSyn1);
    SynEdit1->setFont(EditorFont());
    SynEdit1->setMarginsFont(EditorFont(11));
    SynEdit1->setMarginType(0, QsciScintilla::NumberMargin);
    SynEdit1->setMarginWidth(0, "00000");
    SynEdit1->setMarginLineNumbers(0, true);
    SynEdit1->setMarginsBackgroundColor(QColor(0xF0, 0xF0, 0xF0));
    SynEdit1->setMarginsForegroundColor(QColor(0x60, 0x60, 0x60));
    SynEdit1->setFolding(QsciScintilla::NoFoldStyle);
    SynEdit1->setWrapMode(QsciScintilla::WrapNone);
    SynEdit1->setBraceMatching(QsciScintilla::SloppyBraceMatch);
    SynEdit1->setAutoIndent(true);
    SynEdit1->setIndentationsUseTabs(false);
    SynEdit1->setTabWidth(2);
    // The horizontal scroll bar follows the longest line shown, not a fixed width.
    SynEdit1->SendScintilla(Sci::SCI_SETSCROLLWIDTH, 1);
    SynEdit1->SendScintilla(Sci::SCI_SETSCROLLWIDTHTRACKING, 1);
    SynEdit1->installEventFilter(this);

    TabControl = new QTabBar;
    TabControl->setFocusPolicy(Qt::NoFocus);
    TabControl->setExpanding(false);
    TabControl->setDocumentMode(true);
    TabControl->setElideMode(Qt::ElideNone);
    TabControl->setUsesScrollButtons(true);
    connect(TabControl, &QTabBar::currentChanged, this, &TMainForm::TabControlChange);

    StatusBar1 = new QStatusBar;
    StatusBar1->setSizeGripEnabled(false);

    lbError = new QLabel;
    lbError->setObjectName("lbError");
    lbError->setStyleSheet("QLabel#lbError { background: #ff0000; color: white; font-weight: bold;"
                           " padding: 3px 6px; }");
    lbError->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A label would otherwise guess the format and could take angle brackets in a message for rich
    // text.
    lbError->setTextFormat(Qt::PlainText);
    // A long note wraps instead of widening the window.
    lbError->setWordWrap(true);
    lbError->hide();

    FindDialog1 = new TFindDialog(this);
    connect(FindDialog1, &TFindDialog::find, this, &TMainForm::FindDialog1Find);

    CreatePreview();

    // From the bottom up: the error bar, the status bar, the Output pane (hidden until a movie
    // traces), and the tabs with the editor.
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(TabControl);
    layout->addWidget(SynEdit1, 1);
    layout->addWidget(Output);
    layout->addWidget(StatusBar1);
    layout->addWidget(lbError);
    setCentralWidget(central);
}

// The recent files: a settings file that cannot be used is moved aside and the list starts
// empty; remembered files that no longer exist lose their letters, so that an entry's position
// in the menu is its position in "MRU".
void TMainForm::ReadSettings(const QString& settingsPath) {
    // The file is judged before QSettings opens it, so a bad one can be moved away and a fresh one
    // started under the same path.
    RecentRead read = ReadRecentFiles(settingsPath);
    if (read.Corrupt) {
        QString kept = KeepBadSettings(settingsPath);
        if (kept.isEmpty()) {
            // WriteSettings and AddRecent skip their writes from now on, while the menu still
            // follows the files opened in this session.
            settingsUsable_ = false;
            qWarning("velkaro-ide: the settings file %s is unusable (%s) and cannot be moved "
                     "aside; recent files are not remembered",
                     qPrintable(settingsPath), qPrintable(read.Why));
        } else {
            qWarning("velkaro-ide: the settings file %s was unusable (%s); kept as %s",
                     qPrintable(settingsPath), qPrintable(read.Why), qPrintable(kept));
        }
        read.Files = RecentFiles();
    }
    FIniFile = std::make_unique<QSettings>(settingsPath, QSettings::IniFormat);

    QString kept;
    // Order runs from the most recent file to the oldest, and a null second argument appends, so
    // the menu gets the same order. With Order cab and the file of a gone, kept becomes cb.
    for (QChar letter : read.Files.Order) {
        const QString& path = read.Files.PathOf(letter);
        QFileInfo info(path);
        if (!path.isEmpty() && info.exists() && !info.isDir()) {
            kept += letter;
            AddRecentEntry(path, nullptr);
        }
    }
    if (kept != read.Files.Order) {
        for (QChar letter : read.Files.Order)
            if (!kept.contains(letter)) FIniFile->remove(QString("Recent/") + letter);
        WriteSettings("Recent/MRU", kept);
    }
    mnuRecent->setEnabled(!mnuRecent->actions().isEmpty());
}

void TMainForm::WriteSettings(const QString& key, const QString& value) {
    if (!settingsUsable_) return;
    FIniFile->setValue(key, value);
    FIniFile->sync();
}

// Expects the arguments without the program's own name: one alone is taken as the file to open.
// With none, or with several, the most recent file is opened, if there is one.
void TMainForm::OpenStartFile(const QStringList& arguments) {
    if (arguments.size() == 1) {
        OpenFile(arguments[0]);
        return;
    }
    QList<QAction*> entries = mnuRecent->actions();
    if (!entries.isEmpty()) RecentClick(entries.first());
}

// ---- files and tabs ----

int TMainForm::IndexOf(const QString& path) const {
    for (size_t i = 0; i < FFiles.size(); ++i)
        if (!FFiles[i].Path.isEmpty() && SameFile(FFiles[i].Path, path)) return static_cast<int>(i);
    return -1;
}

// Opens a file in a new tab or shows the tab it already has; true means that this tab is now on
// view. After a failed load the old tab is still current.
bool TMainForm::OpenFile(const QString& name) {
    // The editor's content must be in the old tab's record before a branch below replaces it.
    SaveEditorState();
    // Makes names comparable: from the folder /work, src/../a.pas becomes /work/a.pas.
    QString path = QDir::cleanPath(QFileInfo(name).absoluteFilePath());
    int index = IndexOf(path);
    if (index < 0) {
        TextFile text;
        QString why;
        if (!LoadTextFile(path, text, why)) {
            ShowFailure("Cannot open file " + path + "\n" + why);
            return false;
        }
        TSourceFile file;
        file.Text = text.Bytes.toStdString();
        file.Ends = text.Ends;
        AddFile(path, std::move(file), WithoutFolder(path));
        SetDialogFolder(path);
        AddRecent(FFileName);
    } else if (index != TabControl->currentIndex()) {
        FFileName = FFiles[index].Path;
        SetDialogFolder(FFileName);
        FCurrent = FFiles[index].File.get();
        RestoreEditorState();
    }
    return true;
}

// Appends a tab for a file (path empty for a new text) and shows it.
void TMainForm::AddFile(const QString& path, TSourceFile file, const QString& caption) {
    // The new record goes at the end of FFiles and its tab at the end of the bar, so the present
    // size is the index of both.
    file.TabIndex = static_cast<int>(FFiles.size());
    // Records are held by pointer: growing the vector moves the pointers, not the TSourceFile
    // objects, so their addresses stay valid.
    FFiles.push_back({path, std::make_unique<TSourceFile>(std::move(file))});
    FCurrent = FFiles.back().File.get();
    FFileName = path;
    {
        QSignalBlocker block(TabControl);
        TabControl->addTab(caption);
    }
    RestoreEditorState();
    UpdateFileActions();
}

// Copies the editor's content and view into the current record. It must run while FCurrent is
// still the tab on view; without a tab it does nothing.
void TMainForm::SaveEditorState() {
    if (!FCurrent) return;
    FCurrent->Modified = EditorModified();
    FCurrent->Text = EditorText();
    // The anchor and the caret are kept, not the lower and upper end, so a selection made
    // backwards comes back with its caret on the left.
    FCurrent->SelStart = static_cast<int>(SynEdit1->SendScintilla(Sci::SCI_GETANCHOR));
    FCurrent->SelEnd = static_cast<int>(SynEdit1->SendScintilla(Sci::SCI_GETCURRENTPOS));
    FCurrent->TopLine = static_cast<int>(SynEdit1->SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE));
    FCurrent->LeftChar = static_cast<int>(SynEdit1->SendScintilla(Sci::SCI_GETXOFFSET));
}

void TMainForm::RestoreEditorState() {
    // ShowNoFile leaves the editor read-only, and a read-only document would ignore the clearing
    // and the new text.
    SynEdit1->setReadOnly(false);
    const std::string& text = FCurrent->Text;
    SynEdit1->SendScintilla(Sci::SCI_CLEARALL);
    SynEdit1->SendScintilla(Sci::SCI_APPENDTEXT, static_cast<unsigned long>(text.size()),
                            text.data());
    // The undo history would otherwise bring back the previous tab's text.
    SynEdit1->SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
    SynEdit1->setEolMode(EolModeOf(FCurrent->Ends));
    // Emptying the undo history marks the text as unmodified, so the tab's own flag is put back
    // after it.
    SetEditorModified(FCurrent->Modified);
    long length = SynEdit1->SendScintilla(Sci::SCI_GETLENGTH);
    // SCI_SETSEL scrolls the caret into view, so the saved scroll position is set after it.
    SynEdit1->SendScintilla(Sci::SCI_SETSEL, std::clamp<long>(FCurrent->SelStart, 0, length),
                            std::clamp<long>(FCurrent->SelEnd, 0, length));
    SynEdit1->SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, FCurrent->TopLine);
    SynEdit1->SendScintilla(Sci::SCI_SETXOFFSET, FCurrent->LeftChar);
    {
        // FCurrent is already set; the bar only follows, without starting TabControlChange.
        QSignalBlocker block(TabControl);
        TabControl->setCurrentIndex(FCurrent->TabIndex);
    }
    SetCaption();
}

// Without a tab the editor is empty and read-only: text typed there would belong to no file.
void TMainForm::ShowNoFile() {
    FCurrent = nullptr;
    FFileName.clear();
    SynEdit1->SendScintilla(Sci::SCI_CLEARALL);
    SynEdit1->SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
    SetEditorModified(false);
    SynEdit1->setReadOnly(true);
    SetCaption();
    UpdateFileActions();
}

void TMainForm::SetCaption() {
    if (!FCurrent)
        setWindowTitle(StartCaption);
    else if (FFileName.isEmpty())
        setWindowTitle(ApplicationTitle);
    else
        setWindowTitle(ApplicationTitle + " [" + WithoutFolder(FFileName) + "]");
}

void TMainForm::SetDialogFolder(const QString& path) {
    dialogFolder_ = QFileInfo(path).path();
}

void TMainForm::UpdateFileActions() {
    bool open = FCurrent != nullptr;
    btnSave->setEnabled(open);
    mnSaveAs->setEnabled(open);
    mnCloseTab->setEnabled(open);
}

// Runs when the user picks another tab; the window's own changes to the bar are made with its
// signals blocked. An index of -1, which stands for no current tab, and any other without a file
// are ignored.
void TMainForm::TabControlChange(int index) {
    if (FCurrent && index == FCurrent->TabIndex) return;
    if (index < 0 || index >= FileCount()) return;
    SaveEditorState();
    FFileName = FFiles[index].Path;
    FCurrent = FFiles[index].File.get();
    RestoreEditorState();
}

void TMainForm::NewClick() {
    SaveEditorState();
    AddFile(QString(), TSourceFile(), "Untitled");
}

void TMainForm::Open1Click() {
    QString name = ChooseOpenFile();
    if (name.isEmpty()) return;
    // A file opened again by the user becomes the most recent one, also when it was open.
    if (OpenFile(name)) AddRecent(FFileName);
    // With "Auto refresh" on and the preview shown, the preview follows the opened file.
    if (mnAutoRefresh->isChecked() && SWFForm->isVisible()) btnCompileClick(btnRun);
}

void TMainForm::RecentClick(QAction* entry) {
    if (OpenFile(entry->data().toString())) AddRecent(FFileName);
}

// ---- saving and closing ----

bool TMainForm::WriteEditor(const QString& path) {
    std::string text = EditorText();
    QString why;
    if (!SaveTextFile(path, QByteArray(text.data(), static_cast<qsizetype>(text.size())), why)) {
        ShowFailure("Cannot write file " + path + "\n" + why);
        return false;
    }
    return true;
}

// The current tab takes the name path.
void TMainForm::Rename(const QString& path) {
    FFileName = path;
    FFiles[FCurrent->TabIndex].Path = path;
    TabControl->setTabText(FCurrent->TabIndex, WithoutFolder(path));
    SetDialogFolder(path);
    SetCaption();
}

// Returns true only once the text has been written; the closing code relies on this and keeps the
// tab otherwise. An untitled text is sent through SaveAsClick.
bool TMainForm::btnSaveClick() {
    if (!FCurrent) return false;
    if (FFileName.isEmpty()) return SaveAsClick();
    if (!WriteEditor(FFileName)) return false;
    // Cleared after the write, so a failed save leaves the text marked as modified.
    SetEditorModified(false);
    return true;
}

bool TMainForm::SaveAsClick() {
    if (!FCurrent) return false;
    QString chosen = ChooseSaveFile();
    if (chosen.isEmpty()) return false;
    QString path = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
    int other = IndexOf(path);
    // A path may belong to one tab at a time, as IndexOf returns the first match; choosing the
    // tab's own name is allowed.
    if (other >= 0 && other != FCurrent->TabIndex) {
        ShowFailure("Cannot write file " + path + "\nIt is open in another tab.");
        return false;
    }
    if (!WriteEditor(path)) return false;
    Rename(path);
    SetEditorModified(false);
    return true;
}

// Returns false when there is no tab, or when Cancel or a failed save keeps it open; No discards
// the changes.
bool TMainForm::CloseTabClick() {
    if (!FCurrent) return false;
    if (EditorModified()) {
        QMessageBox::StandardButton answer = AskSaveFile();
        if (answer == QMessageBox::Cancel) return false;
        if (answer == QMessageBox::Yes && !btnSaveClick()) return false;
    }
    int index = FCurrent->TabIndex;
    // Erasing the entry destroys the record, so FCurrent must not go on pointing to it.
    FCurrent = nullptr;
    FFiles.erase(FFiles.begin() + index);
    // Later files move down by one, and TabIndex must follow, since FFiles and the bar are indexed
    // with it.
    for (size_t i = index; i < FFiles.size(); ++i)
        FFiles[i].File->TabIndex = static_cast<int>(i);
    {
        // Removing the tab makes the bar pick a new current one; its signal is blocked so that the
        // choice is made below.
        QSignalBlocker block(TabControl);
        TabControl->removeTab(index);
    }
    if (FFiles.empty()) {
        ShowNoFile();
        return true;
    }
    // Shows the tab that took the closed one's place, or else the new last one: closing index 2 of
    // three leaves two files, and min(2, 1) gives 1.
    int next = std::min(index, FileCount() - 1);
    FFileName = FFiles[next].Path;
    FCurrent = FFiles[next].File.get();
    if (!FFileName.isEmpty()) SetDialogFolder(FFileName);
    RestoreEditorState();
    return true;
}

void TMainForm::Quit1Click() {
    close();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

// Asks about each modified tab in turn, showing it first. Cancel, or a save that did not
// happen, keeps the window open.
bool TMainForm::FormCloseQuery() {
    // Brings the Modified flag of the tab on view up to date; the other records got theirs when
    // they were left.
    SaveEditorState();
    for (auto& entry : FFiles) {
        if (!entry.File->Modified) continue;
        // btnSaveClick writes the editor's text to FFileName, so the tab has to be made current
        // before the question.
        FFileName = entry.Path;
        FCurrent = entry.File.get();
        RestoreEditorState();
        QMessageBox::StandardButton answer = AskSaveFile();
        if (answer == QMessageBox::Cancel) return false;
        if (answer == QMessageBox::Yes && !btnSaveClick()) return false;
    }
    return true;
}

// ---- recent files ----

void TMainForm::AddRecentEntry(const QString& path, QAction* before) {
    auto* entry = new QAction(MenuCaption(path), mnuRecent);
    entry->setData(path);
    mnuRecent->insertAction(before, entry);
}

// Moves name to the top of both the menu and MRU. With MRU abc, a file at position 1 keeps its
// letter b: order becomes ac, Recent/b gets the path and MRU is written as bac.
void TMainForm::AddRecent(const QString& name) {
    QString order = FIniFile->value("Recent/MRU").toString();
    QList<QAction*> entries = mnuRecent->actions();
    QAction* entry = nullptr;
    int position = -1;
    for (int i = 0; i < entries.size() && !entry; ++i)
        if (SameFile(entries[i]->data().toString(), name)) {
            entry = entries[i];
            position = i;
        }
    // A full list gives up its last entry, whose letter then stands for the new file.
    if (!entry && order.size() >= MaxRecentFiles && !entries.isEmpty()) {
        entry = entries.last();
        position = static_cast<int>(entries.size()) - 1;
        entry->setText(MenuCaption(name));
        entry->setData(name);
    }
    QChar letter;
    if (entry) {
        if (position == 0) return;
        // removeAction takes the entry off the menu without deleting it, so it can be inserted
        // again. If no other entry is left, value(0) is null and the entry is appended.
        mnuRecent->removeAction(entry);
        mnuRecent->insertAction(mnuRecent->actions().value(0), entry);
        if (position < order.size()) {
            letter = order[position];
            order.remove(position, 1);
        }
    } else {
        AddRecentEntry(name, entries.value(0));
    }
    if (letter.isNull()) {
        RecentFiles recent;
        recent.Order = order;
        letter = recent.FreeLetter();
        if (letter.isNull()) { // the list and the menu disagree: forget the least recent file
            letter = order.back();
            order.chop(1);
        }
    }
    if (settingsUsable_) {
        FIniFile->setValue(QString("Recent/") + letter, name);
        FIniFile->setValue("Recent/MRU", letter + order);
        FIniFile->sync();
    }
    mnuRecent->setEnabled(true);
}

// ---- the editor ----

std::string TMainForm::EditorText() const {
    long length = SynEdit1->SendScintilla(Sci::SCI_GETLENGTH);
    // The text is copied out at once, since Scintilla's pointer holds at most until the next
    // change.
    auto* text =
        reinterpret_cast<const char*>(SynEdit1->SendScintilla(Sci::SCI_GETCHARACTERPOINTER));
    return text ? std::string(text, static_cast<size_t>(length)) : std::string();
}

// The text's lines without their line breaks; a break at the very end starts no further line.
std::vector<std::string> TMainForm::EditorLines() const {
    std::string text = EditorText();
    std::vector<std::string> lines;
    size_t start = 0;
    // With a, CR LF, LF, b, LF the lines are a, an empty one and b: CR LF counts as one break, and
    // after the final LF start equals the size, so the loop ends.
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

bool TMainForm::EditorModified() const {
    return forcedModified_ || SynEdit1->isModified();
}

void TMainForm::SetEditorModified(bool modified) {
    forcedModified_ = modified;
    // QsciScintilla lets its flag be cleared but ignores a request to set it, so forcedModified_
    // carries the state of a modified tab across a switch. It stays on through undo, until a save
    // or another tab resets it.
    if (!modified) SynEdit1->setModified(false);
}

// The error bar: the message on its first line, then each of its notes on a line of its own.
void TMainForm::ShowErrorBar(const QString& message, const std::vector<Note>& notes) {
    QString text = message;
    for (const Note& note : notes)
        text += "\nnote: " + QString::fromStdString(note.Text);
    lbError->setText(text);
    lbError->show();
    // The bar's lines take their height from the editor: laid out now, the line being worked on
    // is kept in view.
    centralWidget()->layout()->activate();
    SynEdit1->ensureCursorVisible();
}

CompileOptions TMainForm::EditorCompileOptions() const {
    CompileOptions options;
    // The options point to this window, which answers through FindSource, so they must not outlive
    // it.
    options.Sources = this;
    return options;
}

// Offers the text of an open tab, saved or not, under the name asked for. Null means that the name
// is empty or relative, or that no tab has that file.
std::unique_ptr<TSourceProvider> TMainForm::FindSource(const std::string& fileName) const {
    QString name = QString::fromStdString(fileName);
    if (name.isEmpty() || QFileInfo(name).isRelative()) return nullptr;
    int index = IndexOf(name);
    if (index < 0) return nullptr;
    // The current record's Text is as old as the last SaveEditorState, so the live editor is read;
    // the other records were filled when their tabs were left.
    if (FFiles[index].File.get() == FCurrent)
        return std::make_unique<TStringsProvider>(fileName, EditorLines());
    return std::make_unique<TStringProvider>(fileName, FFiles[index].File->Text);
}

// Every key pressed in the editor hides the error bar; Ctrl+F opens the search.
bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == SynEdit1 && event->type() == QEvent::KeyPress) {
        lbError->hide();
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F && key->modifiers() == Qt::ControlModifier) {
            ShowFindDialog();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- search ----

void TMainForm::ShowFindDialog() {
    QString selected = SynEdit1->selectedText();
    // With nothing selected the string is empty and passes the test, so the search field is
    // emptied.
    if (selected.size() < MaxSelectionForSearch) FindDialog1->SetFindText(selected);
    FindDialog1->show();
    FindDialog1->raise();
    FindDialog1->activateWindow();
}

// Searches from the caret, forwards to the end or backwards to the start.
void TMainForm::FindDialog1Find() {
    QString what = FindDialog1->FindText();
    if (what.isEmpty()) return;
    QByteArray bytes = what.toUtf8();
    int flags = (FindDialog1->MatchCase() ? QsciScintilla::SCFIND_MATCHCASE : 0) |
                (FindDialog1->WholeWord() ? QsciScintilla::SCFIND_WHOLEWORD : 0);
    long start, end;
    // Starting at the far side of the selection steps over the match just found. In abab, looking
    // down for ab from 0 selects 0 to 2, then 2 to 4, and then finds nothing.
    if (FindDialog1->Down()) {
        start = SynEdit1->SendScintilla(Sci::SCI_GETSELECTIONEND);
        end = SynEdit1->SendScintilla(Sci::SCI_GETLENGTH);
    } else {
        start = SynEdit1->SendScintilla(Sci::SCI_GETSELECTIONSTART);
        end = 0;
    }
    // A target whose start lies after its end is searched backwards, which is how Up works.
    SynEdit1->SendScintilla(Sci::SCI_SETTARGETSTART, start);
    SynEdit1->SendScintilla(Sci::SCI_SETTARGETEND, end);
    SynEdit1->SendScintilla(Sci::SCI_SETSEARCHFLAGS, flags);
    long found = SynEdit1->SendScintilla(
        Sci::SCI_SEARCHINTARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
    if (found < 0) {
        ShowMessage(what + " not found");
        return;
    }
    long foundEnd = SynEdit1->SendScintilla(Sci::SCI_GETTARGETEND);
    SynEdit1->SendScintilla(Sci::SCI_SETSEL, found, foundEnd);
    // The second position has priority, so the start of a match too long for the window stays in
    // view.
    SynEdit1->SendScintilla(Sci::SCI_SCROLLRANGE, foundEnd, found);
}

// ---- the Flash menu ----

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
