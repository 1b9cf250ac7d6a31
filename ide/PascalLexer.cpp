/*
 * Feeds Scintilla's Pascal lexer with the compiler's keywords and with fonts and colours for each
 * style. The constructor builds the keyword list once, sets the fonts and starts with the light
 * colours; UsePalette later picks light or dark, and UseColours applies the choice to every style.
 * ShadeOf is the one table of colours, read both by UseColours and by defaultColor.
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

namespace {

// A style's colour on light paper, and on dark paper the same hue lighter, so that it can be
// read there; the plain text (no dark shade) takes the palette's text colour.
struct Shade {
    QColor Light;
    QColor Dark;
};

Shade ShadeOf(int style) {
    switch (style) {
    case QsciLexerPascal::Comment:
    case QsciLexerPascal::CommentParenthesis:
    case QsciLexerPascal::CommentLine: return {QColor(0x00, 0x00, 0x80), QColor(0x8C, 0xA8, 0xFF)};
    case QsciLexerPascal::PreProcessor:
    case QsciLexerPascal::PreProcessorParenthesis:
    case QsciLexerPascal::SingleQuotedString:
    case QsciLexerPascal::UnclosedString:
    case QsciLexerPascal::Character: return {QColor(0x00, 0x80, 0x00), QColor(0x7E, 0xD0, 0x7E)};
    case QsciLexerPascal::Number:
    case QsciLexerPascal::HexNumber: return {QColor(0x80, 0x00, 0x80), QColor(0xE0, 0x9C, 0xE8)};
    // The invalid Dark colour marks a style as plain text; UseColours tests for it, so a style
    // given a shade of its own needs a valid Dark as well.
    default: return {QColor(Qt::black), QColor()};
    }
}

} // namespace

QFont EditorFont(int pixelSize) {
    QFont font("Courier New");
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // Scintilla sizes its fonts in points: the pixel size at the screen's resolution.
    QScreen* screen = QGuiApplication::primaryScreen();
    qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // At 96 dots per inch 13 pixels become 13 * 72 / 96 = 9.75 points. Without a screen, or with a
    // resolution that is not positive, 96 is assumed.
    font.setPointSizeF(pixelSize * 72.0 / (dpi > 0 ? dpi : 96.0));
    return font;
}

TPascalLexer::TPascalLexer(QObject* parent) : QsciLexerPascal(parent) {
    // The set merges words that are keywords in several contexts. They are put in lower case
    // because Scintilla's Pascal lexer lowers a word before it looks it up.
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
    // Asm is the highest style number of the Pascal lexer. This loop comes after the general
    // setFont, which would otherwise overwrite the bold keywords and italic comments.
    for (int style = 0; style <= Asm; ++style)
        setFont(defaultFont(style), style);
    UseColours(false, Qt::white, Qt::black);
}

bool IsDark(const QPalette& palette) {
    // Lightness runs from 0 to 255, so 127 is dark and 128 is light.
    return palette.color(QPalette::Base).lightness() < 128;
}

void TPascalLexer::UsePalette(const QPalette& palette) {
    if (IsDark(palette))
        UseColours(true, palette.color(QPalette::Base), palette.color(QPalette::Text));
    else
        UseColours(false, Qt::white, Qt::black);
}

void TPascalLexer::UseColours(bool dark, const QColor& paper, const QColor& text) {
    setPaper(paper);
    setDefaultPaper(paper);
    setDefaultColor(text);
    for (int style = 0; style <= Asm; ++style) {
        const Shade shade = ShadeOf(style);
        // On dark paper a comment takes its Dark shade, on light paper its Light one; a keyword
        // has no Dark shade and takes the text colour on both, told apart by its bold font.
        setColor(!shade.Dark.isValid() ? text : dark ? shade.Dark : shade.Light, style);
        setPaper(paper, style);
    }
}

const char* TPascalLexer::keywords(int set) const {
    // Scintilla's Pascal lexer takes its keywords from set 1. The pointer is into keywords_, which
    // must therefore stay unchanged once the constructor has filled it.
    return set == 1 ? keywords_.constData() : nullptr;
}

QColor TPascalLexer::defaultColor(int style) const {
    return ShadeOf(style).Light;
}

QFont TPascalLexer::defaultFont(int style) const {
    QFont font = EditorFont();
    if (style == Keyword) font.setBold(true);
    if (style == Comment || style == CommentParenthesis || style == CommentLine)
        font.setItalic(true);
    return font;
}

} // namespace velkaro::ide
