// The Flash menu of the main window under a display: Compile and Run, errors at their place,
// auto refresh, the preview window, the stand-alone player and the Output pane; and, end to
// end, examples/hello played from the editor.
#include "ide/preview/RuffleView.h"
#include "ide/preview/SWFForm.h"
#include "tests/ide/TestFolder.h"
#include "tests/ide/TestForm.h"
#include "tests/preview/WebTest.h"

#include <Qsci/qsciscintilla.h>

#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTextBlock>

#include <signal.h>

using namespace velkaro::ide;
using velkaro::ide::ReadAll;
using velkaro::ide::WriteAll;

namespace {

// The caret as (line, column), both from 1.
QPair<int, int> Caret(QsciScintilla* editor) {
    int line = 0, index = 0;
    editor->getCursorPosition(&line, &index);
    return {line + 1, index + 1};
}

// Lets the event loop run: the zero-interval refresh fires once the events are handled.
void Settle(int ms = 300) {
    QTest::qWait(ms);
}

const QByteArray Program = "program Small;\n"
                           "{$FRAME_WIDTH 400} {$FRAME_HEIGHT 300}\n"
                           "{ typing goes here: }\n"
                           "begin\n"
                           "  trace('small one');\n"
                           "  trace('small two');\n"
                           "end.\n";

} // namespace

class FlashMenuTest : public velkaro::test::FolderTest {
    Q_OBJECT

    // Puts the caret inside the comment on line 3, where typing keeps the program whole.
    void CaretInComment(TMainForm& form) { form.Editor()->setCursorPosition(2, 2); }

  private slots:
    void init() {
        QFile::remove(Settings());
        QFile::remove(Path("small.swf"));
        WriteAll(Path("small.pas"), Program);
    }

    void compileLeavesTheMovieRunRewritesIt() {
        WriteAll(Path("small.swf"), "old movie");
        TestForm form(Settings());
        form.show();
        QVERIFY(form.OpenFile(Path("small.pas")));
        form.Act("btnCompile")->trigger();
        QCOMPARE(ReadAll(Path("small.swf")), QByteArray("old movie"));
        QVERIFY(form.Status()->currentMessage().startsWith("Compiled small.pas in "));
        QVERIFY(form.Preview()->isHidden());

        form.Act("btnRun")->trigger();
        const QByteArray movie = ReadAll(Path("small.swf"));
        QVERIFY(movie.startsWith("CWS"));
        QVERIFY(form.Status()->currentMessage().endsWith(QString(": %1 bytes").arg(movie.size())));
        QVERIFY(form.Preview()->isVisible());
        QCOMPARE(form.Preview()->windowTitle(), QString("Preview"));
        // Docked beside the editor, the whole stage at 100 % (its own size when it fits).
        QVERIFY(!form.Preview()->isFloating());
        QCOMPARE(form.Preview()->Frame(), QSize(400, 300));
        QCOMPARE(form.Preview()->Zoom(), FitZoom({400, 300}, form.Preview()->StageArea(), false));
        QTRY_COMPARE_WITH_TIMEOUT(form.OutputText(), QStringList({"small one", "small two"}),
                                  velkaro::test::PlayTimeout);
        QVERIFY(form.OutputPane()->isVisible());

        // Each Run clears the pane and starts the movie anew.
        form.Act("btnRun")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(form.OutputText(), QStringList({"small one", "small two"}),
                                  velkaro::test::PlayTimeout);
        Settle(500);
        QCOMPARE(form.OutputText(), QStringList({"small one", "small two"}));
    }

    void anErrorInAUnitThatIsNotOpenOpensItsTab() {
        WriteAll(Path("Broken.pas"),
                 "unit Broken;\ninterface\nvar\n  x: ;\nimplementation\nend.\n");
        WriteAll(Path("user.pas"), "program User;\nuses Broken;\nbegin\nend.\n");
        TestForm form(Settings());
        form.show();
        QVERIFY(form.OpenFile(Path("user.pas")));
        form.Act("btnRun")->trigger();
        QCOMPARE(form.Files().Count(), 2);
        QCOMPARE(QFileInfo(form.FileName()).fileName(), QString("Broken.pas"));
        QCOMPARE(form.Tabs()->currentIndex(), 1);
        QCOMPARE(Caret(form.Editor()), qMakePair(4, 6));
        QVERIFY(form.ErrorBar()->isVisible());
        QVERIFY(!form.ErrorBar()->text().isEmpty());
        QVERIFY(form.Status()->currentMessage().endsWith("Broken.pas, line 4, column 6"));
        QVERIFY(!QFile::exists(Path("user.swf")));
        QVERIFY(form.Preview()->isHidden());
    }

