// The source editor shared by all tabs: Pascal highlighting in the desktop's colours, line
// numbers in a margin as wide as the line count needs, zoom, and the swapping of a tab's text
// and state in and out. It tells typing (Edited) apart from the texts put in by the window.
#pragma once

#include "ide/TextFile.h"

#include <Qsci/qsciscintilla.h>

#include <string>
#include <vector>

namespace velkaro::ide {

class TPascalLexer;
struct TSourceFile;

class TSourceEditor : public QsciScintilla {
    Q_OBJECT
  public:
    explicit TSourceEditor(QWidget* parent = nullptr);

    // The text as UTF-8 bytes, and its lines (SplitLines).
    std::string Text() const;
    std::vector<std::string> Lines() const;

    // The modified flag: the editor's own, or set by the window for a tab that came back
    // modified (the editor's flag does not survive putting a text in).
    bool Modified() const;
    void SetModified(bool modified);

    // A tab's state out of and into the editor. Putting a text in empties the undo history, so
    // that undo never brings back another tab's text.
    void SaveState(TSourceFile& file) const;
    void RestoreState(const TSourceFile& file);
    // The text read anew from the file: the caret, the selection and the scroll position stay
    // on their lines and columns as far as the new text has them.
    void ReplaceText(const std::string& text);
    // What a new line typed ends with.
    void UseLineEnds(LineEnd ends);
    // Without a tab the editor is empty and read-only: text typed there would belong to no file.
    void ShowNoFile();

    // The caret at a compile error's line and column, both from 1. The compiler counts a column
    // in the bytes of the file: one a character in Windows-1252, the UTF-8 bytes otherwise.
    void MoveCaretTo(int line, int column, bool bytePerCharacter = false);
    // The caret's line and column, from 1, in characters.
    std::pair<int, int> Caret() const;

    // Searches from the caret, forwards to the end or backwards to the start, and selects what
    // it finds; answers whether it found it.
    bool FindFromCaret(const QString& what, bool matchCase, bool wholeWord, bool down);

    // Zoom steps, as Scintilla counts them (0: the font as set).
    int Zoom() const;
    void SetZoom(int steps);

    TPascalLexer* Lexer() const { return lexer_; }

  signals:
    void Edited();        // the user changed the text
    void KeyPressed();    // any key, before the editor handles it
    void FindRequested(); // Ctrl+F

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void ApplyPalette();
    void FitMargin();
    std::pair<long, long> LineAndIndex(long position) const;
    long PositionOf(long line, long index) const;
    void PutText(const std::string& text);

    TPascalLexer* lexer_;
    bool putting_ = false;        // the window is putting a text in: no Edited
    bool forcedModified_ = false; // see Modified
    int marginDigits_ = 0;
};

} // namespace velkaro::ide
