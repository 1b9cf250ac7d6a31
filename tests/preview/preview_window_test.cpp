// The preview plays movies in Ruffle: docked, the whole stage scaled to fit; floating, a window
// whose client area is the stage; a new player per movie, the previous one kept until the new
// movie has loaded, and kept for good when it fails.
#include "ide/preview/RuffleView.h"
#include "ide/preview/SWFForm.h"
#include "tests/preview/WebTest.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <memory>

using velkaro::ide::RuffleView;
using velkaro::ide::TSWFForm;
using velkaro::test::CompileProgram;
using velkaro::test::RunScript;

class PreviewWindowTest : public QObject {
    Q_OBJECT
  private:
    QTemporaryDir dir_;
    QStringList traces_;
    QStringList errors_;

    // Counts the elements inside the page's `stage`, which holds one per player; during a change
    // of movie that is two.
    int Players(TSWFForm& form) {
        return RunScript(form.FFlash()->View()->page(),
                         "document.getElementById('stage').children.length")
            .toInt();
    }

    // Takes the pane's traces and player errors, from now on, into traces_ and errors_.
    void Listen(TSWFForm* form) {
        traces_.clear();
        errors_.clear();
        connect(form, &TSWFForm::Trace, this, [this](const QString& line) { traces_ << line; });
        connect(form, &TSWFForm::PlayerError, this,
                [this](const QString& text) { errors_ << text; });
    }

  private slots:
    // Only root loses Chromium's sandbox; WebGL is allowed for all; the user's own flags are
    // kept, and none is given twice.
    void chromiumFlagsTurnTheSandboxOffOnlyForRoot_data() {
        QTest::addColumn<QByteArray>("flags");
        QTest::addColumn<bool>("root");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("root") << QByteArray() << true
                              << QByteArray("--ignore-gpu-blocklist --no-sandbox");
        QTest::newRow("root, own flags")
            << QByteArray("--lang=de") << true
            << QByteArray("--lang=de --ignore-gpu-blocklist --no-sandbox");
        QTest::newRow("root, already off")
            << QByteArray("--no-sandbox --lang=de --ignore-gpu-blocklist") << true
            << QByteArray("--no-sandbox --lang=de --ignore-gpu-blocklist");
        QTest::newRow("user") << QByteArray() << false << QByteArray("--ignore-gpu-blocklist");
        QTest::newRow("user, own flags")
            << QByteArray("--lang=de") << false << QByteArray("--lang=de --ignore-gpu-blocklist");
    }
    void chromiumFlagsTurnTheSandboxOffOnlyForRoot() {
        QFETCH(QByteArray, flags);
        QFETCH(bool, root);
        QFETCH(QByteArray, result);
        QCOMPARE(velkaro::ide::ChromiumFlags(flags, root), result);
    }

    // The zoom that shows a stage whole: never above 100 % unless scaling up, never below what
    // the web view draws.
    void theStageIsScaledToFit_data() {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<bool>("scaleUp");
        QTest::addColumn<double>("zoom");
        QTest::newRow("fits") << QSize(800, 600) << QSize(1000, 700) << false << 1.0;
        QTest::newRow("too wide") << QSize(800, 600) << QSize(400, 600) << false << 0.5;
        QTest::newRow("too high") << QSize(800, 600) << QSize(800, 150) << false << 0.25;
        QTest::newRow("far too small") << QSize(800, 600) << QSize(100, 100) << false << 0.25;
        QTest::newRow("small stage") << QSize(400, 300) << QSize(1000, 900) << false << 1.0;
        QTest::newRow("small stage, scaled up")
            << QSize(400, 300) << QSize(1000, 900) << true << 2.5;
    }
    void theStageIsScaledToFit() {
        QFETCH(QSize, frame);
        QFETCH(QSize, area);
        QFETCH(bool, scaleUp);
        QFETCH(double, zoom);
        QCOMPARE(velkaro::ide::FitZoom(frame, area, scaleUp), zoom);
    }