    // Opening a file, switching tabs and switching Auto refresh on change no text: nothing is
    // compiled. Each burst of typing is compiled once, and a text typed while Auto refresh was
    // off is compiled when it is switched on.
    void autoRefreshCompilesOncePerBurstOfTyping() {
        WriteAll(Path("other.pas"), "program Other;\nbegin\nend.\n");
        TestForm form(Settings());
        form.show();
        QVERIFY(form.OpenFile(Path("small.pas")));
        form.Act("mnAutoRefresh")->setChecked(true);
        QVERIFY(form.OpenFile(Path("other.pas")));
        form.Tabs()->setCurrentIndex(0);
        Settle();
        QCOMPARE(form.Flash().CompileCount(), 0);
        QVERIFY(!QFile::exists(Path("small.swf")));

        CaretInComment(form);
        QTest::keyClicks(form.Editor(), "abc");
        Settle();
        form.Flash().WaitForCompile();
        QCOMPARE(form.Flash().CompileCount(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(form.OutputText().contains("small two"),
                                 velkaro::test::PlayTimeout);
        QVERIFY(ReadAll(Path("small.swf")).startsWith("CWS"));
        form.Act("mnAutoRefresh")->setChecked(false);
        form.Act("mnAutoRefresh")->setChecked(true);
        Settle();
        QCOMPARE(form.Flash().CompileCount(), 1); // nothing changed since

        form.Act("mnAutoRefresh")->setChecked(false);
        QTest::keyClicks(form.Editor(), "d");
        Settle();
        QCOMPARE(form.Flash().CompileCount(), 1);
        form.Act("mnAutoRefresh")->setChecked(true);
        Settle();
        form.Flash().WaitForCompile();
        QCOMPARE(form.Flash().CompileCount(), 2);

        // The automatic compile leaves the edits unsaved: closing still asks.
        QVERIFY(form.Editor()->Modified());
        form.Answers = {QMessageBox::No};
        QVERIFY(form.close());
        QCOMPARE(form.AskedFiles, QStringList({Path("small.pas")}));
    }

    void aFailingAutoCompileShowsItsErrorUntilAKey() {
        TestForm form(Settings());
        form.show();
        QVERIFY(form.OpenFile(Path("small.pas")));
        form.Act("mnAutoRefresh")->setChecked(true);
        Settle();
        const int compiles = form.Flash().CompileCount();
        form.Editor()->setCursorPosition(4, 2); // before trace on line 5
        QTest::keyClicks(form.Editor(), "@");
        Settle();
        form.Flash().WaitForCompile();
        QCOMPARE(form.Flash().CompileCount(), compiles + 1);
        QVERIFY(form.ErrorBar()->isVisible());
        QCOMPARE(Caret(form.Editor()), qMakePair(5, 4)); // the caret stays where the user typed
        Settle();
        QVERIFY(form.ErrorBar()->isVisible());
        QTest::keyClick(form.Editor(), Qt::Key_Right);
        QVERIFY(form.ErrorBar()->isHidden());
        Settle();
        QVERIFY(form.ErrorBar()->isHidden()); // the same text is not compiled again
        QCOMPARE(form.Flash().CompileCount(), compiles + 1);
    }

    void nothingIsCompiledWithoutAFileName() {
        TestForm form(Settings());
        form.show();
        form.NewClick();
        form.Act("mnAutoRefresh")->setChecked(true);
        QTest::keyClicks(form.Editor(), "program P; begin end.");
        Settle();
        form.Act("btnRun")->trigger();
        form.Act("btnCompile")->trigger();
        QCOMPARE(form.Flash().CompileCount(), 0);
        QVERIFY(form.Preview()->isHidden());
    }

    void autoRefreshAndUsePlayerAreOneGroup() {
        TestForm form(Settings());
        QVERIFY(!form.Act("mnAutoRefresh")->isChecked() && !form.Act("mnUsePlayer")->isChecked());
        form.Act("mnAutoRefresh")->trigger();
        form.Act("mnUsePlayer")->trigger();
        QVERIFY(!form.Act("mnAutoRefresh")->isChecked() && form.Act("mnUsePlayer")->isChecked());
        form.Act("mnUsePlayer")->trigger();
        QVERIFY(!form.Act("mnAutoRefresh")->isChecked() && !form.Act("mnUsePlayer")->isChecked());
    }

    // Movies reach no network unless the settings file says "AllowNetwork=true" in [Flash]:
    // then the preview and the stand-alone players let them.
    void theNetworkIsAllowedByTheSettingsFileOnly() {
        for (bool allow : {false, true}) {
            {
                QSettings settings(Settings(), QSettings::IniFormat);
                settings.setValue("Flash/AllowNetwork", allow);
            }
            TestForm form(Settings());
            QCOMPARE(form.Flash().AllowNetwork(), allow);
            QCOMPARE(form.Preview()->FFlash()->AllowNetwork(), allow);
        }
    }

    // "Use player": every Run starts a new player; the earlier ones go on running.
    void usePlayerStartsANewPlayerEachRun() {
        TestForm form(Settings());
        form.show();
        QVERIFY(form.OpenFile(Path("small.pas")));
        form.Act("mnUsePlayer")->setChecked(true);
        form.Act("btnRun")->trigger();
        form.Act("btnRun")->trigger();
        QCOMPARE(form.Flash().PlayerProcesses().size(), 2);
        QVERIFY(form.Preview()->isHidden());
        Settle(2000);
        for (qint64 pid : form.Flash().PlayerProcesses())
            QVERIFY2(kill(static_cast<pid_t>(pid), 0) == 0, "a player has ended");
        for (qint64 pid : form.Flash().PlayerProcesses())
            kill(static_cast<pid_t>(pid), SIGTERM);
    }

    // The stand-alone player prints each trace line as it comes. It is started without Chromium
    // flags, as a user starts it: as root (CI) it turns the sandbox off by itself.
    void thePlayerTracesToItsStandardOutput() {
        const QString movie =
            velkaro::test::CompileProgram(dir_.path(), "lines",
                                          "program Lines; begin trace('first line'); "
                                          "trace('second line') end.");
        QProcess player;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("QTWEBENGINE_CHROMIUM_FLAGS");
        player.setProcessEnvironment(environment);
        player.start(QCoreApplication::applicationDirPath() + "/velkaro-player", {movie});
        QVERIFY(player.waitForStarted());
        QByteArray out;
        // A loaded machine can take long to start Chromium: the bound is generous.
        QTRY_VERIFY2_WITH_TIMEOUT((out += player.readAllStandardOutput()).count('\n') >= 2,
                                  player.readAllStandardError().constData(), 90000);
        QCOMPARE(out, QByteArray("first line\nsecond line\n"));
        player.terminate();
        QVERIFY(player.waitForFinished(10000));
    }

    // "Run with checks": the movie traces where it reads an undefined value, once for the
    // three turns of the loop; the line in the Output pane is a link to that place.
    void runWithChecksTracesAWarningThatLeadsToItsPlace() {
        const QString unset = Path("unset.pas");
        WriteAll(unset, "program Unset;\nvar n, i: Integer;\nbegin\n  for i := 1 to 3 do\n"
                        "    trace(IntToStr(n));\n  trace('done');\nend.\n");
        TestForm form(Settings());
        form.show();
        QVERIFY(form.OpenFile(unset));
        form.Act("mnRunWithChecks")->trigger();
        form.Act("btnRun")->trigger();
        const QString warning = unset + ":5:20: warning: n is undefined";
        QTRY_COMPARE_WITH_TIMEOUT(
            form.OutputText(),
            QStringList({warning, "undefined", "undefined", "undefined", "done"}),
            velkaro::test::PlayTimeout);
        if (const QString folder = qEnvironmentVariable("VELKARO_SCREENSHOT_DIR");
            !folder.isEmpty())
            QVERIFY(form.grab().save(folder + "/run-with-checks.png"));
        // A click on the place goes there; on the rest of the line, or on a line without a
        // place, nothing happens.
        form.Editor()->setCursorPosition(0, 0);
        QPlainTextEdit* pane = form.OutputPane();
        QTextCursor text(pane->document()->findBlockByNumber(1));
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, pane->cursorRect(text).center());
        QCOMPARE(Caret(form.Editor()), qMakePair(1, 1));
        text = QTextCursor(pane->document()->findBlockByNumber(0));
        text.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, pane->cursorRect(text).center());
        QCOMPARE(Caret(form.Editor()), qMakePair(5, 20));
    }

    // End to end: examples/hello opened and run from the editor, its trace read from the pane.
    void helloPlaysInThePreview() {
        TestForm form(Settings());
        form.show();
        QVERIFY(form.OpenFile(VELKARO_SOURCE_DIR "/examples/hello/hello.pas"));
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(form.Editor(), Qt::Key_F9);
        QTRY_COMPARE_WITH_TIMEOUT(form.OutputText(), QStringList({"Hello from Velkaro"}),
                                  velkaro::test::PlayTimeout);
        QVERIFY(form.Preview()->isVisible());
        QCOMPARE(form.Preview()->Frame(), QSize(800, 600));
        QVERIFY(form.ErrorBar()->isHidden());
    }
};

VELKARO_WEB_TEST_MAIN(FlashMenuTest)
#include "flash_menu_test.moc"
