// Shared by the tests that play movies in Qt WebEngine: they run under a display (xvfb-run) and
// set up Qt WebEngine as the programs do (as root, as in CI, without Chromium's sandbox).
#pragma once

#include "compiler/Compile.h"
#include "ide/preview/WebEngineSetup.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QtTest>

namespace velkaro::test {

// How long a test waits for a movie to play: a bound for a loaded machine, not a speed measure.
constexpr int PlayTimeout = 90000;

// As the programs do: as root (CI) without Chromium's sandbox.
inline void PrepareWebEngine() {
    velkaro::ide::PrepareWebEngine();
}

// The value of a script run in the page, waiting for it (the event loop runs meanwhile).
inline QVariant RunScript(QWebEnginePage* page, const QString& script) {
    QVariant result;
    QEventLoop loop;
    page->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return result;
}

// Writes `text` as NAME.pas in `dir` and compiles it there; answers the movie's path.
inline QString CompileProgram(const QDir& dir, const QString& name, const std::string& text) {
    const std::string source = dir.filePath(name + ".pas").toStdString();
    QFile file(QString::fromStdString(source));
    if (file.open(QIODevice::WriteOnly)) file.write(text.data(), text.size());
    file.close();
    return QString::fromStdString(CompileText(source, text, true).OutputFile);
}

} // namespace velkaro::test

// A Qt Test main for web-view tests.
#define VELKARO_WEB_TEST_MAIN(TestObject)                                                          \
    int main(int argc, char** argv) {                                                              \
        velkaro::test::PrepareWebEngine();                                                         \
        QApplication app(argc, argv);                                                              \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
