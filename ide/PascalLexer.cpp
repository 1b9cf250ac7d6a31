/*
 * Supplies the editor's Pascal highlighting. The constructor merges the compiler's keyword tables
 * into one space-separated list, which keywords() hands to the lexer, then fills the styles from
 * defaultColor() and defaultFont(). The fonts set here all start from EditorFont(), so family and
 * size are decided in one place.
 */
#include "ide/PascalLexer.h"

#include "compiler/Tokens.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>

#include <set>
#include <string>

namespace velkaro::ide {

QFont EditorFont(int pixelSize) {
    QFont font("Courier New");
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // Scintilla sizes its fonts in points: the pixel size at the screen's resolution.
    QScreen* screen = QGuiApplication::primaryScreen();
    qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // A point is 1/72 inch, so 13 pixels at 96 dots per inch give 13 * 72 / 96 = 9.75 points.
    // Without a screen, or with a resolution of 0, 96 is assumed.
    font.setPointSizeF(pixelSize * 72.0 / (dpi > 0 ? dpi : 96.0));
    return font;
}

TPascalLexer::TPascalLexer(QObject* parent) : QsciLexerPascal(parent) {
    // The set drops words that several contexts share, so each stands in the list once.
    std::set<std::string> words;
    for (int context = 0; context < KeywordContexts; ++context)
        for (Token t : KeywordSet(context)) {
            std::string word(KeywordText(t));
            for (char& c : word)
                c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            words.insert(word);
        }
    for (const auto& word : words) {
        if (!keywords_.isEmpty()) keywords_ += ' ';
        keywords_ += word.c_str();
    }
    // Every word of the list is a keyword wherever it stands.
    setSmartHighlighting(false);
    setFont(EditorFont());
    setDefaultFont(EditorFont());
    setPaper(Qt::white);
    setDefaultPaper(Qt::white);
    for (int style = 0; style <= Asm; ++style) {
        setColor(defaultColor(style), style);
        setFont(defaultFont(style), style);
    }
}

// Only set 1 has words. The pointer refers to the buffer of keywords_, which must not change after
// construction.
const char* TPascalLexer::keywords(int set) const {
    return set == 1 ? keywords_.constData() : nullptr;
}

QColor TPascalLexer::defaultColor(int style) const {
    switch (style) {
    case Comment:
    case CommentParenthesis:
    case CommentLine: return QColor(0x00, 0x00, 0x80); // navy
    case PreProcessor:
    case PreProcessorParenthesis:
    case SingleQuotedString:
    case UnclosedString:
    case Character: return QColor(0x00, 0x80, 0x00); // green
    case Number:
    case HexNumber: return QColor(0x80, 0x00, 0x80); // purple
    default: return Qt::black;
    }
}

QFont TPascalLexer::defaultFont(int style) const {
    QFont font = EditorFont();
    if (style == Keyword) font.setBold(true);
    if (style == Comment || style == CommentParenthesis || style == CommentLine)
        font.setItalic(true);
    return font;
}

} // namespace velkaro::ide
