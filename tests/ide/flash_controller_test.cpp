// The Flash menu's work apart from the window: Auto refresh compiles on a worker thread, the
// newest text wins and an outdated compile is never shown; a menu command waits for a compile
// still running and shows its own result.
#include "TestFolder.h"
#include "TestForm.h"

#include "ide/FlashController.h"
#include "ide/TextFile.h"

#include <QCoreApplication>
#include <QSignalSpy>

using namespace velkaro;
using namespace velkaro::ide;

namespace {

// A program large enough that its compile is still running when the next key comes; what it
// traces tells the versions apart.
std::string Program(const std::string& word) {
    std::string text = "program Big;\nvar i: Integer;\nbegin\n  trace('" + word + "');\n";
    for (int i = 0; i < 30000; ++i)
        text += "  i := i + " + std::to_string(i) + ";\n";
    return text + "end.\n";
}

// One tab, its text set by the test.
class FakeSources : public TCompileSources {
  public:
    QString File;
    std::string Text;
    QString MainFile() const override { return File; }
    TSourceSnapshot Snapshot() const override {
        TSourceSnapshot snapshot;
        snapshot.Add({CanonicalPath(File), Text, SourceEncoding::Utf8, true});
        return snapshot;
    }
};

QByteArray Bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

class FlashControllerTest : public velkaro::test::FolderTest {
    Q_OBJECT

  private slots:
    // The text changes while its compile runs: that compile's movie is not shown, the newer text
    // is compiled, and only its movie is shown; the movie file is the newer one.
    void AnOutdatedCompileIsNeverShown() {
        FakeSources sources;
        sources.File = Path("Big.pas");
        sources.Text = Program("first");
        TFlashController flash(sources);
        QSignalSpy shown(&flash, &TFlashController::ShowMovie);
        QSignalSpy compiled(&flash, &TFlashController::Compiled);
        flash.SetAutoRefresh(true);
        flash.SourcesChanged();
        QTRY_VERIFY(flash.Compiling());
        // Typed while it runs: its outcome arrives through the event loop, after this change.
        sources.Text = Program("second");
        flash.SourcesChanged();
        QTRY_COMPARE_WITH_TIMEOUT(flash.CompileCount(), 2, 60000);
        flash.WaitForCompile();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(compiled.size(), 1);
        const std::string second =
            CompileText(sources.File.toStdString(), sources.Text, false).Movie;
        QCOMPARE(ReadAll(Path("Big.swf")), Bytes(second));
        QVERIFY(!flash.ChangedSinceRefresh());
    }

    // Run while a background compile runs: Run waits for it, drops its outcome and shows its own.
    void RunWaitsForTheBackgroundCompile() {
        FakeSources sources;
        sources.File = Path("Waits.pas");
        sources.Text = Program("background");
        TFlashController flash(sources);
        QSignalSpy shown(&flash, &TFlashController::ShowMovie);
        flash.SetAutoRefresh(true);
        flash.SourcesChanged();
        QTRY_VERIFY(flash.Compiling());
        flash.Run();
        QCOMPARE(shown.size(), 1); // Run's own
        flash.WaitForCompile();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(flash.CompileCount(), 2);
        const std::string movie =
            CompileText(sources.File.toStdString(), sources.Text, false).Movie;
        QCOMPARE(ReadAll(Path("Waits.swf")), Bytes(movie));
    }

    // A failing text's error reaches the window without a move of the caret; the same text is
    // not compiled again, a changed one is.
    void AFailingAutoCompileIsTriedAgainOnlyWhenChanged() {
        FakeSources sources;
        sources.File = Path("Fails.pas");
        sources.Text = "program Fails;\nbegin\n  @\nend.\n";
        TFlashController flash(sources);
        QSignalSpy errors(&flash, &TFlashController::CompileError);
        flash.SetAutoRefresh(true);
        flash.SourcesChanged();
        QTRY_COMPARE(errors.size(), 1);
        QCOMPARE(errors.at(0).at(1).toBool(), false); // not from a menu command
        QTest::qWait(100);
        QCOMPARE(flash.CompileCount(), 1);
        sources.Text = "program Fails;\nbegin\nend.\n";
        flash.SourcesChanged();
        QTRY_COMPARE(flash.CompileCount(), 2);
        flash.WaitForCompile();
        QCOMPARE(errors.size(), 1);
    }
};

QTEST_MAIN(FlashControllerTest)
#include "flash_controller_test.moc"
