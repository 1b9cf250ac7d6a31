// Code intelligence: a table of places in a small program and a unit, each with what must and
// must not be offered there, the signature of the call typed, the declaration of the word, and
// the outline of each file. The program uses the Flash unit of the library and a unit of its own
// folder.
#include "compiler/Query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace velkaro;
namespace fs = std::filesystem;

namespace {

// The program the cases type into: a line @NAME is where a case's text goes (empty otherwise).
const char* const Game = R"(program Game;
uses Flash, Shapes;
type
  { A ball that bounces. }
  TBall = class(TMovieClip)
    Speed: Integer;
    procedure Move(dx, dy: Double);
    function Hits(other: TBall): Boolean;
@CLASS
  end;
  TBigBall = class(TBall)
    Radius: Double;
  end;
var
  ball: TBigBall;
  clip: TMovieClip;
  { how many frames have passed }
  count: Integer;
@VAR

{ Half of a length. }
function Half(n: Double): Double;
begin
  Result := n / 2;
end;

procedure TBall.Move(dx, dy: Double);
var
  step: Integer;
begin
  X := X + dx;
@METHOD
end;

function TBall.Hits(other: TBall): Boolean;
begin
  Result := false;
end;

var later: Integer;

begin
  clip := TMovieClip.Create(nil, 'c', 1);
  ball := TBigBall.Create(nil, 'b', 2);
@MAIN
end.
)";

const char* const Shapes = R"(unit Shapes;
interface
uses Flash;
type
  { A shape that knows its area. }
  TShape = class(TMovieClip)
    { the shape's name, as shown }
    Title: String;
    function Area: Double;
  end;

{ Twice the value. }
function Twice(n: Integer): Integer;
var
  k: Integer;
  s: TShape;
begin
  Result := n * 2;
@UNIT
end;

function TShape.Area: Double;
begin
  Result := 0;
end;

implementation
end.
)";

// The lines of a text with one place marked by '|' (taken out), and the place.
struct Marked {
    std::vector<std::string> lines;
    // Both count from 1 once a '|' has been met; 0 and 0 mean that the text had no mark.
    int line = 0, column = 0;
};

Marked Mark(const std::string& text) {
    Marked m;
    std::string current;
    for (size_t i = 0; i <= text.size(); ++i) {
        // The loop runs one step past the end so that the last line is stored too, with or without
        // a newline after it. A text that ends in '\n' therefore gives one more, empty line.
        if (i == text.size() || text[i] == '\n') {
            m.lines.push_back(current);
            current.clear();
        } else if (text[i] == '|') {
            // Only finished lines are in m.lines, so its size plus one is the number of the line
            // being built; the same holds for the column and the characters of `current`.
            m.line = static_cast<int>(m.lines.size()) + 1;
            m.column = static_cast<int>(current.size()) + 1;
        } else {
            current += text[i];
        }
    }
    return m;
}

// The file's text with `typed` on the line of its slot; or, without a slot, the file with the
// '|' of `typed` placed where typed (without the '|') first occurs; with neither, the file.
std::string Typed(std::string file, const char* slot = nullptr, const std::string& typed = "") {
    // Placing by search: for "procedure TBall.|Move" the text "procedure TBall.Move" is looked up
    // and the mark goes in 16 characters after its start. Only the first occurrence counts, so the
    // text must be long enough to be unique or to occur first at the place meant. `typed` must
    // hold a '|' here.
    if (!slot && !typed.empty()) {
        std::string plain = typed;
        plain.erase(plain.find('|'), 1);
        const size_t at = file.find(plain);
        EXPECT_NE(at, std::string::npos) << plain;
        file.insert(at + typed.find('|'), "|");
    }
    // A slot that was not chosen is emptied but its newline stays, so the lines below keep their
    // numbers whichever slot is used. Text with newlines of its own does move them down.
    for (const char* s : {"@CLASS", "@VAR", "@METHOD", "@MAIN", "@UNIT"}) {
        const size_t at = file.find(s);
        // The program and the unit hold different slots, so a name that is not in this file is
        // passed over.
        if (at == std::string::npos) continue;
        file.replace(at, std::string(s).size(), slot && std::string(slot) == s ? typed : "");
    }
    return file;
}

