/*
 * Shows a file's declarations in a popup, narrows them as the user types and reports the chosen
 * one's position. Show flattens the outline into entries_, and Refill rebuilds the visible list
 * from it on each change of the filter text. Every row carries its own line and column, so Choose
 * needs no index back into entries_. Keys arrive at the filter line, and eventFilter passes the
 * moving and choosing ones on.
 */
#include "ide/OutlinePopup.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace velkaro::ide {

namespace {

QString KindWord(CandidateKind kind) {
    switch (kind) {
    case CandidateKind::Field: return "field";
    case CandidateKind::Property: return "property";
    case CandidateKind::Constant: return "const";
    case CandidateKind::Type: return "type";
    case CandidateKind::Parameter: return "parameter";
    default: return "var";
    }
}

// TBall = class(TMovieClip); Half(n: Double): Double  function; count: Integer  var
QString EntryText(const Candidate& c, bool member) {
    const QString indent = member ? "    " : "";
    const QString name = QString::fromStdString(c.Name);
    const QString detail = QString::fromStdString(c.Detail);
    switch (c.Kind) {
    case CandidateKind::Class: return indent + name + " = " + detail;
    case CandidateKind::Routine:
    case CandidateKind::Method:
    case CandidateKind::Constructor: {
        // The first space parts the keyword from the signature: in "function Half(n: Double):
        // Double" it is at 8, so mid(9) gives the signature and left(8) the keyword.
        const int space = detail.indexOf(' ');
        return indent + detail.mid(space + 1) + "    " + detail.left(space);
    }
    default: return indent + name + ": " + detail + "    " + KindWord(c.Kind);
    }
}

} // namespace

TOutlinePopup::TOutlinePopup(QWidget* parent)
    : QFrame(parent, Qt::Popup), filter_(new QLineEdit), list_(new QListWidget) {
    setObjectName("OutlinePopup");
    setFrameShape(QFrame::StyledPanel);
    filter_->setObjectName("OutlineFilter");
    filter_->setPlaceholderText("Go to a declaration of this file");
    list_->setObjectName("OutlineList");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(filter_);
    layout->addWidget(list_);
    filter_->installEventFilter(this);
    connect(filter_, &QLineEdit::textChanged, this, &TOutlinePopup::Refill);
    connect(list_, &QListWidget::itemActivated, this, &TOutlinePopup::Choose);
}

void TOutlinePopup::Show(const std::vector<OutlineEntry>& outline, QWidget* over) {
    entries_.clear();
    auto add = [&](const Candidate& c, bool member) {
        entries_.push_back({EntryText(c, member), QString::fromStdString(c.Name), c.Place.Line,
                            c.Place.Column});
    };
    // Only two levels are listed: members of a member are not visited.
    for (const OutlineEntry& e : outline) {
        add(e.Symbol, false);
        for (const OutlineEntry& m : e.Members)
            add(m.Symbol, true);
    }
    // Clearing a filter that is already empty emits no textChanged, so Refill is called explicitly
    // to show the new entries.
    filter_->clear();
    Refill();
    // Over a widget 900 wide the popup starts 150 in and is 600 wide; at 480 the minimum of 360
    // replaces 320.
    const QPoint top = over->mapToGlobal(QPoint(over->width() / 6, 0));
    setGeometry(top.x(), top.y(), std::max(360, over->width() * 2 / 3),
                std::min(over->height(), 420));
    show();
    filter_->setFocus();
}

void TOutlinePopup::Refill() {
    list_->clear();
    const QString typed = filter_->text().trimmed();
    for (const Entry& e : entries_) {
        // Matches the bare name, not the row's text, so typing a type or keyword finds nothing by
        // it. A member can stay listed while its class is filtered out.
        if (!typed.isEmpty() && !e.name.contains(typed, Qt::CaseInsensitive)) continue;
        auto* item = new QListWidgetItem(e.text, list_);
        item->setData(Qt::UserRole, e.line);
        item->setData(Qt::UserRole + 1, e.column);
    }
    // Preselecting the first match lets Enter choose it at once; with no match there is no current
    // item and Choose does nothing.
    if (list_->count() > 0) list_->setCurrentRow(0);
}

QStringList TOutlinePopup::Shown() const {
    QStringList shown;
    for (int i = 0; i < list_->count(); ++i)
        shown << list_->item(i)->text();
    return shown;
}

void TOutlinePopup::Choose() {
    QListWidgetItem* item = list_->currentItem();
    if (!item) return;
    // Both numbers are copied out first, so a Chosen handler may refill the list.
    const int line = item->data(Qt::UserRole).toInt();
    const int column = item->data(Qt::UserRole + 1).toInt();
    hide();
    emit Chosen(line, column);
}

// The filter line keeps the focus: Up and Down move in the list, Enter chooses, Escape closes.
bool TOutlinePopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == filter_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The list handles the key during this call; returning true then keeps it from the
            // filter line.
            QCoreApplication::sendEvent(list_, event);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Choose();
            return true;
        case Qt::Key_Escape:
            hide();
            return true;
        default: break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace velkaro::ide
