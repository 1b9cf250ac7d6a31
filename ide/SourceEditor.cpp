/*
 * Wraps a Scintilla editor that shows one source file at a time. SaveState and RestoreState carry
 * text, selection, scroll and modified state between the editor and a TSourceFile, while
 * ReplaceText changes the text but keeps the caret's place and the undo history. Scintilla counts
 * positions in UTF-8 bytes, so LineAndIndex and PositionOf convert to and from characters. The
 * putting_ flag keeps text put in by the program from being reported as an edit.
 */
#include "ide/SourceEditor.h"

#include "ide/PascalLexer.h"
#include "ide/SourceFile.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>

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

// Zero counts as one digit; 1234 is divided three times and gives 4.
int Digits(long n) {
    int digits = 1;
    for (; n >= 10; n /= 10)
        ++digits;
    return digits;
}

} // namespace

TSourceEditor::TSourceEditor(QWidget* parent) : QsciScintilla(parent) {
    setObjectName("SynEdit1");
    setUtf8(true);
    lexer_ = new TPascalLexer(this);
    setLexer(lexer_);
    setFont(EditorFont());
    setMarginsFont(EditorFont(11));
    setMarginType(0, QsciScintilla::NumberMargin);
    setMarginLineNumbers(0, true);
    setFolding(QsciScintilla::NoFoldStyle);
    setWrapMode(QsciScintilla::WrapNone);
    setBraceMatching(QsciScintilla::SloppyBraceMatch);
    setAutoIndent(true);
    setIndentationsUseTabs(false);
    setTabWidth(2);
    // The horizontal scroll bar follows the longest line shown, not a fixed width.
    SendScintilla(Sci::SCI_SETSCROLLWIDTH, 1);
    // Tracking only ever widens the scroll width, so it has to start from the smallest value.
    SendScintilla(Sci::SCI_SETSCROLLWIDTHTRACKING, 1);
    ApplyPalette();
    FitMargin();
    connect(this, &QsciScintilla::textChanged, this, [this] {
        // PutText and ReplaceText set putting_ while they work, so Edited is sent only for changes
        // made outside them, such as typing or undo.
        if (!putting_) emit Edited();
    });
    connect(this, &QsciScintilla::linesChanged, this, &TSourceEditor::FitMargin);
    connect(this, &QsciScintillaBase::SCN_ZOOM, this, [this] {
        // A zoom changes the width of a digit but not the number of digits. Zero is a count
        // FitMargin never computes, so it is made to measure again.
        marginDigits_ = 0;
        FitMargin();
    });
}

std::string TSourceEditor::Text() const {
    const long length = SendScintilla(Sci::SCI_GETLENGTH);
    const auto* text = reinterpret_cast<const char*>(SendScintilla(Sci::SCI_GETCHARACTERPOINTER));
    // The length is passed along, so a NUL inside the text does not end the copy early.
    return text ? std::string(text, static_cast<size_t>(length)) : std::string();
}

std::vector<std::string> TSourceEditor::Lines() const {
    return SplitLines(Text());
}

// Scintilla knows only whether the text differs from its save point. The extra flag covers text
// that was already unsaved when it was put into the editor.
bool TSourceEditor::Modified() const {
    return forcedModified_ || isModified();
}

void TSourceEditor::SetModified(bool modified) {
    forcedModified_ = modified;
    // QScintilla ignores setModified(true), so only the clearing is passed on, which sets the save
    // point; true lives in forcedModified_ alone, and undo does not clear it.
    if (!modified) setModified(false);
}

void TSourceEditor::SaveState(TSourceFile& file) const {
    file.Modified = Modified();
    file.Text = Text();
    // SelStart is the anchor and SelEnd the caret, so SelStart is the larger one when the
    // selection was made backwards. RestoreState hands them back in the same order, which keeps
    // the caret at its end.
    file.SelStart = static_cast<int>(SendScintilla(Sci::SCI_GETANCHOR));
    file.SelEnd = static_cast<int>(SendScintilla(Sci::SCI_GETCURRENTPOS));
    file.TopLine = static_cast<int>(SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE));
    file.LeftChar = static_cast<int>(SendScintilla(Sci::SCI_GETXOFFSET));
}

void TSourceEditor::PutText(const std::string& text) {
    // The text is cleared and then filled, two changes that would each report an edit without the
    // flag. Scintilla refuses changes to a read-only document, so RestoreState lifts that state
    // before it calls this.
    putting_ = true;
    SendScintilla(Sci::SCI_CLEARALL);
    SendScintilla(Sci::SCI_APPENDTEXT, static_cast<unsigned long>(text.size()), text.data());
    putting_ = false;
}

