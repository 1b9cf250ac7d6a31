// The "Recent Files" submenu over the recent-files list of the settings file: one entry per
// remembered file that still exists, most recent first, and each file opened moved or added at
// the top, taking the letter of the least recent file once all ten are in use.
#pragma once

#include <QMenu>
#include <QStringList>

namespace velkaro::ide {

class TSettingsFile;

class TRecentMenu : public QMenu {
    Q_OBJECT
  public:
    // Lists the remembered files that exist; the letters of missing ones are dropped, so that
    // an entry's position in the menu is its position in "MRU".
    TRecentMenu(TSettingsFile& settings, QWidget* parent = nullptr);

    // Moves or adds name at the top; nothing is written when it is there already.
    void AddRecent(const QString& name);
    QStringList Paths() const; // the entries' files, top first

  signals:
    void Chosen(const QString& path); // an entry was clicked

  private:
    void AddEntry(const QString& path, QAction* before);

    TSettingsFile& settings_;
};

} // namespace velkaro::ide
