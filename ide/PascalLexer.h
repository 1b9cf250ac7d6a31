// Pascal highlighting: Scintilla's Pascal lexer, given this language's keywords (the compiler's
// own table, so the editor and the compiler agree on what a keyword is) and the editor's colours:
// on a light palette those of the original editor, on a dark one lighter shades of them.
#pragma once

#include <Qsci/qscilexerpascal.h>

#include <QPalette>

namespace velkaro::ide {

class TPascalLexer : public QsciLexerPascal {
    Q_OBJECT
  public:
    explicit TPascalLexer(QObject* parent = nullptr);
    const char* keywords(int set) const override;
    QColor defaultColor(int style) const override;
    QFont defaultFont(int style) const override;
    // The colours for a palette: its text and paper, and the styles' colours for a light or a
    // dark palette.
    void UsePalette(const QPalette& palette);

  private:
    void UseColours(bool dark, const QColor& paper, const QColor& text);

    QByteArray keywords_; // every word that is a keyword in some context, lower case
};

// Whether a palette is dark: its text paper is darker than middle grey.
bool IsDark(const QPalette& palette);

// The editor's font: Courier New, 13 pixels (a monospaced font where it is missing).
QFont EditorFont(int pixelSize = 13);

} // namespace velkaro::ide