void TSourceEditor::RestoreState(const TSourceFile& file) {
    setReadOnly(false);
    PutText(file.Text);
    // Without this, undo would bring back the text of the file shown before. It also resets the
    // save point, so the file's own modified state is set after it.
    SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
    UseLineEnds(file.Ends);
    SetModified(file.Modified);
    const long length = SendScintilla(Sci::SCI_GETLENGTH);
    // The stored positions may lie beyond a text that has become shorter: in 40 bytes, 55 is held
    // to 40.
    SendScintilla(Sci::SCI_SETSEL, std::clamp<long>(file.SelStart, 0, length),
                  std::clamp<long>(file.SelEnd, 0, length));
    // The scroll position comes after the selection, because selecting scrolls the caret into
    // view.
    SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, file.TopLine);
    SendScintilla(Sci::SCI_SETXOFFSET, file.LeftChar);
}

// A position as its line and its index in characters on that line.
std::pair<long, long> TSourceEditor::LineAndIndex(long position) const {
    const long line = SendScintilla(Sci::SCI_LINEFROMPOSITION, position);
    const long start = SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
    // This counts characters, not bytes: after a two-byte é at the start of a line the index is 1,
    // though the position has moved by 2.
    return {line, SendScintilla(Sci::SCI_COUNTCHARACTERS, start, position)};
}

// The position of a line and a character index on it, both held within the text.
long TSourceEditor::PositionOf(long line, long index) const {
    const long lines = SendScintilla(Sci::SCI_GETLINECOUNT);
    line = std::clamp<long>(line, 0, std::max<long>(lines - 1, 0));
    const long start = SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
    const long end = SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
    const long characters = SendScintilla(Sci::SCI_COUNTCHARACTERS, start, end);
    // The index is held to the line's length first, since stepping by characters would otherwise
    // run on into the next line.
    return SendScintilla(Sci::SCI_POSITIONRELATIVE, start, std::clamp<long>(index, 0, characters));
}

void TSourceEditor::ReplaceText(const std::string& text) {
    // Places are remembered as line and character because byte positions shift when text above
    // them changes length. If the line has become shorter or is gone, PositionOf takes the nearest
    // place that exists.
    const auto anchor = LineAndIndex(SendScintilla(Sci::SCI_GETANCHOR));
    const auto caret = LineAndIndex(SendScintilla(Sci::SCI_GETCURRENTPOS));
    const long top = SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
    const long left = SendScintilla(Sci::SCI_GETXOFFSET);
    // One undo step: undo brings back the text the tab had before.
    putting_ = true;
    SendScintilla(Sci::SCI_BEGINUNDOACTION);
    SendScintilla(Sci::SCI_SETTEXT, static_cast<unsigned long>(0), text.c_str());
    SendScintilla(Sci::SCI_ENDUNDOACTION);
    putting_ = false;
    // The new text counts as saved. The undo history is kept, so undoing the replacement makes the
    // editor modified again.
    SetModified(false);
    SendScintilla(Sci::SCI_SETSEL, PositionOf(anchor.first, anchor.second),
                  PositionOf(caret.first, caret.second));
    SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, top);
    SendScintilla(Sci::SCI_SETXOFFSET, left);
}

void TSourceEditor::UseLineEnds(LineEnd ends) {
    // This sets the line end for lines typed from now on; those already in the text are not
    // converted.
    setEolMode(EolModeOf(ends));
}

void TSourceEditor::ShowNoFile() {
    PutText(std::string());
    SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
    SetModified(false);
    // Read-only is set last, because it would block the clearing above.
    setReadOnly(true);
}

// Line and column count from 1 and are held to the text and to the line. The column counts
// characters when bytePerCharacter is true, otherwise bytes. On a line starting at position 100
// with "é := 1", column 3 is position 102 in bytes but 103 in characters, as é takes two bytes.
void TSourceEditor::MoveCaretTo(int line, int column, bool bytePerCharacter) {
    const long lines = SendScintilla(Sci::SCI_GETLINECOUNT);
    const long row = std::clamp<long>(line - 1, 0, std::max<long>(lines - 1, 0));
    const long start = SendScintilla(Sci::SCI_POSITIONFROMLINE, row);
    const long end = SendScintilla(Sci::SCI_GETLINEENDPOSITION, row);
    long position = start + column - 1;
    // Column 1 is the line's start and needs no step. On the first line that step would answer 0,
    // which the test below takes for a place past the end.
    if (bytePerCharacter && column > 1) {
        position = SendScintilla(Sci::SCI_POSITIONRELATIVE, start, column - 1);
        if (position <= 0) position = end; // past the end of the text
    }
    SendScintilla(Sci::SCI_GOTOPOS, std::clamp<long>(position, start, end));
    setFocus();
}

