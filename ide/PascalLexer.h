// Pascal highlighting: Scintilla's Pascal lexer, given this language's keywords (the compiler's
// own table, so the editor and the compiler agree on what a keyword is) and the editor's colours.
#pragma once

#include <Qsci/qscilexerpascal.h>

namespace velkaro::ide {

class TPascalLexer : public QsciLexerPascal {
    Q_OBJECT
  public:
    explicit TPascalLexer(QObject* parent = nullptr);
    const char* keywords(int set) const override;
    QColor defaultColor(int style) const override;
    QFont defaultFont(int style) const override;

  private:
    QByteArray keywords_; // every word that is a keyword in some context, lower case
};

// The editor's font: Courier New, 13 pixels (a monospaced font where it is missing).
QFont EditorFont(int pixelSize = 13);

} // namespace velkaro::ide
