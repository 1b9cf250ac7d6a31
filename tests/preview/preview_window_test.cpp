// The preview window plays movies in Ruffle: sized to the stage, a new player per movie, the
// previous one kept until the new movie has loaded, and kept for good when it fails.
#include "ide/preview/RuffleView.h"
#include "ide/preview/SWFForm.h"
#include "tests/preview/WebTest.h"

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