std::pair<int, int> TSourceEditor::Caret() const {
    const auto [line, index] = LineAndIndex(SendScintilla(Sci::SCI_GETCURRENTPOS));
    return {static_cast<int>(line) + 1, static_cast<int>(index) + 1};
}

bool TSourceEditor::FindFromCaret(const QString& what, bool matchCase, bool wholeWord, bool down) {
    const QByteArray bytes = what.toUtf8();
    const int flags = (matchCase ? QsciScintilla::SCFIND_MATCHCASE : 0) |
                      (wholeWord ? QsciScintilla::SCFIND_WHOLEWORD : 0);
    // The search starts at the far side of the selection in its direction, so repeating it leaves
    // the match just found. Going up, the target's end lies before its start, which makes
    // Scintilla search backwards. It stops at the end of the text and does not wrap round.
    const long start = SendScintilla(down ? Sci::SCI_GETSELECTIONEND : Sci::SCI_GETSELECTIONSTART);
    const long end = down ? SendScintilla(Sci::SCI_GETLENGTH) : 0;
    SendScintilla(Sci::SCI_SETTARGETSTART, start);
    SendScintilla(Sci::SCI_SETTARGETEND, end);
    SendScintilla(Sci::SCI_SETSEARCHFLAGS, flags);
    const long found = SendScintilla(Sci::SCI_SEARCHINTARGET,
                                     static_cast<unsigned long>(bytes.size()), bytes.constData());
    if (found < 0) return false;
    // A successful search moves the target onto the match, so its end is read from there.
    const long foundEnd = SendScintilla(Sci::SCI_GETTARGETEND);
    SendScintilla(Sci::SCI_SETSEL, found, foundEnd);
    // The second position has priority when the whole match does not fit in the view, so its start
    // is what stays visible.
    SendScintilla(Sci::SCI_SCROLLRANGE, foundEnd, found);
    return true;
}

int TSourceEditor::Zoom() const {
    return static_cast<int>(SendScintilla(Sci::SCI_GETZOOM));
}

void TSourceEditor::SetZoom(int steps) {
    zoomTo(steps);
}

void TSourceEditor::keyPressEvent(QKeyEvent* event) {
    emit KeyPressed();
    // The modifiers must be exactly Ctrl: Ctrl+Shift+F still goes to Scintilla. KeyPressed has
    // been sent by then for either.
    if (event->key() == Qt::Key_F && event->modifiers() == Qt::ControlModifier) {
        emit FindRequested();
        event->accept();
        return;
    }
    QsciScintilla::keyPressEvent(event);
}

void TSourceEditor::changeEvent(QEvent* event) {
    QsciScintilla::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) ApplyPalette();
}

// The colours of the desktop's palette: the text and its paper, the margin and the selection;
// a dark palette gives the highlighting its dark colours too.
void TSourceEditor::ApplyPalette() {
    const QPalette colours = palette();
    // The lexer decides dark or light by the same IsDark test as the lines below, so the text and
    // the margin change over together.
    lexer_->UsePalette(colours);
    const bool dark = IsDark(colours);
    setMarginsBackgroundColor(dark ? colours.color(QPalette::Window).darker(115)
                                   : QColor(0xF0, 0xF0, 0xF0));
    setMarginsForegroundColor(dark ? colours.color(QPalette::PlaceholderText)
                                   : QColor(0x60, 0x60, 0x60));
    setCaretForegroundColor(colours.color(QPalette::Text));
    setSelectionBackgroundColor(colours.color(QPalette::Highlight));
    setSelectionForegroundColor(colours.color(QPalette::HighlightedText));
    setMatchedBraceBackgroundColor(dark ? QColor(0x30, 0x50, 0x70) : QColor(0xC0, 0xE0, 0xFF));
    setMatchedBraceForegroundColor(colours.color(QPalette::Text));
    setUnmatchedBraceForegroundColor(Qt::red);
}

// The line-number margin holds the digits of the last line and one more (a line added does
// not resize it at once); it is sized again only when that count changes.
void TSourceEditor::FitMargin() {
    // At least three digits are assumed, so 12 lines and 999 lines both give 3 + 1 = 4, and the
    // margin first grows at 1000 lines, to 5.
    const int digits = std::max(Digits(std::max(lines(), 1)), 3) + 1;
    if (digits == marginDigits_) return;
    marginDigits_ = digits;
    // The width is measured from a sample text, "9999 " for a count of 4, so it follows the
    // margin's font and the zoom.
    setMarginWidth(0, QString(digits, '9') + ' ');
}

} // namespace velkaro::ide
