// Code intelligence in the editor, typed as a user types, on Qt's offscreen platform: the list
// of names after '.' and on Ctrl+Space, narrowed as one types and inserted by Enter or Tab; the
// call tip with its current parameter; F12 and Ctrl+click to a declaration in a unit's tab and
// Alt+Left back; the hover; the outline; a stale answer dropped. With VELKARO_SCREENSHOT_DIR set
// it leaves a picture of the list and of the call tip there.
#include "TestFolder.h"
#include "TestForm.h"

#include "ide/CodeAssist.h"
#include "ide/OutlinePopup.h"
#include "ide/QueryRunner.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QThread>

using namespace velkaro::ide;
using Sci = QsciScintillaBase;

namespace {

const char* const Game = R"(program Game;
uses Flash, Shapes;
type
  TBall = class(TMovieClip)
    Speed: Integer;
    procedure Move(dx, dy: Double);
  end;
var
  ball: TBall;
  clip: TMovieClip;
  { how many frames have passed }
  count: Integer;

{ Half of a length. }
function Half(n: Double): Double;
begin
  Result := n / 2;
end;

procedure TBall.Move(dx, dy: Double);
begin
  X := X + dx;
end;

begin
  clip := TMovieClip.Create(nil, 'c', 1);
  ball := TBall.Create(nil, 'b', 2);
  count := Twice(2);
end.
)";

const char* const Shapes = R"(unit Shapes;
interface
{ Twice the value. }
function Twice(n: Integer): Integer;
begin
  Result := n * 2;
end;
implementation
end.
)";

long Send(TSourceEditor* editor, unsigned int message, unsigned long w = 0, long l = 0) {
    return editor->SendScintilla(message, w, l);
}

// The text of a line of the editor (from 0), without its line end.
QString LineText(TSourceEditor* editor, int line) {
    return editor->text(line).remove('\n').remove('\r');
}

} // namespace

class AssistTest : public velkaro::test::FolderTest {
    Q_OBJECT

    std::unique_ptr<TestForm> form_;
    TSourceEditor* editor_ = nullptr;
    TCodeAssist* assist_ = nullptr;
    QString game_, shapes_;