    // Docked, the pane shows the whole stage scaled to its area, with the stage size, rate and
    // zoom under it; floating, it is a tool window captioned "Preview" whose client area is the
    // stage, at 100 %.
    void dockedItFitsFloatingItIsTheStage() {
        const QString movie =
            CompileProgram(dir_.path(), "small",
                           "program Small; {$FRAME_WIDTH 640} {$FRAME_HEIGHT 480}\n"
                           "{$FRAME_RATE 24} begin trace('one'); trace('two') end.");
        QMainWindow window;
        window.setCentralWidget(new QWidget);
        auto* form = new TSWFForm;
        window.addDockWidget(Qt::RightDockWidgetArea, form);
        window.resize(700, 400);
        traces_.clear();
        connect(form, &TSWFForm::Trace, this, [this](const QString& line) { traces_ << line; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(form->windowTitle(), QString("Preview"));
        QVERIFY(form->LoadMovie(movie));
        QTRY_COMPARE_WITH_TIMEOUT(traces_, QStringList({"one", "two"}), velkaro::test::PlayTimeout);
        QWebEngineView* view = form->FFlash()->View();
        const double zoom = form->Zoom();
        QVERIFY2(zoom < 1, qPrintable(QString::number(zoom)));
        QCOMPARE(zoom, velkaro::ide::FitZoom({640, 480}, form->StageArea(), false));
        QCOMPARE(form->FFlash()->size(), QSize(qRound(640 * zoom), qRound(480 * zoom)));
        QVERIFY(QRect(QPoint(), form->StageArea()).contains(form->FFlash()->geometry()));
        QCOMPARE(form->Info(), QString("640 \u00d7 480, 24 fps, %1 %").arg(qRound(zoom * 100)));
        // The page sees the whole stage: its viewport, in the page's pixels, holds it.
        QTRY_VERIFY_WITH_TIMEOUT(RunScript(view->page(), "innerWidth").toInt() >= 640 &&
                                     RunScript(view->page(), "innerHeight").toInt() >= 480,
                                 10000);

        // (On X11 Qt draws the caption of a floating pane inside its window: the area under it
        // is the stage.)
        form->setFloating(true);
        QVERIFY(form->windowFlags() & Qt::Tool);
        QCOMPARE(form->windowTitle(), QString("Preview"));
        QTRY_COMPARE(form->StageArea(), QSize(640, 480));
        const QSize chrome = form->size() - form->StageArea();
        QVERIFY2(chrome.width() <= 4 && chrome.height() <= 30,
                 qPrintable(QString("%1 x %2").arg(chrome.width()).arg(chrome.height())));
        QCOMPARE(form->Zoom(), 1.0);
        QCOMPARE(form->FFlash()->size(), QSize(640, 480));
        // A new movie resizes the floating window to its stage.
        const QString second =
            CompileProgram(dir_.path(), "second",
                           "program Second; {$FRAME_WIDTH 320} {$FRAME_HEIGHT 200} begin end.");
        QVERIFY(form->LoadMovie(second));
        QTRY_COMPARE(form->StageArea(), QSize(320, 200));
        QCOMPARE(form->size(), QSize(320, 200) + chrome);
        QCOMPARE(form->FFlash()->size(), QSize(320, 200));
    }

    // A small stage is scaled up only when asked.
    void scaleUpIsAsked() {
        const QString movie = CompileProgram(
            dir_.path(), "tiny", "program Tiny; {$FRAME_WIDTH 160} {$FRAME_HEIGHT 120} begin end.");
        QMainWindow window;
        window.setCentralWidget(new QWidget);
        auto* form = new TSWFForm;
        window.addDockWidget(Qt::RightDockWidgetArea, form);
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(form->LoadMovie(movie));
        QCOMPARE(form->Zoom(), 1.0);
        QCOMPARE(form->FFlash()->size(), QSize(160, 120));
        form->SetScaleUp(true);
        QVERIFY(form->Zoom() > 1);
        QCOMPARE(form->Zoom(), velkaro::ide::FitZoom({160, 120}, form->StageArea(), true));
        form->SetScaleUp(false);
        QCOMPARE(form->Zoom(), 1.0);
    }

    void newPlayerPerMovie() {
        const QString first =
            CompileProgram(dir_.path(), "first", "program First; begin trace('first') end.");
        const QString second = CompileProgram(
            dir_.path(), "second",
            "program Second; {$FRAME_WIDTH 320} {$FRAME_HEIGHT 200} begin trace('second') end.");
        TSWFForm form; // on its own: a window of its own
        Listen(&form);
        QSignalSpy loaded(form.FFlash(), &RuffleView::Loaded);
        QSignalSpy failed(form.FFlash(), &RuffleView::LoadFailed);
        form.show();
        QVERIFY(form.LoadMovie(first));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, velkaro::test::PlayTimeout);
        QCOMPARE(form.StageArea(), QSize(800, 600));
        QTRY_VERIFY(traces_.contains("first"));
        QCOMPARE(Players(form), 1);

        // The new player is beside the old one until its movie has loaded; then it is alone.
        QVERIFY(form.LoadMovie(second));
        QCOMPARE(Players(form), 2);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 2, velkaro::test::PlayTimeout);
        QCOMPARE(Players(form), 1);
        QCOMPARE(form.FFlash()->ShownId(), 2);
        QCOMPARE(form.StageArea(), QSize(320, 200));
        QTRY_VERIFY(traces_.contains("second"));

        // Bytes that are no movie: the load fails and the second movie's player stays.
        QVERIFY(form.FFlash()->Play("this is not a movie", QSize(320, 200)) == 3);
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, velkaro::test::PlayTimeout);
        QCOMPARE(failed.at(0).at(0).toInt(), 3);
        QCOMPARE(Players(form), 1);
        QCOMPARE(form.FFlash()->ShownId(), 2);
        QCOMPARE(errors_.size(), 1);
        QVERIFY(errors_[0].startsWith("Ruffle panic: "));
    }

    // Movies asked for faster than they load, as Auto refresh asks while one types: a player is
    // started only when the one before has loaded, with the newest movie asked for meanwhile.
    // The newest shows (each stage is of its own width) and traces, no player it overtook tells
    // of an error, and one player is left.
    void moviesAskedForWhileOneLoadsWaitForIt() {
        QStringList movies;
        for (int i = 0; i < 6; ++i)
            movies << CompileProgram(dir_.path(), QString("typed%1").arg(i),
                                     "program Typed; {$FRAME_WIDTH " + std::to_string(200 + i) +
                                         "} {$FRAME_HEIGHT 100} begin trace('movie " +
                                         std::to_string(i) + "') end.");
        TSWFForm form;
        Listen(&form);
        QSignalSpy loaded(form.FFlash(), &RuffleView::Loaded);
        form.show();
        QVERIFY(form.LoadMovie(movies[0]));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, velkaro::test::PlayTimeout);
        for (int i = 1; i < movies.size(); ++i) {
            QVERIFY(form.LoadMovie(movies[i]));
            QTest::qWait(15); // a key typed every 15 ms
        }
        QTRY_VERIFY_WITH_TIMEOUT(traces_.contains("movie 5"), velkaro::test::PlayTimeout);
        QTest::qWait(500); // what the overtaken players would say
        QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join('\n')));
        QCOMPARE(loaded.last().at(1).toSize(), QSize(205, 100));
        QCOMPARE(form.FFlash()->ShownId(), loaded.last().at(0).toInt());
        QCOMPARE(traces_.count("movie 5"), 1);
        QCOMPARE(Players(form), 1);
    }

    // A movie waiting for one that fails to load is played once it has failed; one waiting while
    // the page is loaded anew (the network setting changed) is played in the new page; and a
    // pane closed for good with a movie waiting leaves nothing behind that answers later.
    void aWaitingMovieIsPlayedAfterAFailureAndAReload() {
        const QString first =
            CompileProgram(dir_.path(), "first", "program First; begin trace('first') end.");
        const QString after =
            CompileProgram(dir_.path(), "after", "program After; begin trace('after') end.");
        const QString reloaded = CompileProgram(dir_.path(), "reloaded",
                                                "program Reloaded; begin trace('reloaded') end.");
        // A movie whose file length field says 0: its stage size and rate are read, Ruffle
        // refuses it.
        QFile whole(first);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QByteArray bytes = whole.readAll();
        bytes.replace(4, 4, QByteArray(4, '\0'));
        QFile broken(dir_.filePath("broken.swf"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(bytes);
        broken.close();

        auto form = std::make_unique<TSWFForm>();
        Listen(form.get());
        QSignalSpy loaded(form->FFlash(), &RuffleView::Loaded);
        QSignalSpy failed(form->FFlash(), &RuffleView::LoadFailed);
        form->show();
        QVERIFY(form->LoadMovie(first));
        QVERIFY(form->LoadMovie(broken.fileName()));
        QVERIFY(form->LoadMovie(after)); // waits for the broken one, not for the first
        QTRY_VERIFY_WITH_TIMEOUT(traces_.contains("after"), velkaro::test::PlayTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 2, velkaro::test::PlayTimeout);
        QCOMPARE(failed.size(), 0); // the broken one was overtaken while the first loaded

        // (The first movie's lines may have been dropped: the next player started as it loaded.)
        traces_.clear();
        QVERIFY(form->LoadMovie(broken.fileName()));
        QVERIFY(form->LoadMovie(first));
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, velkaro::test::PlayTimeout);
        QCOMPARE(errors_.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 3, velkaro::test::PlayTimeout);
        QCOMPARE(form->FFlash()->ShownId(), loaded.last().at(0).toInt());
        QTRY_VERIFY_WITH_TIMEOUT(traces_.contains("first"), velkaro::test::PlayTimeout);
        QCOMPARE(Players(*form), 1);

        QVERIFY(form->LoadMovie(reloaded));
        form->SetAllowNetwork(true);
        QTRY_VERIFY_WITH_TIMEOUT(traces_.contains("reloaded"), velkaro::test::PlayTimeout);
        QCOMPARE(errors_.size(), 1);

        QVERIFY(form->LoadMovie(first));
        QVERIFY(form->LoadMovie(after));
        form.reset();
        QTest::qWait(500);
    }

    // The faithful renderer (the one velkaro-player asks for, and the preview's own choice where
    // WebGL runs in hardware) draws the drop shadow, the blur, the blend mode and the
    // half-transparent bitmap of tests/render/rendering.pas, checked at the pixels of
    // tests/render/pixels.txt on the screen.
    void faithfulRendererDrawsFiltersAndBitmapAlpha() {
        const QString render = VELKARO_SOURCE_DIR "/tests/render/";
        velkaro::CompileOptions options;
        options.OutputPath = dir_.filePath("rendering.swf").toStdString();
        velkaro::CompileFile((render + "rendering.pas").toStdString(), true, options);
        QFile file(dir_.filePath("rendering.swf"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        RuffleView view;
        view.SetRenderer("auto");
        QStringList traces;
        connect(&view, &RuffleView::Trace, this, [&](const QString& line) { traces << line; });
        view.setWindowFlags(Qt::FramelessWindowHint);
        view.resize(200, 120);
        view.move(0, 0);
        view.show();
        QVERIFY(view.Play(file.readAll(), QSize(200, 120)) == 1);
        QTRY_COMPARE_WITH_TIMEOUT(traces, QStringList({"drawn"}), velkaro::test::PlayTimeout);
        QCOMPARE(view.Renderer(), QString("wgpu-webgl"));
        // The frames after the one that traced are drawn a moment later, later still on a busy
        // machine: the stage is looked at until it is right or the time is out.
        QFile table(render + "pixels.txt");
        QVERIFY(table.open(QIODevice::ReadOnly | QIODevice::Text));
        QList<QStringList> points;
        while (!table.atEnd()) {
            const QString line = QString::fromUtf8(table.readLine()).trimmed();
            if (!line.isEmpty() && !line.startsWith('#')) points << line.split(' ');
        }
        QStringList wrong;
        QElapsedTimer waited;
        waited.start();
        do {
            QTest::qWait(100);
            const QPoint origin = view.mapToGlobal(QPoint(0, 0));
            const QImage shot =
                view.screen()->grabWindow(0, origin.x(), origin.y(), 200, 120).toImage();
            wrong.clear();
            for (const QStringList& field : points) {
                const QColor got = shot.pixelColor(field[0].toInt(), field[1].toInt());
                const QRgb want = field[2].toUInt(nullptr, 16);
                const int tolerance = field[3].toInt();
                if (std::abs(got.red() - qRed(want)) > tolerance ||
                    std::abs(got.green() - qGreen(want)) > tolerance ||
                    std::abs(got.blue() - qBlue(want)) > tolerance)
                    wrong << QString("%1 at %2,%3 is %4, not %5")
                                 .arg(field.mid(4).join(' '), field[0], field[1],
                                      got.name().mid(1).toUpper(), field[2]);
            }
        } while (!wrong.isEmpty() && waited.elapsed() < 20000);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
    }

    void unreadableMovieIsIgnored() {
        TSWFForm form;
        QVERIFY(!form.LoadMovie(dir_.filePath("missing.swf")));
        QFile notMovie(dir_.filePath("text.swf"));
        QVERIFY(notMovie.open(QIODevice::WriteOnly));
        notMovie.write("plain text");
        // Closing writes the buffered text to disk, so that LoadMovie finds the contents and
        // refuses them, not an empty file.
        notMovie.close();
        QVERIFY(!form.LoadMovie(notMovie.fileName()));
    }
};

VELKARO_WEB_TEST_MAIN(PreviewWindowTest)
#include "preview_window_test.moc"
