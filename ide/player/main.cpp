// velkaro-player [--allow-network] MOVIE.swf: plays one movie in Ruffle in a small window of its
// own. The movie's trace lines go to standard output one line each, flushed as they come; player
// errors go to standard error. The window closes the program. The movie reads the files beside it
// and reaches no other server unless --allow-network is given.
#include "compiler/Files.h"
#include "ide/preview/RuffleView.h"
#include "ide/preview/SWFForm.h"
#include "ide/preview/WebEngineSetup.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

using velkaro::ide::RuffleView;

namespace {

void PrintLine(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, bytes.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

int Fail(const QString& text) {
    PrintLine(stderr, "velkaro-player: error: " + text);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    // Qt WebEngine, set up before the application is made (as root, without Chromium's sandbox,
    // which cannot start there).
    velkaro::ide::PrepareWebEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Velkaro Player");
    QStringList arguments = QApplication::arguments();
    const bool allowNetwork = arguments.removeAll("--allow-network") > 0;
    if (arguments.size() != 2 || arguments[1].startsWith("--")) {
        PrintLine(stderr, "usage: velkaro-player [--allow-network] MOVIE.swf");
        return 2;
    }
    const QString path = arguments[1];
    std::string bytes, why;
    if (!velkaro::ReadWholeFile(QFile::encodeName(path).toStdString(), bytes, why))
        return Fail("cannot open " + path + ": " + QString::fromStdString(why));
    const QByteArray movie(bytes.data(), static_cast<qsizetype>(bytes.size()));
    std::string().swap(bytes);
    const std::optional<QSize> frame = velkaro::ide::MovieFrameSize(movie);
    if (!frame) return Fail(path + " is not a Flash movie");

    RuffleView window(nullptr, false);
    // One movie plays here: it is drawn with Ruffle's own choice of renderer (the one that draws
    // filters and blend modes), even where WebGL runs in software and starts slowly.
    window.SetRenderer("auto");
    window.SetAllowNetwork(allowNetwork);
    window.setWindowTitle(QFileInfo(path).fileName() + " - Velkaro Player");
    QObject::connect(&window, &RuffleView::Trace,
                     [](const QString& line) { PrintLine(stdout, line); });
    QObject::connect(&window, &RuffleView::PlayerError, [](const QString& text) {
        PrintLine(stderr, "velkaro-player: error: " + text);
    });
    QObject::connect(&window, &RuffleView::LoadFailed, [](int, const QString& text) {
        PrintLine(stderr, "velkaro-player: error: " + text);
    });
    const QFileInfo info(path);
    if (window.Play(movie, *frame, info.absolutePath(), info.fileName()) == 0)
        return Fail(window.Problem());
    window.resize(*frame);
    window.show();
    return app.exec();
}