// The line (from 1) and column of the first occurrence of `what` in a text.
std::pair<int, int> Where(const std::string& text, const std::string& what) {
    const size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    // On the first line there is no newline before the place, and the line starts at 0.
    const size_t lineStart =
        text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
    return {static_cast<int>(std::count(text.begin(), text.begin() + at, '\n')) + 1,
            static_cast<int>(at - lineStart) + 1};
}

// The comparison is exact in case. The table of completion cases relies on it where it requires
// IntToStr and forbids inttostr in the same list.
bool Has(const Completion& c, const std::string& name) {
    return std::any_of(c.Candidates.begin(), c.Candidates.end(),
                       [&](const Candidate& x) { return x.Name == name; });
}

// The pointer leads into the Completion passed in, so that object must outlive it: keep the answer
// of CompleteAt in a variable and never pass the call itself. With equal names the first is
// returned, and with no match nullptr.
const Candidate* Named(const Completion& c, const std::string& name) {
    for (const Candidate& x : c.Candidates)
        if (x.Name == name) return &x;
    return nullptr;
}

// The tests share one temporary folder, made before the first of them and removed after the last.
// A test that adds a file there has to take it away again, or the later tests run with it present.
class QueryTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // mkdtemp writes the name it chose over the XXXXXX, so this must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/velkaro-query-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // The stream is a temporary that closes at the end of the statement, so the unit is
        // complete on disk before a query reads it.
        std::ofstream(folder_ + "/Shapes.pas") << Typed(Shapes);
        // The library's own source is kept as text so that the expected places in it are searched
        // for, not written down as numbers. Changes to Flash.pas that move a declaration then need
        // no change here.
        std::ifstream flash(std::string(VELKARO_SOURCE_DIR) + "/units/Flash.pas");
        flash_.assign(std::istreambuf_iterator<char>(flash), std::istreambuf_iterator<char>());
    }
    static void TearDownTestSuite() { fs::remove_all(folder_); }

    // The query input for a text with its place marked, as the file name given.
    static QueryInput Input(const std::string& text, const std::string& name = "game.pas") {
        // The text travels in Lines; game.pas itself is never written to the folder. Its name
        // still matters, since the folder part is where Shapes.pas lies and the answers give this
        // name as the place of the program's declarations.
        Marked m = Mark(text);
        QueryInput input;
        input.FileName = folder_ + "/" + name;
        input.Lines = m.lines;
        input.Line = m.line;
        input.Column = m.column;
        return input;
    }

    // Without a slash at the end; each use adds its own.
    static std::string folder_;
    static std::string flash_; // the library's Flash unit
};

std::string QueryTest::folder_;
std::string QueryTest::flash_;

// One place and what is expected there. The two lists are samples and not the whole answer: a
// candidate that is in neither of them is not checked.
struct CompletionCase {
    const char* name;
    const char* file; // Game or Shapes
    // nullptr when the place is found by searching the file for `typed`, as Typed does it.
    const char* slot;
    const char* typed;
    // True when the list should hold the members of a class, as after a dot, and false when it
    // should hold the names in scope or nothing at all.
    bool members;
    std::vector<std::string> required;
    std::vector<std::string> forbidden;
    // The part of the word before the caret: for `ball.Mo|ve` it is "Mo", without the "ve" behind
    // it.
    const char* prefix = "";
};

