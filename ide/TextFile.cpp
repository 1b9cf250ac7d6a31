#include "ide/TextFile.h"

#include "compiler/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace velkaro::ide {

namespace {

// "no such file" as the editor shows it: "No such file."
QString Sentence(const std::string& why) {
    QString text = QString::fromStdString(why);
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text + ".";
}

LineEnd FirstLineEnd(const QByteArray& bytes) {
    qsizetype i = bytes.indexOf('\n');
    qsizetype r = bytes.indexOf('\r');
    if (r >= 0 && (i < 0 || r < i)) return r + 1 == i ? LineEnd::CrLf : LineEnd::Cr;
    return LineEnd::Lf;
}

} // namespace

bool LoadTextFile(const QString& path, TextFile& file, QString& error) {
    QFileInfo info(path);
    if (!info.exists()) {
        error = "The file does not exist.";
        return false;
    }
    if (info.isDir()) {
        error = "It is a folder.";
        return false;
    }
    // Read as the compiler reads its sources: no more than MaxFileBytes, so a device that never
    // ends is refused.
    std::string text, why;
    if (!ReadWholeFile(QFile::encodeName(path).toStdString(), text, why)) {
        error = Sentence(why);
        return false;
    }
    QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    std::string().swap(text);
    if (bytes.contains('\0')) {
        error = "It is not a text file.";
        return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    (void)QString(utf8.decode(bytes));
    if (utf8.hasError()) {
        error = "It is not UTF-8 text.";
        return false;
    }
    file.Bytes = std::move(bytes);
    file.Ends = FirstLineEnd(file.Bytes);
    return true;
}

// The same writer as the compiler's movies: links followed, devices written in place, read-only
// files and folders refused, the old file whole until the new one replaces it.
bool SaveTextFile(const QString& path, const QByteArray& bytes, QString& error) {
    std::string why;
    if (WriteWholeFile(QFile::encodeName(path).toStdString(),
                       std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), why))
        return true;
    error = Sentence(why);
    return false;
}

bool SameFile(const QString& a, const QString& b) {
    QFileInfo fa(a), fb(b);
    QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty()) return ca == cb;
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

} // namespace velkaro::ide
