/*
 * Reads the recent-files list and settles where its settings file lives. ReadRecentFiles() checks
 * the raw bytes before QSettings parses them, then validates the order before its letters serve as
 * indexes into the paths. A file it cannot use comes back as a corrupt result with a reason, and
 * KeepBadSettings() can move such a file to an unused name.
 */
#include "ide/RecentFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>

namespace velkaro::ide {

namespace {

// A settings file holds ten paths; anything much larger is not ours.
constexpr qint64 MaxSettingsSize = 1 << 20;

// PathOf() subtracts 'a' to index an array of ten, so a letter outside a to j would reach past it.
// An empty order passes; "aba" fails because its first a is found again at position 2.
bool ValidOrder(const QString& order) {
    if (order.size() > MaxRecentFiles) return false;
    for (int i = 0; i < order.size(); ++i) {
        QChar c = order[i];
        if (c < QChar('a') || c > QChar('j') || order.indexOf(c, i + 1) >= 0) return false;
    }
    return true;
}

RecentRead Corrupt(const QString& why) {
    RecentRead read;
    read.Corrupt = true;
    read.Why = why;
    return read;
}

} // namespace

QChar RecentFiles::FreeLetter() const {
    for (char c = 'a'; c < 'a' + MaxRecentFiles; ++c)
        if (!Order.contains(QChar(c))) return QChar(c);
    return QChar();
}

RecentRead ReadRecentFiles(const QString& path) {
    QFileInfo info(path);
    // A link whose target is gone fails exists() but is still a link, so it is reported as not a
    // file instead of passing for an empty list.
    if (!info.exists() && !info.isSymLink()) return {};
    if (!info.isFile()) return Corrupt("not a file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return Corrupt(file.errorString());
    if (file.size() > MaxSettingsSize) return Corrupt("too large");
    QByteArray bytes = file.read(MaxSettingsSize + 1);
    if (bytes.size() > MaxSettingsSize) return Corrupt("too large");
    if (bytes.contains('\0')) return Corrupt("holds NUL bytes");
    // decode() is lazy: only turning its result into a QString runs it, and hasError() can report
    // nothing before that.
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8.decode(bytes));
    if (utf8.hasError()) return Corrupt("not UTF-8 text");

    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) return Corrupt("does not parse");
    RecentRead read;
    QVariant order = settings.value("Recent/MRU");
    // QSettings turns an unquoted value with commas into a string list, so MRU=a,b is refused
    // here. A missing key gives an empty order.
    if (order.isValid() && order.typeId() != QMetaType::QString) return Corrupt("bad MRU");
    read.Files.Order = order.toString();
    if (!ValidOrder(read.Files.Order)) return Corrupt("bad MRU");
    for (QChar letter : read.Files.Order) {
        QVariant value = settings.value(QString("Recent/") + letter);
        if (value.typeId() == QMetaType::QString) read.Files.PathOf(letter) = value.toString();
    }
    return read;
}

QString KeepBadSettings(const QString& path) {
    QString kept = path + ".bad";
    // The names tried are .bad, .bad2, .bad3 and so on; a dangling link also counts as taken.
    for (int n = 2; QFileInfo::exists(kept) || QFileInfo(kept).isSymLink(); ++n)
        kept = path + ".bad" + QString::number(n);
    return QDir().rename(path, kept) ? kept : QString();
}

QString SettingsFilePath(const QString& executablePath) {
    QFileInfo executable(executablePath.isEmpty() ? QCoreApplication::applicationFilePath()
                                                  : executablePath);
    QString name = executable.fileName() + ".ini";
    QFileInfo folder(executable.absolutePath());
    if (folder.isDir() && folder.isWritable()) return executable.absoluteFilePath() + ".ini";
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/" + name;
}

} // namespace velkaro::ide
