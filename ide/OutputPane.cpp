/*
 * Appends traced lines to a read-only text pane and turns a source place at the start of a line
 * into a link. AddLine finds the place and packs line, column and file into the link's target; the
 * mouse handlers read that target back from under the pointer, one to show the hand, the other to
 * emit GoTo.
 */
#include "ide/OutputPane.h"

#include "ide/PascalLexer.h"

#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QUrl>

namespace velkaro::ide {

namespace {

constexpr int KeptLines = 5000;

// FILE:LINE:COL: at the start of a line; the file is what stands before the last two numbers.
const QRegularExpression& Place() {
    static const QRegularExpression place(R"(^(.+?):(\d+):(\d+): )");
    return place;
}

// A place as a link's target, and back.
QString Target(const QString& file, int line, int column) {
    // Line and column come first, and percent-encoding turns a colon in the file name into %3A, so
    // the first two colons part the fields: C:/a.pas at 3:7 becomes 3:7:C%3A%2Fa.pas.
    return QString::number(line) + ":" + QString::number(column) + ":" +
           QString::fromLatin1(QUrl::toPercentEncoding(file));
}

} // namespace

TOutputPane::TOutputPane(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName("Output");
    setReadOnly(true);
    // Past this count Qt removes blocks from the top, so a long run does not grow the document
    // without end.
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
    // A new document already has one empty block, which the first line fills; later lines start a
    // block of their own.
    if (!document()->isEmpty()) cursor.insertBlock();
    if (const QRegularExpressionMatch place = Place().match(text); place.hasMatch()) {
        QTextCharFormat link = format;
        link.setAnchor(true);
        link.setAnchorHref(
            Target(place.captured(1), place.captured(2).toInt(), place.captured(3).toInt()));
        link.setFontUnderline(true);
        if (!error) link.setForeground(QColor(0x1A, 0x4C, 0xB0));
        // The match ends with the space after the last colon, which is kept out of the link and
        // starts the plain rest: "a.pas:3:7: x" gives the link "a.pas:3:7:" and then " x".
        cursor.insertText(place.captured(0).chopped(1), link);
        cursor.insertText(text.mid(place.capturedLength(0) - 1), format);
    } else {
        cursor.insertText(text, format);
    }
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void TOutputPane::mouseMoveEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseMoveEvent(event);
    viewport()->setCursor(anchorAt(event->pos()).isEmpty() ? Qt::IBeamCursor
                                                           : Qt::PointingHandCursor);
}

void TOutputPane::mouseReleaseEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseReleaseEvent(event);
    const QString target = anchorAt(event->pos());
    if (event->button() != Qt::LeftButton || target.isEmpty()) return;
    const QStringList parts = target.split(':');
    if (parts.size() < 3) return;
    const QString file = QUrl::fromPercentEncoding(target.section(':', 2).toLatin1());
    emit GoTo(file, parts[0].toInt(), parts[1].toInt());
}

QStringList TOutputPane::Lines() const {
    QStringList lines;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    // An empty document still has one blank block, which does not count as a line.
    if (lines.size() == 1 && lines[0].isEmpty()) lines.clear();
    return lines;
}

} // namespace velkaro::ide