    // The caret at the start of the line that holds `text` (the first one), plus an offset.
    void CaretAt(const QString& text, int offset = 0) {
        for (int line = 0; line < editor_->lines(); ++line) {
            const int at = LineText(editor_, line).indexOf(text);
            if (at < 0) continue;
            editor_->setCursorPosition(line, at + offset);
            return;
        }
        QFAIL(qPrintable("no line holds " + text));
    }
    // A new line typed after the one that holds `text`, then `typed` on it.
    void TypeAfter(const QString& text, const QString& typed) {
        CaretAt(text);
        Send(editor_, Sci::SCI_LINEEND);
        QTest::keyClick(editor_, Qt::Key_Return);
        Send(editor_, Sci::SCI_LINEEND); // the new line's indent is not the test's
        Send(editor_, Sci::SCI_DELLINELEFT);
        QTest::keyClicks(editor_, typed);
    }
    int CaretLine() const { return editor_->SendScintilla(Sci::SCI_LINEFROMPOSITION,
                                                          editor_->SendScintilla(Sci::SCI_GETCURRENTPOS)); }
    // The main window with its popups drawn over it where they are on the screen.
    void Picture(const QString& name) {
        const QString folder = qEnvironmentVariable("VELKARO_SCREENSHOT_DIR");
        if (folder.isEmpty()) return;
        QApplication::processEvents();
        // a list Scintilla closed is deleted later, as the event loop would by now; the status
        // bar's caret place, set as the editor painted, is laid out on the next turn of the loop
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QPixmap shot = form_->grab();
        QPainter painter(&shot);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != form_.get() && w->isVisible() && w->window() == w &&
                form_->geometry().intersects(w->geometry()))
                painter.drawPixmap(w->mapToGlobal(QPoint(0, 0)) - form_->mapToGlobal(QPoint(0, 0)),
                                   w->grab());
        painter.end();
        QVERIFY(shot.save(folder + "/" + name));
    }

  private slots:
    void init() {
        game_ = Path("game.pas");
        shapes_ = Path("Shapes.pas");
        QVERIFY(WriteAll(game_, Game));
        QVERIFY(WriteAll(shapes_, Shapes));
        form_ = std::make_unique<TestForm>(Settings());
        form_->resize(900, 620);
        form_->show();
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        QVERIFY(form_->OpenFile(game_));
        editor_ = form_->Editor();
        assist_ = form_->Assist();
        editor_->setFocus();
    }
    void cleanup() {
        assist_->Queries().WaitForAnswers();
        form_.reset();
    }

    void ListAfterADotNarrowsAsOneTypesAndEnterInserts() {
        TypeAfter("count := Twice", "  clip.");
        QTRY_VERIFY(assist_->ListShown());
        const QStringList members = assist_->ListNames();
        QVERIFY(members.contains("gotoAndPlay"));
        QVERIFY(members.contains("X"));
        QVERIFY(!members.contains("count"));
        QVERIFY(!members.contains("Create")); // a constructor is no member of an object
        Picture("completion.png");
        QTest::keyClicks(editor_, "gotoAnd");
        QTRY_COMPARE(assist_->ListNames(), (QStringList{"gotoAndPlay", "gotoAndStop"}));
        QVERIFY(assist_->ListShown());
        QTest::keyClicks(editor_, "P");
        QTRY_COMPARE(assist_->ListNames(), QStringList{"gotoAndPlay"});
        for (int i = 0; i < 4; ++i) // letters taken back widen it again
            QTest::keyClick(editor_, Qt::Key_Backspace);
        QTRY_VERIFY(assist_->ListNames().contains("gotoLabelAndPlay"));
        QVERIFY(assist_->ListShown());
        QTest::keyClicks(editor_, "AndP");
        QTRY_COMPARE(assist_->ListNames(), QStringList{"gotoAndPlay"});
        QTest::keyClick(editor_, Qt::Key_Return);
        QCOMPARE(LineText(editor_, CaretLine()), QString("  clip.gotoAndPlay"));
        QVERIFY(!assist_->ListShown());
    }

    void CtrlSpaceCompletesTheWordBegunAndTabInserts() {
        TypeAfter("count := Twice", "  cou");
        QTest::keyClick(editor_, Qt::Key_Space, Qt::ControlModifier);
        QTRY_VERIFY(assist_->ListShown());
        QCOMPARE(assist_->ListNames(), QStringList{"count"});
        QTest::keyClick(editor_, Qt::Key_Tab);
        QCOMPARE(LineText(editor_, CaretLine()), QString("  count"));
        // at the start of a statement: the globals, the routines, the statement keywords
        TypeAfter("count := Twice", "  ");
        QTest::keyClick(editor_, Qt::Key_Space, Qt::ControlModifier);
        QTRY_VERIFY(assist_->ListShown());
        for (const char* name : {"ball", "Half", "Twice", "TMovieClip", "while", "trace"})
            QVERIFY2(assist_->ListNames().contains(name), name);
        QVERIFY(!assist_->ListNames().contains("program"));
        QTest::keyClick(editor_, Qt::Key_Escape);
        QVERIFY(!assist_->ListShown());
    }

    void CallTipMarksTheCurrentParameter() {
        TypeAfter("count := Twice", "  ball.Move(1");
        QTRY_VERIFY(assist_->CallTipShown());
        QVERIFY(assist_->CallTip().startsWith("Move(dx: Double; dy: Double)"));
        QCOMPARE(assist_->CallTipHighlight(), QString("dx: Double"));
        QTest::keyClicks(editor_, ", ");
        QTRY_COMPARE(assist_->CallTipHighlight(), QString("dy: Double"));
        Picture("calltip.png");
        QTest::keyClicks(editor_, "Half(");
        QTRY_VERIFY(assist_->CallTip().startsWith("Half(n: Double): Double"));
        QVERIFY(assist_->CallTip().contains("Half of a length."));
        QTest::keyClicks(editor_, "3)");
        QTRY_COMPARE(assist_->CallTipHighlight(), QString("dy: Double")); // Move's again
        QTest::keyClicks(editor_, ")");
        QTRY_VERIFY(!assist_->CallTipShown());
    }

    // A parameter list wider than the editor from the caret on is shown a parameter a line, so
    // that the parameter the caret is on, far down the list, is in view.
    void ALongCallTipFitsTheEditor() {
        TypeAfter("count := Twice", "  clip.lineGradientStyle('linear', [1], [1], [1], nil, ");
        QTRY_COMPARE(assist_->CallTipHighlight(), QString("spreadMethod: String (optional)"));
        const QStringList lines = assist_->CallTip().split('\n');
        QVERIFY2(lines.size() > 2, qPrintable(assist_->CallTip()));
        QVERIFY(lines[0].startsWith("lineGradientStyle(fillType: String;"));
        QWidget* shown = nullptr; // the tip's window
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && QByteArray(w->metaObject()->className()) == "QsciSciCallTip")
                shown = w;
        QVERIFY(shown);
        const QRect editor(editor_->viewport()->mapToGlobal(QPoint(0, 0)),
                           editor_->viewport()->size());
        QVERIFY2(shown->geometry().right() <= editor.right(),
                 qPrintable(QString("%1 > %2").arg(shown->geometry().right()).arg(editor.right())));
        // A short one stays on its line.
        QTest::keyClicks(editor_, "'pad', 'rgb', Half(");
        QTRY_VERIFY(assist_->CallTip().startsWith("Half(n: Double): Double\n"));
        QCOMPARE(assist_->CallTip().count('\n'), 1); // and its comment
    }

    void F12AndCtrlClickGoToTheDeclarationAndAltLeftComesBack() {
        CaretAt("count := Twice", 11);
        const int from = CaretLine();
        QTest::keyClick(editor_, Qt::Key_F12);
        QTRY_COMPARE(form_->FileName(), shapes_);
        QCOMPARE(form_->Tabs()->count(), 2);
        QCOMPARE(LineText(editor_, CaretLine()), QString("function Twice(n: Integer): Integer;"));
        QCOMPARE(editor_->SendScintilla(Sci::SCI_GETCURRENTPOS) -
                     editor_->SendScintilla(Sci::SCI_POSITIONFROMLINE, CaretLine()),
                 9L);
        QTest::keyClick(editor_, Qt::Key_Left, Qt::AltModifier);
        QTRY_COMPARE(form_->FileName(), game_);
        QCOMPARE(CaretLine(), from);
        QCOMPARE(assist_->HistoryDepth(), 0);

        // Ctrl+click on ball where it is used: its declaration in this file. The caret is
        // elsewhere; the point is taken once the line is in view, as a user would see it.
        CaretAt("ball := TBall", 1);
        const long position = editor_->SendScintilla(Sci::SCI_GETCURRENTPOS);
        CaretAt("end.");
        editor_->SendScintilla(Sci::SCI_SCROLLRANGE, position, position);
        const QPoint at(static_cast<int>(editor_->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0, position)),
                        static_cast<int>(editor_->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0, position)) + 3);
        QVERIFY(editor_->viewport()->rect().contains(at));
        QTest::mouseClick(editor_->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
        QTRY_COMPARE(LineText(editor_, CaretLine()), QString("  ball: TBall;"));
        QCOMPARE(form_->FileName(), game_);
        QCOMPARE(assist_->HistoryDepth(), 1);

        // A word that names nothing stays where it is and says so.
        CaretAt("begin", 2);
        const int still = CaretLine();
        QTest::keyClick(editor_, Qt::Key_F12);
        assist_->Queries().WaitForAnswers();
        QCOMPARE(CaretLine(), still);
        QCOMPARE(form_->Status()->currentMessage(), QString("No declaration found here"));
    }

    void HoverShowsTheDeclarationAndItsComment() {
        CaretAt("count := Twice", 3);
        assist_->HoverAt(editor_->SendScintilla(Sci::SCI_GETCURRENTPOS), QPoint(40, 40));
        QTRY_VERIFY(assist_->HoverText().contains("var count: Integer"));
        QVERIFY(assist_->HoverText().contains("how many frames have passed"));
        CaretAt("count := Twice", 11);
        assist_->HoverAt(editor_->SendScintilla(Sci::SCI_GETCURRENTPOS), QPoint(40, 40));
        QTRY_VERIFY(assist_->HoverText().contains("function Twice(n: Integer): Integer"));
        QVERIFY(assist_->HoverText().contains("Twice the value."));
        QVERIFY(assist_->HoverText().contains("Shapes"));

        // On the name in its declaration the hover says what it says where the name is used;
        // a field is its class's, with its type.
        CaretAt("count := Twice", 3);
        assist_->HoverAt(editor_->SendScintilla(Sci::SCI_GETCURRENTPOS), QPoint(40, 40));
        assist_->Queries().WaitForAnswers();
        const QString used = assist_->HoverText();
        QVERIFY(used.startsWith("var count: Integer\nInteger"));
        CaretAt("count: Integer", 2);
        assist_->HoverAt(editor_->SendScintilla(Sci::SCI_GETCURRENTPOS), QPoint(40, 40));
        assist_->Queries().WaitForAnswers();
        QCOMPARE(assist_->HoverText(), used);
        CaretAt("Speed: Integer", 2);
        assist_->HoverAt(editor_->SendScintilla(Sci::SCI_GETCURRENTPOS), QPoint(40, 40));
        assist_->Queries().WaitForAnswers();
        QCOMPARE(assist_->HoverText(), QString("Speed: Integer\nInteger \u2014 TBall"));
    }

    void OutlineListsTheDeclarationsAndJumps() {
        CaretAt("end.");
        QTest::keyClick(editor_, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        TOutlinePopup* outline = assist_->Outline();
        QTRY_VERIFY(outline->isVisible());
        const QStringList shown = outline->Shown();
        QCOMPARE(shown.size(), 7); // TBall, its Speed and Move, ball, clip, count, Half
        QVERIFY(shown[0].startsWith("TBall"));
        QVERIFY(shown[1].startsWith("    Speed"));
        QVERIFY(shown[6].startsWith("Half"));
        Picture("outline.png");
        QTest::keyClicks(outline->Filter(), "hal");
        QCOMPARE(outline->Shown().size(), 1);
        QTest::keyClick(outline->Filter(), Qt::Key_Return);
        QVERIFY(!outline->isVisible());
        QCOMPARE(LineText(editor_, CaretLine()), QString("function Half(n: Double): Double;"));
        QTest::keyClick(editor_, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(LineText(editor_, CaretLine()), QString("end."));
    }

    // An answer asked for again before it came is dropped; only the newest is handled.
    void StaleAnswerIsDropped() {
        TQueryRunner runner;
        QStringList handled;
        runner.Ask<int>(
            TQueryRunner::Completion, [] { QThread::msleep(300); return 1; },
            [&](const int& answer) { handled << QString::number(answer); });
        runner.Ask<int>(
            TQueryRunner::Completion, [] { return 2; },
            [&](const int& answer) { handled << QString::number(answer); });
        runner.WaitForAnswers();
        QCOMPARE(handled, QStringList{"2"});
        // a quick answer comes at once, within the call; another channel is not affected
        runner.Ask<int>(TQueryRunner::Hover, [] { return 3; },
                        [&](const int& answer) { handled << QString::number(answer); });
        QCOMPARE(handled, (QStringList{"2", "3"}));
        // a failing query answers nothing rather than throwing into the event loop
        runner.Ask<int>(TQueryRunner::Outline, []() -> int { throw std::runtime_error("x"); },
                        [&](const int& answer) { handled << QString::number(answer); });
        QCOMPARE(handled, (QStringList{"2", "3", "0"}));
    }
};

QTEST_MAIN(AssistTest)
#include "assist_test.moc"
