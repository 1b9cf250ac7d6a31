// The main window's Flash menu: Compile, Run, Auto refresh and Use player; the preview window,
// the stand-alone player, the Output pane and the status bar's report of the last compile.
#include "ide/MainForm.h"

#include "compiler/Compiler.h"
#include "compiler/Source.h"
#include "ide/PascalLexer.h"
#include "ide/preview/SWFForm.h"

#include <Qsci/qsciscintilla.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>

namespace velkaro::ide {

namespace {

using Sci = QsciScintillaBase;

// The Output pane keeps this many lines: a movie that traces every frame runs for hours.
constexpr int OutputLines = 5000;

} // namespace

// The preview window (hidden until a movie is shown), the Output pane, and the idle refresh.
void TMainForm::CreatePreview() {
    SWFForm = new TSWFForm(this);
    connect(SWFForm, &TSWFForm::Trace, this,
            [this](const QString& line) { OutputLine(line, false); });
    connect(SWFForm, &TSWFForm::PlayerError, this,
            [this](const QString& text) { OutputLine(text, true); });

    Output = new QPlainTextEdit;
    Output->setObjectName("Output");
    Output->setReadOnly(true);
    Output->setMaximumBlockCount(OutputLines);
    Output->setFont(EditorFont(12));
    Output->setFocusPolicy(Qt::ClickFocus);
    Output->setFixedHeight(Output->fontMetrics().lineSpacing() * 7 + 8);
    Output->hide();

    // IdleRefresh runs from a zero-interval timer, which fires once the events waiting have been
    // handled: a burst of typing is compiled once, after its last key. The timer is armed by each
    // change of the text, so nothing runs while the text stays as it is.
    idleTimer_ = new QTimer(this);
    idleTimer_->setSingleShot(true);
    idleTimer_->setInterval(0);
    connect(idleTimer_, &QTimer::timeout, this, &TMainForm::IdleRefresh);
    connect(SynEdit1, &QsciScintilla::textChanged, this, [this] {
        changedSinceRefresh_ = true;
        if (mnAutoRefresh->isChecked()) idleTimer_->start();
    });
    connect(mnAutoRefresh, &QAction::toggled, this, [this](bool on) {
        if (on) idleTimer_->start();
    });
}

void TMainForm::ClearOutput() {
    Output->clear();
}

// One line of the preview's output; a player error in red. The pane appears with its first line.
void TMainForm::OutputLine(const QString& text, bool error) {
    QTextCharFormat format;
    format.setForeground(error ? QColor(0xC0, 0x00, 0x00) : Output->palette().text().color());
    if (error) format.setFontWeight(QFont::Bold);
    QTextCursor cursor(Output->document());
    cursor.movePosition(QTextCursor::End);
    if (!Output->document()->isEmpty()) cursor.insertBlock();
    cursor.insertText(text, format);
    Output->verticalScrollBar()->setValue(Output->verticalScrollBar()->maximum());
    Output->show();
}

QStringList TMainForm::OutputText() const {
    QStringList lines;
    for (QTextBlock block = Output->document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    if (lines.size() == 1 && lines[0].isEmpty()) lines.clear();
    return lines;
}

// The caret at a compile error's line and column (both from 1; columns count bytes, as the
// editor's positions do).
void TMainForm::MoveCaretTo(int line, int column) {
    const long lines = SynEdit1->SendScintilla(Sci::SCI_GETLINECOUNT);
    const long row = std::clamp<long>(line - 1, 0, std::max<long>(lines - 1, 0));
    const long start = SynEdit1->SendScintilla(Sci::SCI_POSITIONFROMLINE, row);
    const long end = SynEdit1->SendScintilla(Sci::SCI_GETLINEENDPOSITION, row);
    SynEdit1->SendScintilla(Sci::SCI_GOTOPOS, std::clamp<long>(start + column - 1, start, end));
    SynEdit1->setFocus();
}

void TMainForm::ShowCompiled(const CompileResult& result, qint64 milliseconds) {
    StatusBar1->showMessage(QString("Compiled %1 in %2 ms: %3 bytes")
                                .arg(QFileInfo(FFileName).fileName())
                                .arg(milliseconds)
                                .arg(result.Movie.size()));
}

void TMainForm::ShowCompileError(const CompilerException& e) {
    StatusBar1->showMessage(QString("Error in %1, line %2, column %3")
                                .arg(QString::fromStdString(e.FileName))
                                .arg(e.Line)
                                .arg(e.Column));
}

// Compile checks the current source; Run also writes the movie and shows it in the preview, or
// in a new stand-alone player with "Use player" on.
void TMainForm::btnCompileClick(QAction* sender) {
    if (FFileName.isEmpty()) return;
    const bool run = sender == btnRun;
    if (run) ClearOutput();
    QElapsedTimer clock;
    clock.start();
    try {
        ++compileCount_;
        const CompileResult result =
            CompileMovie(FFileName.toStdString(), EditorLines(), run, EditorCompileOptions());
        ShowCompiled(result, clock.elapsed());
        if (!run) return;
        const QString movie = QString::fromStdString(result.OutputFile);
        if (mnUsePlayer->isChecked())
            StartPlayer(movie);
        else
            ShowPreview(movie);
    } catch (const CompilerException& e) {
        ShowCompileError(e);
        if (!OpenFile(QString::fromStdString(e.FileName))) return;
        // The bar first: the caret is then scrolled into view in the editor's new height.
        ShowErrorBar(QString::fromStdString(e.what()), e.Notes);
        MoveCaretTo(e.Line, e.Column);
    } catch (const std::exception& e) {
        StatusBar1->showMessage(QString::fromStdString(e.what()));
        ShowFailure(QString::fromStdString(e.what()));
    }
}

// With "Auto refresh" on, a text changed since the last automatic compile is compiled, written
// and shown. Only the message of an error is shown: the caret and the tab stay where the user
// types. The flag is this refresh's own, apart from the modified flag, which keeps meaning
// "not saved" for the question on closing. A text that failed is compiled again once it changes.
void TMainForm::IdleRefresh() {
    if (!mnAutoRefresh->isChecked() || !changedSinceRefresh_ || FFileName.isEmpty()) return;
    changedSinceRefresh_ = false;
    QElapsedTimer clock;
    clock.start();
    try {
        ++compileCount_;
        const CompileResult result =
            CompileMovie(FFileName.toStdString(), EditorLines(), true, EditorCompileOptions());
        ShowCompiled(result, clock.elapsed());
        ClearOutput();
        ShowPreview(QString::fromStdString(result.OutputFile));
    } catch (const CompilerException& e) {
        ShowCompileError(e);
        ShowErrorBar(QString::fromStdString(e.what()), e.Notes);
    } catch (const std::exception& e) {
        StatusBar1->showMessage(QString::fromStdString(e.what()));
    }
}

void TMainForm::ShowPreview(const QString& movie) {
    SWFForm->LoadMovie(movie);
    const bool wasVisible = SWFForm->isVisible();
    // The first time, the preview goes beside the main window, or where it hides the least of it.
    if (!previewPlaced_) {
        previewPlaced_ = true;
        if (screen())
            SWFForm->move(
                PreviewPosition(frameGeometry(), SWFForm->size(), screen()->availableGeometry()));
    }
    SWFForm->show();
    if (wasVisible)
        activateWindow();
    else
        SWFForm->activateWindow();
}

// A new player for every Run, started without a shell, with the movie's path as its only
// argument; it is neither waited for nor ended.
void TMainForm::StartPlayer(const QString& movie) {
    const QString player = QCoreApplication::applicationDirPath() + "/velkaro-player";
    qint64 pid = 0;
    if (QProcess::startDetached(player, {movie}, QString(), &pid))
        playerProcesses_.append(pid);
    else
        StatusBar1->showMessage("Cannot start " + player);
}

} // namespace velkaro::ide
