// The notes after a compile error: each kind with its text and position, the error's own
// message and position unchanged. A fixture unit folder stands for the unit library.
#include "compiler/Compiler.h"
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

struct ExpectedNote {
    int line;
    int column;
    std::string text;
};

struct NoteCase {
    const char* name;
    const char* source;
    const char* message; // the error, exactly as without notes
    int line;
    int column;
    std::vector<ExpectedNote> notes;
};

// A unit folder: Geometry declares Hypot and TShape, and uses Shared, which declares Twice
// (so Twice is Shared's, not Geometry's); Notes.pas is a program, not a unit.
class NotesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/velkaro-notes-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        Write("Shared.pas", "unit Shared;\ninterface\nfunction Twice(x: Integer): Integer;\n"
                            "begin Result := 2 * x; end;\nimplementation\nend.\n");
        Write("Geometry.pas",
              "{ shapes }\nunit Geometry;\ninterface\nuses Shared;\n"
              "function Hypot(a, b: Double): Double;\nbegin Result := a + b + Twice(1); end;\n"
              "type TShape = class\n  Width: Double;\n  constructor Create;\nend;\n"
              "implementation\nend.\n");
        Write("Notes.pas", "program Notes;\nvar Hypot: Integer;\nbegin\nend.\n");
    }
    static void TearDownTestSuite() { fs::remove_all(folder_); }
    static void Write(const std::string& name, const std::string& text) {
        std::ofstream(folder_ + "/" + name) << text;
    }

    static CompilerException Failure(const std::string& source) {
        CompileOptions options;
        options.UnitFolders = {folder_};
        try {
            CompileText("main.pas", source, false, options);
        } catch (const CompilerException& e) {
            return e;
        }
        ADD_FAILURE() << "compiled:\n" << source;
        return CompilerException(0, 0, "", "");
    }

    static void Check(const NoteCase& c) {
        SCOPED_TRACE(c.name);
        CompilerException e = Failure(c.source);
        EXPECT_STREQ(e.what(), c.message);
        EXPECT_EQ(e.Line, c.line);
        EXPECT_EQ(e.Column, c.column);
        ASSERT_EQ(e.Notes.size(), c.notes.size());
        for (size_t i = 0; i < c.notes.size(); ++i) {
            EXPECT_EQ(e.Notes[i].FileName, "main.pas");
            EXPECT_EQ(e.Notes[i].Line, c.notes[i].line);
            EXPECT_EQ(e.Notes[i].Column, c.notes[i].column);
            EXPECT_EQ(e.Notes[i].Text, c.notes[i].text);
        }
    }

    static std::string folder_;
};

std::string NotesTest::folder_;

TEST_F(NotesTest, UnknownWords) {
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

TEST_F(NotesTest, WordsOfOtherPascals) {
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

TEST_F(NotesTest, MembersArgumentsHandlersAndTypes) {
    const std::string classes = "program P;\ntype TA = class\n  Value: Integer;\n  constructor Create;\n"
                                "  procedure Show(a: Integer; const s: String; n: Integer = 2);\nend;\n"
                                "  TB = class(TA)\n  procedure Go;\nend;\n"
                                "var a: TA; b: TB; e: procedure of object;\n"
                                "constructor TA.Create; begin end;\n"
                                "procedure TA.Show(a: Integer; const s: String; n: Integer); begin end;\n"
                                "procedure TB.Go; begin end;\n"
                                "procedure Free; begin end;\n"
                                "begin\n"; // the statements go on line 16
    const std::string show = "TA.Show(a: Integer; const s: String; n: Integer (optional))";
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
    for (const NoteCase& c : cases)
        Check({c.name, (classes + c.source).c_str(), c.message, c.line, c.column, c.notes});
}

TEST_F(NotesTest, HandlerOfAnotherObjectAndClassWithoutConstructor) {
    const std::string flash = "program P;\ntype TEvent = procedure of object;\n"
                              "  TClip = external class(MovieClip)\n  property onPress: TEvent;\nend;\n"
                              "  TGame = class\n  clip: TClip;\n  constructor Create;\n  procedure Clicked;\nend;\n"
                              "var g: TGame; c: TClip;\n"
                              "constructor TGame.Create; begin clip.onPress := Clickd; end;\n"
                              "procedure TGame.Clicked; begin end;\n"
                              "begin\n"; // line 15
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
    Check({"class without a constructor",
           "program P;\ntype TA = class\n  procedure M;\nend;\nprocedure TA.M; begin end;\nbegin\nend.\n",
           "TObject constructor TA", 4, 4,
           {{4, 4, "TA has methods or array fields but no parent to make its objects: declare a "
                   "constructor in it (constructor Create;) and define it (constructor "
                   "TA.Create; begin end;)"}}});
}

TEST(Notes, EditDistanceIgnoresCase) {
    EXPECT_EQ(EditDistance("Counter", "COUNTR"), 1);
    EXPECT_EQ(EditDistance("abc", "abc"), 0);
    EXPECT_EQ(EditDistance("", "abc"), 3);
    EXPECT_EQ(EditDistance("kitten", "sitting"), 3);
}

} // namespace
