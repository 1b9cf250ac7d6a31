// Source files as the editor reads and writes them: UTF-8 or Windows-1252 text (the compiler's
// own rule decides which), whose line ends and byte-order mark are kept, and the state of the
// file on disk that tells whether another program has changed it since.
#pragma once

#include "compiler/Compile.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkaro::ide {

enum class LineEnd { Lf, CrLf, Cr };

// What a file on disk is: enough to see that it changed without reading it, and the digest of
// its bytes to tell a real change from a touch.
struct DiskStamp {
    bool Exists = false;
    bool Regular = false; // a plain file (not a device, a pipe or a folder)
    qint64 Size = -1;
    qint64 ModifiedNs = 0; // last modification, nanoseconds since the epoch
    quint64 Device = 0;
    quint64 Inode = 0;
    QByteArray Digest; // of the bytes, when they were read or written

    // The same size, time and file (the digest is not compared).
    bool SameState(const DiskStamp& other) const {
        return Exists == other.Exists && Regular == other.Regular && Size == other.Size &&
               ModifiedNs == other.ModifiedNs && Device == other.Device && Inode == other.Inode;
    }
};

// The file's state as the system tells it, without its digest.
DiskStamp StatFile(const QString& path);
QByteArray DigestOf(const QByteArray& bytes);
// The digest of a plain file's bytes, read as a source is (within the size a source may have);
// none for anything else, or when it cannot be read.
std::optional<QByteArray> DigestOfFile(const QString& path);

struct TextFile {
    std::string Text; // as the editor shows it: UTF-8 (for a UTF-8 file, its bytes as they are)
    SourceEncoding Encoding = SourceEncoding::Utf8;
    LineEnd Ends = LineEnd::Lf; // the end of its first line; new lines typed get the same
    DiskStamp Stamp;            // the file as it was read
};

// Reads a source file. Answers false with the reason in error when the file is missing, a
// folder, unreadable, larger than the compiler reads, or not text (NUL bytes).
bool LoadTextFile(const QString& path, TextFile& file, QString& error);

// The bytes of a text shown by the editor, in an encoding. For Windows-1252, none when the code
// page has no byte for one of its characters; `unwritable` then tells the first of them.
std::optional<QByteArray> EncodeText(std::string_view text, SourceEncoding encoding,
                                     QString* unwritable = nullptr);
// The same for the compiler: a Windows-1252 text that holds characters the code page cannot
// write is given as UTF-8, as it would be saved.
std::string SourceBytes(std::string_view text, SourceEncoding encoding);

// A text's lines without their line breaks (CR LF, CR or LF); a break at the very end starts no
// further line.
std::vector<std::string> SplitLines(const std::string& text);

// The name of an encoding in the status bar: "UTF-8", "UTF-8 with BOM", "Windows-1252".
QString EncodingName(SourceEncoding encoding, std::string_view text);

// Writes bytes to path as the compiler writes its movies (WriteWholeFile): through a temporary
// file in the same folder that then replaces it, so a failed write leaves the old file as it was;
// a link is followed, a read-only file refused. Answers false with the reason in error; on
// success, stamp (when given) is the file as written.
bool SaveTextFile(const QString& path, const QByteArray& bytes, QString& error,
                  DiskStamp* stamp = nullptr);

// A file's name as the key of its tab: its canonical path (links and ".." resolved), or for a
// path that does not exist, the cleaned absolute path.
QString CanonicalPath(const QString& path);
// Whether two paths name the same file.
bool SameFile(const QString& a, const QString& b);

} // namespace velkaro::ide
