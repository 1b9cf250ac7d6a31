// Files changed on disk by another program while they are open: an unmodified tab takes the new
// text and keeps its caret; a modified tab shows the bar and keeps the user's text until the
// user chooses; Save asks before writing over the other program's change; a deleted file's tab
// says so and Save writes the file anew. Other programs save by writing in place or by renaming
// a new file over the old one (which drops a watch on the old file): both are seen, again and
// again.
#include "TestFolder.h"
#include "TestForm.h"

#include <QDir>
#include <QPushButton>

#include <cstdio>

using namespace velkaro::ide;

namespace {

// How long a test waits for the editor to see a change: a bound for a loaded machine.
constexpr int SeenTimeout = 10000;

// Another program's save: in place, or a new file renamed over the old one.
void SaveAsAnotherProgram(const QString& path, const QByteArray& bytes, bool rename) {
    if (!rename) {
        QVERIFY(WriteAll(path, bytes));
        return;
    }
    const QString temporary = path + ".new";
    QVERIFY(WriteAll(temporary, bytes));
    QVERIFY(std::rename(qPrintable(temporary), qPrintable(path)) == 0);
}

QString TabText(TestForm& form, int index) {
    return form.Tabs()->tabText(index);
}

} // namespace

class DiskTest : public velkaro::test::FolderTest {
    Q_OBJECT

  private slots:
    void init() { QFile::remove(Settings()); }

    void AnUnmodifiedTabTakesTheNewText_data() {
        QTest::addColumn<bool>("rename");
        QTest::newRow("written in place") << false;
        QTest::newRow("renamed over it") << true;
    }

    // Its caret stays on its line and column; a second and a third change are seen too.
    void AnUnmodifiedTabTakesTheNewText() {
        QFETCH(bool, rename);
        const QString path = Path("Quiet.pas");
        QVERIFY(WriteAll(path, "program Quiet;\nbegin\n  trace('one');\nend.\n"));
        TestForm form(Settings());
        form.show();
        QVERIFY(form.OpenFile(path));
        form.Editor()->setCursorPosition(2, 9);
        for (const char* word : {"two", "three", "four"}) {
            const QByteArray text =
                "program Quiet;\nbegin\n  trace('" + QByteArray(word) + "');\nend.\n";
            SaveAsAnotherProgram(path, text, rename);
            QTRY_COMPARE_WITH_TIMEOUT(form.Editor()->text(), QString::fromUtf8(text), SeenTimeout);
            QVERIFY(!form.Editor()->Modified());
            QCOMPARE(form.Editor()->Caret(), std::make_pair(3, 10));
            QVERIFY(form.DiskBar()->isHidden());
            QCOMPARE(TabText(form, 0), QString("Quiet.pas"));
        }
        // Undo brings back the text before the last change.
        form.Editor()->undo();
        QVERIFY(form.Editor()->text().contains("three"));
    }

