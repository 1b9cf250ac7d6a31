// The editor's files: opening what cannot be opened, saving where nothing can be written, line
// ends and encodings, the settings file, and the compiler reading units from the tabs.
#include "TestFolder.h"
#include "TestForm.h"

#include "ide/RecentFiles.h"
#include "ide/TextFile.h"

#include <utility>

#include <Qsci/qsciscintilla.h>

#include <QDir>
#include <QMenu>
#include <QSettings>
#include <QTabBar>

using namespace velkaro;
using namespace velkaro::ide;

namespace {

std::string ReadProvider(TSourceProvider& provider) {
    std::string text;
    while (!provider.EndOfText())
        text += provider.NextChar();
    return text;
}

} // namespace

class FilesTest : public velkaro::test::FolderTest {
    Q_OBJECT

  private slots:
    void init() {
        QDir(dir_.path()).removeRecursively();
        QDir().mkpath(dir_.path());
    }

    void FilesThatCannotBeOpenedChangeNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("why");
        QTest::newRow("missing") << "Missing.pas"
                                 << "does not exist";
        QTest::newRow("folder") << "Folder.pas"
                                << "folder";
        QTest::newRow("binary") << "Binary.pas"
                                << "not a text file";
    }

    void FilesThatCannotBeOpenedChangeNothing() {
        QFETCH(QString, name);
        QFETCH(QString, why);
        QDir(dir_.path()).mkpath("Folder.pas");
        WriteAll(Path("Binary.pas"), QByteArray("program B;\0\x01\x02", 13));
        WriteAll(Path("Good.pas"), "program Good;\nbegin\nend.\n");
        TestForm form(Settings());
        QVERIFY(form.OpenFile(Path("Good.pas")));
        form.Editor()->insertAt("{ unsaved }", 0, 0);
        QString caption = form.windowTitle();

        QVERIFY(!form.OpenFile(Path(name)));
        QCOMPARE(form.Failures.size(), 1);
        QVERIFY2(form.Failures[0].startsWith("Cannot open file " + Path(name)),
                 qPrintable(form.Failures[0]));
        QVERIFY2(form.Failures[0].contains(why), qPrintable(form.Failures[0]));
        QCOMPARE(form.Tabs()->count(), 1);
        QCOMPARE(form.Files().Count(), 1);
        QCOMPARE(form.windowTitle(), caption);
        QCOMPARE(form.FileName(), Path("Good.pas"));
        QCOMPARE(form.Editor()->text(), QString("{ unsaved }program Good;\nbegin\nend.\n"));
        QVERIFY(form.Editor()->Modified());
        QCOMPARE(form.RecentMenu()->actions().size(), 1);
    }

    // A file's line ends stay as they were; text is UTF-8 both ways.
    void LineEndsAndUtf8AreKept_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("saved"); // after a line typed in front of the second
        QTest::newRow("CR LF") << QByteArray("program P;\r\n{ caf\xc3\xa9 }\r\nend.\r\n")
                               << QByteArray("program P;\r\nx\r\n{ caf\xc3\xa9 }\r\nend.\r\n");
        QTest::newRow("LF") << QByteArray("program P;\n{ \xe2\x82\xac }\nend.")
                            << QByteArray("program P;\nx\n{ \xe2\x82\xac }\nend.");
        QTest::newRow("mixed, first CR LF") << QByteArray("program P;\r\nbegin\nend.\n")
                                            << QByteArray("program P;\r\nx\r\nbegin\nend.\n");
    }

    void LineEndsAndUtf8AreKept() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, saved);
        WriteAll(Path("Ends.pas"), text);
        TestForm form(Settings());
        form.show();
        QVERIFY(form.OpenFile(Path("Ends.pas")));
        form.Editor()->setCursorPosition(1, 0);
        QTest::keyClick(form.Editor(), Qt::Key_X);
        QTest::keyClick(form.Editor(), Qt::Key_Return);
        QVERIFY(form.btnSaveClick());
        QCOMPARE(ReadAll(Path("Ends.pas")), saved);
    }

    // A file that is not UTF-8 is Windows-1252 text: shown with its characters, saved back byte
    // for byte where it was not edited, its encoding in the status bar. A character the code page
    // cannot write is written as UTF-8 only when the user agrees.
    void Windows1252FilesRoundTrip() {
        const QByteArray original = "program L;\r\n{ caf\xe9 \x80 \x81 \xff }\r\nbegin\r\nend.\r\n";
        WriteAll(Path("Latin.pas"), original);
        TestForm form(Settings());
        form.show();
        QVERIFY(form.OpenFile(Path("Latin.pas")));
        QCOMPARE(form.Editor()->text(1),
                 QString::fromUtf8("{ caf\u00e9 \u20ac \u0081 \u00ff }\r\n"));
        QCOMPARE(form.Find<QLabel>("Encoding")->text(), QString("Windows-1252  CR LF"));
        form.Editor()->setCursorPosition(2, 0);
        QTest::keyClicks(form.Editor(), "x");
        QVERIFY(form.btnSaveClick());
        QByteArray edited = original;
        edited.insert(edited.indexOf("begin"), 'x');
        QCOMPARE(ReadAll(Path("Latin.pas")), edited);

        form.Editor()->setCursorPosition(0, 0);
        form.Editor()->insert(QString::fromUtf8("\u0142")); // l with stroke
        QVERIFY(!form.btnSaveClick());
        QCOMPARE(form.Utf8Asked, QStringList({QString::fromUtf8("\u0142")}));
        QCOMPARE(ReadAll(Path("Latin.pas")), edited);
        QVERIFY(form.Editor()->Modified());
        form.Utf8Answers = {true};
        QVERIFY(form.btnSaveClick());
        QCOMPARE(
            ReadAll(Path("Latin.pas")),
            QByteArray("\xc5\x82program L;\r\n{ caf\xc3\xa9 \xe2\x82\xac \xc2\x81 \xc3\xbf }\r\n"
                       "xbegin\r\nend.\r\n"));
        QCOMPARE(form.Find<QLabel>("Encoding")->text(), QString("UTF-8  CR LF"));
    }

    // The compiler reads a Windows-1252 tab as the command line reads its file: the same movie;
    // and an error's column, which counts the file's bytes, is the editor's character.
    void AWindows1252ProgramCompilesAsFromTheCommandLine() {
        const QByteArray program = "program Cafe;\n"
                                   "begin\n"
                                   "  trace('caf\xe9 \x80');\n"
                                   "  trace(\"caf\xe9 \xc3\xa9\");\n"
                                   "end.\n";
        WriteAll(Path("Cafe.pas"), program);
        TestForm form(Settings());
        form.show();
        QVERIFY(form.OpenFile(Path("Cafe.pas")));
        TCompileJob job;
        job.MainFile = form.FileName();
        job.Sources = form.Snapshot();
        const TCompileOutcome outcome = BuildMovie(job);
        QVERIFY2(outcome.Result,
                 outcome.Error ? outcome.Error->what() : qPrintable(outcome.Failure));
        QVERIFY(outcome.Result->Movie == CompileFile(Path("Cafe.pas").toStdString(), false).Movie);

        form.Editor()->setCursorPosition(2, 17); // after the string on line 3
        QTest::keyClicks(form.Editor(), " @");
        form.Act("btnCompile")->trigger();
        QVERIFY(form.ErrorBar()->isVisible());
        QCOMPARE(form.Editor()->Caret(), std::make_pair(3, 19));
    }

    // A save goes through a temporary file: through a symbolic link it writes the file the
    // link names, and the file keeps its permissions.
    void SavingKeepsLinksAndPermissions() {
        WriteAll(Path("Target.pas"), "program T;\nbegin\nend.\n");
        QFile::setPermissions(Path("Target.pas"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ReadGroup);
        QVERIFY(QFile::link(Path("Target.pas"), Path("Link.pas")));
        TestForm form(Settings());
        QVERIFY(form.OpenFile(Path("Link.pas")));
        form.Editor()->insertAt("{x}", 0, 0);
        QVERIFY(form.btnSaveClick());
        QVERIFY(QFileInfo(Path("Link.pas")).isSymLink());
        QCOMPARE(ReadAll(Path("Target.pas")), QByteArray("{x}program T;\nbegin\nend.\n"));
        QCOMPARE(QFileInfo(Path("Target.pas")).permissions() & 0x0FFF, // user, group, other
                 QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup);
        QVERIFY(QDir(dir_.path()).entryList({"Target.pas.*", "Link.pas.*"}).isEmpty());
    }

    // Save As onto what is not a plain file goes through the compiler's writer: a device is
    // written in place and stays a device; a read-only file or folder and a link loop are
    // refused, also for root, and left as they were.
    void SavesOntoOtherTargets_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why"); // empty: the save succeeds
        QTest::newRow("device") << "device"
                                << "";
        QTest::newRow("read-only file") << "read-only file"
                                        << "Permission denied.";
        QTest::newRow("file in a read-only folder") << "read-only folder"
                                                    << "Permission denied in the folder";
        QTest::newRow("link loop") << "link loop"
                                   << "Too many symbolic links.";
    }

    void SavesOntoOtherTargets() {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        const QString folder = Path("targets");
        QDir().mkpath(folder);
        const QString target = folder + "/Target.pas";
        const QByteArray old = "old";
        if (kind == "device") {
            // A null device of the test's own as root; else a link to the machine's.
            if (QProcess::execute("mknod", {target, "c", "1", "3"}) != 0)
                QVERIFY(QFile::link("/dev/null", target));
        } else if (kind == "link loop") {
            QVERIFY(QFile::link(folder + "/Other.pas", target));
            QVERIFY(QFile::link(target, folder + "/Other.pas"));
        } else {
            QVERIFY(WriteAll(target, old));
            if (kind == "read-only file")
                QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
            else
                QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        WriteAll(Path("Good.pas"), "program Good;\nbegin\nend.\n");
        TestForm form(Settings());
        QVERIFY(form.OpenFile(Path("Good.pas")));
        form.Editor()->insertAt("{x}", 0, 0);
        form.SaveName = target;
        const bool saved = form.SaveAsClick();
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        if (why.isEmpty()) {
            QVERIFY(saved);
            QVERIFY(QFileInfo(target).exists() && !QFileInfo(target).isFile());
            return;
        }
        QVERIFY(!saved);
        QCOMPARE(form.Failures.size(), 1);
        QVERIFY2(form.Failures[0].startsWith("Cannot write file " + target + "\n" + why),
                 qPrintable(form.Failures[0]));
        if (kind == "link loop")
            QVERIFY(QFileInfo(target).isSymLink());
        else
            QCOMPARE(ReadAll(target), old);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
                 kind == "link loop" ? 2 : 1);
    }

    // A save that cannot be written says why, leaves the old file byte for byte and the tab
    // modified; a close that would save it stays open.
    void FailedSavesLoseNothing_data() {
        QTest::addColumn<bool>("full");
        QTest::newRow("full file system") << true;
        QTest::newRow("read-only file system") << false;
    }

    void FailedSavesLoseNothing() {
        QFETCH(bool, full);
        QString folder = Path("mnt");
        QDir().mkpath(folder);
        TmpfsMount mount(folder, "size=64k,mode=0777");
        if (!mount.Mounted()) QSKIP("needs root and the right to mount a tmpfs");
        QString file = folder + "/Kept.pas";
        QByteArray original = "program Kept;\r\nbegin\r\nend.\r\n";
        QVERIFY(WriteAll(file, original));
        if (!full) QVERIFY(mount.MakeReadOnly());

        TestForm form(Settings());
        form.show();
        QVERIFY(form.OpenFile(file));
        form.Editor()->insertAt(full ? QString(200 * 1024, 'x') : QString("{x}"), 1, 0);
        QVERIFY(!form.btnSaveClick());
        QCOMPARE(form.Failures.size(), 1);
        QVERIFY2(form.Failures[0].startsWith("Cannot write file " + file),
                 qPrintable(form.Failures[0]));
        QCOMPARE(ReadAll(file), original);
        QVERIFY(form.Editor()->Modified());
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"Kept.pas"}));

        form.Answers = {QMessageBox::Yes};
        QVERIFY(!form.close());
        QCOMPARE(form.Failures.size(), 2);
        QVERIFY(form.Editor()->Modified());
        QCOMPARE(ReadAll(file), original);
        form.Answers = {QMessageBox::No};
        QVERIFY(form.close());

        if (!full) {
            // In a read-only folder the settings go to the user's configuration folder.
            QString settings = SettingsFilePath(folder + "/velkaro-ide");
            QVERIFY2(!settings.startsWith(folder), qPrintable(settings));
            QVERIFY(settings.endsWith("/velkaro-ide.ini"));
        }
    }

    void TheSettingsFileLivesBesideTheExecutable() {
        QCOMPARE(SettingsFilePath(Path("velkaro-ide")), Path("velkaro-ide.ini"));
    }

    // A settings file that cannot be used: the list starts empty, the bad file is kept beside
    // it under another name, and the next file opened starts a new one.
    void BadSettingsFilesAreKeptAside_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("folder");
        QTest::newRow("NUL-filled") << QByteArray(4096, '\0') << false;
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\xff\xfe[Recent]\nMRU=a") << false;
        QTest::newRow("bad MRU") << QByteArray("[Recent]\nMRU=azz\na=/tmp/x\n") << false;
        QTest::newRow("MRU too long") << QByteArray("[Recent]\nMRU=abcdefghija\n") << false;
        QTest::newRow("a folder") << QByteArray() << true;
    }

    void BadSettingsFilesAreKeptAside() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, folder);
        if (folder)
            QDir().mkpath(Settings());
        else
            QVERIFY(WriteAll(Settings(), bytes));
        QVERIFY(ReadRecentFiles(Settings()).Corrupt);
        WriteAll(Path("Fresh.pas"), "program Fresh;\nbegin\nend.\n");

        TestForm form(Settings());
        QVERIFY(form.RecentMenu()->actions().isEmpty());
        QVERIFY(!form.RecentMenu()->isEnabled());
        if (folder)
            QVERIFY(QFileInfo(Settings() + ".bad").isDir());
        else
            QCOMPARE(ReadAll(Settings() + ".bad"), bytes);
        QVERIFY(form.OpenFile(Path("Fresh.pas")));
        QCOMPARE(QSettings(Settings(), QSettings::IniFormat).value("Recent/MRU").toString(),
                 QString("a"));
    }

    void AGoodSettingsFileIsRead() {
        QVERIFY(WriteAll(Settings(), "[Recent]\nMRU=ca\na=/x/A.pas\nc=/x/C.pas\nb=/x/B.pas\n"));
        RecentRead read = ReadRecentFiles(Settings());
        QVERIFY(!read.Corrupt);
        QCOMPARE(read.Files.Order, QString("ca"));
        QCOMPARE(read.Files.PathOf('a'), QString("/x/A.pas"));
        QCOMPARE(read.Files.PathOf('c'), QString("/x/C.pas"));
        QVERIFY(read.Files.PathOf('b').isEmpty()); // not in "MRU"
        QCOMPARE(read.Files.FreeLetter(), QChar('b'));
        QVERIFY(!ReadRecentFiles(Path("none.ini")).Corrupt);
    }

    // The compiler's question for an open tab: the current tab answers the editor's live
    // lines, another tab its stored text, a file not open nothing.
    void FindSourceAnswersTheOpenTabs() {
        WriteAll(Path("Cur.pas"), "unit Cur;\ninterface\nimplementation\nend.\n");
        WriteAll(Path("Oth.pas"), "unit Oth;\r\ninterface\r\nimplementation\r\nend.\r\n");
        WriteAll(Path("Shut.pas"), "unit Shut;\n");
        TestForm form(Settings());
        QVERIFY(form.OpenFile(Path("Oth.pas")));
        form.Editor()->insertAt("{o}", 0, 0);
        QVERIFY(form.OpenFile(Path("Cur.pas")));
        form.Editor()->insertAt("{c}", 0, 0);

        auto current = form.FindSource(Path("Cur.pas").toStdString());
        QVERIFY(current);
        QCOMPARE(ReadProvider(*current),
                 std::string("{c}unit Cur;\r\ninterface\r\nimplementation\r\nend.\r\n"));
        auto other = form.FindSource(Path("Oth.pas").toStdString());
        QVERIFY(other);
        QCOMPARE(ReadProvider(*other),
                 std::string("{o}unit Oth;\r\ninterface\r\nimplementation\r\nend.\r\n"));
        QVERIFY(!form.FindSource(Path("Shut.pas").toStdString()));
        QVERIFY(!form.FindSource("Cur.pas")); // a bare name is not a tab's
        QVERIFY(form.FindSource(Path("x/../Cur.pas").toStdString()));
    }

    // A program compiled from the editor uses the unsaved text of a unit open in another tab,
    // not the file on disk.
    void CompilingUsesTheUnsavedTextOfOpenUnits() {
        WriteAll(Path("Prog.pas"),
                 "program Prog;\nuses Helper;\nbegin\n  trace(Greeting);\nend.\n");
        WriteAll(Path("Helper.pas"),
                 "unit Helper;\ninterface\nvar Other: String;\nimplementation\nend.\n");
        TestForm form(Settings());
        QVERIFY(form.OpenFile(Path("Prog.pas")));
        auto compile = [&form] {
            TCompileJob job;
            job.MainFile = form.FileName();
            job.Sources = form.Snapshot();
            const TCompileOutcome outcome = BuildMovie(job);
            if (outcome.Error) throw *outcome.Error;
            QVERIFY2(outcome.Result, qPrintable(outcome.Failure));
        };
        // On disk the unit does not declare Greeting.
        QVERIFY_THROWS_EXCEPTION(CompilerException, compile());

        QVERIFY(form.OpenFile(Path("Helper.pas")));
        form.Editor()->setSelection(2, 4, 2, 9);
        form.Editor()->replaceSelectedText("Greeting");
        QVERIFY(form.OpenFile(Path("Prog.pas")));
        compile();

        // An error in the unsaved unit is reported in the unit's file.
        QVERIFY(form.OpenFile(Path("Helper.pas")));
        form.Editor()->insertAt("junk ", 2, 0);
        QVERIFY(form.OpenFile(Path("Prog.pas")));
        try {
            compile();
            QFAIL("compiled");
        } catch (const CompilerException& e) {
            QCOMPARE(QString::fromStdString(e.FileName), Path("Helper.pas"));
            QCOMPARE(e.Line, 3);
            QCOMPARE(e.Column, 1);
        }
        QCOMPARE(ReadAll(Path("Helper.pas")),
                 QByteArray("unit Helper;\ninterface\nvar Other: String;\nimplementation\nend.\n"));
    }
};

QTEST_MAIN(FilesTest)
#include "files_test.moc"
