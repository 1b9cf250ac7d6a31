#include "ide/TextFile.h"

#include "compiler/Files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace velkaro::ide {

namespace {

// "no such file" as the editor shows it: "No such file."
QString Sentence(const std::string& why) {
    QString text = QString::fromStdString(why);
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text + ".";
}

LineEnd FirstLineEnd(std::string_view text) {
    const size_t n = text.find('\n');
    const size_t r = text.find('\r');
    if (r != std::string_view::npos && (n == std::string_view::npos || r < n))
        return r + 1 == n ? LineEnd::CrLf : LineEnd::Cr;
    return LineEnd::Lf;
}

// The next character of a UTF-8 text (which the editor holds valid), from position i on.
char32_t NextCharacter(std::string_view text, size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) return lead;
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    char32_t c = lead & (0x3F >> extra);
    for (int k = 0; k < extra && i < text.size(); ++k)
        c = c << 6 | (static_cast<unsigned char>(text[i++]) & 0x3F);
    return c;
}

} // namespace

DiskStamp StatFile(const QString& path) {
    DiskStamp stamp;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return stamp;
    stamp.Exists = true;
    stamp.Regular = S_ISREG(st.st_mode);
    stamp.Size = st.st_size;
    stamp.ModifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.Device = st.st_dev;
    stamp.Inode = st.st_ino;
    return stamp;
}

QByteArray DigestOf(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

std::optional<QByteArray> DigestOfFile(const QString& path) {
    if (!StatFile(path).Regular) return std::nullopt;
    std::string bytes, why;
    if (!ReadWholeFile(QFile::encodeName(path).toStdString(), bytes, why)) return std::nullopt;
    return DigestOf(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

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
    // The state before reading: a change made while the file is read then shows as a change.
    DiskStamp stamp = StatFile(path);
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
    const std::string_view raw(bytes.constData(), static_cast<size_t>(bytes.size()));
    file.Encoding = EncodingOf(raw);
    file.Text = file.Encoding == SourceEncoding::Utf8 ? std::string(raw) : Windows1252ToUtf8(raw);
    file.Ends = FirstLineEnd(raw);
    stamp.Digest = DigestOf(bytes);
    file.Stamp = stamp;
    return true;
}

std::optional<QByteArray> EncodeText(std::string_view text, SourceEncoding encoding,
                                     QString* unwritable) {
    if (encoding == SourceEncoding::Utf8)
        return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(text.size()));
    for (size_t i = 0; i < text.size();) {
        const char32_t c = NextCharacter(text, i);
        const std::optional<unsigned char> byte = Windows1252Byte(c);
        if (!byte) {
            if (unwritable) *unwritable = QString::fromUcs4(&c, 1);
            return std::nullopt;
        }
        bytes += static_cast<char>(*byte);
    }
    return bytes;
}

std::string SourceBytes(std::string_view text, SourceEncoding encoding) {
    const std::optional<QByteArray> bytes = EncodeText(text, encoding);
    if (!bytes) return std::string(text);
    return bytes->toStdString();
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines = velkaro::SplitLines(text);
    if (lines.back().empty()) lines.pop_back(); // what follows the last line end is no line
    return lines;
}

QString EncodingName(SourceEncoding encoding, std::string_view text) {
    if (encoding == SourceEncoding::Windows1252) return "Windows-1252";
    return text.substr(0, 3) == "\xEF\xBB\xBF" ? "UTF-8 with BOM" : "UTF-8";
}

// The same writer as the compiler's movies: links followed, devices written in place, read-only
// files and folders refused, the old file whole until the new one replaces it.
bool SaveTextFile(const QString& path, const QByteArray& bytes, QString& error, DiskStamp* stamp) {
    std::string why;
    if (!WriteWholeFile(QFile::encodeName(path).toStdString(),
                        std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                        why)) {
        error = Sentence(why);
        return false;
    }
    if (stamp) {
        *stamp = StatFile(path);
        stamp->Digest = DigestOf(bytes);
    }
    return true;
}

QString CanonicalPath(const QString& path) {
    QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool SameFile(const QString& a, const QString& b) {
    return CanonicalPath(a) == CanonicalPath(b);
}

} // namespace velkaro::ide