// The candidates are not narrowed by the word begun: with the prefix "gotoAnd" the list must still
// offer step, and with "Mo" still Radius. Narrowing is left to whoever shows the list, which is
// why the prefix is part of the answer.
TEST_F(QueryTest, CompletionCandidates) {
    // Required and forbidden names work in pairs across the rows. `later` is declared below the
    // methods, so it is forbidden in TBall.Move and required in the main block. Result is
    // forbidden in that procedure and required in the function Twice. Create is forbidden after a
    // dot on an object and required after a dot on a class name. After INHERITED the search starts
    // at TBall's parent, so TBall's own Speed and Move must be missing.
    const std::vector<CompletionCase> cases = {
        {"inside a method: parameters, locals, own and inherited members, globals so far, "
         "statement keywords",
         Game,
         "@METHOD",
         "  |",
         false,
         {"dx", "dy", "step", "Speed", "Hits", "X", "gotoAndPlay", "Half", "ball", "TBall", "Twice",
          "TShape", "Integer", "if", "while", "inherited"},
         {"Radius", "later", "program", "uses", "Result"}},
        {"inside a method, a word begun",
         Game,
         "@METHOD",
         "  gotoAnd|",
         false,
         {"gotoAndPlay", "step"},
         {},
         "gotoAnd"},
        {"after a dot on a Flash class",
         Game,
         "@MAIN",
         "  clip.|",
         true,
         {"gotoAndPlay", "X", "onEnterFrame", "beginFill", "gotoLabelAndPlay"},
         {"Create", "count", "if", "Speed", "clip"}},
        {"after a dot on a user class with a parent",
         Game,
         "@MAIN",
         "  ball.|",
         true,
         {"Radius", "Speed", "Move", "Hits", "gotoAndPlay", "X"},
         {"Create", "ball", "Half", "while"}},
        {"after a dot, the member begun, the rest of the line after the place",
         Game,
         "@MAIN",
         "  ball.Mo|ve(1, 2);",
         true,
         {"Move", "Radius"},
         {"ball"},
         "Mo"},
        {"after a dot on a class name: its constructor",
         Game,
         "@MAIN",
         "  clip := TMovieClip.|",
         true,
         {"Create"},
         {"gotoAndPlay", "X"}},
        {"after a dot in a method heading: the class's own methods",
         Game,
         nullptr,
         "procedure TBall.|Move",
         true,
         {"Move", "Hits"},
         {"Speed", "gotoAndPlay", "Create"}},
        {"after INHERITED: the ancestors' members",
         Game,
         "@METHOD",
         "  inherited |",
         true,
         {"gotoAndPlay", "Create", "X"},
         {"Speed", "Move", "step"}},
        {"inside a class declaration: the class keywords",
         Game,
         "@CLASS",
         "    |",
         false,
         {"procedure", "function", "constructor", "property", "end", "Integer", "TMovieClip"},
         {"begin", "while", "if"}},
        {"in the declaration part: the declaration keywords",
         Game,
         "@VAR",
         "|",
         false,
         {"procedure", "function", "var", "type", "const", "begin", "count"},
         {"while", "step", "dx"}},
        {"after a syntax error later in the file",
         Game,
         "@MAIN",
         "  clip.|\n  count := ;\n  what is this",
         true,
         {"gotoAndPlay"},
         {"count"}},
        {"after an error on a line before the place: the line is taken out",
         Game,
         "@MAIN",
         "  count := ;\n  |",
         false,
         {"count", "ball", "Half", "later", "while"},
         {"step", "dx"}},
        {"after an error earlier in the same routine: the members after a dot",
         Game,
         "@METHOD",
         "  step := (;\n  Speed := Trunc(;\n  clip.|",
         true,
         {"gotoAndPlay"},
         {"step", "while"}},
        {"after an error that taking lines out does not mend: what was known there",
         Game,
         "@VAR",
         "  k1: ;\n  k2: ;\n  k3: ;\n  k4: ;\nbegin\n  |",
         false,
         {"count", "ball"},
         {"Half", "while"}},
        {"after a dot on a value that is no object: nothing",
         Game,
         "@MAIN",
         "  count.|",
         false,
         {},
         {"count", "ball", "if"}},
        {"inside a comment: nothing",
         Game,
         "@MAIN",
         "  { clip.| }",
         false,
         {},
         {"gotoAndPlay", "count", "if"}},
        {"inside a string: nothing",
         Game,
         "@MAIN",
         "  trace('ball.|');",
         false,
         {},
         {"Move", "count"}},
        {"inside a unit: its routine's scope and the units it uses",
         Shapes,
         "@UNIT",
         "  |",
         false,
         {"n", "k", "Result", "TShape", "Twice", "TMovieClip", "while"},
         {"ball", "Game", "Title"}},
        {"in a unit's implementation, which is never compiled: its interface",
         Shapes,
         nullptr,
         "implementation\n|end.",
         false,
         {"TShape", "Twice", "TMovieClip"},
         {"n", "k"}},
        {"in an expression: the built-in functions as the reference writes them, and GetTimer",
         Game,
         "@MAIN",
         "  count := |",
         false,
         {"IntToStr", "FloatToStr", "Copy", "Length", "GetTimer", "trace", "while"},
         {"inttostr", "floattostr", "copy", "gettimer"}},
        {"inside a unit, after a dot on its own class",
         Shapes,
         "@UNIT",
         "  s.|",
         true,
         {"Title", "Area", "gotoAndPlay"},
         {"n", "k"}},
    };
    for (const CompletionCase& c : cases) {
        // Names the row in the message of a failure. The checks below are EXPECTs, so one failing
        // row does not keep the others from running.
        SCOPED_TRACE(c.name);
        // This compares pointers and not texts, which works because the rows hold the very
        // constants Game and Shapes; a row with a copy of the unit's text would be queried as
        // game.pas.
        const std::string name = c.file == Shapes ? "Shapes.pas" : "game.pas";
        const Completion got = CompleteAt(Input(Typed(c.file, c.slot, c.typed), name));
        EXPECT_EQ(got.Members, c.members);
        EXPECT_EQ(got.Prefix, c.prefix);
        for (const auto& n : c.required)
            EXPECT_TRUE(Has(got, n)) << "missing " << n;
        for (const auto& n : c.forbidden)
            EXPECT_FALSE(Has(got, n)) << "offered " << n;
    }
}

