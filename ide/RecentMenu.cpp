/*
 * Keeps a menu of recent files in step with the letters stored under "Recent/MRU". The constructor
 * lists the files that still exist and drops the letters of the others, so that menu positions and
 * letter positions agree. AddRecent relies on that agreement to find the letter of an entry, moves
 * both to the front and writes the path and the new order together.
 */
#include "ide/RecentMenu.h"

#include "ide/SettingsFile.h"
#include "ide/TextFile.h"

#include <QFileInfo>

namespace velkaro::ide {

namespace {

// A path as a menu caption: '&' would otherwise mark an accelerator.
QString MenuCaption(const QString& path) {
    QString caption = path;
    return caption.replace('&', "&&");
}

} // namespace

TRecentMenu::TRecentMenu(TSettingsFile& settings, QWidget* parent)
    : QMenu("&Recent Files", parent), settings_(settings) {
    setObjectName("mnuRecent");
    connect(this, &QMenu::triggered, this,
            [this](QAction* entry) { emit Chosen(entry->data().toString()); });
    const RecentFiles& recent = settings.Recent();
    QString kept;
    for (QChar letter : recent.Order) {
        const QString& path = recent.PathOf(letter);
        const QFileInfo info(path);
        if (!path.isEmpty() && info.exists() && !info.isDir()) {
            kept += letter;
            AddEntry(path, nullptr);
        }
    }
    // With the order "cab" and the file of a gone, kept is "cb": the key "Recent/a" is removed and
    // "cb" is stored. When nothing is missing, nothing is written.
    if (kept != recent.Order) {
        for (QChar letter : recent.Order)
            if (!kept.contains(letter)) settings_.Remove(QString("Recent/") + letter);
        settings_.SetValue("Recent/MRU", kept);
    }
    setEnabled(!actions().isEmpty());
}

void TRecentMenu::AddEntry(const QString& path, QAction* before) {
    auto* entry = new QAction(MenuCaption(path), this);
    entry->setData(path);
    // A null before appends, which keeps the stored order while the constructor fills the menu.
    insertAction(before, entry);
}

QStringList TRecentMenu::Paths() const {
    QStringList paths;
    for (QAction* entry : actions())
        paths << entry->data().toString();
    return paths;
}

void TRecentMenu::AddRecent(const QString& name) {
    QString order = settings_.Value("Recent/MRU").toString();
    const QList<QAction*> entries = actions();
    QAction* entry = nullptr;
    int position = -1;
    for (int i = 0; i < entries.size() && !entry; ++i)
        if (SameFile(entries[i]->data().toString(), name)) {
            entry = entries[i];
            position = i;
        }
    // All ten letters are taken: the last entry is reused for the new file and gives up its
    // letter. The order "abcdefghij" becomes "jabcdefghi", and j now holds the new path.
    if (!entry && order.size() >= MaxRecentFiles && !entries.isEmpty()) {
        entry = entries.last();
        position = static_cast<int>(entries.size()) - 1;
        entry->setText(MenuCaption(name));
        entry->setData(name);
    }
    QChar letter;
    if (entry) {
        if (position == 0) return;
        removeAction(entry);
        // The first entry is looked up after the removal, so the moved entry is never inserted
        // before itself; value(0) answers null when no other is left.
        insertAction(actions().value(0), entry);
        if (position < order.size()) {
            letter = order[position];
            order.remove(position, 1);
        }
    } else {
        AddEntry(name, entries.value(0));
    }
    // No letter yet: the file is new, or the order is shorter than the menu, as when the settings
    // are unusable and Value answers an empty order. With the order "ba" the new file gets c,
    // giving "cba".
    if (letter.isNull()) {
        RecentFiles recent;
        recent.Order = order;
        letter = recent.FreeLetter();
        if (letter.isNull()) { // the list and the menu disagree: forget the least recent file
            letter = order.back();
            order.chop(1);
        }
    }
    // The path and the order go in one call, so both are set before the file is synced.
    settings_.SetValues({{QString("Recent/") + letter, name}, {"Recent/MRU", letter + order}});
    setEnabled(true);
}

} // namespace velkaro::ide
