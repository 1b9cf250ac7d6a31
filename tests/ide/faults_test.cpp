// The editor against an unlucky user: a file deleted or replaced under the editor, a settings
// file that cannot be read, and the process killed in the middle of saving, again and again.
// The source file and the movie are always the old or the new version, never empty or mixed,
// and no typed text is lost without a question. (The full and the read-only file systems and the
// corrupt and NUL-filled settings files are files_test's.)
#include "TestFolder.h"
#include "TestForm.h"

#include "compiler/Compiler.h"
#include "ide/RecentFiles.h"
#include "ide/TextFile.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>
#include <sys/stat.h>

using namespace velkaro;
using namespace velkaro::ide;

namespace {

// Two versions of a source file, large enough that a kill often lands inside a write.
QByteArray SourceVersion(char fill) {
    QByteArray text = "program Big;\n{";
    for (int i = 0; i < 20000; ++i)
        text += QByteArray(50, fill) + "\n";
    return text + "}\nbegin\nend.\n";
}

// Two programs whose movies differ.
std::string ProgramVersion(int version) {
    std::string text = "program Movie;\nvar i: Integer;\nbegin\n";
    for (int i = 0; i < 3000; ++i)
        text += "  i := i + " + std::to_string(i * version + 1) + ";\n";
    return text + "end.\n";
}

std::string Movie(int version) {
    return CompileText("Movie.pas", ProgramVersion(version), false).Movie;
}

// The saving process: writes the two versions of the source and of the movie in turn, the
// way the editor writes them, until it is killed. Says "saving" once it has begun.
int SaveLoop(const QString& folder) {
    const QByteArray sources[] = {SourceVersion('a'), SourceVersion('b')};
    CompileOptions options;
    options.OutputPath = (folder + "/Movie.swf").toStdString();
    const std::string source = (folder + "/Movie.pas").toStdString();
    for (int round = 0;; ++round) {
        QString why;
        if (!SaveTextFile(folder + "/Game.pas", sources[round % 2], why)) return 2;
        CompileText(source, ProgramVersion(1 + round % 2), true, options);
        if (round == 0) {
            std::fputs("saving\n", stdout);
            std::fflush(stdout);
        }
    }
}

} // namespace

class FaultsTest : public velkaro::test::FolderTest {
    Q_OBJECT

  private slots:
    void init() { QFile::remove(Settings()); }

    // The file was deleted by another program: saving writes the editor's text anew.
    void SaveOverADeletedFile() {
        QVERIFY(WriteAll(Path("Gone.pas"), "program Gone;\nbegin\nend.\n"));
        TestForm form(Settings());
        QVERIFY(form.OpenFile(Path("Gone.pas")));
        form.Editor()->insertAt("{typed}", 0, 0);
        QVERIFY(QFile::remove(Path("Gone.pas")));
        QVERIFY(form.btnSaveClick());
        QCOMPARE(ReadAll(Path("Gone.pas")), QByteArray("{typed}program Gone;\nbegin\nend.\n"));
        QVERIFY(!form.Editor()->Modified());
        QVERIFY(form.Failures.isEmpty());
    }

    // The file was replaced by another program (a new file renamed over it): saving asks before
    // it writes over the other program's text, and then writes the editor's text whole; closing
    // with unsaved text asks first.
    void SaveOverAReplacedFile() {
        QVERIFY(WriteAll(Path("Swapped.pas"), "program Swapped;\nbegin\nend.\n"));
        TestForm form(Settings());
        QVERIFY(form.OpenFile(Path("Swapped.pas")));
        form.Editor()->insertAt("{mine}", 0, 0);
        QVERIFY(WriteAll(Path("Other.tmp"), "program Theirs;\nbegin\nend.\n"));
        QVERIFY(::rename(qPrintable(Path("Other.tmp")), qPrintable(Path("Swapped.pas"))) == 0);
        form.Answers = {QMessageBox::Cancel};
        QVERIFY(!form.close());
        QCOMPARE(form.AskedFiles, QStringList({Path("Swapped.pas")}));
        QVERIFY(!form.btnSaveClick()); // asked, and told no
        QCOMPARE(form.OverwriteAsked, QStringList({Path("Swapped.pas")}));
        QCOMPARE(ReadAll(Path("Swapped.pas")), QByteArray("program Theirs;\nbegin\nend.\n"));
        form.OverwriteAnswers = {true};
        QVERIFY(form.btnSaveClick());
        QCOMPARE(ReadAll(Path("Swapped.pas")), QByteArray("{mine}program Swapped;\nbegin\nend.\n"));
        QVERIFY(form.close());
    }

