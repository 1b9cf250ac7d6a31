// The notes after a compile error: each kind with its text and position, the error's own
// message and position unchanged. A fixture unit folder stands for the unit library.
#include "compiler/Compiler.h"
#include "compiler/Diagnostics.h"
#include "compiler/Notes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace velkaro;

namespace {

namespace fs = std::filesystem;

// Position and text of one note. The tables fill it by position in braces, so the order line,
// column, text must stay: swapping the two integers would still compile and compare the wrong
// numbers.
struct ExpectedNote {
    int line;
    int column;
    std::string text;
};

// One program that must fail to compile, with the error and the notes it must give. The first
// three members are plain pointers and own nothing. For the rows made of literals that is no
// concern, but a source put together at run time has to outlive the check that reads it.
struct NoteCase {
    const char* name;
    const char* source;
    const char* message; // the error, exactly as without notes
    int line;
    int column;
    // Compared index by index, so the order counts: the note that says what is wrong comes before
    // the one that suggests a remedy. The list must be complete too, since an extra note fails the
    // case as surely as an absent one.
    std::vector<ExpectedNote> notes;
};

// A unit folder: Geometry declares Hypot and TShape, and uses Shared, which declares Twice
// (so Twice is Shared's, not Geometry's); Notes.pas is a program, not a unit.
class NotesTest : public ::testing::Test {
  protected:
    // Runs once before the first test of the fixture, so the tests share one folder and its three
    // files. Tests may add files of their own, but have to take them away again, because the whole
    // folder is searched as a unit folder.
    static void SetUpTestSuite() {
        // mkdtemp overwrites the six X characters in place with a unique suffix, so the pattern
        // has to be a writable array and not a pointer to a literal.
        char pattern[] = "/tmp/velkaro-notes-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // Routines of a fixture unit have their bodies in the interface section, directly after
        // the heading, and the implementation section stays empty.
        Write("Shared.pas", "unit Shared;\ninterface\nfunction Twice(x: Integer): Integer;\n"
                            "begin Result := 2 * x; end;\nimplementation\nend.\n");
        // Hypot calls Twice, so Geometry really depends on Shared, and a search that credited a
        // unit with the names of the units it uses would name Geometry for Twice as well. The
        // comment before the word unit makes sure that a unit is recognised even when the keyword
        // is not the first thing in the file.
        Write("Geometry.pas",
              "{ shapes }\nunit Geometry;\ninterface\nuses Shared;\n"
              "function Hypot(a, b: Double): Double;\nbegin Result := a + b + Twice(1); end;\n"
              "type TShape = class\n  Width: Double;\n  constructor Create;\nend;\n"
              "implementation\nend.\n");
        // A program among the units, with a variable called Hypot. The case for hypot expects one
        // note, naming Geometry, so a .pas file that begins with program must not be offered for a
        // uses clause.
        Write("Notes.pas", "program Notes;\nvar Hypot: Integer;\nbegin\nend.\n");
    }
    static void TearDownTestSuite() { fs::remove_all(folder_); }
    // Replaces the file if it exists, which lets one test write main.pas again and again. The
    // stream is a temporary: it is flushed and closed at the end of the statement, so the compiler
    // started on the next line reads the complete text.
    static void Write(const std::string& name, const std::string& text) {
        std::ofstream(folder_ + "/" + name) << text;
    }

    // Compiles the source from memory under the name main.pas and hands back the exception it
    // raised. The exception is the result wanted here; a source that compiles is the failure.
    static CompilerException Failure(const std::string& source) {
        CompileOptions options;
        // Nearly all the sources leave these units out of their uses clause. The folder is given
        // so that the search for the home of an unknown name has somewhere to look.
        options.UnitFolders = {folder_};
        try {
            CompileText("main.pas", source, false, options);
        } catch (const CompilerException& e) {
            // Returned by value: the caught object ends with the handler, so the caller needs a
            // copy of its own, notes included.
            return e;
        }
        ADD_FAILURE() << "compiled:\n" << source;
        // ADD_FAILURE records the failure but does not leave the function, so something has to be
        // returned. The blank exception then fails the comparisons in Check too, after the message
        // above has shown the source that compiled.
        return CompilerException(0, 0, "", "");
    }

    // Compares the error first and its notes second, so a change in the notes that disturbs the
    // error itself shows up separately. The function returns void because ASSERT_EQ leaves by a
    // plain return. That return ends this one case only, and the loop in the calling test goes on
    // with the next.
    static void Check(const NoteCase& c) {
        // The cases of a table share the same EXPECT lines, so without the name in the trace a
        // failure would not tell which program it belongs to.
        SCOPED_TRACE(c.name);
        CompilerException e = Failure(c.source);
        EXPECT_STREQ(e.what(), c.message);
        EXPECT_EQ(e.Line, c.line);
        EXPECT_EQ(e.Column, c.column);
        // An ASSERT and not an EXPECT: the loop below indexes both lists with one counter, and
        // would read past the end of e.Notes if the compiler gave fewer notes than the table
        // lists.
        ASSERT_EQ(e.Notes.size(), c.notes.size());
        for (size_t i = 0; i < c.notes.size(); ++i) {
            // Notes in these tables point into the program being compiled, even when they speak of
            // a unit: the one for hypot stands at main.pas 4:8, where the word is used, and not at
            // its declaration in Geometry.pas.
            EXPECT_EQ(e.Notes[i].FileName, "main.pas");
            EXPECT_EQ(e.Notes[i].Line, c.notes[i].line);
            EXPECT_EQ(e.Notes[i].Column, c.notes[i].column);
            EXPECT_EQ(e.Notes[i].Text, c.notes[i].text);
        }
    }

