// The Flash menu of the main window under a display: Compile and Run, errors at their place,
// auto refresh, the preview window, the stand-alone player and the Output pane; and, end to
// end, examples/hello played from the editor.
#include "ide/MainForm.h"
#include "ide/preview/RuffleView.h"
#include "ide/preview/SWFForm.h"
#include "tests/preview/WebTest.h"

#include <Qsci/qsciscintilla.h>

#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>

#include <signal.h>

using namespace velkaro::ide;

namespace {

// A main window whose "Save file ?" questions are counted and answered No.
class TestForm : public TMainForm {
  public:
    using TMainForm::TMainForm;
    int Asked = 0;
    QStringList Failures;
    QMessageBox::StandardButton AskSaveFile() override {
        ++Asked;
        return QMessageBox::No;
    }
    void ShowFailure(const QString& text) override { Failures << text; }
    void ShowMessage(const QString& text) override { Failures << text; }
};

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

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

class FlashMenuTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QString Settings() const { return dir_.filePath("ide.ini"); }

    // Puts the caret inside the comment on line 3, where typing keeps the program whole.
    void CaretInComment(TMainForm& form) { form.SynEdit1->setCursorPosition(2, 2); }

  private slots:
    void init() {
        QFile::remove(Settings());
        WriteAll(Path("small.pas"), Program);
    }

    void compileLeavesTheMovieRunRewritesIt() {
        WriteAll(Path("small.swf"), "old movie");
        TestForm form(Settings());
        form.show();
        QVERIFY(form.OpenFile(Path("small.pas")));
        form.btnCompileClick(form.btnCompile);
        QCOMPARE(ReadAll(Path("small.swf")), QByteArray("old movie"));
        QVERIFY(form.StatusBar1->currentMessage().startsWith("Compiled small.pas in "));
        QVERIFY(form.SWFForm->isHidden());

        form.btnCompileClick(form.btnRun);
        const QByteArray movie = ReadAll(Path("small.swf"));
        QVERIFY(movie.startsWith("CWS"));
        QVERIFY(
            form.StatusBar1->currentMessage().endsWith(QString(": %1 bytes").arg(movie.size())));
        QVERIFY(form.SWFForm->isVisible());
        QCOMPARE(form.SWFForm->windowTitle(), QString("Preview"));
        QCOMPARE(form.SWFForm->size(), QSize(400, 300)); // the client area is the stage
        QTRY_COMPARE_WITH_TIMEOUT(form.OutputText(), QStringList({"small one", "small two"}),
                                  velkaro::test::PlayTimeout);
        QVERIFY(form.Output->isVisible());

        // Each Run clears the pane and starts the movie anew.
        form.btnCompileClick(form.btnRun);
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
        form.btnCompileClick(form.btnRun);
        QCOMPARE(form.FileCount(), 2);
        QCOMPARE(QFileInfo(form.FileName()).fileName(), QString("Broken.pas"));
        QCOMPARE(form.TabControl->currentIndex(), 1);
        QCOMPARE(Caret(form.SynEdit1), qMakePair(4, 6));
        QVERIFY(form.lbError->isVisible());
        QVERIFY(!form.lbError->text().isEmpty());
        QVERIFY(form.StatusBar1->currentMessage().endsWith("Broken.pas, line 4, column 6"));
        QVERIFY(!QFile::exists(Path("user.swf")));
        QVERIFY(form.SWFForm->isHidden());
    }

    void autoRefreshCompilesOncePerBurstOfTyping() {
        TestForm form(Settings());
        form.show();
        QVERIFY(form.OpenFile(Path("small.pas")));
        form.mnAutoRefresh->setChecked(true);
        Settle();
        QCOMPARE(form.CompileCount(), 1); // the text just opened
        QTRY_VERIFY_WITH_TIMEOUT(form.OutputText().contains("small two"),
                                 velkaro::test::PlayTimeout);
        Settle();
        QCOMPARE(form.CompileCount(), 1); // nothing changed since

        CaretInComment(form);
        QTest::keyClicks(form.SynEdit1, "abc");
        Settle();
        QCOMPARE(form.CompileCount(), 2);
        Settle();
        QCOMPARE(form.CompileCount(), 2);
        QVERIFY(ReadAll(Path("small.swf")).startsWith("CWS"));

        // The automatic compile leaves the edits unsaved: closing still asks.
        QVERIFY(form.EditorModified());
        QVERIFY(form.close());
        QCOMPARE(form.Asked, 1);
    }