    // A tab not shown takes the new text too, and shows it when chosen.
    void AnotherTabTakesTheNewTextToo() {
        QVERIFY(WriteAll(Path("Back.pas"), "program Back;\nbegin\nend.\n"));
        QVERIFY(WriteAll(Path("Front.pas"), "program Front;\nbegin\nend.\n"));
        TestForm form(Settings());
        QVERIFY(form.OpenFile(Path("Back.pas")));
        QVERIFY(form.OpenFile(Path("Front.pas")));
        SaveAsAnotherProgram(Path("Back.pas"), "program Back2;\nbegin\nend.\n", true);
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(form.Files().At(0).Text),
                                  QString("program Back2;\nbegin\nend.\n"), SeenTimeout);
        QCOMPARE(form.Editor()->text(), QString("program Front;\nbegin\nend.\n"));
        form.Tabs()->setCurrentIndex(0);
        QCOMPARE(form.Editor()->text(), QString("program Back2;\nbegin\nend.\n"));
        QVERIFY(!form.Editor()->Modified());
    }

    // The user's text stays until the user chooses: Keep mine, after which Save writes without
    // asking, or Reload, which takes the file's text (and undo brings the user's back).
    void AModifiedTabShowsTheBar() {
        const QString path = Path("Busy.pas");
        QVERIFY(WriteAll(path, "program Busy;\nbegin\nend.\n"));
        TestForm form(Settings());
        form.show();
        QVERIFY(form.OpenFile(path));
        form.Editor()->insertAt("{mine}", 0, 0);
        SaveAsAnotherProgram(path, "program Theirs;\nbegin\nend.\n", true);
        QTRY_VERIFY_WITH_TIMEOUT(form.DiskBar()->isVisible(), SeenTimeout);
        QCOMPARE(TabText(form, 0), QString("Busy.pas (changed on disk)"));
        QCOMPARE(form.Editor()->text(), QString("{mine}program Busy;\nbegin\nend.\n"));
        QVERIFY(form.Editor()->Modified());

        form.Find<QPushButton>("DiskKeepMine")->click();
        QVERIFY(form.DiskBar()->isHidden());
        QCOMPARE(TabText(form, 0), QString("Busy.pas"));
        QVERIFY(form.btnSaveClick());
        QVERIFY(form.OverwriteAsked.isEmpty());
        QCOMPARE(ReadAll(path), QByteArray("{mine}program Busy;\nbegin\nend.\n"));

        form.Editor()->insertAt("{again}", 0, 0);
        SaveAsAnotherProgram(path, "program Theirs2;\nbegin\nend.\n", false);
        QTRY_VERIFY_WITH_TIMEOUT(form.DiskBar()->isVisible(), SeenTimeout);
        form.Find<QPushButton>("DiskReload")->click();
        QCOMPARE(form.Editor()->text(), QString("program Theirs2;\nbegin\nend.\n"));
        QVERIFY(!form.Editor()->Modified());
        QVERIFY(form.DiskBar()->isHidden());
        form.Editor()->undo();
        QCOMPARE(form.Editor()->text(), QString("{again}{mine}program Busy;\nbegin\nend.\n"));
    }

    // A save by this editor is no change by another program; a file touched or written back as
    // it was is none either.
    void OwnSavesAndTouchesAreNoChange() {
        const QString path = Path("Own.pas");
        QVERIFY(WriteAll(path, "program Own;\nbegin\nend.\n"));
        TestForm form(Settings());
        form.show();
        QVERIFY(form.OpenFile(path));
        form.Editor()->insertAt("{x}", 0, 0);
        QVERIFY(form.btnSaveClick());
        form.Editor()->insertAt("{y}", 0, 0);
        SaveAsAnotherProgram(path, "{x}program Own;\nbegin\nend.\n", true);
        QTest::qWait(500);
        form.Files().Check();
        QVERIFY(form.DiskBar()->isHidden());
        QCOMPARE(TabText(form, 0), QString("Own.pas"));
        QVERIFY(form.btnSaveClick());
        QVERIFY(form.OverwriteAsked.isEmpty());
    }

    // The tab of a deleted file says so and keeps its text; Save writes the file anew; a file
    // that comes back as it was is the tab's again.
    void ADeletedFileIsWrittenAnew() {
        const QString path = Path("Gone.pas");
        QVERIFY(WriteAll(path, "program Gone;\nbegin\nend.\n"));
        TestForm form(Settings());
        form.show();
        QVERIFY(form.OpenFile(path));
        QVERIFY(QFile::remove(path));
        QTRY_COMPARE_WITH_TIMEOUT(TabText(form, 0), QString("Gone.pas (deleted)"), SeenTimeout);
        QCOMPARE(form.Editor()->text(), QString("program Gone;\nbegin\nend.\n"));
        QVERIFY(form.btnSaveClick());
        QVERIFY(form.OverwriteAsked.isEmpty());
        QCOMPARE(ReadAll(path), QByteArray("program Gone;\nbegin\nend.\n"));
        QCOMPARE(TabText(form, 0), QString("Gone.pas"));

        QVERIFY(QFile::remove(path));
        QTRY_COMPARE_WITH_TIMEOUT(TabText(form, 0), QString("Gone.pas (deleted)"), SeenTimeout);
        QVERIFY(WriteAll(path, "program Gone;\nbegin\nend.\n"));
        QTRY_COMPARE_WITH_TIMEOUT(TabText(form, 0), QString("Gone.pas"), SeenTimeout);
    }
};

QTEST_MAIN(DiskTest)
#include "disk_test.moc"
