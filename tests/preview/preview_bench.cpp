// Benchmarks of the preview, under Xvfb:
//   - a new view with Ruffle: from making the view to the movie's first trace;
//   - a new Ruffle player in the loaded page, from the request to the first trace, with the
//     page's audio free to start and with it waiting for a user gesture, and with each of
//     Ruffle's renderers asked for;
//   - keystroke to preview: with Auto refresh on, from a key typed in the editor to the first
//     trace of the new movie, for the examples, with the preview's choice of renderer and with
//     wgpu-webgl;
//   - keystroke to echo: with Auto refresh on and the program of 100 000 lines open, from a key's
//     arrival to its character painted, beside the same with the compiles on the editor's thread.
#include "ide/FlashController.h"
#include "ide/MainForm.h"
#include "ide/SourceEditor.h"
#include "ide/preview/RuffleView.h"
#include "ide/preview/SWFForm.h"
#include "tests/preview/WebTest.h"

#include <Qsci/qsciscintilla.h>

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using velkaro::ide::RuffleView;
using velkaro::ide::TMainForm;

int Rounds = 20;

// Runs the event loop until `done` or the bound passes; answers the milliseconds waited, or -1.
template <class Done> double WaitFor(const QElapsedTimer& clock, Done done, int boundMs = 60000) {
    while (!done()) {
        if (clock.elapsed() > boundMs) return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return clock.nsecsElapsed() / 1e6;
}

void Report(const char* what, std::vector<double> ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    std::printf("%-58s median %6.1f ms, min %6.1f, max %6.1f (%zu rounds)\n", what,
                ms[ms.size() / 2], ms.front(), ms.back(), ms.size());
    std::fflush(stdout);
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// From making a view to the first trace of its first movie.
void NewView(const QByteArray& movie) {
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer clock;
        clock.start();
        RuffleView view;
        view.resize(800, 600);
        view.show();
        bool traced = false;
        QObject::connect(&view, &RuffleView::Trace, [&] { traced = true; });
        view.Play(movie, QSize(800, 600));
        const double ms = WaitFor(clock, [&] { return traced; });
        if (ms >= 0) times.push_back(ms);
    }
    Report("new view with Ruffle, to the first trace", times);
}

// Rounds with a WebGL renderer: Qt WebEngine's Chromium keeps every WebGL context of a page
// (16 at most, after which taking one away breaks the players that share the software GL).
int RoundsFor(const QString& renderer) {
    return renderer.isEmpty() || renderer == "canvas" ? Rounds : std::min(Rounds, 12);
}

// A new player in a loaded page, from the request to its first trace; with `renderer` asked
// for instead of the page's choice.
void NewPlayer(const QByteArray& movie, bool requireGesture, const QString& renderer = {}) {
    RuffleView view(nullptr, requireGesture);
    view.SetRenderer(renderer);
    view.resize(800, 600);
    view.show();
    int traces = 0;
    QObject::connect(&view, &RuffleView::Trace, [&] { ++traces; });
    QElapsedTimer warm;
    warm.start();
    view.Play(movie, QSize(800, 600));
    WaitFor(warm, [&] { return traces > 0; });
    std::vector<double> times;
    for (int i = 0; i < RoundsFor(renderer); ++i) {
        const int before = traces;
        QElapsedTimer clock;
        clock.start();
        view.Play(movie, QSize(800, 600));
        const double ms = WaitFor(clock, [&] { return traces > before; });
        if (ms >= 0) times.push_back(ms);
    }
    const std::string what =
        renderer.isEmpty()
            ? (requireGesture ? "new player in the page, audio waiting for a gesture"
                              : "new player in the page, audio free (the setting used)")
            : "new player in the page, " + renderer.toStdString() + " asked for";
    Report(what.c_str(), times);
    std::printf("  (drawn with Ruffle's %s renderer)\n", qPrintable(view.Renderer()));
}

// With Auto refresh on: a key typed in a comment, to the new movie's first trace; with
// `renderer` asked for instead of the preview's choice.
void Keystroke(const QString& source, const QString& renderer = {}) {
    QTemporaryDir dir;
    QFile::copy(source, dir.filePath("example.pas"));
    // with what the example embeds beside it
    const QFileInfo example(source);
    for (const QFileInfo& file : QDir(example.absolutePath()).entryInfoList(QDir::Files))
        if (file.suffix() != "pas" && file.suffix() != "swf")
            QFile::copy(file.filePath(), dir.filePath(file.fileName()));
    TMainForm form(dir.filePath("ide.ini"));
    form.show();
    form.OpenFile(dir.filePath("example.pas"));
    int traces = 0;
    QObject::connect(form.Preview(), &velkaro::ide::TSWFForm::Trace, [&] { ++traces; });
    form.Preview()->FFlash()->SetRenderer(renderer);
    // Run once, so that the page and its first player are warm.
    form.findChild<QAction*>("btnRun")->trigger();
    form.findChild<QAction*>("mnAutoRefresh")->setChecked(true);
    QElapsedTimer warm;
    warm.start();
    WaitFor(warm, [&] { return traces > 0; });
    // A comment at the end of the first line takes the typing.
    form.Editor()->setCursorPosition(0, form.Editor()->text(0).trimmed().size());
    QTest::keyClicks(form.Editor(), " {}");
    QTest::keyClick(form.Editor(), Qt::Key_Left);
    WaitFor(
        warm, [&] { return false; }, warm.elapsed() + 500);
    std::vector<double> times;
    for (int i = 0; i < RoundsFor(renderer); ++i) {
        const int before = traces;
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(form.Editor(), 'x');
        const double ms = WaitFor(
            clock, [&] { return traces > before; }, 10000);
        if (ms >= 0) times.push_back(ms);
        WaitFor(
            clock, [&] { return false; }, clock.elapsed() + 100);
    }
    const std::string what = "keystroke to preview, " + QFileInfo(source).fileName().toStdString() +
                             (renderer.isEmpty() ? "" : ", " + renderer.toStdString());
    Report(what.c_str(), times);
    form.Editor()->SetModified(false);
}

// Types into the editor from a thread of its own, at set moments whatever the editor's thread is
// doing, as a user's keys arrive: bursts of keys 100 ms apart with a pause after each.
class Typist : public QThread {
  public:
    static constexpr int Bursts = 12;
    static constexpr int KeysPerBurst = 6;
    explicit Typist(QWidget* editor) : editor_(editor) {}
    std::vector<std::chrono::steady_clock::time_point> Sent;

  protected:
    void run() override {
        for (int burst = 0; burst < Bursts; ++burst) {
            for (int key = 0; key < KeysPerBurst; ++key) {
                Sent.push_back(std::chrono::steady_clock::now());
                QCoreApplication::postEvent(
                    editor_, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
                QCoreApplication::postEvent(
                    editor_, new QKeyEvent(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, "x"));
                msleep(100);
            }
            msleep(400);
        }
    }

  private:
    QWidget* editor_;
};

// The editor's painting after each key: when the key's character is painted, and when the
// window's picture has been handed to the display (the event loop's next turn after the paint).
class EchoWatch : public QObject {
  public:
    std::vector<std::chrono::steady_clock::time_point> Painted, Shown;
    int Changed = 0; // keys that have reached the text
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && static_cast<int>(Painted.size()) < Changed) {
            const int keys = Changed;
            while (static_cast<int>(Painted.size()) < keys)
                Painted.push_back(std::chrono::steady_clock::now());
            QMetaObject::invokeMethod(
                this,
                [this, keys] {
                    while (static_cast<int>(Shown.size()) < keys)
                        Shown.push_back(std::chrono::steady_clock::now());
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

// With Auto refresh on and a large program open: from a key's arrival to its character painted
// in the editor, while the program is compiled after every burst. `onThisThread` compiles on the
// editor's own thread instead, as the editor did before its compiles had a thread of their own.
void Echo(const QString& program, bool onThisThread) {
    QTemporaryDir dir;
    QFile::copy(program, dir.filePath("big.pas"));
    TMainForm form(dir.filePath("ide.ini"));
    form.resize(1400, 900);
    form.show();
    QTest::qWaitForWindowExposed(&form);
    form.OpenFile(dir.filePath("big.pas"));
    velkaro::ide::TSourceEditor* editor = form.Editor();
    // A comment at the end of the first line takes the typing.
    editor->setCursorPosition(0, editor->text(0).size() - 1);
    editor->insert(" {}");
    editor->setCursorPosition(0, editor->text(0).size() - 2);
    editor->setFocus();
    form.activateWindow();
    int compiles = 0;
    QTimer refresh;
    refresh.setSingleShot(true);
    refresh.setInterval(0);
    if (onThisThread) {
        QObject::connect(&refresh, &QTimer::timeout, [&] {
            velkaro::ide::TCompileJob job;
            job.MainFile = form.FileName();
            job.Sources = form.Snapshot();
            job.Write = true;
            const velkaro::ide::TCompileOutcome outcome = velkaro::ide::BuildMovie(job);
            ++compiles;
            if (outcome.Result)
                form.Preview()->LoadMovie(QString::fromStdString(outcome.Result->OutputFile));
        });
        QObject::connect(editor, &velkaro::ide::TSourceEditor::Edited, &refresh,
                         qOverload<>(&QTimer::start));
    } else {
        form.findChild<QAction*>("mnAutoRefresh")->setChecked(true);
    }
    EchoWatch watch;
    QObject::connect(editor, &velkaro::ide::TSourceEditor::Edited, [&] { ++watch.Changed; });
    editor->viewport()->installEventFilter(&watch);
    QElapsedTimer settle;
    settle.start();
    WaitFor(
        settle, [] { return false; }, 1000);

    Typist typist(editor);
    typist.start();
    QElapsedTimer clock;
    clock.start();
    WaitFor(
        clock, [&] { return typist.isFinished() && watch.Shown.size() >= typist.Sent.size(); },
        120000);
    typist.wait();
    form.Flash().WaitForCompile();
    std::vector<double> echo, painted;
    for (size_t i = 0; i < std::min(typist.Sent.size(), watch.Shown.size()); ++i) {
        echo.push_back(
            std::chrono::duration<double, std::milli>(watch.Shown[i] - typist.Sent[i]).count());
        painted.push_back(
            std::chrono::duration<double, std::milli>(watch.Painted[i] - typist.Sent[i]).count());
    }
    const std::string what =
        std::string("keystroke to echo, ") + QFileInfo(program).fileName().toStdString() +
        (onThisThread ? ", compiled on the editor's thread" : ", Auto refresh (worker thread)");
    Report(what.c_str(), echo);
    if (!echo.empty()) {
        std::sort(echo.begin(), echo.end());
        std::sort(painted.begin(), painted.end());
        std::printf("  90th percentile %.1f ms; to the paint (before the window goes to the "
                    "display) median %.1f ms; %d compiles begun\n",
                    echo[echo.size() * 9 / 10], painted[painted.size() / 2],
                    onThisThread ? compiles : form.Flash().CompileCount());
    }
    form.Editor()->SetModified(false);
}

} // namespace

int main(int argc, char** argv) {
    velkaro::test::PrepareWebEngine();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString hello = velkaro::test::CompileProgram(
        dir.path(), "hello", "program Hello; begin trace('Hello from Velkaro') end.");
    const QByteArray movie = ReadAll(hello);
    // "new-player on|off" measures only a new player in the page, with the gesture setting on or
    // off, in a fresh process.
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == "new-player") {
        if (args.size() == 4) Rounds = args[3].toInt();
        NewPlayer(movie, args[2] == "on");
        return 0;
    }
    // "echo FILE.pas" measures only the keystroke to echo over that program.
    if (args.size() == 3 && args[1] == "echo") {
        Echo(args[2], false);
        Echo(args[2], true);
        return 0;
    }
    // "keystroke" measures only the keystrokes to preview.
    const bool onlyKeystrokes = args.size() == 2 && args[1] == "keystroke";
    std::printf("== preview (Qt WebEngine under Xvfb)\n");
    if (!onlyKeystrokes) {
        NewView(movie);
        NewPlayer(movie, false);
        NewPlayer(movie, true);
        for (const char* renderer : {"canvas", "webgl", "wgpu-webgl"})
            NewPlayer(movie, false, renderer);
    }
    for (const char* example : {"hello", "shapes", "bitmaps"})
        Keystroke(QString(VELKARO_SOURCE_DIR "/examples/%1/%1.pas").arg(example));
    for (const char* example : {"hello", "shapes", "bitmaps"})
        Keystroke(QString(VELKARO_SOURCE_DIR "/examples/%1/%1.pas").arg(example), "wgpu-webgl");
    // The program of 100 000 lines that `make bench` generates, when it is there.
    if (args.size() == 2 && QFileInfo::exists(args[1])) {
        Echo(args[1], false);
        Echo(args[1], true);
    }
    return 0;
}
