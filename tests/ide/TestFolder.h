// A Qt Test object with a temporary folder of its own, removed with it, and the main window's
// settings file in that folder, so that no test reads or writes the user's settings.
#pragma once

#include <QObject>
#include <QString>
#include <QTemporaryDir>

namespace velkaro::test {

class FolderTest : public QObject {
  protected:
    QTemporaryDir dir_;
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QString Settings() const { return dir_.filePath("ide.ini"); }
};

} // namespace velkaro::test