    // Path of the shared folder, without a slash at the end. It is static because the suite set-up
    // and tear-down are static functions that run without a test object, while each test gets an
    // object of its own.
    static std::string folder_;
};

std::string NotesTest::folder_;

// Where an unknown word may come from, in three outcomes: a unit of the folder declares it, a name
// or keyword close to it exists, or neither. In the first the remedy is the uses clause, in the
// second the spelling, and in the last the note can only say that the word is not declared.
TEST_F(NotesTest, UnknownWords) {
    // Names are matched without regard to case, but a note repeats the word as the source has it,
    // hypot for Hypot, and suggests the declared spelling: COUNTR is one letter short of counter.
    // In the last case b is just one change away from the variable a, yet no suggestion is wanted,
    // because nearly any one-letter name would qualify. It gets two notes at column 10, one for
    // the statement that was not ended and one for the undeclared name.
    const NoteCase cases[] = {
        {"routine in a unit not used", "program P;\nvar d: Double;\nbegin\n  d := hypot(3.0, 4.0);\nend.\n",
         "Unexpected token hypot", 4, 8,
         {{4, 8, "hypot is declared in unit Geometry: add it to the uses clause (uses Geometry;)"}}},
        {"class as a type", "program P;\nvar s: TShape;\nbegin\nend.\n", "Type expected", 2, 8,
         {{2, 8, "TShape is declared in unit Geometry: add it to the uses clause (uses Geometry;)"}}},
        {"declared by a used unit of the unit", "program P;\nbegin\n  Twice(2);\nend.\n",
         "Unexpected token Twice", 3, 3,
         {{3, 3, "Twice is declared in unit Shared: add it to the uses clause (uses Shared;)"}}},
        {"did you mean, case-insensitive",
         "program P;\nvar counter: Integer;\nbegin\n  COUNTR := 1;\nend.\n",
         "Unexpected token COUNTR", 4, 3, {{4, 3, "did you mean counter?"}}},
        {"did you mean a local", "program P;\nprocedure Q(total: Integer);\nvar count: Integer;\n"
                                 "begin\n  count := totl;\nend;\nbegin\nend.\n",
         "Unexpected token totl", 5, 12, {{5, 12, "did you mean total?"}}},
        {"did you mean a keyword", "program P;\nvar b: Boolean;\nbegin\n  whle b do ;\nend.\n",
         "Unexpected token whle", 4, 3, {{4, 3, "did you mean while?"}}},
        {"nothing close", "program P;\nvar b: Boolean;\nbegin\n  zzyzx := 1;\nend.\n",
         "Unexpected token zzyzx", 4, 3, {{4, 3, "zzyzx is not declared"}}},
        {"a short word suggests nothing", "program P;\nvar a: Integer;\nbegin\n  a := 1 b := 2;\nend.\n",
         "Unexpected token", 4, 10,
         {{4, 10, "expected \";\" before \"b\""}, {4, 10, "b is not declared"}}},
    };
    for (const NoteCase& c : cases)
        Check(c);
}

// Words and forms that other Pascal dialects have and this language does not. A note names the
// construct that is absent and what to write instead. The words are recognised in any case, and
// the note shows them in lower case: Continue gives "there is no continue", LongInt "there is no
// longint".
TEST_F(NotesTest, WordsOfOtherPascals) {
    // Error and note may stand apart. In "  procedure M; virtual;" the word fills columns 16 to 22
    // and the compiler stops at the semicolon in column 23, but the note goes back to 16, to the
    // word it explains. For exponents the letter must touch the number: in 1.5e3 it stands at
    // column 11, right behind the digits, and gets the note. In 1.5 e3 the blank makes e3 a word
    // of its own, and since it is a declared variable only the semicolon is asked for.
    const NoteCase cases[] = {
        {"virtual after a method", "program P;\ntype TA = class\n  procedure M; virtual;\nend;\nbegin\nend.\n",
         "Unexpected token", 3, 23,
         {{3, 16, "there is no virtual: a method declared again in a derived class replaces its "
                  "parent's (call the parent's with INHERITED Name); leave virtual out"}}},
        {"override after a method", "program P;\ntype TA = class\n  procedure M; override;\nend;\nbegin\nend.\n",
         "Unexpected token", 3, 24,
         {{3, 16, "there is no override: a method declared again in a derived class replaces its "
                  "parent's (call the parent's with INHERITED Name); leave override out"}}},
        {"break", "program P;\nvar i: Integer;\nbegin\n  for i := 1 to 3 do break;\nend.\n",
         "Unexpected token break", 4, 22,
         {{4, 22, "there is no break: end the loop by its condition (a WHILE or REPEAT loop with "
                  "a flag), or leave the routine with EXIT"}}},
        {"continue", "program P;\nvar i: Integer;\nbegin\n  while true do Continue;\nend.\n",
         "Unexpected token Continue", 4, 17,
         {{4, 17, "there is no continue: put the rest of the loop body under an IF"}}},
        {"with", "program P;\nvar i: Integer;\nbegin\n  with i do ;\nend.\n", "Unexpected token with",
         4, 3, {{4, 3, "there is no with: name the object in each access (obj.Field)"}}},
        {"try", "program P;\nbegin\n  try\n  finally\n  end;\nend.\n", "Unexpected token try", 3, 3,
         {{3, 3, "there are no exceptions (try): test for the failing case with IF before the "
                 "operation"}}},
        {"writeln", "program P;\nbegin\n  WriteLn('x');\nend.\n", "Unexpected token WriteLn", 3, 3,
         {{3, 3, "there is no writeln: TRACE(s) prints a String line, e.g. trace('x = ' + "
                 "IntToStr(x))"}}},
        {"real", "program P;\nvar r: Real;\nbegin\nend.\n", "Type expected", 2, 8,
         {{2, 8, "there is no real: the real type is Double"}}},
        {"longint", "program P;\nvar n: LongInt;\nbegin\nend.\n", "Type expected", 2, 8,
         {{2, 8, "there is no longint: the integer type is Integer (32 bits)"}}},
        {"exponent", "program P;\nvar d: Double;\nbegin\n  d := 1.5e3;\nend.\n", "Unexpected token", 4,
         11,
         {{4, 11, "a real number has no exponent: write the digits out (1500.0) or multiply (1.5 "
                  "* 1000)"}}},
        {"exponent without a point", "program P;\nvar d: Double;\nbegin\n  d := 2E-3;\nend.\n",
         "Unexpected token", 4, 9,
         {{4, 9, "a real number has no exponent: write the digits out (1500.0) or multiply (1.5 "
                 "* 1000)"}}},
        {"a word after a blank is no exponent",
         "program P;\nvar d: Double; e3: Integer;\nbegin\n  d := 1.5 e3;\nend.\n",
         "Unexpected token", 4, 12, {{4, 12, "expected \";\" before \"e3\""}}},
    };
    for (const NoteCase& c : cases)
        Check(c);
}

// Notes that need what the compiler knows about types: the members of a class and its ancestors,
// the parameters of a routine, and the two sides of a comparison or an assignment. The programs
// share one set of declarations, and a case adds only the faulty statement and the end.
TEST_F(NotesTest, MembersArgumentsHandlersAndTypes) {
    // TB derives from TA so that inherited members and assignments between parent and child can be
    // tried. Free is a global routine without parameters, and Show has one parameter with a
    // default. Adding or removing a line here moves the statements, and the 16 in the table below
    // has to follow.
    const std::string classes = "program P;\ntype TA = class\n  Value: Integer;\n  constructor Create;\n"
                                "  procedure Show(a: Integer; const s: String; n: Integer = 2);\nend;\n"
                                "  TB = class(TA)\n  procedure Go;\nend;\n"
                                "var a: TA; b: TB; e: procedure of object;\n"
                                "constructor TA.Create; begin end;\n"
                                "procedure TA.Show(a: Integer; const s: String; n: Integer); begin end;\n"
                                "procedure TB.Go; begin end;\n"
                                "procedure Free; begin end;\n"
                                "begin\n"; // the statements go on line 16
    // The parameter list as notes print it: a default value appears as "(optional)" in place of "=
    // 2". Being a std::string, it can be joined to the literals in the table, which is why
    // ExpectedNote holds its text as a string and not as a pointer.
    const std::string show = "TA.Show(a: Integer; const s: String; n: Integer (optional))";
    // Type errors are found once the whole expression has been read, so they stand at the token
    // after it: in "  if 'ab' = 'a' then" the right side ends at column 15 and the error is at 17,
    // on then. Argument errors stand where the list goes wrong: in "  a.Show(1);" the ")" at
    // column 11 comes where s is still due, while the optional n is not asked for. Assigning
    // between TA and TB fails in both directions, but only the derived value, a := b, gets the
    // typecast note.
    const NoteCase cases[] = {
        {"unknown member, a close one", "  b.Valeu := 1;\nend.\n", "Unknown member", 16, 5,
         {{16, 5, "Valeu is not a member of TB or of its ancestors"}, {16, 5, "did you mean Value?"}}},
        {"unknown member, none close", "  a.Frobnicate;\nend.\n", "Unknown member", 16, 5,
         {{16, 5, "Frobnicate is not a member of TA"},
          {16, 5, "the members of TA are: Value, Create, Show"}}},
        {"too few arguments", "  a.Show(1);\nend.\n", "Unexpected token )", 16, 11,
         {{16, 11, "no argument for s: String; the parameters are " + show}}},
        {"too many arguments", "  a.Show(1, 'x', 3, 4);\nend.\n", "Unexpected token", 16, 19,
         {{16, 19, "too many arguments; the parameters are " + show}}},
        {"arguments to a routine without parameters", "  Free(1);\nend.\n", "Unexpected token", 16,
         8, {{16, 8, "Free takes no arguments"}}},
        {"a global routine as an event handler", "  e := Free;\nend.\n", "Object method expected",
         16, 8,
         {{16, 8, "an event handler is a method of the object that assigns it, and runs on that "
                  "object"},
          {16, 8, "assign it inside a method of the handler's class: clip.onPress := Clicked; or, "
                  "in a class derived from TMovieClip, onEnterFrame := Step;"}}},
        {"comparison of a String with a Char", "  if 'ab' = 'a' then ;\nend.\n", "Type mismatch", 16,
         17,
         {{16, 17, "the left side is String, the right side is Char"},
          {16, 17, "a one-character literal such as 'a' is a Char, not a String: 'a' + '' is a "
                   "String"}}},
        {"comparison of two classes", "  if a < b then ;\nend.\n", "Type mismatch", 16, 12,
         {{16, 12, "the left side is TA, the right side is TB"}}},
        {"object of another class", "  b := a;\nend.\n", "Type mismatch", 16, 9,
         {{16, 9, "the target is TB, the value is TA"}}},
        {"object of a derived class", "  a := b;\nend.\n", "Type mismatch", 16, 9,
         {{16, 9, "the target is TA, the value is TB"},
          {16, 9, "TB derives from TA: store it through a typecast in parentheses, (TA(value))"}}},
        {"typecast right after :=", "  a := TA(b);\nend.\n", "Unexpected token", 16, 10,
         {{16, 10, "after := a class name starts a construction (TA.Create...): write a typecast "
                   "in parentheses, (TA(value))"}}},
        {"trace of a Char", "  trace('x');\nend.\n", "String expected", 16, 12,
         {{16, 12, "a one-character literal such as 'a' is a Char, not a String: 'a' + '' is a "
                   "String"}}},
    };
    // The joined string is a temporary that lives until the end of the full expression, so its
    // c_str() stays valid for the whole of Check. Storing the NoteCase in a variable first would
    // leave its source pointer dangling when Check is called.
    for (const NoteCase& c : cases)
        Check({c.name, (classes + c.source).c_str(), c.message, c.line, c.column, c.notes});
}

// Event handlers need classes with an event property, so this test has declarations of its own. It
// covers handlers that are misspelt or assigned outside their object, and then a class that
// nothing can construct.
TEST_F(NotesTest, HandlerOfAnotherObjectAndClassWithoutConstructor) {
    const std::string flash = "program P;\ntype TEvent = procedure of object;\n"
                              "  TClip = external class(MovieClip)\n  property onPress: TEvent;\nend;\n"
                              "  TGame = class\n  clip: TClip;\n  constructor Create;\n  procedure Clicked;\nend;\n"
                              "var g: TGame; c: TClip;\n"
                              "constructor TGame.Create; begin clip.onPress := Clickd; end;\n"
                              "procedure TGame.Clicked; begin end;\n"
                              "begin\n"; // line 15
    // Both assignments stand in the main program, where there is no object whose method Clicked
    // could be. Naming it through g fails at the dot in column 17, and naming it alone fails at
    // the word in column 16, but the explanation wanted is the same pair of notes.
    const NoteCase cases[] = {
        {"handler named through its object", "  c.onPress := g.Clicked;\nend.\n", "Unexpected token",
         15, 17,
         {{15, 17, "an event handler is a method of the object that assigns it, and runs on that "
                   "object"},
          {15, 17, "assign it inside a method of the handler's class: clip.onPress := Clicked; "
                   "or, in a class derived from TMovieClip, onEnterFrame := Step;"}}},
        {"handler not visible here", "  c.onPress := Clicked;\nend.\n", "Unknow ident Clicked", 15, 16,
         {{15, 16, "an event handler is a method of the object that assigns it, and runs on that "
                   "object"},
          {15, 16, "assign it inside a method of the handler's class: clip.onPress := Clicked; "
                   "or, in a class derived from TMovieClip, onEnterFrame := Step;"}}},
    };
    // The fixture's only fault is a misspelt handler inside the class: told as a close name.
    Check({"handler misspelt", (flash + "end.\n").c_str(), "Unknow ident Clickd", 12, 49,
           {{12, 49, "did you mean Clicked?"}}});
    std::string fixed = flash;
    fixed.replace(fixed.find("Clickd"), 6, "Clicked");
    for (const NoteCase& c : cases)
        Check({c.name, (fixed + c.source).c_str(), c.message, c.line, c.column, c.notes});
    // The error comes at the semicolon after the class's end, 4:4, before the body of TA.M is
    // read. TA has a method, no parent and no constructor, so the note spells out both parts that
    // are needed: the declaration in the class and the definition after it.
    Check({"class without a constructor",
           "program P;\ntype TA = class\n  procedure M;\nend;\nprocedure TA.M; begin end;\nbegin\nend.\n",
           "TObject constructor TA", 4, 4,
           {{4, 4, "TA has methods or array fields but no parent to make its objects: declare a "
                   "constructor in it (constructor Create;) and define it (constructor "
                   "TA.Create; begin end;)"}}});
}

// One mistake a program each, and everything `velkaro check` prints about it: the error, its
// source line with the caret, and the notes.
TEST_F(NotesTest, OneMistakeEach) {
    struct Case {
        const char* name;
        const char* source;
        // The source line is printed two columns to the right, and the caret moves with it: for
        // column 4 it stands behind 2 + 3 = 5 blanks. Notes follow without a source line. At the
        // end of the file, 6:1 in the case with the open repeat, there is no line to show and the
        // caret is left out as well. Blanks count, even at the end of a line: the message with
        // TBaseType ends in one, which an editor that trims lines would remove.
        const char* report; // as printed for main.pas
    };
    const Case cases[] = {
        {"a missing ';' before a statement",
         R"(program P;
var x: Integer;
begin
  x := 1
  trace('a');
end.
)",
         R"(main.pas:5:3: error: Unexpected token
    trace('a');
    ^
main.pas:5:3: note: expected ";" before "trace"
)"},
        {"a missing end",
         R"(program P;
var x: Integer;
begin
  if x > 0 then
  begin
    x := 2;
end.
)",
         R"(main.pas:7:4: error: Unexpected token
  end.
     ^
main.pas:7:4: note: expected "end" to close the "begin" at line 3
)"},
        {"the end of the file inside a block",
         R"(program P;
var x: Integer;
begin
  repeat
    x := 2;
)",
         R"(main.pas:6:1: error: Unexpected end of file
main.pas:6:1: note: expected "until" to close the "repeat" at line 4
)"},
        {"the last CASE arm without ';'",
         R"(program P;
var x: Integer;
begin
  case x of
    1: trace('one');
    2: trace('two')
  end;
end.
)",
         R"(main.pas:7:3: error: Unexpected token
    end;
    ^
