// The main window on Qt's offscreen platform: captions and menus, tabs sharing one editor,
// recent files, search, closing.
#include "TestFolder.h"
#include "TestForm.h"

#include "ide/FindDialog.h"
#include "ide/PascalLexer.h"
#include "ide/ProblemsPane.h"
#include "ide/preview/SWFForm.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QTabBar>
#include <QTimer>

#include <sys/stat.h>

using namespace velkaro::ide;
using Sci = QsciScintillaBase;

namespace {

// Compares by each action's data, which holds the full path, in menu order from the top; the tests
// match the result against lists of paths.
QStringList RecentCaptions(const TMainForm& form) {
    QStringList captions;
    for (QAction* a : form.RecentMenu()->actions())
        captions << a->data().toString();
    return captions;
}

// The value is a string of letters, one for each remembered file, the most recent first. With
// "cba" the file under the key "c" is on top of the menu and the one under "a" at the bottom.
QString Mru(const QString& settings) {
    return QSettings(settings, QSettings::IniFormat).value("Recent/MRU").toString();
}

// A key that is not in the file gives an empty string, so a test can take an empty result to mean
// that the letter is free.
QString Key(const QString& settings, const QString& letter) {
    return QSettings(settings, QSettings::IniFormat).value("Recent/" + letter).toString();
}

// Goes past the editor's own methods to read or set state in Scintilla's terms: positions here are
// byte offsets from the start of the text, not a line and a column. Messages without arguments
// leave both at zero.
long Send(TMainForm& form, unsigned int message, unsigned long w = 0, long l = 0) {
    return form.Editor()->SendScintilla(message, w, l);
}

} // namespace

// QTest calls the private slots in the order of their declaration; a slot whose name ends in _data
// fills the rows for the slot named without that ending. Source() stands outside the slots
// section, so it is a helper and not a test. Only the settings file is removed between tests,
// while source files stay in the shared folder, which is why the tests give their files different
// names.
class MainFormTest : public velkaro::test::FolderTest {
    Q_OBJECT
    // A source file of its own name, made on first use.
    QString Source(const QString& name, const QByteArray& text = QByteArray()) {
        QString path = Path(name);
        // An existing file is returned as it is and the text argument is then ignored. A test that
        // needs certain contents must therefore use a name that no earlier test has used or saved
        // to. Without a text the program takes the file's name up to the first dot: "Hello.pas"
        // holds "program Hello;".
        if (!QFile::exists(path))
            WriteAll(path, text.isEmpty()
                               ? "program " + name.section('.', 0, 0).toUtf8() + ";\nbegin\nend.\n"
                               : text);
        return path;
    }

  private slots:
    // QTest runs this before each test and before each data row, so the first form of a test finds
    // no recent files and no remembered choices. A second form inside the same test does see what
    // the first one left.
    void init() { QFile::remove(Settings()); }

    void StartsEmptyWithTheStartCaption() {
        TestForm form(Settings());
        // No argument and no remembered file: nothing is left to open, so the window stays without
        // a tab. The caption then says "IDE"; with a tab it says "Editor".
        form.OpenStartFile({});
        QCOMPARE(form.windowTitle(), QString("Velkaro IDE 12.05.20"));
        QCOMPARE(form.Tabs()->count(), 0);
        QVERIFY(form.FileName().isEmpty());
        QVERIFY(!form.RecentMenu()->isEnabled());
        QVERIFY(!form.Act("btnSave")->isEnabled() && !form.Act("mnCloseTab")->isEnabled());
        // Without a tab there is nothing to type into: the text would belong to no file.
        QVERIFY(form.Editor()->isReadOnly());
        // The form was not shown, so isVisible() would be false for any of its widgets. isHidden()
        // tells the bar's own state even so.
        QVERIFY(form.ErrorBar()->isHidden());
    }

    void MenusHoldTheEntriesInOrder() {
        TestForm form(Settings());
        // Joins text and shortcut with a space and writes a separator as "-". An entry without a
        // shortcut therefore ends in a space, as "Preview " does in the lists below.
        auto entries = [](QMenu* menu) {
            QStringList list;
            for (QAction* a : menu->actions())
                list << (a->isSeparator() ? "-" : a->text() + " " + a->shortcut().toString());
            return list;
        };
        QCOMPARE(
            entries(form.Menu("mnFile")),
            QStringList({"&New Ctrl+N", "&Open... Ctrl+O", "&Recent Files ", "&Save Ctrl+S",
                         "Save &As... Ctrl+Shift+S", "&Close Tab Ctrl+W", "-", "&Quit Alt+F4"}));
        QCOMPARE(entries(form.Menu("mnView")),
                 QStringList({"Zoom &In Ctrl+=", "Zoom &Out Ctrl+-", "&Reset Zoom Ctrl+0", "-",
                              "Preview ", "Output ", "Problems "}));
        QCOMPARE(entries(form.Menu("mnFlash")),
                 QStringList({"&Compile Ctrl+F9", "&Run F9", "&Go to error F8", "-",
                              "&Auto refresh ", "Use &player ", "Run with &checks "}));
        QCOMPARE(form.Act("mnAbout")->text(), QString("?"));
        // The two check items: at most one on, both may be off.
        form.Act("mnAutoRefresh")->trigger();
        QVERIFY(form.Act("mnAutoRefresh")->isChecked());
        form.Act("mnUsePlayer")->trigger();
        QVERIFY(form.Act("mnUsePlayer")->isChecked() && !form.Act("mnAutoRefresh")->isChecked());
        // Triggering the checked item again must clear it. A plain exclusive QActionGroup would
        // keep it checked, so this guards the choice of having neither.
        form.Act("mnUsePlayer")->trigger();
        QVERIFY(!form.Act("mnUsePlayer")->isChecked() && !form.Act("mnAutoRefresh")->isChecked());
    }

