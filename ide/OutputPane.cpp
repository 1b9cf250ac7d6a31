#include "ide/OutputPane.h"

#include "ide/PascalLexer.h"

#include <QScrollBar>
#include <QTextBlock>

namespace velkaro::ide {

namespace {

constexpr int KeptLines = 5000;

} // namespace

TOutputPane::TOutputPane(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName("Output");
    setReadOnly(true);
    setMaximumBlockCount(KeptLines);
    setFont(EditorFont(12));
    setFocusPolicy(Qt::ClickFocus);
}

void TOutputPane::AddLine(const QString& text, bool error) {
    QTextCharFormat format;
    format.setForeground(error ? QColor(0xC0, 0x00, 0x00) : palette().text().color());
    if (error) format.setFontWeight(QFont::Bold);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    if (!document()->isEmpty()) cursor.insertBlock();
    cursor.insertText(text, format);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

QStringList TOutputPane::Lines() const {
    QStringList lines;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    if (lines.size() == 1 && lines[0].isEmpty()) lines.clear();
    return lines;
}

} // namespace velkaro::ide
