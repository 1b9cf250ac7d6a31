/*
 * Shows a compiler error and its notes as rows of a flat list and sends the place of a chosen row
 * out through GoTo. ShowError builds each row with ProblemItem, which stores the full path, line
 * and column as item data beside the visible text. Choose reads only that data, whether it is
 * reached by a click, by the keyboard or through GoToError.
 */
#include "ide/ProblemsPane.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QStyle>

namespace velkaro::ide {

namespace {

enum Column { MessageColumn, FileColumn, LineColumn, ColumnColumn };
// All three roles are stored on MessageColumn, whichever column is clicked; Choose must read them
// from there.
enum Role { PathRole = Qt::UserRole, LineRole, ColumnRole };

QTreeWidgetItem* ProblemItem(const QString& text, const std::string& file, int line, int column) {
    auto* item = new QTreeWidgetItem;
    const QString path = QString::fromStdString(file);
    item->setText(MessageColumn, text);
    item->setText(FileColumn, QFileInfo(path).fileName());
    item->setToolTip(FileColumn, path);
    // A line of 0 or less means no known place in the file: both number cells stay blank, though
    // the raw values are still stored.
    if (line > 0) {
        item->setText(LineColumn, QString::number(line));
        item->setText(ColumnColumn, QString::number(column));
    }
    item->setData(MessageColumn, PathRole, path);
    item->setData(MessageColumn, LineRole, line);
    item->setData(MessageColumn, ColumnRole, column);
    return item;
}

} // namespace

TProblemsPane::TProblemsPane(QWidget* parent) : QTreeWidget(parent) {
    setObjectName("Problems");
    setColumnCount(4);
    setHeaderLabels({"Problem", "File", "Line", "Column"});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(MessageColumn, QHeaderView::Stretch);
    for (int c : {FileColumn, LineColumn, ColumnColumn})
        header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    connect(this, &QTreeWidget::itemClicked, this, &TProblemsPane::Choose);
    // Activation brings in the keyboard, such as Enter on the current row, which itemClicked does
    // not report.
    connect(this, &QTreeWidget::itemActivated, this, &TProblemsPane::Choose);
}

void TProblemsPane::ShowError(const CompilerException& error) {
    // The old rows go first, so the error becomes row 0, the one GoToError opens. The tree owns
    // its items and deletes them here.
    clear();
    QTreeWidgetItem* item =
        ProblemItem(QString::fromStdString(error.what()), error.FileName, error.Line, error.Column);
    item->setIcon(MessageColumn, style()->standardIcon(QStyle::SP_MessageBoxCritical));
    addTopLevelItem(item);
    for (const Note& note : error.Notes) {
        // A note without a place of its own belongs to the error's.
        const bool placed = note.Line > 0 && !note.FileName.empty();
        addTopLevelItem(ProblemItem(
            "note: " + QString::fromStdString(note.Text), placed ? note.FileName : error.FileName,
            placed ? note.Line : error.Line, placed ? note.Column : error.Column));
    }
}

void TProblemsPane::ClearProblems() {
    clear();
}

bool TProblemsPane::GoToError() {
    if (!HasError()) return false;
    Choose(topLevelItem(0));
    return true;
}

void TProblemsPane::Choose(QTreeWidgetItem* item) {
    if (!item) return;
    const QString path = item->data(MessageColumn, PathRole).toString();
    // An error without a file has nowhere to go, so no signal is sent.
    if (path.isEmpty()) return;
    emit GoTo(path, item->data(MessageColumn, LineRole).toInt(),
              item->data(MessageColumn, ColumnRole).toInt());
}

} // namespace velkaro::ide
