// The recent-files list kept in the editor's settings file: an INI file with section "Recent",
// key "MRU" holding one letter a to j per remembered file, most recent first, and keys "a" to
// "j" holding the files' paths.
#pragma once

#include <QString>

#include <array>

namespace velkaro::ide {

constexpr int MaxRecentFiles = 10;

struct RecentFiles {
    QString Order;                               // the letters of "MRU", most recent first
    std::array<QString, MaxRecentFiles> Paths{}; // the path of each letter, a first

    QString& PathOf(QChar letter) { return Paths[letter.unicode() - 'a']; }
    const QString& PathOf(QChar letter) const { return Paths[letter.unicode() - 'a']; }
    // The letter a new file takes: the first one not in use, or none (a null QChar) when all
    // ten are. While no letter was ever dropped this is 'a' + the length of the order.
    QChar FreeLetter() const;
};

struct RecentRead {
    RecentFiles Files;
    bool Corrupt = false; // the file exists but cannot be used; Files is then empty
    QString Why;          // what is wrong with it
};

// Reads the recent-files list from the settings file at path. A missing file is an empty list;
// a file that cannot be read, holds NUL bytes or text that is not UTF-8, does not parse, or
// whose "MRU" is not a string of distinct letters a to j is corrupt.
RecentRead ReadRecentFiles(const QString& path);

// Renames a corrupt settings file to a free name beside it; answers the new name, or an empty
// string when it could not be renamed.
QString KeepBadSettings(const QString& path);

// The settings file of the executable (this program's by default): beside it with its name
// and ".ini" when that folder is writable, else in the user's configuration folder.
QString SettingsFilePath(const QString& executable = QString());

} // namespace velkaro::ide