// Looks at the details of single candidates, where the table above asks only whether a name is
// offered. The first part takes the members of a TBigBall object, whose three levels TBigBall,
// TBall and TMovieClip tell apart the owners; the second takes the names in scope in the main
// block.
TEST_F(QueryTest, CandidatesTellKindTypeOwnerFlashNameAndComment) {
    const Completion members = CompleteAt(Input(Typed(Game, "@MAIN", "  ball.|")));
    const Candidate* radius = Named(members, "Radius");
    ASSERT_NE(radius, nullptr);
    EXPECT_EQ(radius->Kind, CandidateKind::Field);
    EXPECT_EQ(radius->Detail, "Double");
    EXPECT_EQ(radius->Owner, "TBigBall");
    const Candidate* move = Named(members, "Move");
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->Kind, CandidateKind::Method);
    // Here each parameter is written out with its type, although the source says `dx, dy: Double`.
    // The text of DeclarationAt keeps the form of the source, so the two expectations for Move
    // differ on purpose.
    EXPECT_EQ(move->Detail, "procedure Move(dx: Double; dy: Double)");
    EXPECT_EQ(move->Owner, "TBall");
    const Candidate* x = Named(members, "X");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->Kind, CandidateKind::Property);
    EXPECT_EQ(x->FlashName, "_x");
    EXPECT_EQ(x->Owner, "TMovieClip");
    const Candidate* label = Named(members, "gotoLabelAndPlay");
    ASSERT_NE(label, nullptr);
    // The Pascal name and the Flash name can differ by more than an underscore: gotoLabelAndPlay
    // stands for gotoAndPlay. A field declared in the program, such as Speed, has an empty Flash
    // name.
    EXPECT_EQ(label->FlashName, "gotoAndPlay");
    EXPECT_EQ(Named(members, "Speed")->FlashName, "");
    const Candidate* attach = Named(members, "attachMovie");
    ASSERT_NE(attach, nullptr);
    EXPECT_EQ(attach->Comment, "a new instance of the library symbol exported as id");
    // Members come in lookup order: the class's own before its ancestors'.
    auto index = [&](const std::string& n) {
        // The distance from the first candidate is the position in the list. It means something
        // only for a name that is present, since Named gives nullptr otherwise.
        return Named(members, n) - members.Candidates.data();
    };
    EXPECT_LT(index("Radius"), index("Speed"));
    EXPECT_LT(index("Speed"), index("gotoAndPlay"));

    const Completion names = CompleteAt(Input(Typed(Game, "@MAIN", "  |")));
    const Candidate* count = Named(names, "count");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->Kind, CandidateKind::Variable);
    // Spelt like the file name game.pas and not like the heading `program Game`; the comparison is
    // exact in case.
    EXPECT_EQ(count->Owner, "game");
    // The comment above a declaration comes without its braces and the blanks inside them.
    EXPECT_EQ(count->Comment, "how many frames have passed");
    const Candidate* twice = Named(names, "Twice");
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice->Kind, CandidateKind::Routine);
    EXPECT_EQ(twice->Detail, "function Twice(n: Integer): Integer");
    EXPECT_EQ(twice->Owner, "Shapes");
    EXPECT_EQ(twice->Comment, "Twice the value.");
    const Candidate* keyword = Named(names, "while");
    ASSERT_NE(keyword, nullptr);
    EXPECT_EQ(keyword->Kind, CandidateKind::Keyword);
}

