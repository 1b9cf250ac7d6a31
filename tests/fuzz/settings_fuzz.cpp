// Fuzzes the editor's settings-file reader with arbitrary file contents. It must never crash,
// hang or leak. A file it accepts gives a recent-files list of distinct letters a to j; a file
// it refuses gives an empty list and a reason. A list it accepts, written back the way the
// editor writes it, reads back the same.
#include "ide/RecentFiles.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace velkaro::ide;

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "settings_fuzz: %s\n", what);
    std::abort();
}

const QString& Folder() {
    static QTemporaryDir dir;
    if (!dir.isValid()) Fail("cannot make a temporary folder");
    static const QString path = dir.path();
    return path;
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        Fail("cannot write the settings file");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = Folder() + "/velkaro-ide.ini";
    Write(path, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const RecentRead read = ReadRecentFiles(path);
    if (read.Corrupt) {
        if (!read.Files.Order.isEmpty() || read.Why.isEmpty()) Fail("a refused file gave a list");
        return 0;
    }
    const QString& order = read.Files.Order;
    if (order.size() > MaxRecentFiles) Fail("more than ten recent files");
    for (qsizetype i = 0; i < order.size(); ++i)
        if (order[i] < QChar('a') || order[i] > QChar('j') || order.indexOf(order[i], i + 1) >= 0)
            Fail("the order is not distinct letters a to j");

    const QString again = Folder() + "/again.ini";
    QFile::remove(again);
    {
        QSettings settings(again, QSettings::IniFormat);
        settings.setValue("Recent/MRU", order);
        for (QChar letter : order)
            settings.setValue(QString("Recent/") + letter, read.Files.PathOf(letter));
    }
    const RecentRead back = ReadRecentFiles(again);
    if (back.Corrupt) Fail("the list written back is refused");
    if (back.Files.Order != order) Fail("the order written back reads differently");
    for (QChar letter : order)
        if (back.Files.PathOf(letter) != read.Files.PathOf(letter))
            Fail("a path written back reads differently");
    return 0;
}
