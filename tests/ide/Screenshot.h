// The steps shared by the tools that take the editor's pictures for the README: their two
// arguments, letting the windows draw, and writing the picture.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QStringList>
#include <QTextStream>

namespace velkaro::test {

// True when the tool was given FILE.pas OUT.png; otherwise prints its usage line.
inline bool ScreenshotArguments(const QStringList& args, const char* tool) {
    if (args.size() == 3) return true;
    QTextStream(stderr) << "usage: " << tool << " FILE.pas OUT.png\n";
    return false;
}

// Runs the event loop for `ms` milliseconds, so that the windows draw (and a movie plays).
inline void LetDraw(QApplication& app, int ms) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms)
        app.processEvents(QEventLoop::AllEvents, 50);
}

// Writes the picture; answers the tool's exit status.
inline int SavePicture(const QPixmap& picture, const QString& path) {
    if (picture.save(path)) return 0;
    QTextStream(stderr) << "cannot write " << path << "\n";
    return 1;
}

} // namespace velkaro::test