// One call typed in the main block, with the label expected and the argument the caret is in.
struct SignatureCase {
    const char* name;
    const char* typed; // in the main block
    const char* label; // nullptr: no call there
    // Counted from 0, so the second argument is 1. In a row without a label it is not looked at.
    int active;
    // Checked only in a row that lists them; an empty list does not mean a call without
    // parameters.
    std::vector<std::string> parameters = {};
};

// The rows with nested parentheses fix which commas count. In `ball.Move(Half(2), |` the inner
// call is closed, so the one comma belongs to Move and the active parameter is 1; in
// `ball.Move(Half(|` the inner call is still open, so Half is the answer with 0. Once the outer
// parenthesis is closed there is no signature.
TEST_F(QueryTest, SignatureAndActiveParameter) {
    const std::vector<SignatureCase> cases = {
        {"the second argument",
         "  ball.Move(1, |",
         "Move(dx: Double; dy: Double)",
         1,
         {"dx: Double", "dy: Double"}},
        {"the first argument, begun", "  ball.Move(1|", "Move(dx: Double; dy: Double)", 0},
        {"a call inside an argument", "  ball.Move(Half(|", "Half(n: Double): Double", 0},
        {"after a call inside an argument: the commas of the outer call", "  ball.Move(Half(2), |",
         "Move(dx: Double; dy: Double)", 1},
        {"a parenthesis inside an argument", "  ball.Move((1 + 2) * 3, |",
         "Move(dx: Double; dy: Double)", 1},
        {"a constructor whose first parameter is the parent",
         "  clip := TMovieClip.Create(nil, 'x', |",
         "Create(parent: TMovieClip; name: String; depth: Integer)", 2},
        {"an optional parameter", "  clip.beginFill($FF, |",
         "beginFill(color: Integer; alpha: Double (optional))", 1},
        {"a routine of a unit", "  count := Twice(|", "Twice(n: Integer): Integer", 0},
        {"after the call's closing parenthesis", "  ball.Move(1, 2)|", nullptr, 0},
        {"no call", "  count := |", nullptr, 0},
    };
    for (const SignatureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = SignatureAt(Input(Typed(Game, "@MAIN", c.typed)));
        if (!c.label) {
            // The message is evaluated only when the check fails, that is when `got` holds a
            // value, so reading its label is valid there.
            EXPECT_FALSE(got) << got->Label;
            continue;
        }
        // Stops the test at a missing signature, because the lines below read through `got`.
        ASSERT_TRUE(got);
        EXPECT_EQ(got->Label, c.label);
        EXPECT_EQ(got->Active, c.active);
        for (size_t i = 0; i < c.parameters.size(); ++i) {
            // Must stop the test and not only report, since the next line indexes with i.
            ASSERT_LT(i, got->Parameters.size());
            // A parameter is an offset and a length in the label. In "Move(dx: Double; dy:
            // Double)" the first is 5 and 10 and the second 17 and 10, which cut out "dx: Double"
            // and "dy: Double".
            EXPECT_EQ(got->Label.substr(got->Parameters[i].first, got->Parameters[i].second),
                      c.parameters[i]);
        }
    }
    const auto half = SignatureAt(Input(Typed(Game, "@MAIN", "  count := Half(|")));
    ASSERT_TRUE(half);
    EXPECT_EQ(half->Comment, "Half of a length.");
}

// One word under the caret and where its declaration should be found. The expected line and column
// are not written in the row but searched for with `declaration`.
struct DeclarationCase {
    const char* name;
    const char* slot; // nullptr: the place is in the program as it is
    const char* typed;
    // A further value is "builtin", for a function that has no place in a file. In such a row
    // `text` and `comment` are compared even when they are empty.
    const char* where;       // "" the program, "Shapes", "Flash", nullptr: no declaration
    // Since the first occurrence counts, the pattern has to reach past the bare name where that
    // name comes earlier in the file, as with `Half(n: Double)`.
    const char* declaration; // the declaration's first occurrence in that file
    int offset = 0;          // of the name in it
    const char* text = "";   // the declaration as a hover shows it ("" not checked)
    const char* comment = "";
};