main.pas:7:3: note: expected ";" after the CASE arm
main.pas:7:3: note: every CASE arm ends with ";", the last one too
)"},
        {"a list of CASE labels",
         R"(program P;
var x: Integer;
begin
  case x of
    1, 2: trace('small');
  end;
end.
)",
         R"(main.pas:5:6: error: Unexpected token
      1, 2: trace('small');
       ^
main.pas:5:6: note: a CASE arm takes one value, not a list: write an arm for each value (1: x; 2: x;)
)"},
        {"a range as a CASE label",
         R"(program P;
var x: Integer;
begin
  case x of
    1..3: trace('small');
  end;
end.
)",
         R"(main.pas:5:7: error: Integer expected
      1..3: trace('small');
        ^
main.pas:5:7: note: a CASE arm takes one value, not a range: test a range with IF, as in if (n >= 1) and (n <= 5) then ...
)"},
        {"an Integer joined to a String",
         R"(program P;
var n: Integer;
begin
  n := 3;
  trace('n = ' + n);
end.
)",
         R"(main.pas:5:19: error: String expected
    trace('n = ' + n);
                    ^
main.pas:5:19: note: the left side is String, the right side is Integer
main.pas:5:19: note: convert the right side with IntToStr(n)
)"},
        {"a Double for an Integer",
         R"(program P;
var n: Integer;
begin
  n := 7 / 2;
end.
)",
         R"(main.pas:4:13: error: Integer expected
    n := 7 / 2;
              ^
