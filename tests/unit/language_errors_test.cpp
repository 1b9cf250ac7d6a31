// Compile errors of declarations, expressions, operands, assignments and statements: each message
// with the line and column of the token that is current when the fault is detected. Operator
// and built-in argument checks run after the operand has been read, so they point at the token
// after it.
#include "compiler/Compiler.h"

#include <gtest/gtest.h>

#include <string>

using namespace velkaro;

namespace {

// Statement snippets go on line 6, after these declarations.
constexpr const char* Header = "program P;\n"
                               "type TA = array[0..2] of Integer; TInt = Integer; TDbl = Double;\n"
                               "const K = 5; Str = 'str';\n"
                               "var i: Integer; d: Double; s: String; c: Char; b: Boolean;"
                               " a: array[1..3] of Integer; o: array of Integer; v: TA;"
                               " ti: TInt; td: TDbl;\n"
                               "begin\n";
// Header fills five lines, as the three VAR pieces contain only one line feed. A line added there
// must raise this number too.
constexpr int StatementLine = 6;

// One faulty snippet and the exact error it must give. Columns count from 1 on the snippet's own
// line. In s := 'ab' + 1; the literal 1 is at column 13, but the row expects 14, the semicolon,
// since the check runs once the operand has been read.
struct LanguageError {
    const char* snippet;
    const char* message;
    int line; // 0: the statement line
    int column;
};

struct Outcome {
    bool ok = false;
    std::string message;
    int line = 0, column = 0;
};

// Turns the thrown error into a value so that a table loop can go on to the next row. Only
// CompilerException is caught; another exception type leaves the helper and fails the whole test.
Outcome Compile(const std::string& text) {
    Outcome o;
    try {
        CompileText("main.pas", text, false);
        o.ok = true;
    } catch (const CompilerException& e) {
        o.message = e.what();
        o.line = e.Line;
        o.column = e.Column;
    }
    return o;
}

// Each snippet is placed after prefix and before suffix; a case line of 0 means defaultLine.
void ExpectErrors(const LanguageError* begin, const LanguageError* end, const std::string& prefix,
                  const std::string& suffix, int defaultLine) {
    // The EXPECT macros don't return on failure, so one wrong row hides no other. The snippet is
    // streamed into each check because nothing else tells which row failed.
    for (const LanguageError* c = begin; c != end; ++c) {
        Outcome o = Compile(prefix + c->snippet + suffix);
        EXPECT_FALSE(o.ok) << c->snippet;
        EXPECT_EQ(o.message, c->message) << c->snippet;
        EXPECT_EQ(o.line, c->line ? c->line : defaultLine) << c->snippet;
        EXPECT_EQ(o.column, c->column) << c->snippet;
    }
}

void ExpectStatementErrors(const LanguageError* begin, const LanguageError* end) {
    ExpectErrors(begin, end, Header, "\nend.\n", StatementLine);
}

void ExpectDeclarationErrors(const LanguageError* begin, const LanguageError* end) {
    // The empty main block after the snippet makes the text a whole program, so the declaration is
    // its only fault.
    ExpectErrors(begin, end, "program P;\n", "\nbegin\nend.\n", 2);
}

// The shared declarations and the well-formed neighbours of the faulty snippets compile.
TEST(LanguageErrors, CorrectNeighboursCompile) {
    // These share Header with the error tables. If a declaration there stopped compiling, this
    // test would show the cause, while the tables would merely report wrong messages.
    const char* snippets[] = {
        "s := 'ab' + 'c'; s := 'a' + 'b'; d := 7 / 2; i := 7 div 2; b := 1 < 2.5;",
        "b := true > false; s := COPY(s, 1, 2); i := LENGTH(s) + LENGTH(a) + HIGH(o) + LOW(a);",
        "s := FloatToStr(td); i := TRUNC(d); c := s[1]; a := [1, 2, 3,]; inc(i, 2); dec(a[1]);",
        "case i of 1: ; else ; end; for i := 1 to 2 do ; repeat until b; while b do ; sort(a);",
        "i := not 5; b := not b; i := -K; i := ABS(-3); d := ABS(2.5); s := c; d := i; ;",
    };
    for (const char* snippet : snippets) {
        Outcome o = Compile(std::string(Header) + snippet + "\nend.\n");
        EXPECT_TRUE(o.ok) << snippet << ": " << o.message << " at " << o.line << ":" << o.column;
    }
}

// Operators: the type checks of every operator routine.
TEST(LanguageErrors, Operators) {
    // The column tells how much was read before the check. In i := d mod 2; the wrong operand d is
    // at column 6, but the fault is at 13, so both sides are read first. In i := not d + 1; column
    // 15 is the final semicolon: NOT takes the whole sum as its operand, else the fault would be
    // at the plus, column 12. The ti rows show that an alias of Integer is refused where an
    // Integer is required.
    const LanguageError cases[] = {
        {"s := 'ab' + 1;", "String expected", 0, 14},
        {"s := c + i;", "String expected", 0, 11},
        {"i := 1 + 'ab';", "Integer or Double expected", 0, 14},
        {"i := b - 1;", "Integer or Double expected", 0, 11},
        {"i := s * 2;", "Integer or Double expected", 0, 11},
        {"i := 2 * s;", "Integer or Double expected", 0, 11},
        {"d := s / 2;", "Integer or Double expected", 0, 11},
        {"d := 2 / b;", "Integer or Double expected", 0, 11},
        {"i := -s;", "Integer or Double expected", 0, 8},
        {"i := 7.0 div 2;", "Integer expected", 0, 15},
        {"i := 7 div d;", "Integer expected", 0, 13},
        {"i := d mod 2;", "Integer expected", 0, 13},
        {"i := ti mod 2;", "Integer expected", 0, 14},
        {"i := d shl 1;", "Integer expected", 0, 13},
        {"i := 1 << d;", "Integer expected", 0, 12},
        {"i := d shri 1;", "Integer expected", 0, 14},
        {"i := d >> 1;", "Integer expected", 0, 12},
        {"i := d shr 1;", "Integer expected", 0, 13},
        {"i := d >>> 1;", "Integer expected", 0, 13},
        {"b := b and 1;", "Integer or Boolean expected", 0, 13},
        {"b := d or d;", "Integer or Boolean expected", 0, 12},
        {"b := s xor s;", "Integer or Boolean expected", 0, 13},
        {"b := not s;", "Integer or Boolean expected", 0, 11},
        {"i := not d + 1;", "Integer or Boolean expected", 0, 15},
        {"b := s = 'a';", "Type mismatch", 0, 13},
        {"b := i <> s;", "Type mismatch", 0, 12},
        {"b := b > 1;", "Type mismatch", 0, 11},
        {"b := c < s;", "Type mismatch", 0, 11},
        {"b := i >= b;", "Type mismatch", 0, 12},
        {"b := s <= 1;", "Type mismatch", 0, 12},
        {"b := a = o;", "Type mismatch", 0, 11},
        {"trace(IntToStr(d));", "Integer expected", 0, 17},
        {"trace(IntToStr(ti));", "Integer expected", 0, 18},
        {"trace(c);", "String expected", 0, 8},
        {"trace(Str + c + i);", "String expected", 0, 18},
    };
    ExpectStatementErrors(std::begin(cases), std::end(cases));
}

// Operands, literals, built-in functions, typed values and array literals.
TEST(LanguageErrors, Operands) {
    // HIGH and LOW refuse v, which has the named array type TA, while o and a, declared with array
    // types in place, compile in CorrectNeighboursCompile. In b := +i = 1; the sign covers the
    // comparison, whose Boolean result is refused at column 12. Array literals are read past the
    // closing bracket before a wrong item count is reported. In the last two rows 4294967296 is
    // 2^32 and exceeds 32 unsigned bits; 2147483648 is 2^31, which fits those but not a signed
    // Integer.
    const LanguageError cases[] = {
        {"i := );", "Unexpected token )", 0, 6},
        {"i := then;", "Unexpected token then", 0, 6},
        {"i := 1 + Integer;", "Unexpected token Integer", 0, 10},
        {"b := +b;", "Integer or Double expected", 0, 8},
        {"b := +i = 1;", "Integer or Double expected", 0, 12},
        {"s := FloatToStr(i);", "Double expected", 0, 18},
        {"i := TRUNC(td);", "Double expected", 0, 14},
        {"i := trunc(5);", "Double expected", 0, 13},
        {"s := BoolToStr(i);", "Boolean expected", 0, 17},
        {"i := LENGTH('x');", "String or Array expected", 0, 16},
        {"i := LENGTH(i);", "String or Array expected", 0, 14},
        {"i := ORD(s);", "Char expected", 0, 11},
        {"i := ABS('a');", "Number expected", 0, 13},
        {"i := ABS(b);", "Number expected", 0, 11},
        {"i := HIGH(v);", "Array variable expected", 0, 11},
        {"i := LOW(i);", "Array variable expected", 0, 10},
        {"s := COPY(c, 1, 2);", "String expected", 0, 12},
        {"s := COPY(s, d, 2);", "Integer expected", 0, 15},
        {"c := CHR(d);", "Integer expected", 0, 11},
        {"i := i.x;", "Class expected", 0, 8},
        {"i := i[1];", "Array expected", 0, 8},
        {"i := a[1, 2];", "Unexpected token", 0, 9},
        {"s := i;", "String expected", 0, 7},
        {"i := d;", "Integer expected", 0, 7},
        {"i := a[d];", "Integer expected", 0, 9},
        {"d := s;", "Integer or Double expected", 0, 7},
        {"b := i;", "Boolean expected", 0, 7},
        {"c := 'ab';", "CHAR expected", 0, 10},
        {"ti := 'x';", "TINT expected", 0, 10},
        {"a := [1, 2];", "Not enough items", 0, 12},
        {"a := [1, 2, 3, 4];", "Too many items", 0, 18},
        {"i := 4294967296;", "Cardinal overflow", 0, 6},
        {"i := 2147483648;", "Invalid number", 0, 6},
    };
    ExpectStatementErrors(std::begin(cases), std::end(cases));
}

// Assignments and instances.
TEST(LanguageErrors, Instances) {
    // A string can be indexed for reading, as in c := s[1], but not as the target of an
    // assignment. INC and DEC need something assignable, so a literal and the constant K are
    // refused on the argument itself, column 5.
    const LanguageError cases[] = {
        {"s[1] := 'x';", "Array expected", 0, 3}, {"i[1] := 2;", "Array expected", 0, 3},
        {"i.x := 1;", "Class expected", 0, 3},    {"inc(5);", "Unknown instance", 0, 5},
        {"dec(K);", "Unknown instance", 0, 5},    {"i 5;", "Unexpected token", 0, 3},
        {"a[1] = 2;", "Unexpected token", 0, 6},
    };
    ExpectStatementErrors(std::begin(cases), std::end(cases));
}

// Statements.
TEST(LanguageErrors, Statements) {
    // Messages are compared whole, so the blank after TBaseType counts. CASE labels must have the
    // selector's type. A CASE branch needs its semicolon even before END, hence column 21 in case
    // 1 of 1: i := 1 end;. In the FOR rows a variable of the wrong type is reported after its
    // name, at column 7 for d, but the constant K on the name, at column 5.
    const LanguageError cases[] = {
        {"K := 1;", "Unexpected token K", 0, 1},
        {"then;", "Unexpected token then", 0, 1},
        {"5;", "Unexpected token 5", 0, 1},
        {"i := 1 else;", "Unexpected token", 0, 8},
        {"Integer := 5;", "Unexpected symbol TBaseType ", 0, 1},
        {"TInt := 5;", "Unexpected symbol TBaseTypeAlias ", 0, 1},
        {"if i then ;", "Boolean expected", 0, 6},
        {"if b then else ;", "Unexpected token else", 0, 11},
        {"repeat until i;", "Boolean expected", 0, 15},
        {"while s do ;", "Boolean expected", 0, 9},
        {"for d := 1 to 2 do ;", "Integer variable expected", 0, 7},
        {"for ti := 1 to 2 do ;", "Integer variable expected", 0, 8},
        {"for K := 1 to 2 do ;", "Unexpected token", 0, 5},
        {"for i := d to 2 do ;", "Integer expected", 0, 12},
        {"for i := 1 downto s do ;", "Integer expected", 0, 21},
        {"sort(v);", "Array variable expected", 0, 6},
        {"SORT(i);", "Array variable expected", 0, 6},
        {"sort(a, x);", "Class expected", 0, 9},
        {"exit;", "Exit!", 0, 1},
        {"inc(i, d);", "Integer expected", 0, 9},
        {"case i of 'a': ; end;", "Integer expected", 0, 14},
        {"case s of 1: ; end;", "String expected", 0, 12},
        {"case 1 of 1: i := 1 end;", "Unexpected token", 0, 21},
        {"case 1 of else i := 1 i := 2 end;", "Unexpected token", 0, 23},
    };
    ExpectStatementErrors(std::begin(cases), std::end(cases));
}

// Declarations: types, constants, constant arrays and array bounds.
TEST(LanguageErrors, Declarations) {
    // Bounds must be single integer values: the minus of -1 is refused, and so is N, whose value
    // is the expression 1 + 1. For an open array type the first constant sets the item count: A
    // gives T three items, so B with two is short. In G the short inner row (3) is found at column
    // 53, right after its own bracket, not at the end of the declaration.
    const LanguageError cases[] = {
        {"var x: 5;", "Type expected", 0, 8},
        {"var y: Integer; x: y;", "Type expected", 0, 20},
        {"type T = begin;", "Type expected", 0, 10},
        {"const C: array[1..3] of Integer = (1, 2);", "Not enough items", 0, 41},
        {"const C: array[1..2] of Integer = (1, 2, 3);", "Too many items", 0, 44},
        {"const G: array[0..1, 0..1] of Integer = ((1, 2), (3));", "Not enough items", 0, 53},
        {"type T = array of Integer;\nconst A: T = (1, 2, 3);\n  B: T = (4, 5);",
         "Not enough items", 4, 16},
        {"const C: array[1..2] of Char = ('a', 'b');", "Const of type CHAR", 0, 33},
        {"const C: array[1..2] of Boolean = (true, false);", "Const of type BOOLEAN", 0, 36},
        {"const X: Integer = 5;", "Unexpected token", 0, 20},
        {"var a: array[-1..2] of Integer;", "Integer expected", 0, 14},
        {"const N = 1 + 1; var a: array[0..N] of Integer;", "Integer expected", 0, 34},
        {"var a: array[0..2] Integer;", "Unexpected token", 0, 20},
    };
    ExpectDeclarationErrors(std::begin(cases), std::end(cases));
}

// Objects: typecasts, indexes, member suffixes, object and handler assignments. The classes are
// external classes declared in the program.
constexpr const char* ClassHeader =
    "program P;\n"
    "type TThing = external class constructor Create; procedure Go; property Size: Integer; end;\n"
    "  TList = external class property [] : Integer; end;\n"
    "  THandler = procedure of object;\n"
    "  TWidget = external class property OnPress: THandler; end;\n"
    "procedure R; begin end;\n"
    "var t: TThing; l: TList; i: Integer; w: TWidget; h: THandler;\n"
    "begin\n";
// ClassHeader has eight lines; this number must follow a change to that count.
constexpr int ClassStatementLine = 9;

TEST(LanguageErrors, Objects) {
    // The small c in the message for inc(TThing(i)) matters, as the comparison is case-sensitive.
    // R is refused for h because it is a plain procedure, while THandler is a procedure of object.
    const LanguageError cases[] = {
        {"i := TThing(5);", "Object expected", 0, 14},
        {"TThing(i).Go;", "Object expected", 0, 9},
        {"inc(TThing(i));", "class expected", 0, 13},
        {"i := t[1];", "no [] property", 0, 8},
        {"t[1] := 2;", "no [] property", 0, 3},
        {"t := l;", "Type mismatch", 0, 7},
        {"h := 5;", "Method expected", 0, 6},
        {"h := R;", "Object method expected", 0, 6},
        {"w.OnPress := Nothing;", "Unknow ident Nothing", 0, 14},
        {"THandler := 1;", "Unexpected symbol TPrototype ", 0, 1},
        {"l[1] := t;", "Integer expected", 0, 10},
    };
    {
        // Valid uses of the same names come first, so that a fault in ClassHeader shows up here
        // and not as wrong messages in the table.
        Outcome o = Compile(std::string(ClassHeader) +
                            "i := l[2] + t.Size; l[i] := 1; t := TThing.Create; t.Go; t := nil;"
                            "\nend.\n");
        EXPECT_TRUE(o.ok) << o.message << " at " << o.line << ":" << o.column;
    }
    ExpectErrors(std::begin(cases), std::end(cases), ClassHeader, "\nend.\n", ClassStatementLine);
}

// Class and routine declarations that reach the type and instance checks.
TEST(LanguageErrors, ClassesAndParameters) {
    const LanguageError cases[] = {
        {"type TC = class(Integer) end;", "Class expected", 0, 24},
        // a class named as its own parent, with and without set-up code
        {"type TA = class(TA) end;", "Circular class inheritance", 0, 17},
        {"type TA = class(TA) procedure M; end;", "Circular class inheritance", 0, 17},
        {"type TA = class(TA) x: array[0..1] of Integer; end;", "Circular class inheritance", 0,
         17},
        {"type TB = class end;\n  TA = class(\n TA) procedure M; end;",
         "Circular class inheritance", 4, 2},
        {"type TThing = external class procedure Go; end;\n"
         "procedure Q(x: TThing);\nbegin\nx[1] := 2;\nend;",
         "No [] property for this class", 5, 3},
        {"procedure Q(x: Integer);\nbegin\nx[1] := 2;\nend;", "Array expected", 4, 3},
    };
    ExpectDeclarationErrors(std::begin(cases), std::end(cases));
}

} // namespace

// Blocks nested as deep as the compiler allows compile; one level more is "Nesting too deep"
// at the BEGIN that goes past the limit. Each block stands on a line of its own, the first on
// line 3.
TEST(LanguageErrors, NestingTooDeepAtTheLimitAndPastIt) {
    auto nested = [](int depth) {
        std::string text = "program P;\nbegin\n";
        for (int n = 0; n < depth; ++n)
            text += "begin\n";
        for (int n = 0; n < depth; ++n)
            text += "end;\n";
        return text + "end.\n";
    };
    const int limit = NestingGuard::MaxNesting;
    Outcome atLimit = Compile(nested(limit));
    EXPECT_TRUE(atLimit.ok) << atLimit.message << " at " << atLimit.line << ":" << atLimit.column;
    Outcome past = Compile(nested(limit + 1));
    EXPECT_FALSE(past.ok);
    EXPECT_EQ(past.message, "Nesting too deep");
    EXPECT_EQ(past.line, 2 + limit + 1);
    EXPECT_EQ(past.column, 1);
}