TEST_F(QueryTest, DeclarationOfTheWord) {
    const std::vector<DeclarationCase> cases = {
        {"a global variable, caret inside the word", "@MAIN", "  ba|ll.Move(1, 2);", "",
         "ball: TBigBall", 0, "var ball: TBigBall"},
        {"a global variable, caret just after the word", "@MAIN", "  ball|.Move(1, 2);", "",
         "ball: TBigBall", 0},
        {"a variable with a comment", "@MAIN", "  |count := 1;", "", "count: Integer", 0,
         "var count: Integer", "how many frames have passed"},
        {"a method of the user class, after a dot", "@MAIN", "  ball.Mo|ve(1, 2);", "",
         "Move(dx, dy", 0, "procedure Move(dx, dy: Double)"},
        {"an inherited member of a Flash class, in its unit", "@MAIN", "  ball.gotoAnd|Play(1);",
         "Flash", "gotoAndPlay(frame", 0, "procedure gotoAndPlay(frame: Integer)"},
        {"a field in a method", "@METHOD", "  Spe|ed := 1;", "", "Speed: Integer", 0,
         "Speed: Integer"},
        {"a local variable", "@METHOD", "  st|ep := 1;", "", "step: Integer", 0},
        {"a parameter, declared in the class", "@METHOD", "  step := Trunc(d|x);", "",
         "dx, dy: Double);\n    function", 0, "dx, dy: Double"},
        {"a class with its comment", "@MAIN", "  TBa|ll(ball).Speed := 1;", "", "TBall = class", 0,
         "type TBall = class(TMovieClip)", "A ball that bounces."},
        {"a routine with its comment", "@MAIN", "  count := Trunc(Ha|lf(2));", "",
         "Half(n: Double)", 0, "function Half(n: Double): Double", "Half of a length."},
        {"a routine of the program's own unit", "@MAIN", "  count := Twi|ce(2);", "Shapes",
         "Twice(n", 0, "function Twice(n: Integer): Integer", "Twice the value."},
        {"a constructor of a Flash class", nullptr, "TMovieClip.Cr|eate(nil, 'c'", "Flash",
         "Create(parent: TMovieClip", 0},
        {"an automatic constructor: the inherited one", nullptr, "TBigBall.Cr|eate(nil, 'b'",
         "Flash", "Create(parent: TMovieClip", 0},
        {"the method in its implementation heading", nullptr, "procedure TBall.Mo|ve", "",
         "Move(dx, dy", 0},
        {"the class in a method heading", nullptr, "procedure TBa|ll.Move", "", "TBall = class", 0},
        {"a declaration itself: a variable", "@VAR", "  to|tal: Integer;", "", "total: Integer", 0,
         "var total: Integer"},
        {"a declaration itself: a class", nullptr, "TBig|Ball = class", "", "TBigBall = class", 0,
         "type TBigBall = class(TBall)"},
        {"a declaration itself: a local that hides nothing", nullptr, "  st|ep: Integer", "",
         "step: Integer", 0},
        {"a type in a declaration", nullptr, "ball: TBig|Ball", "", "TBigBall = class", 0},
        {"after a syntax error later in the file", "@MAIN", "  |ball.Move(1, 2);\n  what is this",
         "", "ball: TBigBall", 0},
        {"a keyword", "@MAIN", "  whi|le count < 3 do count := count + 1;", nullptr, ""},
        {"a keyword that is a built-in function: no place of its own", "@MAIN",
         "  count := Length(IntTo|Str(2));", "builtin", "", 0,
         "function IntToStr(i: Integer): String", "the Integer as text"},
        {"GetTimer, the built-in that is no keyword", "@MAIN", "  count := Get|Timer;", "builtin",
         "", 0, "function GetTimer: Integer", "the milliseconds since the movie started"},
        {"an unknown word", "@MAIN", "  nothing|here := 1;", nullptr, ""},
        {"blanks", "@MAIN", "  |  ", nullptr, ""},
    };
    for (const DeclarationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Still holds the '|', which Input needs to find the caret; the search for the expected
        // place below works on a copy without it.
        const std::string program = Typed(Game, c.slot, c.typed);
        const auto got = DeclarationAt(Input(program));
        if (!c.where) {
            EXPECT_FALSE(got) << got->Symbol.Name;
            continue;
        }
        ASSERT_TRUE(got);
        if (std::string(c.where) == "builtin") {
            // An empty file name is how a built-in tells that there is nowhere to jump to; it
            // still has a text and a comment to show.
            EXPECT_EQ(got->Symbol.Place.FileName, "");
            EXPECT_EQ(got->Text, c.text);
            EXPECT_EQ(got->Symbol.Comment, c.comment);
            continue;
        }
        std::string file = folder_ + "/game.pas";
        std::string text = program;
        // With the mark left in, `to|tal: Integer` would not match the pattern "total: Integer",
        // and columns behind the mark on its line would be one too high.
        text.erase(text.find('|'), 1);
        if (std::string(c.where) == "Shapes") {
            file = folder_ + "/Shapes.pas";
            // The same text that SetUpTestSuite wrote to disk, so line and column agree with the
            // file the query reads.
            text = Typed(Shapes);
        } else if (std::string(c.where) == "Flash") {
            text = flash_;
        }
        auto [line, column] = Where(text, c.declaration);
        // The folder before /units is not compared, as it depends on where the library lies; for
        // the other files the whole path must match.
        if (std::string(c.where) == "Flash")
            EXPECT_TRUE(got->Symbol.Place.FileName.ends_with("/units/Flash.pas"))
                << got->Symbol.Place.FileName;
        else
            EXPECT_EQ(got->Symbol.Place.FileName, file);
        EXPECT_EQ(got->Symbol.Place.Line, line);
        EXPECT_EQ(got->Symbol.Place.Column, column + c.offset);
        if (*c.text) {
            EXPECT_EQ(got->Text, c.text);
        }
        if (*c.comment) {
            EXPECT_EQ(got->Symbol.Comment, c.comment);
        }
    }
}

