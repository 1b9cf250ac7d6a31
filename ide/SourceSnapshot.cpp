/*
 * Encodes the stored tab texts only when the compile asks for them, so that it reads the bytes a
 * save would write.
 */
#include "ide/SourceSnapshot.h"

#include "ide/TextFile.h"

#include <QFileInfo>

namespace velkaro::ide {

std::vector<std::string> TSourceSnapshot::CurrentLines() const {
    for (const Source& source : sources_)
        if (source.Current) return SplitLines(SourceBytes(source.Text, source.Encoding));
    return {};
}

std::unique_ptr<TSourceProvider> TSourceSnapshot::FindSource(const std::string& fileName) const {
    const QString name = QString::fromStdString(fileName);
    // CanonicalPath would resolve a relative name against the process's working directory, and so
    // could match an unrelated tab.
    if (name.isEmpty() || QFileInfo(name).isRelative()) return nullptr;
    const QString key = CanonicalPath(name);
    for (const Source& source : sources_) {
        if (source.Canonical != key) continue;
        std::string bytes = SourceBytes(source.Text, source.Encoding);
        // Split as in CurrentLines, so both number lines alike: "a\r\nb\n" gives two, "a" and "b".
        if (source.Current) return std::make_unique<TStringsProvider>(fileName, SplitLines(bytes));
        return std::make_unique<TStringProvider>(fileName, std::move(bytes));
    }
    return nullptr;
}

} // namespace velkaro::ide
