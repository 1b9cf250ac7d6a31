// Source files as the editor reads and writes them: UTF-8 text, whose line ends are kept.
#pragma once

#include <QByteArray>
#include <QString>

namespace velkaro::ide {

enum class LineEnd { Lf, CrLf, Cr };

struct TextFile {
    QByteArray Bytes;           // the file's bytes, UTF-8
    LineEnd Ends = LineEnd::Lf; // the end of its first line; new lines typed get the same
};

// Reads a source file. Answers false with the reason in error when the file is missing, a
// folder, unreadable, larger than the compiler reads, or not text (NUL bytes, or not UTF-8).
bool LoadTextFile(const QString& path, TextFile& file, QString& error);

// Writes bytes to path as the compiler writes its movies (WriteWholeFile): through a temporary
// file in the same folder that then replaces it, so a failed write leaves the old file as it was;
// a link is followed, a read-only file refused. Answers false with the reason in error.
bool SaveTextFile(const QString& path, const QByteArray& bytes, QString& error);

// Whether two paths name the same file: their canonical paths (links and ".." resolved) are
// equal; for a path that does not exist, the cleaned absolute paths are compared.
bool SameFile(const QString& a, const QString& b);

} // namespace velkaro::ide
