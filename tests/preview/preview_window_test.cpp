// The preview window plays movies in Ruffle: sized to the stage, a new player per movie, the
// previous one kept until the new movie has loaded, and kept for good when it fails.
#include "ide/preview/RuffleView.h"
#include "ide/preview/SWFForm.h"
#include "tests/preview/WebTest.h"

#include <QFile>
#include <QImage>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineView>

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

    int Players(TSWFForm& form) {
        return RunScript(form.FFlash()->View()->page(),
                         "document.getElementById('stage').children.length")
            .toInt();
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

    void stageSizeAndTraces() {
        const QString movie =
            CompileProgram(dir_.path(), "small",
                           "program Small; {$FRAME_WIDTH 400} {$FRAME_HEIGHT 300}\n"
                           "begin trace('one'); trace('two') end.");
        TSWFForm form;
        QCOMPARE(form.windowTitle(), QString("Preview"));
        QVERIFY(form.windowFlags() & Qt::Tool);
        connect(&form, &TSWFForm::Trace, this, [this](const QString& line) { traces_ << line; });
        QVERIFY(form.LoadMovie(movie));
        form.show();
        QCOMPARE(form.size(), QSize(400, 300));
        QCOMPARE(form.FFlash()->View()->size(), QSize(400, 300));
        QTRY_COMPARE_WITH_TIMEOUT(traces_, QStringList({"one", "two"}), velkaro::test::PlayTimeout);
        QCOMPARE(
            RunScript(form.FFlash()->View()->page(),
                      "document.getElementById('stage').firstChild.getBoundingClientRect().width")
                .toInt(),
            400);
    }

    void newPlayerPerMovie() {
        const QString first =
            CompileProgram(dir_.path(), "first", "program First; begin trace('first') end.");
        const QString second = CompileProgram(
            dir_.path(), "second",
            "program Second; {$FRAME_WIDTH 320} {$FRAME_HEIGHT 200} begin trace('second') end.");
        TSWFForm form;
        traces_.clear();
        errors_.clear();
        connect(&form, &TSWFForm::Trace, this, [this](const QString& line) { traces_ << line; });
        connect(&form, &TSWFForm::PlayerError, this,
                [this](const QString& text) { errors_ << text; });
        QSignalSpy loaded(form.FFlash(), &RuffleView::Loaded);
        QSignalSpy failed(form.FFlash(), &RuffleView::LoadFailed);
        form.show();
        QVERIFY(form.LoadMovie(first));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, velkaro::test::PlayTimeout);
        QCOMPARE(form.size(), QSize(800, 600));
        QTRY_VERIFY(traces_.contains("first"));
        QCOMPARE(Players(form), 1);

        // The new player is beside the old one until its movie has loaded; then it is alone.
        QVERIFY(form.LoadMovie(second));
        QCOMPARE(Players(form), 2);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 2, velkaro::test::PlayTimeout);
        QCOMPARE(Players(form), 1);
        QCOMPARE(form.FFlash()->ShownId(), 2);
        QCOMPARE(form.size(), QSize(320, 200));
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
        QTest::qWait(500); // the frames after the one that traced, drawn
        const QPoint origin = view.mapToGlobal(QPoint(0, 0));
        const QImage shot =
            view.screen()->grabWindow(0, origin.x(), origin.y(), 200, 120).toImage();
        QFile table(render + "pixels.txt");
        QVERIFY(table.open(QIODevice::ReadOnly | QIODevice::Text));
        QStringList wrong;
        while (!table.atEnd()) {
            const QString line = QString::fromUtf8(table.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith('#')) continue;
            const QStringList field = line.split(' ');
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
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
    }

    void unreadableMovieIsIgnored() {
        TSWFForm form;
        QVERIFY(!form.LoadMovie(dir_.filePath("missing.swf")));
        QFile notMovie(dir_.filePath("text.swf"));
        QVERIFY(notMovie.open(QIODevice::WriteOnly));
        notMovie.write("plain text");
        notMovie.close();
        QVERIFY(!form.LoadMovie(notMovie.fileName()));
    }
};

VELKARO_WEB_TEST_MAIN(PreviewWindowTest)
#include "preview_window_test.moc"