    void aFailingAutoCompileShowsItsErrorUntilAKey() {
        TestForm form(Settings());
        form.show();
        QVERIFY(form.OpenFile(Path("small.pas")));
        form.mnAutoRefresh->setChecked(true);
        Settle();
        const int compiles = form.CompileCount();
        form.SynEdit1->setCursorPosition(4, 2); // before trace on line 5
        QTest::keyClicks(form.SynEdit1, "@");
        Settle();
        QCOMPARE(form.CompileCount(), compiles + 1);
        QVERIFY(form.lbError->isVisible());
        QCOMPARE(Caret(form.SynEdit1), qMakePair(5, 4)); // the caret stays where the user typed
        Settle();
        QVERIFY(form.lbError->isVisible());
        QTest::keyClick(form.SynEdit1, Qt::Key_Right);
        QVERIFY(form.lbError->isHidden());
        Settle();
        QVERIFY(form.lbError->isHidden()); // the same text is not compiled again
        QCOMPARE(form.CompileCount(), compiles + 1);
    }

    void nothingIsCompiledWithoutAFileName() {
        TestForm form(Settings());
        form.show();
        form.NewClick();
        form.mnAutoRefresh->setChecked(true);
        QTest::keyClicks(form.SynEdit1, "program P; begin end.");
        Settle();
        form.btnCompileClick(form.btnRun);
        form.btnCompileClick(form.btnCompile);
        QCOMPARE(form.CompileCount(), 0);
        QVERIFY(form.SWFForm->isHidden());
    }

    void autoRefreshAndUsePlayerAreOneGroup() {
        TestForm form(Settings());
        QVERIFY(!form.mnAutoRefresh->isChecked() && !form.mnUsePlayer->isChecked());
        form.mnAutoRefresh->trigger();
        form.mnUsePlayer->trigger();
        QVERIFY(!form.mnAutoRefresh->isChecked() && form.mnUsePlayer->isChecked());
        form.mnUsePlayer->trigger();
        QVERIFY(!form.mnAutoRefresh->isChecked() && !form.mnUsePlayer->isChecked());
    }

    // "Use player": every Run starts a new player; the earlier ones go on running.
    void usePlayerStartsANewPlayerEachRun() {
        TestForm form(Settings());
        form.show();
        QVERIFY(form.OpenFile(Path("small.pas")));
        form.mnUsePlayer->setChecked(true);
        form.btnCompileClick(form.btnRun);
        form.btnCompileClick(form.btnRun);
        QCOMPARE(form.PlayerProcesses().size(), 2);
        QVERIFY(form.SWFForm->isHidden());
        Settle(2000);
        for (qint64 pid : form.PlayerProcesses())
            QVERIFY2(kill(static_cast<pid_t>(pid), 0) == 0, "a player has ended");
        for (qint64 pid : form.PlayerProcesses())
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

    // End to end: examples/hello opened and run from the editor, its trace read from the pane.
    void helloPlaysInThePreview() {
        TestForm form(Settings());
        form.show();
        QVERIFY(form.OpenFile(VELKARO_SOURCE_DIR "/examples/hello/hello.pas"));
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(form.SynEdit1, Qt::Key_F9);
        QTRY_COMPARE_WITH_TIMEOUT(form.OutputText(), QStringList({"Hello from Velkaro"}),
                                  velkaro::test::PlayTimeout);
        QVERIFY(form.SWFForm->isVisible());
        QCOMPARE(form.SWFForm->size(), QSize(800, 600));
        QVERIFY(form.lbError->isHidden());
    }
};

VELKARO_WEB_TEST_MAIN(FlashMenuTest)
#include "flash_menu_test.moc"