main.pas:4:13: note: 7 / 2 is of type Double
main.pas:4:13: note: make an Integer of it with Trunc(7 / 2), or Round(7 / 2) of unit FlashMath
)"},
        {"comparisons joined with and",
         R"(program P;
var a, b: Integer;
begin
  if a > 0 and b > 0 then trace('both');
end.
)",
         R"(main.pas:4:22: error: Type mismatch
    if a > 0 and b > 0 then trace('both');
                       ^
main.pas:4:22: note: the left side is Boolean, the right side is Integer
main.pas:4:22: note: and, or and xor are taken before comparisons: put each comparison in parentheses, as in (a > 0) and (b > 0)
)"},
        {"a chained comparison",
         R"(program P;
var a, b, c: Integer;
begin
  if a < b < c then trace('between');
end.
)",
         R"(main.pas:4:16: error: Type mismatch
    if a < b < c then trace('between');
                 ^
main.pas:4:16: note: the left side is Boolean, the right side is Integer
main.pas:4:16: note: a comparison gives a Boolean, which compares with no number: write two comparisons, as in (a < b) and (b < c)
)"},
        {"an Integer as a condition",
         R"(program P;
var n: Integer;
begin
  if n then trace('x');
end.
)",
         R"(main.pas:4:8: error: Boolean expected
    if n then trace('x');
         ^
