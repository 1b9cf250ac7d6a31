/*
 * Wraps the INI file behind one flag, usable_, that every read and write checks first. The recent
 * files are read and checked before QSettings opens the path, and they remain a snapshot from
 * start-up: later changes show through Value, not through Recent.
 */
#include "ide/SettingsFile.h"

#include <QSettings>

namespace velkaro::ide {

TSettingsFile::TSettingsFile(const QString& path) {
    RecentRead read = ReadRecentFiles(path);
    if (read.Corrupt) {
        const QString kept = KeepBadSettings(path);
        if (kept.isEmpty()) {
            usable_ = false;
            qWarning("velkaro-ide: the settings file %s is unusable (%s) and cannot be moved "
                     "aside; settings are not remembered",
                     qPrintable(path), qPrintable(read.Why));
        } else {
            qWarning("velkaro-ide: the settings file %s was unusable (%s); kept as %s",
                     qPrintable(path), qPrintable(read.Why), qPrintable(kept));
        }
    } else {
        recent_ = read.Files;
    }
    // Opened only after a corrupt file has been renamed, so that QSettings begins afresh at this
    // path.
    settings_ = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

// Defined here, where QSettings is a complete type; the header only declares it, and unique_ptr
// could not delete it there.
TSettingsFile::~TSettingsFile() = default;

QVariant TSettingsFile::Value(const QString& key, const QVariant& fallback) const {
    if (!usable_) return fallback;
    return settings_->value(key, fallback);
}

void TSettingsFile::SetValue(const QString& key, const QVariant& value) {
    SetValues({{key, value}});
}

void TSettingsFile::SetValues(std::initializer_list<std::pair<QString, QVariant>> values) {
    if (!usable_) return;
    for (const auto& [key, value] : values)
        settings_->setValue(key, value);
    // One sync after the loop writes all the values together.
    settings_->sync();
}

void TSettingsFile::Remove(const QString& key) {
    if (!usable_) return;
    settings_->remove(key);
    settings_->sync();
}

} // namespace velkaro::ide
