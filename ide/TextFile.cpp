/*
 * Loads, saves and compares source files for the editor. Loading passes the bytes through its
 * checks unconverted and notes the first line end, so text can be written back with the line
 * breaks it had. Failures are answered with false and a reason in error.
 */
#include "ide/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace velkaro::ide {

namespace {

// The earlier of the two characters decides: "a\r\nb" has them at 1 and 2, adjacent, so CrLf;
// "a\rb\n" has them at 1 and 3, so Cr. Text without a line break counts as Lf.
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
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString();
        return false;
    }
    QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        error = in.errorString();
        return false;
    }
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
    // The caller's TextFile is first touched here, so a failed load leaves it unchanged. After the
    // move the bytes must be read from file.Bytes.
    file.Bytes = std::move(bytes);
    file.Ends = FirstLineEnd(file.Bytes);
    return true;
}

bool SaveTextFile(const QString& path, const QByteArray& bytes, QString& error) {
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        error = out.errorString();
        return false;
    }
    if (out.write(bytes) != bytes.size()) {
        error = out.errorString();
        out.cancelWriting();
        return false;
    }
    // The old file is replaced only at this step, so success cannot be answered before it.
    if (!out.commit()) {
        error = out.errorString();
        return false;
    }
    return true;
}

bool SameFile(const QString& a, const QString& b) {
    QFileInfo fa(a), fb(b);
    QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    // A missing file has an empty canonical path; without this test two different missing files
    // would compare equal.
    if (!ca.isEmpty() && !cb.isEmpty()) return ca == cb;
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

} // namespace velkaro::ide