    // "Run with checks" is off at the first start, and a later start finds it as it was left;
    // it is no part of the group of Auto refresh and Use player.
    void RunWithChecksIsRemembered() {
        {
            // Each form lives in its own block, so it is destroyed before the next one reads the
            // same settings file. The three forms stand for three starts of the program.
            TestForm form(Settings());
            QVERIFY(!form.Act("mnRunWithChecks")->isChecked());
            QVERIFY(!form.Flash().Checks());
            form.Act("mnAutoRefresh")->trigger();
            form.Act("mnRunWithChecks")->trigger();
            // Both items are on together, which shows that the checks item does not switch Auto
            // refresh off.
            QVERIFY(form.Act("mnAutoRefresh")->isChecked() && form.Flash().Checks());
        }
        {
            TestForm form(Settings());
            QVERIFY(form.Act("mnRunWithChecks")->isChecked() && form.Flash().Checks());
            // Switches the item off at the second start, so that the third form proves that "off"
            // is stored over an earlier "on", and not merely that the default is off.
            form.Act("mnRunWithChecks")->trigger();
        }
        TestForm form(Settings());
        QVERIFY(!form.Act("mnRunWithChecks")->isChecked() && !form.Flash().Checks());
    }

    void AboutBoxShowsTheProductLines() {
        TestForm form(Settings());
        QString title;
        QStringList texts;
        // The About box is modal and trigger() below does not return until it closes. The timer
        // has to be set before that: it fires in the box's own event loop, collects the texts and
        // closes the box. Without the close the test would hang.
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            // Inside the lambda a failed check returns only from the lambda. The title and the
            // texts then stay empty.
            QVERIFY(box);
            title = box->windowTitle();
            for (QLabel* label : box->findChildren<QLabel*>())
                texts << label->text();
            box->close();
        });
        form.Act("mnAbout")->trigger();
        QCOMPARE(title, QString("Velkaro Editor"));
        QCOMPARE(texts, QStringList({"Velkaro Editor", "Unofficial beta release",
                                     "Version " VELKARO_VERSION}));
    }

    void OpensTheCommandLineFile() {
        QString hello = Source("Hello.pas");
        TestForm form(Settings());
        form.OpenStartFile({hello});
        QCOMPARE(form.windowTitle(), QString("Velkaro Editor 12.05.20 [Hello.pas]"));
        QCOMPARE(form.Tabs()->count(), 1);
        QCOMPARE(form.Tabs()->tabText(0), QString("Hello.pas"));
        QCOMPARE(form.FileName(), hello);
        QCOMPARE(form.Editor()->text(), QString("program Hello;\nbegin\nend.\n"));
        QVERIFY(!form.Editor()->Modified());
        QVERIFY(!form.Editor()->isReadOnly());
    }

    // With no argument (or more than one) the most recent remembered file that exists opens.
    void StartOpensTheMostRecentExistingFile() {
        QString a = Source("StartA.pas"), b = Source("StartB.pas"), gone = Path("Gone.pas");
        {
            // QSettings writes its changes at the latest when it is destroyed, so the block has to
            // end before the form reads the file.
            QSettings s(Settings(), QSettings::IniFormat);
            // The file under "c" comes first but does not exist, so the one under "b" is the most
            // recent that can be opened.
            s.setValue("Recent/MRU", "cba");
            s.setValue("Recent/a", a);
            s.setValue("Recent/b", b);
            s.setValue("Recent/c", gone);
        }
        TestForm form(Settings());
        QCOMPARE(RecentCaptions(form), QStringList({b, a}));
        // Two arguments count as none. StartA comes first among them, yet StartB opens, because
        // the remembered order decides.
        form.OpenStartFile({a, b});
        QCOMPARE(form.FileName(), b);
        QCOMPARE(form.Tabs()->count(), 1);
    }

    void RecentFilesKeepTheOrderOfOpening() {
        QString a = Source("A.pas"), b = Source("B.pas"), c = Source("C.pas");
        TestForm form(Settings());
        QVERIFY(!form.RecentMenu()->isEnabled());
        QVERIFY(form.OpenFile(a));
        QVERIFY(form.RecentMenu()->isEnabled()); // as soon as it has an entry
        QVERIFY(form.OpenFile(b));
        QVERIFY(form.OpenFile(c));
        // Letters are given in the order of opening, a, b, c, while the order string puts the
        // newest in front. The letter stays with its path; only its place in the string changes.
        QCOMPARE(Mru(Settings()), QString("cba"));
        QCOMPARE(Key(Settings(), "a"), a);
        QCOMPARE(Key(Settings(), "b"), b);
        QCOMPARE(Key(Settings(), "c"), c);
        QCOMPARE(RecentCaptions(form), QStringList({c, b, a}));

        // The menu reads C, B, A, so index 2 is A. Its tab is still open and is shown again, no
        // letter is given out, and "a" moves to the front: "cba" becomes "acb".
        form.RecentMenu()->actions().at(2)->trigger(); // A, from the menu
        QCOMPARE(form.FileName(), a);
        QCOMPARE(form.Tabs()->currentIndex(), 0);
        QCOMPARE(Mru(Settings()), QString("acb"));
        QCOMPARE(RecentCaptions(form), QStringList({a, c, b}));
    }

    void TheEleventhFileTakesTheOldestLetter() {
        QStringList files;
        {
            // Fills all ten letters: Ten0 gets "a", up to Ten9 with "j". The order string runs
            // from "j" to "a", which makes Ten0 the oldest.
            QSettings s(Settings(), QSettings::IniFormat);
            for (int i = 0; i < 10; ++i) {
                files << Source(QString("Ten%1.pas").arg(i));
                s.setValue(QString("Recent/") + QChar('a' + i), files.back());
            }
            s.setValue("Recent/MRU", "jihgfedcba");
        }
        TestForm form(Settings());
        QList<QAction*> before = form.RecentMenu()->actions();
        QCOMPARE(before.size(), 10);
        QCOMPARE(before.last()->data().toString(), files[0]);
        QString eleventh = Source("Eleventh.pas");
        QVERIFY(form.OpenFile(eleventh));
        // With no letter free, the new file takes over the last one in the order, "a", and its
        // path replaces that of Ten0. The letter then moves to the front: "jihgfedcba" becomes
        // "ajihgfedcb".
        QCOMPARE(Key(Settings(), "a"), eleventh);
        QCOMPARE(Mru(Settings()), QString("ajihgfedcb"));
        QList<QAction*> after = form.RecentMenu()->actions();
        QCOMPARE(after.size(), 10);
        // Compares the pointers: the same QAction is used again for the new file, with a new text,
        // instead of being deleted and made anew.
        QCOMPARE(after.first(), before.last()); // the bottom entry moved to the top
        QCOMPARE(after.first()->text(), eleventh);
        // Ten1, under "b", is now the oldest and would be the next to lose its letter.
        QCOMPARE(after.last()->data().toString(), files[1]);
    }

    void OpeningTheTopEntryWritesNothing() {
        QString a = Source("Bottom.pas"), b = Source("Top.pas");
        {
            QSettings s(Settings(), QSettings::IniFormat);
            s.setValue("Recent/MRU", "ba");
            s.setValue("Recent/a", a);
            s.setValue("Recent/b", b);
        }
        // Looks for a write in two ways: a file replaced by a new one gets another inode, and one
        // written in place gets another modification time. The bytes alone would not show that the
        // same contents were written again.
        auto stamp = [this] {
            struct stat st {};
            stat(QFile::encodeName(Settings()).constData(), &st);
            return std::make_pair(st.st_ino, st.st_mtim.tv_nsec);
        };
        auto before = stamp();
        QByteArray bytes = ReadAll(Settings());
        // Lets the clock move on before the form starts, so that a write by the form would get a
        // time different from the one noted above, even where file times are coarse.
        QTest::qWait(20);
        TestForm form(Settings());
        form.OpenStartFile({}); // opens the top entry
        QCOMPARE(form.FileName(), b);
        // The top entry is chosen once while its tab is open and once more after the tab is
        // closed. Neither changes the order, so neither may touch the file.
        form.RecentMenu()->actions().first()->trigger();
        QVERIFY(form.CloseTabClick());
        form.RecentMenu()->actions().first()->trigger();
        QCOMPARE(form.FileName(), b);
        QVERIFY(stamp() == before);
        QCOMPARE(ReadAll(Settings()), bytes);
        // The counterpart: the second entry does change the order, "ba" to "ab", and the file is
        // written. This shows that the checks above did not pass merely because nothing is ever
        // saved.
        form.RecentMenu()->actions().at(1)->trigger();
        QCOMPARE(Mru(Settings()), QString("ab"));
    }

    // Remembered files that are gone lose their letters at start-up, so the menu and "MRU"
    // agree, and a new file takes a letter no other file has.
    void MissingRememberedFilesLoseTheirLetters() {
        QString a = Source("KeepA.pas"), c = Source("KeepC.pas");
        {
            QSettings s(Settings(), QSettings::IniFormat);
            s.setValue("Recent/MRU", "cba");
            s.setValue("Recent/a", a);
            // The middle letter is the one whose file is missing, so dropping it from the menu
            // alone would shift the menu's positions against those of the order string.
            s.setValue("Recent/b", Path("Missing.pas"));
            s.setValue("Recent/c", c);
        }
        TestForm form(Settings());
        QCOMPARE(RecentCaptions(form), QStringList({c, a}));
        // The file itself is already corrected when the constructor returns, before anything is
        // opened.
        QCOMPARE(Mru(Settings()), QString("ca"));
        QVERIFY(Key(Settings(), "b").isEmpty());
        form.RecentMenu()->actions().at(1)->trigger(); // A: position 1 is "MRU" position 1
        QCOMPARE(Mru(Settings()), QString("ac"));
        QString d = Source("KeepD.pas");
        // The freed "b" is given out again, ahead of any letter not used so far, and goes to the
        // front: "ac" becomes "bac". The paths under "a" and "c" must not change.
        QVERIFY(form.OpenFile(d));
        QCOMPARE(Mru(Settings()), QString("bac"));
        QCOMPARE(Key(Settings(), "b"), d);
        QCOMPARE(Key(Settings(), "a"), a);
        QCOMPARE(Key(Settings(), "c"), c);
    }

    // On Linux a file is its canonical path: reached through ".." or a symbolic link it finds
    // its open tab, while names that differ only in case are different files.
    void OneFileOneTab() {
        QDir(dir_.path()).mkpath("sub");
        QString a = Source("Same.pas");
        QVERIFY(QFile::link(a, Path("link.pas")));
        TestForm form(Settings());
        QVERIFY(form.OpenFile(a));
        QVERIFY(form.OpenFile(Path("sub/../Same.pas")));
        QVERIFY(form.OpenFile(Path("link.pas")));
        QCOMPARE(form.Tabs()->count(), 1);
        // The link was opened last, yet the tab keeps the name of the file that the link points
        // to, and the recent list has that one entry.
        QCOMPARE(form.FileName(), a);
        QCOMPARE(RecentCaptions(form), QStringList({a}));

        // This part needs a file system that tells upper from lower case. The tabs are then Same,
        // case and CASE, so opening case.pas again must go back to index 1.
        QString lower = Source("case.pas"), upper = Source("CASE.pas");
        QVERIFY(form.OpenFile(lower));
        QVERIFY(form.OpenFile(upper));
        QCOMPARE(form.Tabs()->count(), 3);
        QCOMPARE(form.FileName(), upper);
        QVERIFY(form.OpenFile(lower));
        QCOMPARE(form.Tabs()->currentIndex(), 1);
    }

    // Each tab keeps its text, selection, scroll position and modified flag while another is
    // shown; undo never brings back another tab's text.
    void SwitchingTabsRestoresTheirState() {
        QByteArray text;
        for (int i = 1; i <= 200; ++i)
            text += "  trace('line " + QByteArray::number(i) + QByteArray(150, '.') + "');\n";
        QString a = Source("Long.pas", "program Long;\nbegin\n" + text + "end.\n");
        QString b = Source("Short.pas");
        TestForm form(Settings());
        form.show();
        // How far the view can scroll depends on its height, so the window has to be on the screen
        // before the scroll position is set.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.OpenFile(a));
        form.Editor()->insertAt("{ changed }", 0, 0);
        // The selection runs backwards, with its anchor at 1500 and its caret at 1400. Keeping
        // only the start and the end would swap the two when the tab comes back. The scroll
        // messages follow this one because setting a selection scrolls the caret into view.
        Send(form, Sci::SCI_SETSEL, 1500, 1400); // anchor after the caret
        Send(form, Sci::SCI_SETFIRSTVISIBLELINE, 60);
        Send(form, Sci::SCI_SETXOFFSET, 40);
        QVERIFY(form.OpenFile(b));
        QCOMPARE(form.Editor()->text(), QString("program Short;\nbegin\nend.\n"));
        QVERIFY(!form.Editor()->Modified());
        // Both tabs use the same editor widget. An undo history carried over from the first tab
        // would here undo the replacing of its text and put Long.pas into the tab of Short.pas.
        form.Editor()->undo();
        QCOMPARE(form.Editor()->text(), QString("program Short;\nbegin\nend.\n"));

        // Changing the index in code emits the same signal of the tab bar as a click, so the form
        // saves the one tab's state and restores the other's.
        form.Tabs()->setCurrentIndex(0); // as a click on the tab
        QCOMPARE(form.FileName(), a);
        QCOMPARE(form.windowTitle(), QString("Velkaro Editor 12.05.20 [Long.pas]"));
        QVERIFY(form.Editor()->text().startsWith("{ changed }program Long;"));
        QVERIFY(form.Editor()->Modified());
        QCOMPARE(Send(form, Sci::SCI_GETANCHOR), 1500L);
        QCOMPARE(Send(form, Sci::SCI_GETCURRENTPOS), 1400L);
        QCOMPARE(Send(form, Sci::SCI_GETFIRSTVISIBLELINE), 60L);
        QCOMPARE(Send(form, Sci::SCI_GETXOFFSET), 40L);

        form.Tabs()->setCurrentIndex(1);
        QVERIFY(!form.Editor()->Modified());
        // The editor's flag speaks for the tab in view only; that of a tab in the background is
        // kept in the file list.
        QCOMPARE(form.Files().At(0).Modified, true);
    }

    void CloseAsksAboutEachModifiedTabInTurn() {
        QString a = Source("CloseA.pas"), b = Source("CloseB.pas"), c = Source("CloseC.pas");
        TestForm form(Settings());
        form.show();
        QVERIFY(form.OpenFile(a));
        form.Editor()->insertAt("{a}", 0, 0);
        QVERIFY(form.OpenFile(b));
        QVERIFY(form.OpenFile(c));
        form.Editor()->insertAt("{c}", 0, 0);

        // Cancel at the first question ends the close at once: CloseC is not asked about and the
        // window stays open.
        form.Answers = {QMessageBox::Cancel};
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        QCOMPARE(form.AskedFiles, QStringList({a})); // asked once, with A shown
        QCOMPARE(form.FileName(), a);
        QCOMPARE(form.Tabs()->currentIndex(), 0);

        form.AskedFiles.clear();
        // The answers are used up in order: No goes to CloseA and Yes to CloseC. CloseB has no
        // changes, so no question is asked for it and no answer is needed.
        form.Answers = {QMessageBox::No, QMessageBox::Yes};
        QVERIFY(form.close());
        QCOMPARE(form.AskedFiles, QStringList({a, c}));
        QCOMPARE(ReadAll(a), QByteArray("program CloseA;\nbegin\nend.\n")); // No: not saved
        QCOMPARE(ReadAll(c), QByteArray("{c}program CloseC;\nbegin\nend.\n"));
    }

    void NewSaveAsAndCloseTab() {
        QString a = Source("TabA.pas"), c = Source("TabC.pas");
        TestForm form(Settings());
        QVERIFY(form.OpenFile(a));
        form.NewClick();
        QCOMPARE(form.Tabs()->tabText(1), QString("Untitled"));
        // A tab without a file leaves the brackets out of the caption but says "Editor", unlike
        // the caption of a window without tabs.
        QCOMPARE(form.windowTitle(), QString("Velkaro Editor 12.05.20"));
        QVERIFY(form.FileName().isEmpty());
        form.Editor()->insert("program TabB;\nbegin\nend.\n");
        QVERIFY(form.OpenFile(c));

        // Save of the unnamed text asks for a name; cancelling writes nothing.
        form.Tabs()->setCurrentIndex(1);
        QVERIFY(!form.btnSaveClick());
        QVERIFY(form.Editor()->Modified());
        // SaveName stands for the name picked in the save dialog. Until it is set, the save above
        // counts as cancelled and returns false.
        form.SaveName = Path("TabB.pas");
        QVERIFY(form.btnSaveClick());
        QCOMPARE(ReadAll(Path("TabB.pas")), QByteArray("program TabB;\nbegin\nend.\n"));
        QCOMPARE(form.Tabs()->tabText(1), QString("TabB.pas"));
        QCOMPARE(form.windowTitle(), QString("Velkaro Editor 12.05.20 [TabB.pas]"));
        QVERIFY(!form.Editor()->Modified());
        QVERIFY(!RecentCaptions(form).contains(Path("TabB.pas"))); // no recent entry

        // Save As under the name of a file open in another tab is refused.
        form.SaveName = c;
        // Accepting the name would give two tabs the same path, and one would overwrite the
        // other's text. The refusal is reported as a failure and the file on disk keeps its
        // contents.
        QVERIFY(!form.SaveAsClick());
        QCOMPARE(form.Failures.size(), 1);
        QCOMPARE(ReadAll(c), QByteArray("program TabC;\nbegin\nend.\n"));

        // Closing the middle tab: the file list and the tab indexes stay aligned.
        form.Editor()->insertAt("{x}", 0, 0);
        form.Answers = {QMessageBox::Cancel};
        // Cancel keeps the tab, while No further down closes it and drops the inserted text.
        QVERIFY(!form.CloseTabClick());
        QCOMPARE(form.Tabs()->count(), 3);
        form.Answers = {QMessageBox::No};
        QVERIFY(form.CloseTabClick());
        QCOMPARE(form.Tabs()->count(), 2);
        QCOMPARE(form.Files().Count(), 2);
        QCOMPARE(form.Files().At(0).Path, a);
        QCOMPARE(form.Files().At(1).Path, c);
        // TabC moves from index 2 to 1 when the tab before it goes. The index stored in its entry
        // has to follow, or the list and the tab bar would point to different files.
        QCOMPARE(form.Files().At(1).TabIndex, 1);
        QCOMPARE(form.Tabs()->tabText(1), QString("TabC.pas"));
        QCOMPARE(form.FileName(), c);
        QCOMPARE(form.Tabs()->currentIndex(), 1);
        form.Tabs()->setCurrentIndex(0);
        QCOMPARE(form.FileName(), a);
        // Neither remaining tab is modified, so both close without a question. After the last one
        // the window is back in its starting state: the other caption, an empty read-only editor
        // and Save disabled.
        QVERIFY(form.CloseTabClick());
        QVERIFY(form.CloseTabClick());
        QCOMPARE(form.Tabs()->count(), 0);
        QCOMPARE(form.windowTitle(), QString("Velkaro IDE 12.05.20"));
        QVERIFY(form.Editor()->text().isEmpty() && form.Editor()->isReadOnly());
        QVERIFY(!form.Act("btnSave")->isEnabled());
    }

    void CtrlFTakesAShortSelectionAsTheSearchText() {
        QString a = Source("Find.pas", "program Find;\n{ a comment that is long enough }\n"
                                       "begin\nend.\n");
        TestForm form(Settings());
        form.show();
        QVERIFY(form.OpenFile(a));
        // A known text is put in first, so that the test can tell "left alone" from "replaced".
        form.FindDlg()->SetFindText("old");
        // A selection of 25 characters is too long to be taken and the earlier search text stays.
        // One of 9 is taken below. The limit lies somewhere between the two; the test does not fix
        // it.
        form.Editor()->setSelection(1, 0, 1, 25); // 25 characters
        QTest::keyClick(form.Editor(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(form.FindDlg()->isVisible());
        QCOMPARE(form.FindDlg()->FindText(), QString("old"));
        form.Editor()->setSelection(1, 2, 1, 11); // 9 characters
        QTest::keyClick(form.Editor(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(form.FindDlg()->FindText(), QString("a comment"));
        // Without a selection the search text is emptied, not kept as it is for a selection that
        // is too long.
        form.Editor()->setCursorPosition(0, 0);
        QTest::keyClick(form.Editor(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(form.FindDlg()->FindText(), QString());
        QCOMPARE(form.Editor()->text(), QString::fromUtf8(ReadAll(a))); // no 'f' typed
    }

    void FindSearchesFromTheCaret_data() {
        // The words start at 0, 6, 12 and 22, and the line break is at 27. Both the caret and the
        // hit are such positions.
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<bool>("down");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("found"); // the position of the hit, -1 for none
        // text: "Begin begin beginning BEGIN" then a line break
        QTest::newRow("down, any case") << "begin" << false << false << true << 1 << 6;
        QTest::newRow("down, match case") << "BEGIN" << true << false << true << 0 << 22;
        // From 7 the next match would be at 12, but that is the front of "beginning" and no whole
        // word. BEGIN at 22 counts, since case is ignored here.
        QTest::newRow("down, whole word") << "begin" << false << true << true << 7 << 22;
        // Going up from 27 with case matched, BEGIN at 22 does not fit, so the hit is the front of
        // "beginning" at 12.
        QTest::newRow("up, from the end") << "begin" << true << false << false << 27 << 12;
        QTest::newRow("up, whole word") << "begin" << false << true << false << 21 << 6;
        // The last word starts at 22, one before the caret. The search does not go round to the
        // top of the text, so nothing is found; the next row checks the same going up.
        QTest::newRow("down, past the last") << "begin" << false << true << true << 23 << -1;
        QTest::newRow("up, before the first") << "Begin" << true << false << false << 0 << -1;
    }

    void FindSearchesFromTheCaret() {
        QFETCH(QString, what);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(bool, down);
        QFETCH(int, caret);
        QFETCH(int, found);
        QString a = Source("Search.pas", "Begin begin beginning BEGIN\n");
        TestForm form(Settings());
        QVERIFY(form.OpenFile(a));
        Send(form, Sci::SCI_GOTOPOS, caret);
        form.FindDlg()->SetFindText(what);
        form.FindDlg()->SetMatchCase(matchCase);
        form.FindDlg()->SetWholeWord(wholeWord);
        form.FindDlg()->SetDown(down);
        // Sends the dialog's signal directly, so the search runs as if its button had been
        // pressed, without the dialog being shown.
        emit form.FindDlg()->find();
        if (found < 0) {
            QCOMPARE(form.Messages, QStringList({what + " not found"}));
            return;
        }
        QVERIFY(form.Messages.isEmpty());
        QCOMPARE(Send(form, Sci::SCI_GETSELECTIONSTART), long(found));
        // The hit must be selected in full. The length in characters can be used as a length in
        // bytes because the search texts are plain ASCII.
        QCOMPARE(Send(form, Sci::SCI_GETSELECTIONEND), long(found + what.size()));
    }

    void AFailedSearchSaysSo() {
        QString a = Source("NotFound.pas");
        TestForm form(Settings());
        QVERIFY(form.OpenFile(a));
        form.FindDlg()->SetFindText("foo");
        emit form.FindDlg()->find();
        QCOMPARE(form.Messages, QStringList({"foo not found"}));
    }

    void AnyKeyInTheEditorHidesTheErrorBar() {
        QString a = Source("Keys.pas");
        TestForm form(Settings());
        form.show();
        QVERIFY(form.OpenFile(a));
        form.ShowErrorBar("Boolean expected");
        QVERIFY(form.ErrorBar()->isVisible());
        QCOMPARE(form.ErrorBar()->text(), QString("Boolean expected"));
        // An arrow key changes no text, which shows that the key press hides the bar and not an
        // edit. The form is shown above because isVisible() would otherwise be false from the
        // start.
        QTest::keyClick(form.Editor(), Qt::Key_Right);
        QVERIFY(!form.ErrorBar()->isVisible());
    }

    // Compile shows the message on the bar's first line as it stands, each note on a line after
    // it, and moves the caret to the error, not to a note.
    void CompileErrorsShowTheirNotesInTheErrorBar_data() {
        QTest::addColumn<QByteArray>("statement");
        QTest::addColumn<QString>("bar");
        // Counted from 0, as the editor counts. In "  count := Round(2);" the name Round begins
        // after eleven characters, so the caret goes to 11.
        QTest::addColumn<int>("column");
        QTest::newRow("did you mean")
            << QByteArray("  cuont := 1;")
            << QString("Unexpected token cuont\nnote: did you mean count?") << 2;
        QTest::newRow("a unit declares it")
            << QByteArray("  count := Round(2);")
            << QString("Unexpected token Round\nnote: Round is declared in unit FlashMath: add it "
                       "to the uses clause (uses FlashMath;)")
            << 11;
        QTest::newRow("two notes")
            << QByteArray("  b.Valeu := 1;")
            << QString("Unknown member\nnote: Valeu is not a member of TB or of its ancestors\n"
                       "note: did you mean Value?")
            << 4;
        // The number is 2 to the power of 32, one more than 32 bits can hold. The error has no
        // note, so the bar keeps to a single line.
        QTest::newRow("no note") << QByteArray("  count := $100000000;") << QString("Ordinal overflow")
                                 << 11;
    }

    // The preview's first place: beside the window when there is room, else in the top right
    // corner, where it leaves the editor's left part and its bottom bars in view.
    void ThePreviewGoesBesideTheWindowOrHidesItsLeast_data() {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QSize>("preview");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("place");
        const QSize stage(800, 600);
        // The window ends at 800 and a gap of 8 gives 808. The preview then ends at 1608, within
        // the 1920 of the screen, and takes the window's top, 100.
        QTest::newRow("room on the right")
            << QRect(0, 100, 800, 600) << stage << QRect(0, 0, 1920, 1080) << QPoint(808, 100);
        // On the right the preview would begin at 1808 and run off the screen. On the left it
        // begins at 1000 - 8 - 800 = 192.
        QTest::newRow("room on the left only")
            << QRect(1000, 100, 800, 600) << stage << QRect(0, 0, 1920, 1080) << QPoint(192, 100);
        // Neither side has 808 free pixels, so the preview goes against the screen's right edge,
        // 1280 - 800 = 480, and to its top.
        QTest::newRow("centred, no room: the top right corner")
            << QRect(240, 212, 800, 600) << stage << QRect(0, 0, 1280, 1024) << QPoint(480, 0);
        // The right corner would give 1280 - 2000 = -720. The place is held at the screen's left
        // edge, so that the preview's top left corner stays in view.
        QTest::newRow("stage larger than the screen") << QRect(0, 0, 800, 600) << QSize(2000, 1500)
                                                      << QRect(0, 0, 1280, 1024) << QPoint(0, 0);
        // The screen reaches from 1280 to 2560, so the corner is at 2560 - 800 = 1760 and its top
        // at 24. Room on the left has to be measured from 1280, not from 0.
        QTest::newRow("screen not at the origin")
            << QRect(1300, 50, 800, 600) << stage << QRect(1280, 24, 1280, 1000)
            << QPoint(1760, 24);
    }

    void ThePreviewGoesBesideTheWindowOrHidesItsLeast() {
        QFETCH(QRect, window);
        QFETCH(QSize, preview);
        QFETCH(QRect, screen);
        QFETCH(QPoint, place);
        // The place is worked out from the three rectangles alone, so the test needs no form and
        // no real screen of these sizes.
        QCOMPARE(PreviewPosition(window, preview, screen), place);
    }

    void CompileErrorsShowTheirNotesInTheErrorBar() {
        QFETCH(QByteArray, statement);
        QFETCH(QString, bar);
        QFETCH(int, column);
        // Takes the file's name from the row's tag without its spaces, "two notes" giving
        // "twonotes.pas", so each row has a file of its own.
        const QString path = Path(QString(QTest::currentDataTag()).remove(' ') + ".pas");
        WriteAll(path,
                 "program P;\ntype TA = class\n  Value: Integer;\nend;\n  TB = class(TA)\nend;\n"
                 "var count: Integer; b: TB;\nbegin\n" +
                     statement + "\nend.\n");
        TestForm form(Settings());
        form.show();
        QVERIFY(form.OpenFile(path));
        form.Act("btnCompile")->trigger();
        QVERIFY(form.ErrorBar()->isVisible());
        QCOMPARE(form.ErrorBar()->text(), bar);
        int line = 0, index = 0;
        form.Editor()->getCursorPosition(&line, &index);
        QCOMPARE(line, 8);
        QCOMPARE(index, column);
    }

    // The Problems pane lists the error and its notes, each with its file, line and column; a
    // click on a line goes there, opening the unit's tab again; Go to error (F8) comes back to
    // the error after the caret moved; the list stays until a compile succeeds.
    void AClickOnAProblemGoesToItsPlace() {
        const QString unit = Path("Shapes.pas");
        WriteAll(unit, "unit Shapes;\ninterface\ntype TA = class\n  Value: Integr;\nend;\n"
                       "implementation\nend.\n");
        const QString main = Path("UsesShapes.pas");
        WriteAll(main,
                 "program UsesShapes;\nuses Shapes;\nvar a: TA;\nbegin\n  a.Value := 1;\nend.\n");
        TestForm form(Settings());
        form.show();
        QVERIFY(form.OpenFile(main));
        form.Act("btnCompile")->trigger();
        TProblemsPane* problems = form.Problems();
        QVERIFY(problems->isVisible());
        QCOMPARE(problems->topLevelItemCount(), 2);
        const QStringList error = {"Type expected", "Shapes.pas", "4", "10"};
        const QStringList note = {"note: did you mean Integer?", "Shapes.pas", "4", "10"};
        for (int row = 0; row < 2; ++row) {
            QStringList texts;
            for (int column = 0; column < 4; ++column)
                texts << problems->topLevelItem(row)->text(column);
            QCOMPARE(texts, row == 0 ? error : note);
        }
        QCOMPARE(form.FileName(), unit); // Compile went there
        // Compile has opened the unit's tab by itself. Closing it here makes sure that the click
        // below has to open it again.
        QVERIFY(form.CloseTabClick());
        QCOMPARE(form.FileName(), main);

        // Row 1 is the note, not the error, so this also shows that a note can be clicked. The
        // rectangle is in the viewport's coordinates, and so the click is sent to the viewport and
        // not to the pane.
        const QRect place = problems->visualItemRect(problems->topLevelItem(1));
        QTest::mouseClick(problems->viewport(), Qt::LeftButton, {}, place.center());
        QCOMPARE(form.FileName(), unit);
        QCOMPARE(form.Editor()->Caret(), std::make_pair(4, 10));

        // Moves away from the error in both tab and caret, so that F8 has to bring back both.
        form.Tabs()->setCurrentIndex(form.Files().IndexOf(main));
        form.Editor()->setCursorPosition(0, 0);
        form.activateWindow();
        // A shortcut works only in the active window, so the test waits for that before it presses
        // F8. The click has left the pane in use, hence the focus is also set back to the editor.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.Editor()->setFocus();
        QTest::keyClick(form.Editor(), Qt::Key_F8);
        QCOMPARE(form.FileName(), unit);
        QCOMPARE(form.Editor()->Caret(), std::make_pair(4, 10));

        form.Editor()->setSelection(3, 9, 3, 15);
        form.Editor()->replaceSelectedText("Integer");
        form.Tabs()->setCurrentIndex(form.Files().IndexOf(main));
        form.Act("btnCompile")->trigger();
        QVERIFY(form.Status()->currentMessage().startsWith("Compiled "));
        QCOMPARE(problems->topLevelItemCount(), 0);
    }

    // An error on the editor's last line in view stays in view once the bar, three lines high,
    // has taken its place at the bottom.
    void TheErrorLineStaysInViewAboveTheBar() {
        TestForm form(Settings());
        form.resize(800, 600);
        form.show();
        QVERIFY(form.OpenFile(Source("Low.pas")));
        // Measures how many lines fit while the error bar is still hidden. The program below is
        // built to that size, so the test does not depend on the font.
        const long shown = Send(form, Sci::SCI_LINESONSCREEN);
        QVERIFY(shown > 5);
        QByteArray text =
            "program Low;\ntype TA = class\n  Value: Integer;\nend;\nvar a: TA;\nbegin\n";
        // Six lines are there already and the loop adds shown - 7 more, so the wrong statement
        // becomes line number shown. With 30 lines in view: 6 + 23 = 29 lines before it, and the
        // error on the 30th.
        for (long i = 7; i < shown; ++i)
            text += "  { }\n";
        text += "  a.Valeu := 1;\nend.\n"; // on line `shown`, the last one in view
        const QString path = Path("LowError.pas");
        WriteAll(path, text);
        QVERIFY(form.OpenFile(path));
        form.Act("btnCompile")->trigger();
        // Two line breaks mean three lines: the message and two notes. A lower bar might not cover
        // the error's line, and the test would show little.
        QCOMPARE(form.ErrorBar()->text().count('\n'), 2);
        const long line = Send(form, Sci::SCI_LINEFROMPOSITION, Send(form, Sci::SCI_GETCURRENTPOS));
        QCOMPARE(line, shown - 1);
        // The number of lines in view is asked for again here, because the bar has made the editor
        // lower since the first measurement.
        const long first = Send(form, Sci::SCI_GETFIRSTVISIBLELINE);
        QVERIFY2(line >= first && line < first + Send(form, Sci::SCI_LINESONSCREEN),
                 "the error's line is out of view");
    }

    // The line-number margin holds the digits of the last line at every zoom; the zoom keys
    // zoom by one step each and the zoom is remembered.
    void TheMarginHoldsTheLineNumbersAtEveryZoom() {
        // Two lines, 100000 empty ones and the last "end." make 100003, a number of six digits.
        const QString many =
            Source("Many.pas", "program Many;\nbegin\n" + QByteArray(100000, '\n') + "end.\n");
        {
            TestForm form(Settings());
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QVERIFY(form.OpenFile(many));
            // Measures the text in the margin's own style at the present zoom, so the width needed
            // grows with each step and the margin has to grow with it. It calls the editor
            // directly because Send() takes no text argument.
            auto fits = [&form] {
                const long needed = form.Editor()->SendScintilla(Sci::SCI_TEXTWIDTH,
                                                                 Sci::STYLE_LINENUMBER, "100003");
                return Send(form, Sci::SCI_GETMARGINWIDTHN, 0) > needed;
            };
            QVERIFY(fits());
            form.Editor()->setFocus();
            QTest::keyClick(form.Editor(), Qt::Key_Equal, Qt::ControlModifier);
            QTest::keyClick(form.Editor(), Qt::Key_Equal, Qt::ControlModifier);
            QTest::keyClick(form.Editor(), Qt::Key_Equal, Qt::ControlModifier);
            QCOMPARE(form.Editor()->Zoom(), 3);
            QVERIFY(fits());
            // Leaves the zoom at 2, which is neither the default nor the highest value reached, so
            // the next form can get it only from the last state saved.
            QTest::keyClick(form.Editor(), Qt::Key_Minus, Qt::ControlModifier);
            QCOMPARE(form.Editor()->Zoom(), 2);
        }
        {
            TestForm form(Settings());
            QCOMPARE(form.Editor()->Zoom(), 2);
            form.Act("mnZoomReset")->trigger();
            QCOMPARE(form.Editor()->Zoom(), 0);
        }
    }

    // The preview's place, docked or floating, and the window's size are remembered; the panes
    // are hidden until they have something to show.
    void ThePanesPlacesAreRemembered() {
        // Declared outside the block because it has to outlive the first form.
        QRect floated;
        {
            TestForm form(Settings());
            form.show();
            form.resize(1000, 700);
            form.Preview()->setFloating(true);
            form.Preview()->setGeometry(300, 200, 500, 400);
            // Read back instead of repeating the numbers set above, since the window system may
            // place or size a floating window a little differently.
            floated = form.Preview()->geometry();
            QVERIFY(form.close());
        }
        TestForm form(Settings());
        QCOMPARE(form.size(), QSize(1000, 700));
        QVERIFY(form.Preview()->isFloating());
        // The place is restored but the pane is not shown with it. The test shows it itself before
        // comparing the geometry.
        QVERIFY(form.Preview()->isHidden());
        form.Preview()->show();
        QCOMPARE(form.Preview()->geometry(), floated);
    }

    // On a dark desktop palette the editor is dark, its highlighting in lighter colours. (The
    // palette is given to the window: the application's reaches the widgets the same way once
    // its event loop runs.)
    void TheEditorFollowsTheDesktopPalette() {
        const QPalette light = QApplication::palette();
        QPalette dark = light;
        dark.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
        dark.setColor(QPalette::Text, QColor(0xE0, 0xE0, 0xE0));
        dark.setColor(QPalette::Window, QColor(0x2D, 0x2D, 0x2D));
        TestForm form(Settings());
        TPascalLexer* lexer = form.Editor()->Lexer();
        QCOMPARE(lexer->paper(QsciLexerPascal::Default), QColor(Qt::white));
        // Qt passes a window's palette on to its child widgets at once, so the lexer's colours can
        // be checked without running the event loop.
        form.setPalette(dark);
        QCOMPARE(lexer->paper(QsciLexerPascal::Default), QColor(0x1E, 0x1E, 0x1E));
        QCOMPARE(lexer->color(QsciLexerPascal::Keyword), QColor(0xE0, 0xE0, 0xE0));
        for (int style : {QsciLexerPascal::Comment, QsciLexerPascal::PreProcessor,
                          QsciLexerPascal::SingleQuotedString, QsciLexerPascal::Number})
            QVERIFY2(lexer->color(style).lightness() > 128, qPrintable(QString::number(style)));
        // Going back has to restore the first colours exactly; otherwise a change of palette would
        // leave traces of the dark set.
        form.setPalette(light);
        QCOMPARE(lexer->paper(QsciLexerPascal::Default), QColor(Qt::white));
        QCOMPARE(lexer->color(QsciLexerPascal::Comment), QColor(0, 0, 0x80));
    }

    // The editor and the compiler agree on the keywords; the colours are the editor's.
    void TheHighlighterUsesTheCompilersKeywords() {
        TPascalLexer lexer;
        // Splitting at the spaces compares whole words, so a short keyword is not found inside a
        // longer one.
        QStringList words = QString(lexer.keywords(1)).split(' ');
        for (const char* word : {"program", "begin", "end", "external", "trace", "inttostr", "shri",
                                 "property", "inherited"})
            QVERIFY2(words.contains(word), word);
        // Both words are keywords in common Pascal dialects. Their absence shows that the
        // highlighter uses the compiler's set and not a general Pascal list.
        QVERIFY(!words.contains("asm") && !words.contains("record"));
        QCOMPARE(lexer.color(QsciLexerPascal::Comment), QColor(0, 0, 0x80));
        QCOMPARE(lexer.color(QsciLexerPascal::PreProcessor), QColor(0, 0x80, 0));
        QCOMPARE(lexer.color(QsciLexerPascal::SingleQuotedString), QColor(0, 0x80, 0));
        QCOMPARE(lexer.color(QsciLexerPascal::Number), QColor(0x80, 0, 0x80));
        QCOMPARE(lexer.color(QsciLexerPascal::Keyword), QColor(Qt::black));
        QVERIFY(lexer.font(QsciLexerPascal::Keyword).bold());
    }
};

// Makes the main function, with an application object and a run of the class's tests. The class is
// declared in a source file and not in a header, so the code that moc generates for Q_OBJECT has
// to be included after it.
QTEST_MAIN(MainFormTest)
#include "mainform_test.moc"