main.pas:4:8: note: n is of type Integer
main.pas:4:8: note: a condition is a Boolean: compare the value, as in n <> 0
)"},
        {"an alias where exactly its type is wanted",
         R"(program P;
type TScore = Integer;
var s: TScore;
begin
  s := 1;
  trace(IntToStr(s));
end.
)",
         R"(main.pas:6:19: error: Integer expected
    trace(IntToStr(s));
                    ^
main.pas:6:19: note: s is of type TScore
main.pas:6:19: note: TScore is another name of Integer, and exactly Integer is wanted here: declare s as Integer
)"},
        {"a routine declared below its first use",
         R"(program P;
procedure First;
begin
  Second;
end;
procedure Second;
begin
end;
begin
  First;
end.
)",
         R"(main.pas:4:3: error: Unexpected token Second
    Second;
    ^
main.pas:4:3: note: Second is declared at line 6, below its first use; move it above
)"},
        {"a name declared nowhere",
         R"(program P;
begin
  total := 1;
end.
)",
         R"(main.pas:3:3: error: Unexpected token total
    total := 1;
    ^
main.pas:3:3: note: total is not declared
)"},
        {"a misspelt keyword",
         R"(program P;
var x: Integer;
begin
  if x > 0 thn x := 1;
end.
)",
         R"(main.pas:4:12: error: Unexpected token
    if x > 0 thn x := 1;
             ^