    // A settings file the editor cannot read: a pipe (which would block a reader), or a file
    // without read permission. The editor starts with an empty list and does not hang.
    void UnreadableSettingsFiles() {
        QVERIFY(::mkfifo(qPrintable(Settings()), 0600) == 0);
        QVERIFY(ReadRecentFiles(Settings()).Corrupt);
        {
            TestForm form(Settings());
            QVERIFY(form.RecentMenu()->actions().isEmpty());
        }
        QFile::remove(Settings());
        QFile::remove(Settings() + ".bad");
        if (geteuid() == 0) return; // root reads whatever the permissions say
        QVERIFY(WriteAll(Settings(), "[Recent]\nMRU=a\na=/x/A.pas\n"));
        QVERIFY(QFile::setPermissions(Settings(), QFileDevice::Permissions()));
        QVERIFY(ReadRecentFiles(Settings()).Corrupt);
        TestForm form(Settings());
        QVERIFY(form.RecentMenu()->actions().isEmpty());
    }

    // The saving process killed at random moments, 240 times: after every kill the source file
    // and the movie are each one of their two versions, byte for byte.
    void KilledWhileSavingLeavesOldOrNew() {
        const QString folder = Path("kills");
        QVERIFY(QDir().mkpath(folder));
        const QByteArray sources[] = {SourceVersion('a'), SourceVersion('b')};
        const std::string movies[] = {Movie(1), Movie(2)};
        QVERIFY(movies[0] != movies[1]);
        QVERIFY(WriteAll(folder + "/Game.pas", sources[0]));
        QVERIFY(WriteAll(folder + "/Movie.swf",
                         QByteArray(movies[0].data(), static_cast<qsizetype>(movies[0].size()))));
        int leftovers = 0;
        for (int kill = 0; kill < 240; ++kill) {
            QProcess saver;
            saver.start(QCoreApplication::applicationFilePath(), {"--save-loop", folder});
            QVERIFY(saver.waitForStarted(10000));
            QVERIFY2(saver.waitForReadyRead(30000), "the saving process never began");
            QThread::usleep(QRandomGenerator::global()->bounded(20000));
            saver.kill();
            QVERIFY(saver.waitForFinished(10000));
            const QByteArray source = ReadAll(folder + "/Game.pas");
            QVERIFY2(source == sources[0] || source == sources[1],
                     qPrintable(
                         QString("kill %1: the source has %2 bytes").arg(kill).arg(source.size())));
            const QByteArray movie = ReadAll(folder + "/Movie.swf");
            const std::string got(movie.constData(), static_cast<size_t>(movie.size()));
            QVERIFY2(
                got == movies[0] || got == movies[1],
                qPrintable(QString("kill %1: the movie has %2 bytes").arg(kill).arg(movie.size())));
            // A kill inside a write leaves its temporary file; count them and clear them away.
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
                if (name != "Game.pas" && name != "Movie.swf") {
                    ++leftovers;
                    QFile::remove(folder + "/" + name);
                }
        }
        std::printf("240 kills while saving: the files were whole every time; %d kills landed "
                    "inside a write and left its temporary file\n",
                    leftovers);
    }
};

int main(int argc, char** argv) {
    if (argc == 3 && QByteArray(argv[1]) == "--save-loop") {
        QCoreApplication app(argc, argv);
        return SaveLoop(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    FaultsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "faults_test.moc"
