// The editor's settings file: the recent files (section "Recent"), and the window's layout and
// the editor's zoom. A file that cannot be used is moved aside and a new one begun; when it
// cannot be moved, nothing is written to it.
#pragma once

#include "ide/RecentFiles.h"

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <memory>
#include <utility>

class QSettings;

namespace velkaro::ide {

class TSettingsFile {
  public:
    explicit TSettingsFile(const QString& path);
    ~TSettingsFile();
    TSettingsFile(const TSettingsFile&) = delete;
    TSettingsFile& operator=(const TSettingsFile&) = delete;

    // The recent files as the file held them at start-up.
    const RecentFiles& Recent() const { return recent_; }
    QVariant Value(const QString& key, const QVariant& fallback = QVariant()) const;
    // Each change is written at once; several given together are written together.
    void SetValue(const QString& key, const QVariant& value);
    void SetValues(std::initializer_list<std::pair<QString, QVariant>> values);
    void Remove(const QString& key);

  private:
    std::unique_ptr<QSettings> settings_;
    RecentFiles recent_;
    bool usable_ = true; // false when a bad file could not be moved aside
};

} // namespace velkaro::ide