main.pas:4:12: note: expected "then" before "thn"
main.pas:4:12: note: did you mean then?
)"},
        {"= for :=",
         R"(program P;
var x: Integer;
begin
  x = 5;
end.
)",
         R"(main.pas:4:5: error: Unexpected token
    x = 5;
      ^
main.pas:4:5: note: expected ":=" before "="
main.pas:4:5: note: an assignment is written :=, and = compares
)"},
        {"';' before else",
         R"(program P;
var x: Integer;
begin
  if x > 0 then x := 1;
  else x := 2;
end.
)",
         R"(main.pas:5:3: error: Unexpected token else
    else x := 2;
    ^
main.pas:5:3: note: no ";" goes before else: the ";" ends the IF statement (if a then x else y;)
)"},
        {"END closing a REPEAT",
         R"(program P;
var x: Integer;
begin
  repeat
    x := 1;
  end;
end.
)",
         R"(main.pas:6:3: error: Unexpected token end
    end;
    ^
main.pas:6:3: note: expected "until" to close the "repeat" at line 4
)"},
        {"a constant assigned",
         R"(program P;
const Width = 5;
begin
  Width := 6;
end.
)",
         R"(main.pas:4:3: error: Unexpected token Width
    Width := 6;
    ^
main.pas:4:3: note: Width is a constant, which cannot be assigned: declare a variable to change it
)"},
        {"a type as a statement",
         R"(program P;
begin
  Integer := 5;
end.
)",
         R"(main.pas:3:3: error: Unexpected symbol TBaseType 
    Integer := 5;
    ^
main.pas:3:3: note: Integer is a type: a statement starts with a variable, a routine, a class or a keyword
)"},
        {"GetTimer as a statement",
         R"(program P;
begin
  GetTimer;
end.
)",
         R"(main.pas:3:3: error: Unexpected token GetTimer
    GetTimer;
    ^
main.pas:3:3: note: GetTimer is a function: use its value, as in t := GetTimer;
)"},
        {"a parameter as the FOR variable",
         R"(program P;
procedure Count(n: Integer);
begin
  for n := 1 to 3 do trace('x');
end;
begin
end.
)",
         R"(main.pas:4:7: error: Unexpected token
    for n := 1 to 3 do trace('x');
        ^
main.pas:4:7: note: a FOR loop counts with a variable declared with var, of type Integer (not a parameter or a property)
)"},
        {"an array literal where no array is wanted",
         R"(program P;
var n: Integer;
begin
  n := Length([1, 2]);
end.
)",
         R"(main.pas:4:15: error: Unexpected token [
    n := Length([1, 2]);
                ^
main.pas:4:15: note: an array literal [...] stands only where an array is wanted: assign it to an array variable, or pass it for an array parameter
)"},
        {"inherited in an expression",
         R"(program P;
type
  TShape = class
    constructor Create;
    function Area: Integer;
  end;
  TSquare = class(TShape)
    function Area: Integer;
  end;
constructor TShape.Create; begin end;
function TShape.Area: Integer; begin Result := 1; end;
function TSquare.Area: Integer;
begin
  Result := inherited Area * 2;
end;
begin
end.
)",
         R"(main.pas:14:13: error: Unexpected token inherited
    Result := inherited Area * 2;
              ^
main.pas:14:13: note: inherited is a statement and gives no value: to use the parent's result, let the parent's method store it in a field, and read the field after inherited Name;
)"},
        {"inherited inside an IF",
         R"(program P;
type
  TShape = class
    constructor Create;
    procedure Show;
  end;
  TSquare = class(TShape)
    procedure Show;
  end;
constructor TShape.Create; begin end;
procedure TShape.Show; begin end;
procedure TSquare.Show;
begin
  if true then inherited Show;
end;
begin
end.
)",
         R"(main.pas:14:16: error: Unexpected token inherited
    if true then inherited Show;
                 ^
main.pas:14:16: note: inherited stands as a statement of its own in a method's body, not inside if, for, while or begin ... end: there it calls the parent's method
)"},
        {"High of a constant array",
         R"(program P;
const
  Primes: array[0..3] of Integer = (2, 3, 5, 7);
var i: Integer;
begin
  for i := 0 to High(Primes) do trace(IntToStr(Primes[i]));
end.
)",
         R"(main.pas:6:22: error: Unexpected token
    for i := 0 to High(Primes) do trace(IntToStr(Primes[i]));
                       ^
main.pas:6:22: note: High and Low take an array variable, and Primes is a constant: its indexes are 0 to 3, and Length(Primes) counts its elements
)"},
        {"a property as an object argument",
         R"(program P;
type
  TRect = external class(Object)
  end;
  TCanvas = external class(Object)
    property Bounds: TRect;
    procedure Fill(r: TRect);
  end;
var canvas: TCanvas;
begin
  canvas.Fill(canvas.Bounds);
end.
)",
         R"(main.pas:11:28: error: Unexpected TProperty
    canvas.Fill(canvas.Bounds);
                             ^
