// The code the compiler generates for declarations, expressions, operands, built-in functions,
// assignments and statements, byte for byte.
//
// Each case compiles a small program and compares the DoAction code (without the constant pool
// record and the end byte) with code written with the tests' own assembler (Assembler.h), and
// the constant pool with the pool the case writes down: every string in the order the program
// first pushes it. Every movie compiled here must also pass the movie verifier.
#include "compiler/Compiler.h"
#include "swf/Dump.h"
#include "tests/unit/Assembler.h"
#include "tests/unit/MovieReader.h"
#include "tests/unit/PlayerBatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velkaro {
namespace {

namespace avm = test::avm;

using namespace test::avm;
using test::avm::Expected;

using test::U16At;

// Each line gets its own newline, so an empty list gives an empty string and a passing check adds
// no text to a message.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// What the compiler made of a program: the movie file, the DoAction code after the constant
// pool record and before the end byte, and the pooled strings in index order.
struct Compiled {
    // Kept beside the extracted code because a failing comparison lists the whole movie again,
    // through ActionListing.
    std::string movie;
    std::string code;
    // Name pushes in the code refer to these strings by index, so code and pool have to be
    // compared together: equal code with a reordered pool would be a different program.
    std::vector<std::string> pool;
};

// The program code and pool of a compiled movie; fails the test when the movie is not laid out
// as a compressed single-frame movie with one DoAction.
Compiled Disassemble(const std::string& movie) {
    // Works on the inflated tag data in three steps: read the strings of a leading pool record,
    // cut that record off, then drop the end byte. What is left can be compared directly with
    // assembled code.
    Compiled out;
    out.movie = movie;
    std::string data = test::DoActionData(test::InflatedBody(movie));
    // 0x88 opens the constant pool record. When the code starts with anything else, nothing is cut
    // and the pool stays empty, which is what the rows with an empty pool expect.
    if (!data.empty() && static_cast<unsigned char>(data[0]) == 0x88) {
        // The length field does not count the opcode byte and the two length bytes, hence the 3.
        // For the pool i, j the payload is 2 bytes of count plus two strings of 2 bytes, so the
        // length is 6 and the record takes 9 bytes.
        const size_t record = 3 + U16At(data, 1);
        const unsigned count = U16At(data, 3);
        // The first string starts after the opcode (1 byte), the length (2) and the count (2).
        size_t p = 5;
        for (unsigned i = 0; i < count; ++i) {
            // Strings are stored one after another, each closed by a zero byte, so the next one
            // begins just past the zero found here.
            const size_t end = data.find('\0', p);
            out.pool.push_back(data.substr(p, end - p));
            p = end + 1;
        }
        // The record is removed after the strings are read, because the offsets above count from
        // the start of the record.
        data.erase(0, record);
    }
    // This is a non-fatal check, as GoogleTest's fatal assertions cannot be used in a function
    // that returns a value. Execution goes on after a failure, so the next line has to guard
    // against empty data itself.
    EXPECT_TRUE(!data.empty() && data.back() == '\0') << "DoAction without end byte";
    if (!data.empty()) data.pop_back();
    out.code = data;
    return out;
}

// Compiles a program text; the movie must pass the verifier. Compile errors propagate.
Compiled CompileProgram(const std::string& text) {
    // The program text is handed over under a fixed file name; a CompilerException is not caught
    // here, so the callers decide whether it is a failure.
    const std::string movie = CompileText("main.pas", text, false).Movie;
    const std::vector<std::string> faults = swf::VerifyMovie(movie);
    // A verifier fault is recorded without stopping, so the byte comparison that follows still
    // runs and both results show up in the same test report.
    EXPECT_TRUE(faults.empty()) << Joined(faults) << swf::DumpMovie(movie).listing;
    return Disassemble(movie);
}

// The DoAction lines of a movie listing.
std::string ActionListing(const std::string& movie) {
    // Cuts whole lines out of the listing: from the line that mentions DoAction up to, but not
    // including, the line of the ShowFrame tag.
    const std::string listing = swf::DumpMovie(movie).listing;
    const size_t tag = listing.find("DoAction");
    const size_t next = listing.find("tag 1 ShowFrame");
    // If either marker is not found, the full listing is returned, so a failure message still has
    // something to show.
    if (tag == std::string::npos || next == std::string::npos) return listing;
    // Searching backwards for the newline and adding 1 gives the start of the line. When the
    // marker is on the first line, npos + 1 wraps to 0, which is the right start as well.
    const size_t from = listing.rfind('\n', tag) + 1;
    const size_t to = listing.rfind('\n', next) + 1;
    return listing.substr(from, to - from);
}

// Compares compiled code and pool with the expected ones; on a difference both are listed.
void ExpectCode(const Compiled& compiled, const std::string& expected, const Expected& e) {
    // The pool is checked first and separately: when a string is pooled in another order, this
    // message explains the differing indexes that then appear in the code comparison.
    EXPECT_EQ(compiled.pool, e.Pool()) << "constant pool";
    EXPECT_EQ(Listed(compiled.code), Listed(expected)) << ActionListing(compiled.movie);
}

// Variables that every case may use; none of them gets any code.
constexpr const char* Scalars = "var i, j, k, x: Integer; d: Double; p, q, r: Boolean;\n"
                                "  s: String; c: Char; o: TObject;\n";

// The shared scalars come before the row's own declarations, so a row may declare one of their
// names again, as the open array rows do with d. The declarations may be empty or hold several
// sections.
std::string Program(const std::string& declarations, const std::string& statements) {
    return std::string("program P;\n") + Scalars + declarations + "\nbegin\n" + statements +
           "\nend.\n";
}

// One row of a table: a program and what it must compile to. Strings that the code pushes must be
// in the pool list, in index order, because the expected code is built with an Expected made from
// that list.
struct CodeCase {
    const char* name;
    const char* declarations;      // after the shared scalars, before the main block
    const char* statements;        // the main block
    std::vector<std::string> pool; // the constant pool, in index order
    // A plain function pointer, so the lambdas in the tables cannot capture anything: the expected
    // code depends on the row's pool and on nothing else.
    std::string (*expected)(Expected&);
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in its
// messages; otherwise it would dump the bytes of the struct.
void PrintTo(const CodeCase& c, std::ostream* out) {
    *out << c.name;
}

// One fixture serves several tables. The suite prefix keeps them apart, so a row is selected as,
// for example, Statements/CodeTest.Bytes/IfElse.
class CodeTest : public ::testing::TestWithParam<CodeCase> {};

// Builds the program, compiles it, then assembles the expected code and compares. Rows that should
// be rejected by the compiler do not belong here, as an exception fails the test.
TEST_P(CodeTest, Bytes) {
    const CodeCase& c = GetParam();
    const std::string text = Program(c.declarations, c.statements);
    // Declared outside the try block so that the comparison below runs outside it and can still
    // use the result.
    Compiled compiled;
    try {
        compiled = CompileProgram(text);
    } catch (const CompilerException& error) {
        // FAIL leaves the test at once. The program text is printed because the line and column
        // refer to the assembled text, with its program line and shared scalars, and not to the
        // row's strings.
        FAIL() << error.what() << " at " << error.Line << ":" << error.Column << "\n" << text;
    }
    // A fresh Expected per row keeps the string indexes of one row from affecting another.
    Expected e(c.pool);
    ExpectCode(compiled, c.expected(e), e);
}

// The result becomes part of the test's name, so GoogleTest requires it to be non-empty, made of
// characters valid in an identifier and unique within one table. Keep to that when adding rows.
std::string CaseName(const ::testing::TestParamInfo<CodeCase>& info) {
    return info.param.name;
}

using E = Expected;
constexpr auto SetVariable = Op::SetVariable;
constexpr auto GetMember = Op::GetMember;
constexpr auto SetMember = Op::SetMember;
constexpr auto Subtract = Op::Subtract;
constexpr auto Trace = Op::Trace;

// ---- types, constants and variables ----

const CodeCase DeclarationCases[] = {
    {"ArrayVariableStartsAsAnEmptyArray",
     "var a: array[0..2] of Integer;",
     "",
     {"Array", "a"},
     [](E& e) { return Merged(e.N("a") + E::I(0) + e.N("Array")) + Op::NewObject + SetVariable; }},
    {"TwoDimensionsGiveAnArrayOfEmptyArrays",
     "var m: array[0..1, 0..2] of Integer;",
     "",
     {"Array", "m"},
     [](E& e) {
         // The outer range 0..1 has two elements, so two empty Arrays are created and passed to a
         // third as its elements. The inner range 0..2 leaves no trace in the code: innermost
         // Arrays start empty and are not sized.
         return Merged(e.N("m") + e.NewArray(0) + e.NewArray(0) + e.NewArray(2)) + SetVariable;
     }},
    {"ThreeDimensionsFillAllButTheInnermost",
     "var m: array[0..1, 1..3, 0..4] of Integer;",
     "",
     {"Array", "m"},
     [](E& e) {
         // The range 1..3 gives three empty Arrays per middle Array, and 0..1 gives two middle
         // Arrays. The low bound matters only for the count (3 - 1 + 1 = 3), and the innermost
         // range 0..4 does not appear.
         const std::string middle = e.NewArray(0) + e.NewArray(0) + e.NewArray(0) + e.NewArray(3);
         return Merged(e.N("m") + middle + middle + e.NewArray(2)) + SetVariable;
     }},
    {"OpenArrayVariableStartsEmpty",
     "var d: array of Integer;",
     "",
     {"Array", "d"},
     [](E& e) { return e.EmptyArrayVariable("d"); }},
    {"OpenOuterDimensionCountsAsOneElement",
     "var d: array of array[0..1] of Integer;",
     "",
     {"Array", "d"},
     [](E& e) { return Merged(e.N("d") + e.NewArray(0) + e.NewArray(1)) + SetVariable; }},
    // A variable of a named array type gets the same initial Array as one whose type is
    // written in place.
    {"NamedArrayTypeStartsLikeTheTypeWrittenInPlace",
     "type TA = array[0..9] of Integer;\nvar v: TA;",
     "",
     {"Array", "v"},
     [](E& e) { return e.EmptyArrayVariable("v"); }},
    {"NamedTwoDimensionalTypeStartsLikeTheTypeWrittenInPlace",
     "type TM = array[0..1, 0..2] of Integer;\nvar w: TM;",
     "",
     {"Array", "w"},
     [](E& e) {
         // Byte for byte the code of TwoDimensionsGiveAnArrayOfEmptyArrays with another name:
         // going through a type name must not lose the outer dimension.
         return Merged(e.N("w") + e.NewArray(0) + e.NewArray(0) + e.NewArray(2)) + SetVariable;
     }},
    // The rest of a list is declared first, so the last name gets its code first.
    {"ArrayListIsCreatedFromTheLastName",
     "var a, b: array[0..1] of Integer;",
     "",
     {"Array", "b", "a"},
     [](E& e) { return e.EmptyArrayVariable("b") + e.EmptyArrayVariable("a"); }},
    {"LocalArrayIsStoredInItsRegister",
     "procedure Q; var a: array[0..2] of Integer; begin end;",
     "",
     {"Array"},
     [](E& e) {
         // A local has no name in the code, which is why the pool holds just Array. Storing to a
         // register leaves the value on the stack, so a Pop has to follow. Register 2 is the first
         // one free in a routine without parameters, giving a register count of 3.
         return E::Function("Q", {}, 3, Merged(e.NewArray(0)) + StoreRegister(2) + Op::Pop);
     }},
    {"LocalOfANamedArrayTypeStartsLikeTheTypeWrittenInPlace",
     "type TA = array[0..2] of Integer;\nprocedure Q; var v: TA; begin end;",
     "",
     {"Array"},
     [](E& e) {
         // Same register and same count as for the type written in place; the type name itself is
         // not pooled.
         return E::Function("Q", {}, 3, Merged(e.NewArray(0)) + StoreRegister(2) + Op::Pop);
     }},
    {"LocalListTakesRegistersFromTheLastName",
     "procedure Q; var a, b: Integer; begin a := 1; b := 2 end;",
     "",
     {},
     [](E&) {
         // With b in register 2 and a in register 3, the assignment a := 1 goes to register 3. The
         // count of 4 covers registers 0 to 3.
         return E::Function("Q", {}, 4,
                            E::I(1) + StoreRegister(3) + Op::Pop + E::I(2) + StoreRegister(2) +
                                Op::Pop);
     }},
    {"ConstantExpressionIsInsertedAtEachUse",
     "const N = 3 + 4;",
     "i := N; j := N",
     {"i", "j"},
     [](E& e) {
         // The expression 3 + 4 is compiled again at both uses and not reduced to 7. Its two
         // operands join the push of the target name, since the merging covers the whole
         // assignment.
         return Merged(e.N("i") + E::I(3) + E::I(4)) + Op::Add2 + SetVariable +
                Merged(e.N("j") + E::I(3) + E::I(4)) + Op::Add2 + SetVariable;
     }},
    {"ConstantValueSeesTheEarlierSymbolOfItsName",
     "const Y = 1; Y = Y + 1;",
     "i := Y",
     {"i"},
     [](E& e) { return Merged(e.N("i") + E::I(1) + E::I(1)) + Op::Add2 + SetVariable; }},
    // Constant arrays are timeline variables set up before the main block; the set-up pushes
    // are not merged and the last element is pushed first.
    {"ConstantArraySetUpAndUse",
     "const A: array[0..2] of Integer = (1, 2, 3);",
     "i := A[1]",
     {"A", "i"},
     [](E& e) {
         // InitArray takes the count from the top of the stack and then the elements from the
         // first on, so 1, 2, 3 is pushed as 3, 2, 1 followed by the count 3. The use A[1] needs
         // no subtraction, because the low bound is 0.
         return e.N("A") + E::I(3) + E::I(2) + E::I(1) + E::I(3) + Op::InitArray + SetVariable +
                Merged(e.N("i") + e.V("A") + E::I(1) + GetMember) + SetVariable;
     }},
    {"NestedConstantArray",
     "const M: array[0..1, 0..1] of Integer = ((1, 2), (3, 4));",
     "",
     {"M"},
     [](E& e) {
         // The reversal applies on both levels: the row (3, 4) is built before (1, 2), and inside
         // each row the last number comes first. The final count 2 belongs to the outer array.
         return e.N("M") + E::I(4) + E::I(3) + E::I(2) + Op::InitArray + E::I(2) + E::I(1) +
                E::I(2) + Op::InitArray + E::I(2) + Op::InitArray + SetVariable;
     }},
    {"DoubleAndStringConstantArrays",
     "const F: array[1..2] of Double = (1.5, 2);\n"
     "  W: array[0..1] of String = ('ab', 'c');",
     "",
     {"F", "W", "ab", "c"},
     [](E& e) {
         // The element 2 of a Double array is pushed as an integer, with no conversion. The two
         // constants are set up in the order in which they are declared, while the elements inside
         // each are reversed.
         return e.N("F") + E::I(2) + E::D(1.5) + E::I(2) + Op::InitArray + SetVariable + e.N("W") +
                e.N("c") + e.N("ab") + E::I(2) + Op::InitArray + SetVariable;
     }},
    // The open type itself gets the bounds, so a variable declared with it afterwards gets
    // three inner Arrays.
    {"OpenConstantFixesTheSharedArrayType",
     "type T2 = array of array[0..1] of Integer;\n"
     "const A: T2 = ((1, 2), (3, 4), (5, 6));\nvar v: T2;",
     "",
     {"A", "Array", "v"},
     [](E& e) {
         // The creation of v comes before the set-up of A although A is declared first, and yet A
         // has the lower pool index. So pool order follows compilation, not the position in the
         // finished code. The three inner Arrays for v come from the three rows of A.
         return Merged(e.N("v") + e.NewArray(0) + e.NewArray(0) + e.NewArray(0) + e.NewArray(3)) +
                SetVariable + e.N("A") + E::I(6) + E::I(5) + E::I(2) + Op::InitArray + E::I(4) +
                E::I(3) + E::I(2) + Op::InitArray + E::I(2) + E::I(1) + E::I(2) + Op::InitArray +
                E::I(3) + Op::InitArray + SetVariable;
     }},
    {"OpenConstantArrayTakesItsCount",
     "const OA: array of Integer = (7, 8);",
     "",
     {"OA"},
     [](E& e) { return e.N("OA") + E::I(8) + E::I(7) + E::I(2) + Op::InitArray + SetVariable; }},
    {"ConstantArrayElementsAreExpressions",
     "const A: array[0..1] of Integer = (1 + 2, -3);",
     "",
     {"A"},
     [](E& e) {
         // The elements are compiled as ordinary expressions: -3 is a single folded integer, while
         // 1 + 2 stays an addition at run time. The last element is still pushed first.
         return e.N("A") + E::I(-3) + E::I(1) + E::I(2) + Op::Add2 + E::I(2) + Op::InitArray +
                SetVariable;
     }},
};

INSTANTIATE_TEST_SUITE_P(Declarations, CodeTest, ::testing::ValuesIn(DeclarationCases), CaseName);

// ---- operators ----
// The expressions are traced through the conversion functions, which add no code, so the
// expression's own code is seen without the merging an assignment applies.

std::string Traced(const std::string& code) {
    // Trace takes the value from the stack and needs no name in front of it, so nothing is added
    // before the expression's own code.
    return code + Trace;
}

// The pushes are written as separate records here, because TRACE merges nothing. A row that does
// use Merged states that the operator itself joins its pushes, as the integer NOT of a literal
// does.
const CodeCase OperatorCases[] = {
    {"StringPlusString",
     "",
     "trace('ab' + 'c')",
     {"ab", "c"},
     [](E& e) { return Traced(e.N("ab") + e.N("c") + Op::StringAdd); }},
    {"CharPlusCharIsAString",
     "",
     "trace('a' + 'b')",
     {"a", "b"},
     [](E& e) { return Traced(e.N("a") + e.N("b") + Op::StringAdd); }},
    {"CharPlusString",
     "",
     "trace(c + s)",
     {"c", "s"},
     [](E& e) { return Traced(e.V("c") + e.V("s") + Op::StringAdd); }},
    {"AddIsNotFolded",
     "",
     "trace(IntToStr(2 + 3))",
     {},
     [](E&) { return Traced(E::I(2) + E::I(3) + Op::Add2); }},
    {"Sub",
     "",
     "trace(IntToStr(7 - 2))",
     {},
     [](E&) { return Traced(E::I(7) + E::I(2) + Subtract); }},
    {"Mul",
     "",
     "trace(IntToStr(7 * 2))",
     {},
     [](E&) { return Traced(E::I(7) + E::I(2) + Op::Multiply); }},
    {"SlashIsDouble",
     "",
     "trace(FloatToStr(7 / 2))",
     {},
     [](E&) { return Traced(E::I(7) + E::I(2) + Op::Divide); }},
    {"DivTruncates",
     "",
     "trace(IntToStr(7 div 2))",
     {},
     [](E&) { return Traced(E::I(7) + E::I(2) + Op::Divide + Op::ToInteger); }},
    {"Mod",
     "",
     "trace(IntToStr(7 mod 2))",
     {},
     [](E&) { return Traced(E::I(7) + E::I(2) + Op::Modulo); }},
    {"ShiftsByWord",
     "",
     "trace(IntToStr(k shl 1 + k shri 2 + k shr 3))",
     {"k"},
     [](E& e) {
         // The shifts bind tighter than the additions, so this is ((k shl 1) + (k shri 2)) + (k
         // shr 3). SHRI is the shift that keeps the sign and SHR the unsigned one; swapping the
         // two would go unnoticed for small positive values when played.
         return Traced(e.V("k") + E::I(1) + Op::BitLShift + e.V("k") + E::I(2) + Op::BitRShift +
                       Op::Add2 + e.V("k") + E::I(3) + Op::BitURShift + Op::Add2);
     }},
    {"ShiftsBySymbol",
     "",
     "trace(IntToStr(k << 1 + k >> 2 + k >>> 3))",
     {"k"},
     [](E& e) {
         // The symbols must give the same bytes as the words in the row above: << is SHL, >> is
         // SHRI and >>> is SHR.
         return Traced(e.V("k") + E::I(1) + Op::BitLShift + e.V("k") + E::I(2) + Op::BitRShift +
                       Op::Add2 + e.V("k") + E::I(3) + Op::BitURShift + Op::Add2);
     }},
    {"IntegerAndOrXor",
     "",
     "trace(IntToStr(i and j or k xor 1))",
     {"i", "j", "k"},
     [](E& e) {
         // Grouped as ((i and j) or k) xor 1. With integer operands the bitwise instructions are
         // used, while the Boolean rows below use the logical ones.
         return Traced(e.V("i") + e.V("j") + Op::BitAnd + e.V("k") + Op::BitOr + E::I(1) +
                       Op::BitXor);
     }},
    {"BooleanAnd",
     "",
     "trace(BoolToStr(p and q))",
     {"p", "q"},
     [](E& e) { return Traced(e.V("p") + e.V("q") + Op::And); }},
    {"BooleanOr",
     "",
     "trace(BoolToStr(p or q))",
     {"p", "q"},
     [](E& e) { return Traced(e.V("p") + e.V("q") + Op::Or); }},
    {"BooleanXor",
     "",
     "trace(BoolToStr(p xor q))",
     {"p", "q"},
     [](E& e) { return Traced(e.V("p") + e.V("q") + Op::Equals2 + Op::Not); }},
    {"Equal",
     "",
     "trace(BoolToStr(1 = 2))",
     {},
     [](E&) { return Traced(E::I(1) + E::I(2) + Op::Equals2); }},
    {"NotEqual",
     "",
     "trace(BoolToStr(1 <> 2))",
     {},
     [](E&) { return Traced(E::I(1) + E::I(2) + Op::Equals2 + Op::Not); }},
    {"Greater",
     "",
     "trace(BoolToStr(1 > 2))",
     {},
     [](E&) { return Traced(E::I(1) + E::I(2) + Op::Greater); }},
    {"Less",
     "",
     "trace(BoolToStr(1 < 2))",
     {},
     [](E&) { return Traced(E::I(1) + E::I(2) + Op::Less2); }},
    {"GreaterOrEqual",
     "",
     "trace(BoolToStr(1 >= 2))",
     {},
     [](E&) { return Traced(E::I(1) + E::I(2) + Op::Less2 + Op::Not); }},
    {"LessOrEqual",
     "",
     "trace(BoolToStr(1 <= 2))",
     {},
     [](E&) { return Traced(E::I(1) + E::I(2) + Op::Greater + Op::Not); }},
    {"IntegerLessThanDouble",
     "",
     "trace(BoolToStr(1 < 2.5))",
     {},
     [](E&) { return Traced(E::I(1) + E::D(2.5) + Op::Less2); }},
    {"BooleansAreOrdered",
     "",
     "trace(BoolToStr(TRUE > FALSE))",
     {},
     [](E&) { return Traced(E::B(true) + E::B(false) + Op::Greater); }},
    {"StringEqualsString",
     "",
     "trace(BoolToStr(s = 'ab'))",
     {"s", "ab"},
     [](E& e) { return Traced(e.V("s") + e.N("ab") + Op::Equals2); }},
    {"ObjectEqualsNil",
     "",
     "trace(BoolToStr(o = nil))",
     {"o"},
     [](E& e) { return Traced(e.V("o") + E::Null() + Op::Equals2); }},
    {"IntegerPlusDoubleIsDouble",
     "",
     "trace(FloatToStr(1 + d) + FloatToStr(d * 2))",
     {"d"},
     [](E& e) {
         // Mixing Integer and Double needs no conversion instruction: 1 and 2 stay integer pushes.
         // The two converted results are strings, so they are joined with StringAdd and not with
         // Add2.
         return Traced(E::I(1) + e.V("d") + Op::Add2 + e.V("d") + E::I(2) + Op::Multiply +
                       Op::StringAdd);
     }},
    {"MultiplicationBindsTighter",
     "",
     "trace(IntToStr(1 + 2 * 3))",
     {},
     [](E&) { return Traced(E::I(1) + E::I(2) + E::I(3) + Op::Multiply + Op::Add2); }},
    {"LeftAssociative",
     "",
     "trace(IntToStr(8 - 2 - 1))",
     {},
     [](E&) { return Traced(E::I(8) + E::I(2) + Subtract + E::I(1) + Subtract); }},
    {"ComparisonsChainLeftToRight",
     "",
     "trace(BoolToStr(p = q = r))",
     {"p", "q", "r"},
     [](E& e) { return Traced(e.V("p") + e.V("q") + Op::Equals2 + e.V("r") + Op::Equals2); }},
    {"NotTakesTheWholeConjunction",
     "",
     "trace(BoolToStr(not p and q))",
     {"p", "q"},
     [](E& e) { return Traced(e.V("p") + e.V("q") + Op::And + Op::Not); }},
    {"NotTakesTheWholeComparison",
     "",
     "trace(BoolToStr(not k > 3))",
     {"k"},
     [](E& e) { return Traced(e.V("k") + E::I(3) + Op::Greater + Op::Not); }},
    {"NotOfIntegerMergesTheMinusOne",
     "",
     "trace(IntToStr(not 5))",
     {},
     [](E&) { return Traced(Merged(E::I(5) + E::I(-1)) + Op::BitXor); }},
    {"NotOfIntegerVariable",
     "",
     "trace(IntToStr(not k))",
     {"k"},
     [](E& e) { return Traced(e.V("k") + E::I(-1) + Op::BitXor); }},
    {"NotOfBoolean",
     "",
     "trace(BoolToStr(not TRUE))",
     {},
     [](E&) { return Traced(E::B(true) + Op::Not); }},
    {"NegativeLiteralFolds", "", "trace(IntToStr(-5))", {}, [](E&) { return Traced(E::I(-5)); }},
    {"NegatedParenthesisFolds",
     "",
     "trace(IntToStr(-(5)))",
     {},
     [](E&) { return Traced(E::I(-5)); }},
    {"DoubleNegationFolds", "", "trace(IntToStr(-(-5)))", {}, [](E&) { return Traced(E::I(5)); }},
    {"NegatingTheSmallestIntegerKeepsIt",
     "",
     "trace(IntToStr(-$80000000))",
     {},
     [](E&) { return Traced(E::I(std::numeric_limits<std::int32_t>::min())); }},
    {"NegatedVariable",
     "",
     "trace(IntToStr(-k))",
     {"k"},
     [](E& e) { return Traced(E::I(0) + e.V("k") + Subtract); }},
    {"NegatedDoubleIsNotFolded",
     "",
     "trace(FloatToStr(-2.5))",
     {},
     [](E&) { return Traced(E::I(0) + E::D(2.5) + Subtract); }},
    {"NegationBindsToOneFactor",
     "",
     "trace(IntToStr(-k * 2))",
     {"k"},
     [](E& e) { return Traced(E::I(0) + e.V("k") + Subtract + E::I(2) + Op::Multiply); }},
    {"FoldedNegationTimesTwo",
     "",
     "trace(IntToStr(-5 * 2))",
     {},
     [](E&) { return Traced(E::I(-5) + E::I(2) + Op::Multiply); }},
    {"UnaryPlusAddsNothing",
     "",
     "trace(IntToStr(+k))",
     {"k"},
     [](E& e) { return Traced(e.V("k")); }},
};

INSTANTIATE_TEST_SUITE_P(Operators, CodeTest, ::testing::ValuesIn(OperatorCases), CaseName);

// ---- operands, literals and built-in functions ----

constexpr const char* Arrays = "var a: array[1..3] of Integer; z: array[0..2] of Integer;\n"
                               "  dyn: array of Integer; m: array[0..1, 0..2] of Integer;\n"
                               "  n: array[1..2, 1..3] of Integer;";

// The creation code of the variables declared by Arrays.
std::string ArraysCode(E& e) {
    // These arrays are separate declarations and not one name list, so their code comes in the
    // order written. Since n has the same element counts as m, the two get the same code; the low
    // bounds of 1 play no part in the creation.
    return e.EmptyArrayVariable("a") + e.EmptyArrayVariable("z") + e.EmptyArrayVariable("dyn") +
           Merged(e.N("m") + e.NewArray(0) + e.NewArray(0) + e.NewArray(2)) + SetVariable +
           Merged(e.N("n") + e.NewArray(0) + e.NewArray(0) + e.NewArray(2)) + SetVariable;
}

// A row that uses Arrays has to start its pool with Array, a, z, dyn, m, n and its code with
// ArraysCode, even when it touches just one of them, because the five variables are created in any
// case.
const CodeCase OperandCases[] = {
    {"Nil", "", "o := nil", {"o"}, [](E& e) { return Merged(e.N("o") + E::Null()) + SetVariable; }},
    {"TwoCharacterLiteral", "", "trace('xy')", {"xy"}, [](E& e) { return Traced(e.N("xy")); }},
    {"EmptyLiteralIsAString", "", "trace('')", {""}, [](E& e) { return Traced(e.N("")); }},
    {"CharacterCode",
     "",
     "c := #65",
     {"c", "A"},
     [](E& e) { return Merged(e.N("c") + e.N("A")) + SetVariable; }},
    {"DoubleLiteral", "", "trace(FloatToStr(1.5))", {}, [](E&) { return Traced(E::D(1.5)); }},
    {"PointWithoutDigitsIsDouble",
     "",
     "trace(FloatToStr(1.))",
     {},
     [](E&) { return Traced(E::D(1.0)); }},
    {"DecimalFractionsAreConvertedExactly",
     "",
     "trace(FloatToStr(0.1) + FloatToStr(123.456) + FloatToStr(2.718281828459045) + "
     "FloatToStr(0.30000000000000004))",
     {},
     [](E&) {
         // Doubles are compared by their bytes, with the C++ compiler's own conversion as the
         // reference. The last literal is the neighbour of 0.3, so a conversion that is off by one
         // unit in the last place changes the code and fails.
         return Traced(E::D(0.1) + E::D(123.456) + Op::StringAdd + E::D(2.718281828459045) +
                       Op::StringAdd + E::D(0.30000000000000004) + Op::StringAdd);
     }},
    {"NegatedZero",
     "",
     "trace(IntToStr(-0) + FloatToStr(-0.0))",
     {},
     [](E&) { return Traced(E::I(0) + E::I(0) + E::D(0.0) + Subtract + Op::StringAdd); }},
    {"LargestInteger",
     "",
     "trace(IntToStr(2147483647))",
     {},
     [](E&) { return Traced(E::I(2147483647)); }},
    {"HexadecimalIsABitPattern",
     "",
     "trace(IntToStr($FFFFFFFF) + IntToStr($7f))",
     {},
     [](E&) { return Traced(E::I(-1) + E::I(127) + Op::StringAdd); }},
    {"ConversionsAddNoCode",
     "",
     "trace(IntToStr(k) + FloatToStr(d) + BoolToStr(p))",
     {"k", "d", "p"},
     [](E& e) { return Traced(e.V("k") + e.V("d") + Op::StringAdd + e.V("p") + Op::StringAdd); }},
    {"Trunc",
     "",
     "trace(IntToStr(Trunc(d)))",
     {"d"},
     [](E& e) { return Traced(e.V("d") + Op::ToInteger); }},
    {"Copy",
     "",
     "trace(Copy(s, 2, 3))",
     {"s"},
     [](E& e) { return Traced(e.V("s") + E::I(2) + E::I(3) + Op::MBStringExtract); }},
    {"LengthOfString",
     "",
     "trace(IntToStr(Length(s)))",
     {"s"},
     [](E& e) { return Traced(e.V("s") + Op::MBStringLength); }},
    {"LengthOfArray",
     Arrays,
     "trace(IntToStr(Length(a)))",
     {"Array", "a", "z", "dyn", "m", "n", "length"},
     [](E& e) { return ArraysCode(e) + Traced(e.V("a") + e.N("length") + GetMember); }},
    {"ArrayLengthSuffix",
     Arrays,
     "trace(IntToStr(a.length))",
     {"Array", "a", "z", "dyn", "m", "n", "length"},
     [](E& e) { return ArraysCode(e) + Traced(e.V("a") + e.N("length") + GetMember); }},
    {"Ord",
     "",
     "trace(IntToStr(Ord(c)))",
     {"c"},
     [](E& e) { return Traced(e.V("c") + Op::MBCharToAscii); }},
    {"Chr",
     "",
     "c := Chr(k)",
     {"c", "k"},
     [](E& e) { return Merged(e.N("c") + e.V("k")) + Op::MBAsciiToChar + SetVariable; }},
    {"AbsSkipsTheNegationOfAPositiveValue",
     "",
     "trace(IntToStr(Abs(k)))",
     {"k"},
     [](E& e) {
         // The jump skips 10 bytes: the push of 0 (8), StackSwap (1) and Subtract (1). For -4 the
         // test -4 > 0 is false, so 0 is pushed, swapped below the value and 0 - (-4) = 4 remains.
         // For 0 the subtraction runs too and gives 0.
         return Traced(e.V("k") + Op::PushDuplicate + E::I(0) + Op::Greater + JumpIf(10) + E::I(0) +
                       Op::StackSwap + Subtract);
     }},
    {"AbsOfDouble",
     "",
     "trace(FloatToStr(Abs(2.5)))",
     {},
     [](E&) {
         // The distance of 10 does not change for a Double, since the skipped part holds the
         // integer 0 and not the operand.
         return Traced(E::D(2.5) + Op::PushDuplicate + E::I(0) + Op::Greater + JumpIf(10) +
                       E::I(0) + Op::StackSwap + Subtract);
     }},
    {"HighAndLowOfAStaticArrayAreItsBounds",
     Arrays,
     "trace(IntToStr(Low(a)) + IntToStr(High(a)))",
     {"Array", "a", "z", "dyn", "m", "n"},
     [](E& e) { return ArraysCode(e) + Traced(E::I(1) + E::I(3) + Op::StringAdd); }},
    {"HighOfAnOpenArrayReadsItsLength",
     Arrays,
     "trace(IntToStr(High(dyn)))",
     {"Array", "a", "z", "dyn", "m", "n", "length"},
     [](E& e) {
         // A static array's bounds are known when compiling, an open array's size is not, so its
         // upper bound is the length less one: 2 for three elements and -1 for an empty array.
         return ArraysCode(e) + Traced(e.V("dyn") + e.N("length") + GetMember + Op::Decrement);
     }},
    {"LowOfAnOpenArrayIsZero",
     Arrays,
     "trace(IntToStr(Low(dyn)))",
     {"Array", "a", "z", "dyn", "m", "n"},
     [](E& e) { return ArraysCode(e) + Traced(E::I(0)); }},
    {"StringIndexCallsCharAtOfTheIndexLessOne",
     "",
     "trace(s[1] + '')",
     {"s", "charAt", ""},
     [](E& e) {
         // The call takes its argument, the argument count, the object and the method name, pushed
         // in that order. Strings are indexed from 1 and charAt from 0, so s[1] becomes 1 - 1 = 0.
         // That subtraction is emitted even for a literal index.
         return Traced(Merged(E::I(1) + E::I(1) + Subtract + E::I(1) + e.V("s") + e.N("charAt") +
                              Op::CallMethod) +
                       e.N("") + Op::StringAdd);
     }},
    {"StringIndexZeroIsCharAtMinusOne",
     "",
     "trace(s[0] + '')",
     {"s", "charAt", ""},
     [](E& e) {
         // The index is not checked when compiling: 0 - 1 = -1 is what charAt receives when the
         // program runs.
         return Traced(Merged(E::I(0) + E::I(1) + Subtract + E::I(1) + e.V("s") + e.N("charAt") +
                              Op::CallMethod) +
                       e.N("") + Op::StringAdd);
     }},
    {"HighOfALocalOpenArrayReadsItsRegister",
     "procedure Q; var v: array of Integer; begin trace(IntToStr(High(v))) end;",
     "",
     {"Array", "length"},
     [](E& e) {
         // The array is read straight from register 2, so the pool has no entry for v. The rest is
         // the same as for a program-level open array.
         return E::Function("Q", {}, 3,
                            Merged(e.NewArray(0)) + StoreRegister(2) + Op::Pop + E::R(2) +
                                e.N("length") + GetMember + Op::Decrement + Trace);
     }},
    {"StringParameterIndex",
     "procedure Q(v: String); begin trace(v[1] + '') end;",
     "",
     {"charAt", ""},
     [](E& e) {
         // Parameters take registers from 2 on, and the string is read as R(2) where a
         // program-level string would need its name and GetVariable. That leaves the argument, the
         // count, the object and the name in a row, and they join into one push after the
         // Subtract.
         return E::Function(
             "Q", {{2, "v"}}, 3,
             Merged(E::I(1) + E::I(1) + Subtract + E::I(1) + E::R(2) + e.N("charAt")) +
                 Op::CallMethod + e.N("") + Op::StringAdd + Trace);
     }},
    {"StringIndexByVariable",
     "",
     "trace(s[k] + '')",
     {"s", "k", "charAt", ""},
     [](E& e) {
         // A variable index takes the same path as a literal one, with GetVariable in front of the
         // subtraction.
         return Traced(Merged(e.V("k") + E::I(1) + Subtract + E::I(1) + e.V("s") + e.N("charAt") +
                              Op::CallMethod) +
                       e.N("") + Op::StringAdd);
     }},
    {"IndexFromOneSubtractsTheLowBound",
     Arrays,
     "trace(IntToStr(a[2]))",
     {"Array", "a", "z", "dyn", "m", "n"},
     [](E& e) {
         // Arrays are stored from index 0, so a[2] of an array[1..3] is read as member 2 - 1 = 1.
         // The subtraction is done at run time even though both numbers are constants.
         return ArraysCode(e) + Traced(e.V("a") + E::I(2) + E::I(1) + Subtract + GetMember);
     }},
    {"IndexFromZeroSubtractsNothing",
     Arrays,
     "trace(IntToStr(z[k]))",
     {"Array", "a", "z", "dyn", "m", "n", "k"},
     [](E& e) { return ArraysCode(e) + Traced(e.V("z") + e.V("k") + GetMember); }},
    {"TwoIndexesInOneBracket",
     Arrays,
     "trace(IntToStr(m[1, 2]))",
     {"Array", "a", "z", "dyn", "m", "n"},
     [](E& e) {
         // One GetMember per index: the first fetches the inner Array and the second reads from
         // it. Both ranges start at 0, so no subtraction appears.
         return ArraysCode(e) + Traced(e.V("m") + E::I(1) + GetMember + E::I(2) + GetMember);
     }},
    {"TwoIndexesFromOne",
     Arrays,
     "trace(IntToStr(n[2, 3]))",
     {"Array", "a", "z", "dyn", "m", "n"},
     [](E& e) {
         // Each dimension uses its own low bound: n[2, 3] reads member 2 - 1 = 1 of the outer
         // Array and member 3 - 1 = 2 of the inner one.
         return ArraysCode(e) + Traced(e.V("n") + E::I(2) + E::I(1) + Subtract + GetMember +
                                       E::I(3) + E::I(1) + Subtract + GetMember);
     }},
    {"NegativeLowBound",
     "const L = -1;\nvar b: array[L..1] of Integer;",
     "trace(IntToStr(b[0]))",
     {"Array", "b"},
     [](E& e) {
         // The low bound is subtracted with its sign, 0 - (-1) = 1. The constant L reaches the
         // code as the folded integer -1.
         return e.EmptyArrayVariable("b") +
                Traced(e.V("b") + E::I(0) + E::I(-1) + Subtract + GetMember);
     }},
    {"ArrayLiteralPushesTheLastElementFirst",
     Arrays,
     "z := [1, 2, 3]",
     {"Array", "a", "z", "dyn", "m", "n"},
     [](E& e) {
         // The elements are pushed from last to first and the count 3 comes on top of them. The
         // name of the target lies below everything, so all five pushes merge into one record.
         return ArraysCode(e) + Merged(e.N("z") + E::I(3) + E::I(2) + E::I(1) + E::I(3)) +
                Op::InitArray + SetVariable;
     }},
    {"ArrayLiteralWithTrailingComma",
     Arrays,
     "z := [1, 2, 3,]",
     {"Array", "a", "z", "dyn", "m", "n"},
     [](E& e) {
         // The trailing comma adds no element: the count stays 3 and the code is the same as
         // without it.
         return ArraysCode(e) + Merged(e.N("z") + E::I(3) + E::I(2) + E::I(1) + E::I(3)) +
                Op::InitArray + SetVariable;
     }},
    {"OpenArrayLiteral",
     Arrays,
     "dyn := [5]",
     {"Array", "a", "z", "dyn", "m", "n"},
     [](E& e) {
         // For one element the two pushes after the name are the value 5 and the count 1. The
         // literal's own length is used, since the open type has no bound to give.
         return ArraysCode(e) + Merged(e.N("dyn") + E::I(5) + E::I(1)) + Op::InitArray +
                SetVariable;
     }},
    {"NestedArrayLiteral",
     Arrays,
     "m := [[1, 2, 3], [4, 5, 6]]",
     {"Array", "a", "z", "dyn", "m", "n"},
     [](E& e) {
         // The inner literal [4, 5, 6] is built first, as it is the last element. The pushes
         // between one InitArray and the next join into single records; the final count 2 is that
         // of the two rows.
         return ArraysCode(e) +
                Merged(e.N("m") + E::I(6) + E::I(5) + E::I(4) + E::I(3) + Op::InitArray + E::I(3) +
                       E::I(2) + E::I(1) + E::I(3) + Op::InitArray + E::I(2) + Op::InitArray) +
                SetVariable;
     }},
};

INSTANTIATE_TEST_SUITE_P(Operands, CodeTest, ::testing::ValuesIn(OperandCases), CaseName);

// ---- assignments ----

// `name := value` for a program-level variable and an integer value: 11 bytes.
std::string SetTo(E& e, std::string_view name, std::int32_t value) {
    // The sum is 3 bytes of push header, 2 for the pool index, 5 for the integer and 1 for
    // SetVariable. The jump distances in the statement rows count on these 11 bytes.
    return Merged(e.N(name) + E::I(value)) + SetVariable;
}

// For a program-level variable the name is pushed before the value, so name and value share one
// push record. A register target has no name to push, and its store follows the value instead.
const CodeCase AssignmentCases[] = {
    {"GlobalIsOneMergedPushAndSetVariable",
     "",
     "x := 5",
     {"x"},
     [](E& e) { return Merged(e.N("x") + E::I(5)) + SetVariable; }},
    {"GlobalFromGlobal",
     "",
     "i := j",
     {"i", "j"},
     [](E& e) { return Merged(e.N("i") + e.V("j")) + SetVariable; }},
    {"IntegerIntoDouble",
     "",
     "d := 1",
     {"d"},
     [](E& e) { return Merged(e.N("d") + E::I(1)) + SetVariable; }},
    {"Boolean",
     "",
     "p := TRUE",
     {"p"},
     [](E& e) { return Merged(e.N("p") + E::B(true)) + SetVariable; }},
    {"StringSumMergesWithTheName",
     "",
     "s := 'ab' + 'c'",
     {"s", "ab", "c"},
     [](E& e) { return Merged(e.N("s") + e.N("ab") + e.N("c")) + Op::StringAdd + SetVariable; }},
    // A parameter takes its one bracket in the statement's own index step.
    {"ElementOfAnArrayParameter",
     "procedure Q(v: array of Integer); begin v[1] := 2 end;",
     "",
     {},
     [](E&) {
         // Object, index and value become one push. An open array starts at 0, so v[1] needs no
         // subtraction.
         return E::Function("Q", {{2, "v"}}, 3, Merged(E::R(2) + E::I(1) + E::I(2)) + SetMember);
     }},
    {"LocalInARegister",
     "procedure Q; var x, y: Integer; begin x := 5 end;",
     "",
     {},
     [](E&) { return E::Function("Q", {}, 4, E::I(5) + StoreRegister(3) + Op::Pop); }},
    {"Parameter",
     "procedure Q(n: Integer); begin n := 5 end;",
     "",
     {},
     [](E&) {
         // The parameter's own register is overwritten. The name n appears in the function header
         // but is not pooled.
         return E::Function("Q", {{2, "n"}}, 3, E::I(5) + StoreRegister(2) + Op::Pop);
     }},
    // The whole statement is merged, so the index pushes join.
    {"ElementFromOneSubtractsTheLowBound",
     Arrays,
     "a[2] := 1",
     {"Array", "a", "z", "dyn", "m", "n"},
     [](E& e) {
         // The Subtract splits the pushes into two records: array name first with GetVariable,
         // then 2 and 1 before it, and the value 1 after it. SetMember finds the array, the
         // reduced index and the value in that order.
         return ArraysCode(e) + Merged(e.V("a") + E::I(2) + E::I(1) + Subtract + E::I(1)) +
                SetMember;
     }},
    {"ElementOfTwoDimensions",
     Arrays,
     "m[1, 2] := 7",
     {"Array", "a", "z", "dyn", "m", "n"},
     [](E& e) {
         // Only the first index is read with GetMember; the last one must stay on the stack
         // together with the inner Array, because SetMember needs both.
         return ArraysCode(e) + Merged(e.V("m") + E::I(1) + GetMember + E::I(2) + E::I(7)) +
                SetMember;
     }},
};

INSTANTIATE_TEST_SUITE_P(Assignments, CodeTest, ::testing::ValuesIn(AssignmentCases), CaseName);

// ---- properties of external classes ----

constexpr const char* Button = "type TH = procedure of object;\n"
                               "  TBtn = external class(flash.Btn) property OnPress: TH;\n"
                               "    property Text: String; property [] : Integer; end;\n"
                               "var btn: TBtn;";

// The variable btn of an external class gets no creation code, so the pools start with btn itself.
// Assigning nil to an event property becomes a Delete of object and name, with no value pushed,
// and an index property is addressed without subtracting a low bound.
const CodeCase PropertyCases[] = {
    {"NilRemovesAnEventProperty",
     Button,
     "btn.OnPress := nil",
     {"btn", "OnPress"},
     [](E& e) { return Merged(e.V("btn") + e.N("OnPress")) + Op::Delete; }},
    {"PropertyStore",
     Button,
     "btn.Text := 'a'",
     {"btn", "Text", "a"},
     [](E& e) { return Merged(e.V("btn") + e.N("Text") + e.N("a")) + SetMember; }},
    {"PropertyRead",
     Button,
     "trace(btn.Text)",
     {"btn", "Text"},
     [](E& e) { return e.V("btn") + e.N("Text") + GetMember + Trace; }},
    {"IndexPropertyStore",
     Button,
     "btn[3] := 5",
     {"btn"},
     [](E& e) { return Merged(e.V("btn") + E::I(3) + E::I(5)) + SetMember; }},
    {"IndexPropertyRead",
     Button,
     "trace(IntToStr(btn[2]))",
     {"btn"},
     [](E& e) { return e.V("btn") + E::I(2) + GetMember + Trace; }},
};

INSTANTIATE_TEST_SUITE_P(Properties, CodeTest, ::testing::ValuesIn(PropertyCases), CaseName);

// ---- statements ----

const CodeCase StatementCases[] = {
    {"EmptyStatements", "", "; ;", {}, [](E&) { return std::string(); }},
    {"IfWithEmptyThenBranchesOverNothing",
     "",
     "if p then ;",
     {"p"},
     [](E& e) { return e.V("p") + Op::Not + JumpIf(0); }},
    {"IfElse",
     "",
     "if p then i := 1 else i := 2",
     {"p", "i"},
     [](E& e) {
         // The condition is inverted, so the jump is taken when p is false. It skips the THEN
         // statement (11 bytes) and the Jump behind it (5), 16 in all, and lands on the ELSE
         // statement. That Jump in turn skips the 11 bytes of the ELSE statement.
         return e.V("p") + Op::Not + JumpIf(16) + SetTo(e, "i", 1) + Jump(11) + SetTo(e, "i", 2);
     }},
    {"ElseBindsToTheInnerIf",
     "",
     "if p then if q then i := 1 else i := 2",
     {"p", "q", "i"},
     [](E& e) {
         // The outer jump crosses the whole inner IF: 6 for reading q, 1 for Not, 5 for the inner
         // branch, 11, 5 and 11, together 39. No Jump belongs to the outer IF, which shows that
         // the ELSE went to the inner one.
         return e.V("p") + Op::Not + JumpIf(39) + e.V("q") + Op::Not + JumpIf(16) +
                SetTo(e, "i", 1) + Jump(11) + SetTo(e, "i", 2);
     }},
    {"IfWithEmptyElseJumpsOverNothing",
     "",
     "if p then i := 1 else ;",
     {"p", "i"},
     [](E& e) { return e.V("p") + Op::Not + JumpIf(16) + SetTo(e, "i", 1) + Jump(0); }},
    {"CompoundConcatenates",
     "",
     "begin ; i := 1; ; j := 2 end",
     {"i", "j"},
     [](E& e) { return SetTo(e, "i", 1) + SetTo(e, "j", 2); }},
    // No Jump follows the statement of the last labelled arm before END.
    {"CaseWithoutElse",
     "",
     "case k of 1: i := 1; 2: i := 2; end",
     {"k", "i"},
     [](E& e) {
         // The selector stays on the stack and is duplicated for each comparison; the Pop at the
         // end removes it on every path. Jump(27) crosses the second arm, 1 + 8 + 1 + 1 + 5 + 11
         // bytes, and lands on that Pop. The last arm simply runs into it, so its branch skips 11
         // bytes and not 16.
         return e.V("k") + Op::PushDuplicate + E::I(1) + Op::Equals2 + Op::Not + JumpIf(16) +
                SetTo(e, "i", 1) + Jump(27) + Op::PushDuplicate + E::I(2) + Op::Equals2 + Op::Not +
                JumpIf(11) + SetTo(e, "i", 2) + Op::Pop;
     }},
    {"CaseWithElse",
     "",
     "case k of 1: i := 1; else i := 3 end",
     {"k", "i"},
     [](E& e) {
         // With an ELSE part the labelled arm does need its Jump, 11 bytes over the ELSE
         // statement. Both paths meet at the Pop, so the selector is removed whichever part ran.
         return e.V("k") + Op::PushDuplicate + E::I(1) + Op::Equals2 + Op::Not + JumpIf(16) +
                SetTo(e, "i", 1) + Jump(11) + SetTo(e, "i", 3) + Op::Pop;
     }},
    {"CaseElseWithSemicolon",
     "",
     "case k of 1: i := 1; else i := 3; end",
     {"k", "i"},
     [](E& e) {
         // The semicolon before END adds an empty statement, which has no code, so the bytes equal
         // those of the row before.
         return e.V("k") + Op::PushDuplicate + E::I(1) + Op::Equals2 + Op::Not + JumpIf(16) +
                SetTo(e, "i", 1) + Jump(11) + SetTo(e, "i", 3) + Op::Pop;
     }},
    {"CaseWithAnEmptyElse",
     "",
     "case k of 1: i := 1; else ; end",
     {"k", "i"},
     [](E& e) {
         // An ELSE part without code is treated as if it were not there, and the branch skips just
         // the 11 bytes of the arm. An IF with an empty ELSE differs: it keeps a Jump over
         // nothing.
         return e.V("k") + Op::PushDuplicate + E::I(1) + Op::Equals2 + Op::Not + JumpIf(11) +
                SetTo(e, "i", 1) + Op::Pop;
     }},
    {"CaseWithoutArms", "", "case k of end", {"k"}, [](E& e) { return e.V("k") + Op::Pop; }},
    {"CaseOnStrings",
     "",
     "case s of 'ab': i := 1; end",
     {"s", "ab", "i"},
     [](E& e) {
         // A string label is pushed through the pool and compared with the same Equals2 as a
         // number.
         return e.V("s") + Op::PushDuplicate + e.N("ab") + Op::Equals2 + Op::Not + JumpIf(11) +
                SetTo(e, "i", 1) + Op::Pop;
     }},
    {"CaseLabelIsAnExpression",
     "",
     "case k of j + 1: i := 1; end",
     {"k", "j", "i"},
     [](E& e) {
         // The label is computed after the selector has been duplicated, so the comparison finds
         // the copy and the label's value on top. The skipped distance covers the arm alone,
         // whatever the length of the label.
         return e.V("k") + Op::PushDuplicate + e.V("j") + E::I(1) + Op::Add2 + Op::Equals2 +
                Op::Not + JumpIf(11) + SetTo(e, "i", 1) + Op::Pop;
     }},
    {"ForTo",
     "",
     "for i := 1 to 3 do j := i",
     {"i", "j"},
     [](E& e) {
         // The loop ends when 3 < i. The exit branch skips 24 bytes: the body (9), the increment
         // (10) and the Jump (5). The Jump goes back 41, which is those 24 plus 17 for the limit,
         // the comparison and the branch, so the starting value is not assigned again.
         return SetTo(e, "i", 1) + Merged(E::I(3) + e.N("i")) + Op::GetVariable + Op::Less2 +
                JumpIf(24) + Merged(e.N("j") + e.V("i")) + SetVariable +
                Merged(e.N("i") + e.V("i")) + Op::Increment + SetVariable + Jump(-41);
     }},
    {"ForDownTo",
     "",
     "for i := 3 downto 1 do ;",
     {"i"},
     [](E& e) {
         // Counting down reverses the test: the loop ends when 1 > i. With no body the exit branch
         // skips 10 bytes of decrement and 5 of Jump, and the way back is 17 + 15 = 32.
         return SetTo(e, "i", 3) + Merged(E::I(1) + e.N("i")) + Op::GetVariable + Op::Greater +
                JumpIf(15) + Merged(e.N("i") + e.V("i")) + Op::Decrement + SetVariable + Jump(-32);
     }},
    {"ForReadsTheLimitEveryTime",
     "",
     "for i := 1 to k do ;",
     {"i", "k"},
     [](E& e) {
         // The backward Jump lands on the read of k, so a change to k inside the loop takes effect
         // at the next test. Reading k takes 6 bytes, reading i 6, the comparison 1 and the branch
         // 5; with the 15 skipped bytes that makes 33.
         return SetTo(e, "i", 1) + e.V("k") + e.V("i") + Op::Less2 + JumpIf(15) +
                Merged(e.N("i") + e.V("i")) + Op::Increment + SetVariable + Jump(-33);
     }},
    {"ForOverALocal",
     "procedure Q; var n: Integer; begin for n := 1 to 2 do ; end;",
     "",
     {},
     [](E&) {
         // With the counter in register 2 the step is 5 + 1 + 4 + 1 bytes, and with the Jump the
         // exit branch skips 16. The way back adds 10 for the merged limit and counter, 1 for
         // Less2 and 5 for the branch, 32 in all.
         return E::Function("Q", {}, 3,
                            E::I(1) + StoreRegister(2) + Op::Pop + Merged(E::I(2) + E::R(2)) +
                                Op::Less2 + JumpIf(16) + E::R(2) + Op::Increment +
                                StoreRegister(2) + Op::Pop + Jump(-32));
     }},
    {"While",
     "",
     "while p do i := 1",
     {"p", "i"},
     [](E& e) { return e.V("p") + Op::Not + JumpIf(16) + SetTo(e, "i", 1) + Jump(-28); }},
    {"WhileWithEmptyBody",
     "",
     "while p do ;",
     {"p"},
     [](E& e) { return e.V("p") + Op::Not + JumpIf(5) + Jump(-17); }},
    {"RepeatWithEmptyBody",
     "",
     "repeat until p",
     {"p"},
     [](E& e) { return e.V("p") + Op::Not + JumpIf(-12); }},
    {"Repeat",
     "",
     "repeat i := 1; until p",
     {"i", "p"},
     [](E& e) { return SetTo(e, "i", 1) + e.V("p") + Op::Not + JumpIf(-23); }},
    {"IncPushesTheNameTwice",
     "",
     "inc(k)",
     {"k"},
     [](E& e) {
         // The lower copy of the name waits for SetVariable while the upper one is used up by
         // GetVariable. The statement takes 3 + 2 + 2 + 3 = 10 bytes, a size that LongProgram
         // depends on.
         return Merged(e.N("k") + e.N("k")) + Op::GetVariable + Op::Increment + SetVariable;
     }},
    {"Dec",
     "",
     "dec(k)",
     {"k"},
     [](E& e) {
         // Same layout as INC, with Decrement in place of Increment.
         return Merged(e.N("k") + e.N("k")) + Op::GetVariable + Op::Decrement + SetVariable;
     }},
    {"IncByAnAmount",
     "",
     "inc(k, 5)",
     {"k"},
     [](E& e) { return Merged(e.N("k") + e.V("k") + E::I(5)) + Op::Add2 + SetVariable; }},
    {"DecByAVariable",
     "",
     "dec(k, j)",
     {"k", "j"},
     [](E& e) { return Merged(e.N("k") + e.V("k") + e.V("j")) + Subtract + SetVariable; }},
    {"IncOfAnElement",
     Arrays,
     "inc(a[1])",
     {"Array", "a", "z", "dyn", "m", "n"},
     [](E& e) {
         // Array and reduced index, here 1 - 1 = 0, form one address of the element, which the
         // statement needs twice.
         const std::string element = e.V("a") + E::I(1) + E::I(1) + Subtract;
         // The first address stays on the stack for SetMember and the second is used up by
         // GetMember. The index expression is therefore compiled twice, and it would also run
         // twice.
         return ArraysCode(e) + Merged(element + element + GetMember) + Op::Increment + SetMember;
     }},
    {"IncOfALocal",
     "procedure Q; var n: Integer; begin inc(n); inc(n, 2) end;",
     "",
     {},
     [](E&) {
         // Without an amount the register is simply incremented. With one, the register and the
         // amount share a push before Add2. Both forms end with a store and a Pop, because the
         // store leaves its value on the stack.
         return E::Function("Q", {}, 3,
                            E::R(2) + Op::Increment + StoreRegister(2) + Op::Pop +
                                Merged(E::R(2) + E::I(2)) + Op::Add2 + StoreRegister(2) + Op::Pop);
     }},
    {"Sort",
     Arrays,
     "sort(z)",
     {"Array", "a", "z", "dyn", "m", "n", "sort"},
     [](E& e) {
         // The call pushes the argument 16, the argument count 1, the array and the method name.
         // SORT is a statement, so the method's result is dropped with a Pop.
         return ArraysCode(e) + Merged(E::I(16) + E::I(1) + e.V("z") + e.N("sort")) +
                Op::CallMethod + Op::Pop;
     }},
    {"Trace", "", "trace(s)", {"s"}, [](E& e) { return e.V("s") + Trace; }},
    {"ExitFromAProcedure",
     "procedure Q; begin exit end;",
     "",
     {},
     [](E&) { return E::Function("Q", {}, 2, E::Undefined() + Op::Return); }},
    {"ExitFromAFunctionReturnsItsResult",
     "function F: Integer; begin exit end;",
     "",
     {},
     [](E&) { return E::Function("F", {}, 3, E::R(2) + Op::Return + E::R(2) + Op::Return); }},
    // EXIT inside a CASE arm first pops the selector that the CASE keeps on the stack, one
    // Pop per enclosing CASE of the routine.
    {"ExitInACaseArmPopsTheSelector",
     "procedure Q(k: Integer); begin case k of 1: exit; end; end;",
     "",
     {},
     [](E&) {
         // The branch skips 6 bytes: Pop (1), the push of undefined (4) and Return (1). The Pop
         // after them is the CASE's own and serves the path where k is not 1, so the selector is
         // removed exactly once on either path.
         return E::Function("Q", {{2, "k"}}, 3,
                            E::R(2) + Op::PushDuplicate + E::I(1) + Op::Equals2 + Op::Not +
                                JumpIf(6) + Op::Pop + E::Undefined() + Op::Return + Op::Pop);
     }},
    {"ExitInNestedCasesPopsBothSelectors",
     "procedure Q(k: Integer); begin case k of 1: case k of 2: exit; end; end; end;",
     "",
     {},
     [](E&) {
         // Two selectors are on the stack here, so EXIT pops twice and the branch skips 7 bytes.
         // The single Pop at the end removes just the inner selector, for the path on which EXIT
         // was not reached.
         const std::string inner = E::R(2) + Op::PushDuplicate + E::I(2) + Op::Equals2 + Op::Not +
                                   JumpIf(7) + Op::Pop + Op::Pop + E::Undefined() + Op::Return +
                                   Op::Pop;
         // The outer branch skips the whole inner CASE: 5 + 1 + 8 + 1 + 1 + 5 bytes up to its
         // branch, then 7 and 1, which is 29.
         return E::Function("Q", {{2, "k"}}, 3,
                            E::R(2) + Op::PushDuplicate + E::I(1) + Op::Equals2 + Op::Not +
                                JumpIf(29) + inner + Op::Pop);
     }},
    {"ExitInACaseElsePopsTheSelector",
     "procedure Q(k: Integer); begin case k of 1: ; else exit end; end;",
     "",
     {},
     [](E&) {
         // The arm for 1 is empty, so the first branch skips nothing but the 5 bytes of the Jump.
         // That Jump skips the 6 bytes of the EXIT and lands on the CASE's own Pop.
         return E::Function("Q", {{2, "k"}}, 3,
                            E::R(2) + Op::PushDuplicate + E::I(1) + Op::Equals2 + Op::Not +
                                JumpIf(5) + Jump(6) + Op::Pop + E::Undefined() + Op::Return +
                                Op::Pop);
     }},
    {"ExitInAFunctionCaseReturnsTheResult",
     "function F(k: Integer): Integer; begin case k of 1: exit; end; end;",
     "",
     {},
     [](E&) {
         // The parameter is in register 2, so the result gets register 3 and the count is 4. EXIT
         // drops the selector before it pushes the result, and the branch skips 1 + 5 + 1 = 7
         // bytes. The normal end of the function returns the same register.
         return E::Function("F", {{2, "k"}}, 4,
                            E::R(2) + Op::PushDuplicate + E::I(1) + Op::Equals2 + Op::Not +
                                JumpIf(7) + Op::Pop + E::R(3) + Op::Return + Op::Pop + E::R(3) +
                                Op::Return);
     }},
    {"ExitAfterACaseDoesNotPop",
     "procedure Q(k: Integer); begin case k of 1: ; end; exit end;",
     "",
     {},
     [](E&) {
         // The selector has already been removed when the CASE ends, so an EXIT behind it must not
         // pop again. The empty arm leaves a branch over nothing.
         return E::Function("Q", {{2, "k"}}, 3,
                            E::R(2) + Op::PushDuplicate + E::I(1) + Op::Equals2 + Op::Not +
                                JumpIf(0) + Op::Pop + E::Undefined() + Op::Return);
     }},
};

INSTANTIATE_TEST_SUITE_P(Statements, CodeTest, ::testing::ValuesIn(StatementCases), CaseName);

// ---- user classes: method bodies and member access ----

// The top-level functions of a piece of code by name, and the code outside them.
struct SplitCode {
    // In the order in which the functions appear in the code; a function without a name has an
    // empty string here.
    std::vector<std::pair<std::string, std::string>> functions; // name, body
    // The remaining actions in their order, with function headers and bodies taken out, so that
    // the main block can be compared without writing down the class code.
    std::string outside;
};

// Walks the code one action at a time. It must start at an action and step by exact sizes, since a
// byte inside a record could otherwise be taken for an opcode.
SplitCode SplitFunctions(std::string_view code) {
    SplitCode out;
    size_t at = 0;
    while (at < code.size()) {
        const unsigned char op = static_cast<unsigned char>(code[at]);
        size_t size = 1;
        // Opcodes from 0x80 up are followed by a two-byte length and that many bytes; lower ones
        // stand alone. A push of one integer has length 5 and so takes 8 bytes.
        if (op >= 0x80) size = 3 + U16At(code, at + 1);
        // 0x8E is the function definition. Its record holds just the header, and the body lies
        // behind the record without being counted in its length.
        if (op == 0x8E) {
            const std::string_view header = code.substr(at + 3, size - 3);
            const std::string name(header.substr(0, header.find('\0')));
            // The size of the body is the last field of the header, so it can be read from the end
            // without decoding the parameters, whose number varies.
            const unsigned bodySize = U16At(header, header.size() - 2);
            out.functions.emplace_back(name, std::string(code.substr(at + size, bodySize)));
            // Skipping the body in one step keeps functions defined inside it out of the list;
            // they remain part of the body's bytes.
            at += size + bodySize;
            continue;
        }
        out.outside += code.substr(at, size);
        at += size;
    }
    return out;
}

// The body of the top-level function of that name; fails the test when there is none.
std::string BodyOf(const Compiled& compiled, std::string_view name) {
    // The first function of that name is taken. When none matches, the failure is recorded and an
    // empty body returned, so the caller's comparison can still run.
    for (const auto& [function, body] : SplitFunctions(compiled.code).functions)
        if (function == name) return body;
    ADD_FAILURE() << "no function " << name << "\n" << ActionListing(compiled.movie);
    return {};
}

// Every class row shares this text, and it settles the start of the pools: Array, items, vals, va,
// M, T$M, ts. Changing a field or variable here means changing the pool of each row. The body of
// T.M is left to the row.
constexpr const char* ClassDeclarations =
    "type TA = array[0..2] of Integer;\n"
    "  T = class f: Integer; txt: String; Name: String; items: array[0..2] of Integer;\n"
    "    vals: array of Integer; va: TA; procedure M; constructor Create; end;\n"
    "var obj: T; ts: array[0..1] of T;\n"
    "constructor T.Create; begin end;\n";

// A row fills the body of T.M, the main block or both, and expects code for each. The two parts
// are checked separately, so a failure shows which one differs.
struct ClassCase {
    const char* name;
    const char* method;            // the body of T.M
    const char* statements;        // the main block
    std::vector<std::string> pool; // the constant pool, in index order
    std::string (*methodBody)(Expected&);
    // Covers just the row's own statements; the test puts the code that creates ts in front.
    std::string (*mainBlock)(Expected&); // after the creation of ts
};

void PrintTo(const ClassCase& c, std::ostream* out) {
    *out << c.name;
}

class ClassCodeTest : public ::testing::TestWithParam<ClassCase> {};

// Compiles one program per row and looks at two parts of the result: the body of T.M and the code
// outside the functions. The constructor's body is not compared here.
TEST_P(ClassCodeTest, Bytes) {
    const ClassCase& c = GetParam();
    // The row's method text is placed between BEGIN and END of T.M, so it can hold several
    // statements without a closing semicolon.
    const std::string text = std::string("program P;\n") + Scalars + ClassDeclarations +
                             "procedure T.M; begin " + c.method + " end;\nbegin\n" + c.statements +
                             "\nend.\n";
    Compiled compiled;
    try {
        compiled = CompileProgram(text);
    } catch (const CompilerException& error) {
        FAIL() << error.what() << " at " << error.Line << ":" << error.Column << "\n" << text;
    }
    Expected e(c.pool);
    const std::string method = c.methodBody(e);
    // An array of objects starts as one empty Array: its elements are not created. The variable
    // obj gets no code, so the main block follows directly.
    const std::string outside = Merged(e.N("ts") + e.NewArray(0)) + SetVariable + c.mainBlock(e);
    EXPECT_EQ(compiled.pool, e.Pool()) << "constant pool";
    // Looked up by the name T$M, under which the method's function is defined, the class and
    // method names joined with a dollar sign.
    EXPECT_EQ(BodyOf(compiled, "T$M"), method) << ActionListing(compiled.movie);
    EXPECT_EQ(SplitFunctions(compiled.code).outside, outside) << ActionListing(compiled.movie);
}

// GoogleTest passes a parameter type that differs from that of the other tables, so this suite
// needs a name function of its own.
std::string ClassCaseName(const ::testing::TestParamInfo<ClassCase>& info) {
    return info.param.name;
}

// For rows that test just the method: their main block is empty and adds nothing after the
// creation of ts.
std::string Nothing(Expected&) {
    return {};
}

std::string EmptyMethod(Expected&) {
    // A method without statements consists of a single Return, whereas the bodies written in the
    // rows end without one. OpCode turns the operation into a string, as there is no code to
    // append it to.
    return OpCode(Op::Return);
}

const ClassCase ClassCases[] = {
    {"FieldOfTheCurrentObject",
     "f := 5",
     "",
     {"Array", "items", "vals", "va", "M", "T$M", "ts", "f"},
     [](E& e) { return Merged(E::R(1) + e.N("f") + E::I(5)) + SetMember; },
     Nothing},
    {"StringFieldOfTheCurrentObject",
     "txt := 'ab'",
     "",
     {"Array", "items", "vals", "va", "M", "T$M", "ts", "txt", "ab"},
     [](E& e) { return Merged(E::R(1) + e.N("txt") + e.N("ab")) + SetMember; },
     Nothing},
    {"ReadOfAField",
     "trace(txt)",
     "",
     {"Array", "items", "vals", "va", "M", "T$M", "ts", "txt"},
     [](E& e) { return Merged(E::R(1) + e.N("txt")) + GetMember + Trace; },
     Nothing},
    {"ArrayFieldElement",
     "items[1] := 2",
     "",
     {"Array", "items", "vals", "va", "M", "T$M", "ts"},
     [](E& e) {
         // The field is fetched first, from the object in register 1, and the store then goes into
         // that Array. The range starts at 0, so the index 1 is used as it is.
         return Merged(E::R(1) + e.N("items") + GetMember + E::I(1) + E::I(2)) + SetMember;
     },
     Nothing},
    {"IncOfAField",
     "inc(f)",
     "",
     {"Array", "items", "vals", "va", "M", "T$M", "ts", "f"},
     [](E& e) {
         // Object and field name are pushed twice, one pair for the store and one for the read.
         // With nothing between them, the four pushes make up one record.
         return Merged(E::R(1) + e.N("f") + E::R(1) + e.N("f")) + GetMember + Op::Increment +
                SetMember;
     },
     Nothing},
    // The loop variable is a field: every read and write goes through register 1 and the
    // member name, as an assignment does.
    {"ForOverAField",
     "for f := 1 to 2 do ;",
     "",
     {"Array", "items", "vals", "va", "M", "T$M", "ts", "f"},
     [](E& e) {
         // The exit branch skips the step: 11 for the four merged pushes, 3 for the read,
         // increment and store, and 5 for the Jump, 19 in all. The way back adds 12 for limit,
         // object and name, 2 for GetMember and Less2 and 5 for the branch, giving 38.
         return Merged(E::R(1) + e.N("f") + E::I(1)) + SetMember +
                Merged(E::I(2) + E::R(1) + e.N("f")) + GetMember + Op::Less2 + JumpIf(19) +
                Merged(E::R(1) + e.N("f") + E::R(1) + e.N("f")) + GetMember + Op::Increment +
                SetMember + Jump(-38);
     },
     Nothing},
    {"HighOfAnOpenArrayField",
     "trace(IntToStr(High(vals)))",
     "",
     {"Array", "items", "vals", "va", "M", "T$M", "ts", "length"},
     [](E& e) {
         // Reading the field is merged, but the push of length stays a record of its own, because
         // GetMember lies between them. The upper bound is again the length less one.
         return Merged(E::R(1) + e.N("vals")) + GetMember + e.N("length") + GetMember +
                Op::Decrement + Trace;
     },
     Nothing},
    {"ExitFromAMethod",
     "exit",
     "",
     {"Array", "items", "vals", "va", "M", "T$M", "ts"},
     [](E&) { return E::Undefined() + Op::Return; },
     Nothing},
    {"MemberAssignment",
     "",
     "obj.txt := 'abc'",
     {"Array", "items", "vals", "va", "M", "T$M", "ts", "obj", "txt", "abc"},
     EmptyMethod,
     [](E& e) { return Merged(e.V("obj") + e.N("txt") + e.N("abc")) + SetMember; }},
    {"MemberRead",
     "",
     "trace(obj.txt)",
     {"Array", "items", "vals", "va", "M", "T$M", "ts", "obj", "txt"},
     EmptyMethod,
     [](E& e) { return e.V("obj") + e.N("txt") + GetMember + Trace; }},
    {"MemberArrayElementAssignment",
     "",
     "obj.items[1] := 5",
     {"Array", "items", "vals", "va", "M", "T$M", "ts", "obj"},
     EmptyMethod,
     [](E& e) {
         // The object is read by name and the field fetched with GetMember; the last index and the
         // value then stay together in one push for SetMember.
         return Merged(e.V("obj") + e.N("items") + GetMember + E::I(1) + E::I(5)) + SetMember;
     }},
    {"MemberArrayElementRead",
     "",
     "i := obj.items[2]",
     {"Array", "items", "vals", "va", "M", "T$M", "ts", "i", "obj"},
     EmptyMethod,
     [](E& e) {
         // Inside an assignment the whole right side is merged as well: the name i of the target
         // and the name obj share a record, although obj is read at once.
         return Merged(e.N("i") + e.V("obj") + e.N("items") + GetMember + E::I(2) + GetMember) +
                SetVariable;
     }},
    {"ObjectGetsNil",
     "",
     "obj := nil",
     {"Array", "items", "vals", "va", "M", "T$M", "ts", "obj"},
     EmptyMethod,
     [](E& e) { return Merged(e.N("obj") + E::Null()) + SetVariable; }},
    {"TypecastStatement",
     "",
     "T(o).txt := 'x'",
     {"Array", "items", "vals", "va", "M", "T$M", "ts", "o", "txt", "x"},
     EmptyMethod,
     [](E& e) { return Merged(e.V("o") + e.N("txt") + e.N("x")) + SetMember; }},
    {"SortArrayOfObjects",
     "",
     "sort(ts)",
     {"Array", "items", "vals", "va", "M", "T$M", "ts", "sort"},
     EmptyMethod,
     [](E& e) { return Merged(E::I(0) + e.V("ts") + e.N("sort")) + Op::CallMethod + Op::Pop; }},
    // A numeric field sorts with Array.NUMERIC (16) before the field's name.
    {"SortOnANumericField",
     "",
     "sort(ts, f)",
     {"Array", "items", "vals", "va", "M", "T$M", "ts", "f", "sortOn"},
     EmptyMethod,
     [](E& e) {
         // Arguments are pushed from last to first, so the options value 16 lies below the field
         // name although it is the second argument of sortOn. The count 2 and the array follow.
         return Merged(E::I(16) + e.N("f") + E::I(2) + e.V("ts") + e.N("sortOn")) + Op::CallMethod +
                Op::Pop;
     }},
    // The field is pushed by its name as declared.
    {"SortOnAField",
     "",
     "sort(ts, NAME)",
     {"Array", "items", "vals", "va", "M", "T$M", "ts", "Name", "sortOn"},
     EmptyMethod,
     [](E& e) {
         // A String field needs no options, so the count is 1. The source writes NAME and the pool
         // holds Name: identifiers ignore case, but the member name in the movie must be the
         // declared one.
         return Merged(e.N("Name") + E::I(1) + e.V("ts") + e.N("sortOn")) + Op::CallMethod +
                Op::Pop;
     }},
};

INSTANTIATE_TEST_SUITE_P(Classes, ClassCodeTest, ::testing::ValuesIn(ClassCases), ClassCaseName);

// Array fields get their Array when the constructor equips the new object, in declaration
// order; a field of a named array type gets the same Array as one written in place.
TEST(ClassCode, ArrayFieldsStartInTheConstructor) {
    // Compiled without the shared scalars; the pool starts the same way, because those variables
    // get no code.
    const Compiled compiled = CompileProgram(std::string("program P;\n") + ClassDeclarations +
                                             "procedure T.M; begin end;\nbegin\nend.\n");
    // Used just for its indexes: the name pushes below must refer to the same positions as in the
    // compiled movie.
    Expected e({"Array", "items", "vals", "va", "M", "T$M", "ts"});
    const std::string fields = Merged(E::R(1) + e.N("items") + e.NewArray(0)) + SetMember +
                               Merged(E::R(1) + e.N("vals") + e.NewArray(0)) + SetMember +
                               Merged(E::R(1) + e.N("va") + e.NewArray(0)) + SetMember;
    // The constructor holds more than this set-up, so the test searches for it. Searching for the
    // three stores as one string also proves their order and that nothing lies between them.
    EXPECT_NE(BodyOf(compiled, "T$Create").find(fields), std::string::npos)
        << ActionListing(compiled.movie);
}

// An OF OBJECT handler assigned to a property of another class's object is wrapped in a
// function that calls the handler on the object that assigned it, kept in the local "self".
TEST(ClassCode, EventHandlerOfAnotherClassIsWrapped) {
    // Three assignments of a method name in one body: to an event without parameters, to one with
    // two parameters and to a local variable. The first two need a wrapper, the last does not.
    const Compiled compiled = CompileProgram(
        "program P;\n"
        "type TH = procedure of object; TH2 = procedure(x: Integer; y: String) of object;\n"
        "  TBtn = external class(flash.Btn) property OnPress: TH; property OnKey: TH2; end;\n"
        "  TU = class procedure Go; procedure Handler; procedure Keyed(x: Integer; y: String);\n"
        "    constructor Create; end;\n"
        "var btn: TBtn;\n"
        "constructor TU.Create; begin end;\n"
        "procedure TU.Handler; begin end;\n"
        "procedure TU.Keyed(x: Integer; y: String); begin end;\n"
        "procedure TU.Go; var h: TH; begin btn.OnPress := Handler; btn.OnKey := Keyed; "
        "h := Handler end;\n"
        "begin end.\n");
    // The pool has btn before self although the code pushes self first: the target is compiled
    // before the compiler finds that a wrapper is needed.
    Expected e({"Go", "TU$Go", "Handler", "TU$Handler", "Keyed", "TU$Keyed", "btn", "self",
                "OnPress", "OnKey"});
    // The player calls the handler on the button, so register 1 of TU.Go would not be reachable
    // inside it. The current object is therefore put into the local self, and the wrapper reads it
    // by name from the scope in which it was created.
    const std::string press = Merged(e.N("self") + E::R(1)) + Op::DefineLocal + e.V("btn") +
                              e.N("OnPress") +
                              E::Function("", {}, 1,
                                          Merged(E::I(0) + e.N("self")) + Op::GetVariable +
                                              e.N("Handler") + Op::CallMethod + Op::Pop,
                                          0x2A) +
                              SetMember;
    // The wrapper's parameters are in registers 1 and 2, unlike those of a method, where register
    // 1 is the current object. They are passed on from last to first, y and then x, followed by
    // the count 2.
    const std::string key =
        Merged(e.N("self") + E::R(1)) + Op::DefineLocal + e.V("btn") + e.N("OnKey") +
        E::Function("", {{1, "x"}, {2, "y"}}, 3,
                    Merged(E::R(2) + E::R(1) + E::I(2) + e.N("self")) + Op::GetVariable +
                        e.N("Keyed") + Op::CallMethod + Op::Pop,
                    0x2A) +
        SetMember;
    // A routine-typed variable takes the current object's member of the handler's name.
    const std::string local =
        Merged(E::R(1) + e.N("Handler")) + GetMember + StoreRegister(2) + Op::Pop;
    // Compared as a whole, so the three statements must follow each other in source order with
    // nothing between them.
    EXPECT_EQ(BodyOf(compiled, "TU$Go"), press + key + local) << ActionListing(compiled.movie);
}

// Properties of the current object named without an object: register 1 and the name.
TEST(ClassCode, PropertiesOfTheCurrentObject) {
    // TMy inherits the properties from an external class, so they can be named inside its method
    // without an object.
    const Compiled compiled = CompileProgram(
        "program P;\n"
        "type TH = procedure of object;\n"
        "  TBtn = external class(flash.Btn) constructor Create; property OnPress: TH;\n"
        "    property Text: String; end;\n"
        "  TMy = class(TBtn) procedure Go; end;\n"
        "procedure TMy.Go; begin Text := 'a'; trace(Text); OnPress := Go end;\n"
        "begin end.\n");
    // The external class's path is pooled in its two parts, flash and Btn, and both come before
    // the strings of the method body.
    Expected e({"Go", "TMy$Go", "flash", "Btn", "Text", "a", "OnPress"});
    // Here the handler goes to a property of the same object, so no wrapper is made: the member Go
    // is read from register 1 and stored directly.
    const std::string body = Merged(E::R(1) + e.N("Text") + e.N("a")) + SetMember +
                             Merged(E::R(1) + e.N("Text")) + GetMember + Trace +
                             Merged(E::R(1) + e.N("OnPress") + E::R(1) + e.N("Go")) + GetMember +
                             SetMember;
    EXPECT_EQ(BodyOf(compiled, "TMy$Go"), body) << ActionListing(compiled.movie);
}

// ---- errors of code generation ----

struct ErrorCase {
    std::string name;
    std::string text;
    std::string message;
    // The position of the token at which the error is reported, both counted from 1.
    int line, column;
};

// The message must match exactly, and so must the position. Compiling without an error is itself a
// failure, which is why the failure is added right after the call.
void ExpectError(const ErrorCase& c) {
    try {
        CompileText("main.pas", c.text, false);
        ADD_FAILURE() << c.name << " compiled";
    } catch (const CompilerException& error) {
        EXPECT_EQ(error.what(), c.message) << c.name;
        EXPECT_EQ(error.Line, c.line) << c.name;
        EXPECT_EQ(error.Column, c.column) << c.name;
    }
}

// A main block of one statement around a body of `x := 1;` (11 bytes each) and `inc(k);`
// (10 bytes each), so that the body has an exact length.
std::string LongProgram(const std::string& head, int assignments, int increments,
                        const std::string& tail) {
    // Declares just what the heads and tails use. The head opens the statement, and the counted
    // body starts on the next line.
    std::string text = "program P;\nvar x, k: Integer; c: Boolean;\nbegin\n" + head + "\n";
    for (int n = 0; n < assignments; ++n)
        text += "x := 1;\n";
    for (int n = 0; n < increments; ++n)
        text += "inc(k);\n";
    // The tail gets a line of its own and the final END stands at column 1 of the last line, where
    // the tests expect the error.
    return text + tail + "\nend.\n";
}

int LastLine(const std::string& text) {
    // Every line ends with a newline, so the number of newlines is the number of the last line,
    // the one with the final END.
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// A branch that would have to cross more than 32 767 bytes is an error at the token after the
// statement, not a wrapped offset.
TEST(CodeTooLarge, BranchesPastTheSignedRangeAreErrors) {
    // Each form places the long body where a different branch has to cross it: forward over THEN
    // or ELSE, back to the start of a loop, or over a CASE arm or the ELSE part of a CASE.
    const std::pair<const char*, const char*> forms[] = {
        {"if c then begin", "end"},
        {"if c then x := 1 else begin", "end"},
        {"while c do begin", "end"},
        {"repeat", "until c"},
        {"for x := 1 to 2 do begin", "end"},
        {"case k of 1: begin", "end; 2: x := 1; end"},
        {"case k of 1: x := 2; else begin", "end end"},
    };
    for (const auto& [head, tail] : forms) {
        // 3300 increments of 10 bytes make 33 000, which exceeds the limit of 32 767 before the
        // rest of the statement is counted.
        const std::string text = LongProgram(head, 0, 3300, tail);
        ExpectError({head, text, "Code too large", LastLine(text), 1});
    }
}

// A forward If over exactly 32 767 bytes still compiles, one byte more does not; a backward
// Jump of exactly -32 768 compiles, one byte further does not.
TEST(CodeTooLarge, LimitsOfTheForwardAndBackwardBranch) {
    // 7 * 11 + 3269 * 10 = 77 + 32 690 = 32 767 bytes, the largest value of a signed 16-bit
    // offset. There is no ELSE, so the branch crosses the body alone.
    const std::string longestIf = LongProgram("if c then begin", 7, 3269, "end");
    const Compiled compiled = CompileProgram(longestIf);
    // The first 6 bytes read c; the next 6 are Not (1) and the branch (5).
    EXPECT_EQ(compiled.code.substr(6, 6), OpCode(Op::Not) + JumpIf(32767));
    // Replacing one increment by an assignment adds exactly one byte: 8 * 11 + 3268 * 10 = 32 768.
    const std::string tooLongIf = LongProgram("if c then begin", 8, 3268, "end");
    ExpectError({"forward", tooLongIf, "Code too large", LastLine(tooLongIf), 1});

    // The body has 11 + 3274 * 10 = 32 751 bytes. Going back also crosses the condition and its
    // branch (12) and the Jump itself (5), which makes 32 768.
    const std::string longestWhile = LongProgram("while c do begin", 1, 3274, "end");
    const Compiled loop = CompileProgram(longestWhile);
    // The backward Jump ends the program, so it is the last 5 bytes of the code.
    EXPECT_EQ(loop.code.substr(loop.code.size() - 5), Jump(-32768));
    // The body grows to 32 752 bytes, so the way back would be 32 769. The forward branch over
    // body and Jump, 32 757, still fits, so the error can come just from the backward Jump.
    const std::string tooLongWhile = LongProgram("while c do begin", 2, 3273, "end");
    ExpectError({"backward", tooLongWhile, "Code too large", LastLine(tooLongWhile), 1});
}

TEST(CodeErrors, HexadecimalLiteralWithAPointIsAnInvalidNumber) {
    // Column 20 is the dollar sign: the error is placed at the start of the literal and not at its
    // point.
    ExpectError({"fraction", "program P;\nbegin\n  trace(FloatToStr($1F.5))\nend.\n",
                 "Invalid number", 3, 20});
    // A point without digits is refused as well, although the decimal form 1. is a valid Double.
    ExpectError({"point only", "program P;\nvar d: Double;\nbegin\n  d := $1F.\nend.\n",
                 "Invalid number", 4, 8});
}

// SORT's field must be declared in the element class itself; anything else is an error at
// the field name that names it.
TEST(CodeErrors, SortOnANameThatIsNoFieldOfTheElementClass) {
    // The head ends inside the fifth line after 11 characters, so the field name appended to it
    // starts at column 12.
    const std::string head =
        "program P;\n"
        "type TB = class Name: String; end; TD = class(TB) Age: Integer; end;\n"
        "var us: array[0..1] of TD; i: Integer;\nbegin\n  sort(us, ";
    // Three ways to miss: a name that is not declared at all, a field inherited from TB, and a
    // variable of the program that is no field.
    for (const char* field : {"Nothing", "Name", "i"}) {
        try {
            CompileText("main.pas", head + field + ")\nend.\n", false);
            ADD_FAILURE() << field << " accepted";
        } catch (const CompilerException& error) {
            // Just the presence of the name is required, so the wording of the message may change
            // without breaking this test.
            EXPECT_NE(std::string(error.what()).find(field), std::string::npos) << error.what();
            EXPECT_EQ(error.Line, 5) << field;
            EXPECT_EQ(error.Column, 12) << field;
        }
    }
    // The counterpart: Age is declared in TD itself and compiles, so the errors above are due to
    // the names and not to the shared head.
    EXPECT_NO_THROW(CompileProgram(head + "Age)\nend.\n"));
}

// ---- stores into characters of strings, played ----

struct PlayedProgram {
    const char* name;
    const char* text;
    // The lines the movie must trace, in order, when it is played.
    std::vector<std::string> traces;
};

// These programs are judged by what they print, not by their bytes. The member case writes to the
// middle, first and last character, so a replacement that loses the part before or after the index
// is noticed.
const PlayedProgram StringStores[] = {
    {"member",
     "program S;\n"
     "type T = class s: String; constructor Create; end;\n"
     "constructor T.Create; begin end;\n"
     "var obj: T;\n"
     "begin\n"
     "  obj := T.Create;\n"
     "  obj.s := 'abc'; obj.s[2] := 'X'; trace(obj.s);\n"
     "  obj.s := 'abc'; obj.s[1] := 'X'; trace(obj.s);\n"
     "  obj.s := 'abc'; obj.s[3] := 'X'; trace(obj.s)\n"
     "end.\n",
     {"aXc", "Xbc", "abX"}},
    {"parameter",
     "program S;\n"
     "procedure Q(v: String); begin v[2] := 'X'; trace(v) end;\n"
     "begin\n"
     "  Q('abc')\n"
     "end.\n",
     {"aXc"}},
};

// Compiling and verifying take place on every machine; the playing part depends on a player being
// available.
TEST(StringElementStore, CompilesVerifiesAndPlays) {
    namespace fs = std::filesystem;
    std::vector<std::string> movies;
    // mkdtemp replaces the six X characters in place, so the path must be a writable string.
    // Afterwards folder holds the name of the new directory, which no parallel run shares.
    std::string folder = (fs::temp_directory_path() / "velkaro-codegen-XXXXXX").string();
    // Fatal, because the movies below have no place to go without the directory.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    for (const PlayedProgram& program : StringStores) {
        const Compiled compiled = CompileProgram(program.text);
        movies.push_back(folder + "/" + program.name + ".swf");
        // The stream is a temporary that is closed at the end of this statement, so the file is
        // complete before a player opens it. Binary mode keeps the compressed bytes unchanged.
        std::ofstream(movies.back(), std::ios::binary) << compiled.movie;
    }
    std::string why;
    // The reason for an unavailable player ends up in why, which also decides at the end whether
    // the test is reported as skipped.
    if (player::PlayerAvailable(&why)) {
        // The movies are handed over in one batch, in the order of StringStores, so the same index
        // serves both lists below.
        const auto played = player::PlayMovies(movies, {.milliseconds = 3000});
        for (size_t n = 0; n < played.size(); ++n) {
            EXPECT_EQ(played[n].traces, StringStores[n].traces) << StringStores[n].name;
            // Matching traces are not enough: an error reported while playing fails the test too.
            EXPECT_TRUE(played[n].errors.empty()) << Joined(played[n].errors);
        }
    }
    // With an error code argument remove_all reports a problem there and does not throw, so a
    // failed clean-up does not fail the test.
    std::error_code ec;
    fs::remove_all(folder, ec);
    // Comes last because GTEST_SKIP leaves the function: before this point the directory has been
    // removed and the compile checks have run.
    if (!why.empty()) GTEST_SKIP() << why;
}

} // namespace
} // namespace velkaro