// The outline: every declaration of the file in order, each class with its members.
std::string OutlineText(const std::vector<OutlineEntry>& outline) {
    std::string text;
    // Writes one line for each entry, as in "TBall@5 { Speed@6 Move@7 Hits@8 }", so that order,
    // nesting and line numbers are compared in one string. An entry without members has no braces,
    // and members of members would not be shown.
    for (const OutlineEntry& e : outline) {
        text += e.Symbol.Name + "@" + std::to_string(e.Symbol.Place.Line);
        if (!e.Members.empty()) {
            text += " {";
            for (const OutlineEntry& m : e.Members)
                text += " " + m.Symbol.Name + "@" + std::to_string(m.Symbol.Place.Line);
            text += " }";
        }
        text += "\n";
    }
    return text;
}

TEST_F(QueryTest, Outline) {
    EXPECT_EQ(OutlineText(OutlineOf(Input(Typed(Game, "@MAIN", "|")))),
              "TBall@5 { Speed@6 Move@7 Hits@8 }\n"
              "TBigBall@11 { Radius@12 }\n"
              "ball@15\nclip@16\ncount@18\nHalf@22\nlater@40\n");
    // A line with an error is taken out: the declarations after it are there too.
    EXPECT_EQ(OutlineText(OutlineOf(Input(Typed(Game, "@VAR", "  |broken: ;")))),
              "TBall@5 { Speed@6 Move@7 Hits@8 }\n"
              "TBigBall@11 { Radius@12 }\n"
              "ball@15\nclip@16\ncount@18\nHalf@22\nlater@40\n");
    // The caret plays no part in the expected outline, but the mark is put in because the input is
    // built in the same way as for the other queries.
    const auto unit = OutlineOf(Input(Typed(Shapes, "@UNIT", "|"), "Shapes.pas"));
    EXPECT_EQ(OutlineText(unit), "TShape@6 { Title@8 Area@9 }\nTwice@13\n");
    EXPECT_EQ(unit[0].Symbol.Comment, "A shape that knows its area.");
    EXPECT_EQ(unit[0].Symbol.Kind, CandidateKind::Class);
    EXPECT_EQ(unit[0].Members[0].Symbol.Comment, "the shape's name, as shown");
    // The place is that of the name and not of the keyword: "function " takes 9 characters, so
    // Twice starts at column 10.
    EXPECT_EQ(unit[1].Symbol.Place.Column, 10);
}