main.pas:11:28: note: Bounds is a property of TCanvas, and an object argument takes a variable, a field or a construction: store Bounds in a variable first and pass the variable
)"},
        {"a member of a call's result",
         R"(program P;
type
  TPoint = external class(flash.geom.Point)
    constructor Create(x, y: Double);
    property x: Double;
  end;
var d: Double;
function Polar(r: Double): TPoint;
begin
  Result := TPoint.Create(r, 0);
end;
begin
  d := Polar(2).x;
end.
)",
         R"(main.pas:13:16: error: Integer or Double expected
    d := Polar(2).x;
                 ^
main.pas:13:16: note: the result of Polar takes no member here: store it in a variable first (v := Polar(...);) and take the member of the variable
)"},
        {"a constructor of a clip class that makes no clip",
         R"(program P;
type
  TClip = external class(MovieClip)
    constructor Create(parent: TClip; name: String; depth: Integer) as parent.createEmptyMovieClip;
  end;
  TBall = class(TClip)
    Speed: Integer;
    constructor Create;
  end;
constructor TBall.Create;
begin
  Speed := 3;
end;
begin
end.
)",
         R"(main.pas:12:3: error: Unexpected token
    Speed := 3;
    ^
main.pas:12:3: note: TBall derives from a player class, whose object its constructor must make first: begin the body with inherited Create(...), which calls TClip.Create(parent: TClip; name: String; depth: Integer); or leave the constructor out, and TBall gets one that takes the same arguments
)"},
        {"a record",
         R"(program P;
type
  TPoint = record
    x, y: Integer;
  end;
begin
end.
)",
         R"(main.pas:3:12: error: Type expected
    TPoint = record
             ^
main.pas:3:12: note: there are no records: declare a class with the fields and a constructor (TPoint = class x, y: Integer; constructor Create; end;)
)"},
        {"an enumeration",
         R"(program P;
type
  TColor = (Red, Green, Blue);
begin
end.
)",
         R"(main.pas:3:12: error: Type expected
    TColor = (Red, Green, Blue);
             ^
main.pas:3:12: note: there are no enumerations: declare Integer constants (const Red = 0; Green = 1;) and use Integer
)"},
        {"a set",
         R"(program P;
var letters: set of Char;
begin
end.
)",
         R"(main.pas:2:14: error: Type expected
  var letters: set of Char;
               ^
main.pas:2:14: note: there are no sets: use an array of Boolean, or the bits of an Integer (and, or)
)"},
        {"a pointer",
         R"(program P;
var p: ^Integer;
begin
end.
)",
         R"(main.pas:2:8: error: Unknown symbol ^
  var p: ^Integer;
         ^
main.pas:2:8: note: there are no pointers: a variable of a class refers to its object already
)"},
        {"a forward declaration",
         R"(program P;
procedure Later; forward;
begin
end.
)",
         R"(main.pas:2:18: error: Unexpected token
  procedure Later; forward;
                   ^
main.pas:2:18: note: there are no forward declarations: declare the routine above its first use (a method may be called anywhere after its class)
)"},
        {"goto",
         R"(program P;
begin
  goto 10;
end.
)",
         R"(main.pas:3:3: error: Unexpected token goto
    goto 10;
    ^
main.pas:3:3: note: there is no goto: loop with WHILE or REPEAT, and leave a routine with EXIT
)"},
        {"a character of a String assigned",
         R"(program P;
var s: String;
begin
  s := 'abc';
  s[2] := 'x';
end.
)",
         R"(main.pas:5:5: error: Array expected
    s[2] := 'x';
      ^
main.pas:5:5: note: a character of a String variable cannot be assigned: build the string anew, as in s := Copy(s, 1, i - 1) + c + Copy(s, i + 1, Length(s))
)"},
        {"a typed constant that is no array",
         R"(program P;
const
  Limit: Integer = 5;
begin
end.
)",
         R"(main.pas:3:20: error: Unexpected token
    Limit: Integer = 5;
                     ^
main.pas:3:20: note: a constant with a type must be an array: write const Limit = value; (its type is the value's)
)"},
        {"EXIT in the main program",
         R"(program P;
begin
  exit;
end.
)",
         R"(main.pas:3:3: error: Exit!
    exit;
    ^
main.pas:3:3: note: exit leaves a procedure, a function or a method; the main program and a constructor end at their end: put the rest under an IF
)"},
        {"a method without a body",
         R"(program P;
type
  TShape = class
    constructor Create;
    function Area(scale: Integer): Integer;
  end;
constructor TShape.Create; begin end;
begin
end.
)",
         R"(main.pas:8:1: error: Declaration not solved TShape.Area
  begin
  ^
main.pas:8:1: note: TShape.Area is declared in its class, and its body is missing: define it above the main program (function TShape.Area(scale: Integer): Integer; begin ... end;)
)"},
        {"a parameter's type written out in a method",
         R"(program P;
type
  TRows = class
    constructor Create;
    procedure Fill(a: array[1..3] of Integer);
  end;
constructor TRows.Create; begin end;
procedure TRows.Fill(a: array[1..3] of Integer);
begin
end;
begin
end.
)",
         R"(main.pas:8:25: error: Kind ?
  procedure TRows.Fill(a: array[1..3] of Integer);
                          ^
main.pas:8:25: note: a parameter's type written out cannot be repeated in the definition: name it in a TYPE declaration (TRow = array[1..3] of Integer) and write the name in both places
)"},
        {"inherited of a field",
         R"(program P;
type
  TShape = class
    Size: Integer;
    constructor Create;
  end;
  TSquare = class(TShape)
    procedure Grow;
  end;
constructor TShape.Create; begin end;
procedure TSquare.Grow;
begin
  inherited Size;
end;
begin
end.
)",
         R"(main.pas:13:17: error: Unexpected Size
    inherited Size;
                  ^
main.pas:13:17: note: inherited calls a method of the parent; Size is no method, and the object has it already: write Size alone
)"},
        {"a name a unit declares, declared again",
         R"(program P;
uses Geometry;
type
  TShape = class
    constructor Create;
  end;
begin
end.
)",
         R"(main.pas:4:3: error: Unexpected token
    TShape = class
    ^
main.pas:4:3: note: TShape is declared already in Geometry.pas: a declaration here needs a name of its own
)"},
        {"a variable as an array's bound",
         R"(program P;
var
  n: Integer;
  a: array[1..n] of Integer;
begin
end.
)",
         R"(main.pas:4:15: error: Integer expected
    a: array[1..n] of Integer;
                ^
main.pas:4:15: note: the bounds of an array type are numbers or Integer constants (const Size = 10;); for a size known only when the movie runs, declare an open array (array of Integer)
)"},
        {"a member of an Integer",
         R"(program P;
var n, m: Integer;
begin
  m := n.size;
end.
)",
         R"(main.pas:4:10: error: Class expected
    m := n.size;
           ^
main.pas:4:10: note: a value of type Integer has no members: a '.' follows an object of a class, or an array (a.length)
)"},
        {"a routine's missing end before the next routine",
         R"(program P;
var x: Integer;
procedure First;
begin
  x := 1;
procedure Second;
begin
end;
begin
end.
)",
         R"(main.pas:6:1: error: Unexpected token procedure
  procedure Second;
  ^
main.pas:6:1: note: expected "end" to close the "begin" at line 4
)"},
        {"a var section inside the block",
         R"(program P;
begin
  var x: Integer;
end.
)",
         R"(main.pas:3:3: error: Unexpected token var
    var x: Integer;
    ^
main.pas:3:3: note: declarations come before the begin of their block: move it above the begin (of the routine, or of the main program)
)"},
        {"a nested routine",
         R"(program P;
procedure Outer;
  procedure Inner;
  begin
  end;
begin
end;
begin
end.
)",
         R"(main.pas:3:3: error: Unexpected token
    procedure Inner;
    ^
main.pas:3:3: note: routines are not nested: declare this one above the routine that calls it
)"},
    };
    // The fixture units are needed here as well: the case that declares TShape again has Geometry
    // in its uses clause, and its note names Geometry.pas as the place of the first declaration.
    CompileOptions options;
    options.UnitFolders = {folder_};
    // The program is compiled from a real file in this test, by way of CompileFile, and not from
    // memory as in Failure. For the time of the test it lies in the unit folder itself, next to
    // Notes.pas, the other program there.
    const std::string path = folder_ + "/main.pas";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One path serves the whole table: the text of the previous case is overwritten before the
        // next compile.
        Write("main.pas", c.source);
        try {
            CompileFile(path, false, options);
            // Reached only if CompileFile returns without an exception. The failure is recorded
            // under the name of the case, and the loop goes on, so one program that compiles by
            // mistake does not hide the results of the others.
            ADD_FAILURE() << "compiled";
        } catch (const CompilerException& e) {
            // A copy that can be edited, since the folder name is cut out of it below. The report
            // is one string with the error, the source line, the caret and the notes, and it is
            // compared whole.
            std::string report = CompileErrorReport(e);
            const std::string folder = folder_ + "/";
            // The folder has a new random name in each run, so it is cut out wherever it occurs,
            // in the error line and in the notes, and /tmp/velkaro-notes-abc123/main.pas:5:3
            // becomes main.pas:5:3. The search starts from the front again after an erase, and it
            // ends because each erase shortens the report. The slash belongs to the pattern;
            // without it the names would keep a leading one.
            for (size_t at = report.find(folder); at != std::string::npos; at = report.find(folder))
                report.erase(at, folder.size());
            EXPECT_EQ(report, c.report);
        }
    }
    // The folder outlives this test, and the others search it for units, so the last program must
    // not stay behind in it.
    fs::remove(path);
}

// The measure of closeness between two words: the least number of letters to insert, delete or
// replace to turn one into the other, with upper and lower case taken as equal.
TEST(Notes, EditDistanceIgnoresCase) {
    // Leaving out the e of Counter is the one change; if case counted, the other letters that
    // differ only in case would add to it.
    EXPECT_EQ(EditDistance("Counter", "COUNTR"), 1);
    EXPECT_EQ(EditDistance("abc", "abc"), 0);
    // With one side empty, the distance is the length of the other: three insertions.
    EXPECT_EQ(EditDistance("", "abc"), 3);
    // Three changes: k becomes s, e becomes i, and a g is added at the end. Words of unequal
    // length and replaced letters are covered together here.
    EXPECT_EQ(EditDistance("kitten", "sitting"), 3);
}

} // namespace