// The built-ins tell their parameters; a declaration named GetTimer hides the built-in one.
TEST_F(QueryTest, BuiltInsAndAGetTimerOfOnesOwn) {
    const Completion builtIns = CompleteAt(Input(Typed(Game, "@MAIN", "  count := |")));
    const Candidate* toStr = Named(builtIns, "IntToStr");
    ASSERT_TRUE(toStr);
    EXPECT_EQ(toStr->Detail, "function IntToStr(i: Integer): String");
    const Candidate* timer = Named(builtIns, "GetTimer");
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->Detail, "function GetTimer: Integer");

    std::string text = Typed(Game, "@VAR", "  GetTimer: String;");
    // Typed has filled @VAR and so emptied @MAIN, which leaves no slot for the caret. The line is
    // put in by hand after this statement, whose text must match the program's to the blank and
    // the newline.
    const std::string main = "  ball := TBigBall.Create(nil, 'b', 2);\n";
    text.insert(text.find(main) + main.size(), "  count := |\n");
    const Completion own = CompleteAt(Input(text));
    const auto timers = std::count_if(own.Candidates.begin(), own.Candidates.end(),
                                      [](const Candidate& c) { return c.Name == "GetTimer"; });
    // Exactly one: the user's declaration replaces the built-in in the list and does not stand
    // beside it. The kind Variable and the type String below show which of the two is left.
    EXPECT_EQ(timers, 1);
    timer = Named(own, "GetTimer");
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->Kind, CandidateKind::Variable);
    EXPECT_EQ(timer->Detail, "String");
}

// A file in Windows-1252 (E9 is é there, and no UTF-8): the comments and the declarations the
// answers take from it come as UTF-8, from a unit on disk and from the queried text alike.
TEST_F(QueryTest, TextsOfAWindows1252FileComeAsUtf8) {
    // The bytes are written as they stand. A hex escape in a literal goes on for as long as hex
    // digits follow, so a letter from a to f right after \xE9 would become part of it; the words
    // here continue with other characters.
    std::ofstream(folder_ + "/Legacy.pas", std::ios::binary)
        << "unit Legacy;\ninterface\n{ R\xE9sum\xE9 du caf\xE9. }\n"
           "function Greet(s: String = 'caf\xE9'): String;\nbegin\n  Result := s;\nend;\n"
           "implementation\nend.\n";
    // The program has a byte E9 of its own in the comment on `tea`, so the conversion is tested on
    // the queried lines as well as on the unit from disk.
    const std::string program = "program Old;\nuses Legacy;\nvar\n  { le th\xE9 }\n  tea: String;\n"
                                "begin\n  tea := Greet(@);\nend.\n";
    // Puts the text in as the argument of Greet. "Gre|et" asks about a function's name, "te|a"
    // about the variable, and "|" alone leaves the caret inside the call, where SignatureAt finds
    // Greet.
    auto at = [&](const std::string& typed) {
        std::string text = program;
        text.replace(text.find('@'), 1, typed);
        return Input(text, "old.pas");
    };
    const auto greet = DeclarationAt(at("Gre|et"));
    ASSERT_TRUE(greet);
    // E9 is 233, which UTF-8 writes in two bytes: C3 carries the upper bits (3) and A9 the lower
    // six (41).
    EXPECT_EQ(greet->Symbol.Comment, "R\xC3\xA9sum\xC3\xA9 du caf\xC3\xA9.");
    // The default value is part of the declaration's text, so a string literal has to be converted
    // like a comment.
    EXPECT_EQ(greet->Text, "function Greet(s: String = 'caf\xC3\xA9'): String");
    const auto tea = DeclarationAt(at("te|a"));
    ASSERT_TRUE(tea);
    EXPECT_EQ(tea->Symbol.Comment, "le th\xC3\xA9");
    const auto call = SignatureAt(at("|"));
    ASSERT_TRUE(call);
    EXPECT_EQ(call->Comment, "R\xC3\xA9sum\xC3\xA9 du caf\xC3\xA9.");
    const Completion names = CompleteAt(at("Gre|"));
    const Candidate* candidate = Named(names, "Greet");
    ASSERT_TRUE(candidate);
    EXPECT_EQ(candidate->Comment, "R\xC3\xA9sum\xC3\xA9 du caf\xC3\xA9.");
    // Leaves the shared folder as the other tests expect it. If an assertion above ends the test
    // early, the file stays until TearDownTestSuite removes the folder.
    fs::remove(folder_ + "/Legacy.pas");
}

} // namespace
