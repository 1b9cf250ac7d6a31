// The code the compiler generates for declarations, expressions, operands, built-in functions,
// assignments and statements, byte for byte.
//
// Each case compiles a small program and compares the DoAction code (without the constant pool
// record and the end byte) with code built from the action encoders. Expected names are pushed
// through a pool seeded with the strings the compiler pooled, so they get the compiler's indexes
// whatever order it pooled them in; a name the compiler never pooled grows that pool and fails
// the case. Every movie compiled here must also pass the movie verifier.
#include "compiler/Compiler.h"
#include "swf/Actions.h"
#include "swf/Dump.h"
#include "swf/Inflate.h"
#include "swf/Movie.h"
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

using swf::Action;
using swf::MergePushes;

unsigned U16At(std::string_view bytes, size_t at) {
    const unsigned low = static_cast<unsigned char>(bytes.at(at));
    const unsigned high = static_cast<unsigned char>(bytes.at(at + 1));
    return low | high << 8;
}

std::uint32_t U32At(std::string_view bytes, size_t at) {
    return U16At(bytes, at) | static_cast<std::uint32_t>(U16At(bytes, at + 2)) << 16;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// What the compiler made of a program: the movie file, the DoAction code after the constant
// pool record and before the end byte, and the pooled strings in index order.
struct Compiled {
    std::string movie;
    std::string code;
    std::vector<std::string> pool;
};

// The program code and pool of a compiled movie; fails the test when the movie is not laid out
// as a compressed single-frame movie with one DoAction.
Compiled Disassemble(const std::string& movie) {
    Compiled out;
    out.movie = movie;
    EXPECT_EQ(movie.substr(0, 3), "CWS");
    const swf::InflateResult inflated = swf::ZlibInflate(std::string_view(movie).substr(8));
    EXPECT_TRUE(inflated.Ok()) << inflated.error;
    const std::string& body = inflated.data;
    const unsigned bits = static_cast<unsigned char>(body.at(0)) >> 3;
    size_t at = (5 + 4 * bits + 7) / 8 + 4; // frame RECT, rate and frame count
    while (at < body.size()) {
        const unsigned header = U16At(body, at);
        size_t length = header & 0x3F;
        at += 2;
        if (length == 0x3F) {
            length = U32At(body, at);
            at += 4;
        }
        if (header >> 6 == static_cast<unsigned>(swf::tag::DoAction)) {
            std::string data = body.substr(at, length);
            if (!data.empty() && static_cast<unsigned char>(data[0]) == 0x88) {
                const size_t record = 3 + U16At(data, 1);
                const unsigned count = U16At(data, 3);
                size_t p = 5;
                for (unsigned i = 0; i < count; ++i) {
                    const size_t end = data.find('\0', p);
                    out.pool.push_back(data.substr(p, end - p));
                    p = end + 1;
                }
                data.erase(0, record);
            }
            EXPECT_TRUE(!data.empty() && data.back() == '\0') << "DoAction without end byte";
            if (!data.empty()) data.pop_back();
            out.code = data;
            return out;
        }
        at += length;
    }
    ADD_FAILURE() << "no DoAction tag";
    return out;
}

// Compiles a program text; the movie must pass the verifier. Compile errors propagate.
Compiled CompileProgram(const std::string& text) {
    const std::string movie = CompileText("main.pas", text, false).Movie;
    const std::vector<std::string> faults = swf::VerifyMovie(movie);
    EXPECT_TRUE(faults.empty()) << Joined(faults) << swf::DumpMovie(movie).listing;
    return Disassemble(movie);
}

// The DoAction lines of a movie listing.
std::string ActionListing(const std::string& movie) {
    const std::string listing = swf::DumpMovie(movie).listing;
    const size_t tag = listing.find("DoAction");
    const size_t next = listing.find("tag 1 ShowFrame");
    if (tag == std::string::npos || next == std::string::npos) return listing;
    const size_t from = listing.rfind('\n', tag) + 1;
    const size_t to = listing.rfind('\n', next) + 1;
    return listing.substr(from, to - from);
}

// Expected code, with names pushed through a pool that starts out as the compiler's.
class Expected {
  public:
    explicit Expected(const std::vector<std::string>& pooled) {
        for (const std::string& s : pooled)
            pool_.PoolIndex(s);
    }

    // Push of a name or string literal.
    std::string N(std::string_view name) { return swf::PushStringValue(pool_, name); }
    // Read of a program-level variable.
    std::string V(std::string_view name) { return N(name) + Action::GetVariable; }
    // Push integer n and NewObject of "Array": an Array of the n values below it.
    std::string NewArray(int n) { return I(n) + swf::NewObjectNamed(pool_, "Array"); }
    // A program-level variable given a new empty Array.
    std::string EmptyArrayVariable(std::string_view name) {
        return MergePushes(N(name) + NewArray(0)) + Action::SetVariable;
    }

    static std::string I(std::int32_t v) { return swf::PushIntegerValue(v); }
    static std::string D(double v) { return swf::PushDoubleValue(v); }
    static std::string B(bool v) { return swf::PushBooleanValue(v); }
    static std::string R(std::uint8_t r) { return swf::PushRegister(r); }
    static std::string Null() { return std::string("\x96\x01\x00\x02", 4); }
    static std::string Undefined() { return std::string("\x96\x01\x00\x03", 4); }

    // DefineFunction2, by default with PreloadThis, SuppressArguments and SuppressSuper, then
    // the body.
    static std::string Function(std::string_view name,
                                const std::vector<std::pair<int, std::string>>& params,
                                int registers, const std::string& body, int flags = 0x29) {
        std::string header = std::string(name) + '\0' +
                             swf::EncodeU16(static_cast<int>(params.size())) +
                             static_cast<char>(registers) + swf::EncodeU16(flags);
        for (const auto& [reg, param] : params)
            header += static_cast<char>(reg) + param + '\0';
        header += swf::EncodeU16(static_cast<int>(body.size()));
        return std::string(1, '\x8E') + swf::EncodeU16(static_cast<int>(header.size())) + header +
               body;
    }

    const swf::ConstantPool& Pool() const { return pool_; }

  private:
    swf::ConstantPool pool_;
};

// Compares compiled code with the expected code; on a difference both are listed.
void ExpectCode(const Compiled& compiled, const std::string& expected, const Expected& e) {
    EXPECT_EQ(e.Pool().Entries(), compiled.pool) << "the expected code pushes names the "
                                                    "compiler did not pool";
    if (compiled.code == expected) return;
    swf::ConstantPool pool = e.Pool();
    const std::string expectedMovie = swf::AssembleMovie({}, "", 0, "", pool, expected);
    ADD_FAILURE() << "compiled:\n"
                  << ActionListing(compiled.movie) << "expected:\n"
                  << ActionListing(expectedMovie);
}

// Variables that every case may use; none of them gets any code.
constexpr const char* Scalars = "var i, j, k, x: Integer; d: Double; p, q, r: Boolean;\n"
                                "  s: String; c: Char; o: TObject;\n";

std::string Program(const std::string& declarations, const std::string& statements) {
    return std::string("program P;\n") + Scalars + declarations + "\nbegin\n" + statements +
           "\nend.\n";
}

struct CodeCase {
    const char* name;
    const char* declarations; // after the shared scalars, before the main block
    const char* statements;   // the main block
    std::string (*expected)(Expected&);
};

void PrintTo(const CodeCase& c, std::ostream* out) {
    *out << c.name;
}

class CodeTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(CodeTest, Bytes) {
    const CodeCase& c = GetParam();
    const std::string text = Program(c.declarations, c.statements);
    Compiled compiled;
    try {
        compiled = CompileProgram(text);
    } catch (const CompilerException& error) {
        FAIL() << error.what() << " at " << error.Line << ":" << error.Column << "\n" << text;
    }
    Expected e(compiled.pool);
    ExpectCode(compiled, c.expected(e), e);
}

std::string CaseName(const ::testing::TestParamInfo<CodeCase>& info) {
    return info.param.name;
}

using E = Expected;
constexpr auto SetVariable = Action::SetVariable;
constexpr auto GetMember = Action::GetMember;
constexpr auto SetMember = Action::SetMember;
constexpr auto Subtract = Action::Subtract;
constexpr auto Trace = Action::Trace;

// ---- types, constants and variables ----

const CodeCase DeclarationCases[] = {
    {"ArrayVariableStartsAsAnEmptyArray", "var a: array[0..2] of Integer;", "",
     [](E& e) {
         return MergePushes(e.N("a") + E::I(0) + e.N("Array")) + Action::NewObject + SetVariable;
     }},
    {"TwoDimensionsGiveAnArrayOfEmptyArrays", "var m: array[0..1, 0..2] of Integer;", "",
     [](E& e) {
         return MergePushes(e.N("m") + e.NewArray(0) + e.NewArray(0) + e.NewArray(2)) + SetVariable;
     }},
    {"ThreeDimensionsFillAllButTheInnermost", "var m: array[0..1, 1..3, 0..4] of Integer;", "",
     [](E& e) {
         const std::string middle = e.NewArray(0) + e.NewArray(0) + e.NewArray(0) + e.NewArray(3);
         return MergePushes(e.N("m") + middle + middle + e.NewArray(2)) + SetVariable;
     }},
    {"OpenArrayVariableStartsEmpty", "var d: array of Integer;", "",
     [](E& e) { return e.EmptyArrayVariable("d"); }},
    {"OpenOuterDimensionCountsAsOneElement", "var d: array of array[0..1] of Integer;", "",
     [](E& e) { return MergePushes(e.N("d") + e.NewArray(0) + e.NewArray(1)) + SetVariable; }},
    // A variable of a named array type gets the same initial Array as one whose type is
    // written in place.
    {"NamedArrayTypeStartsLikeTheTypeWrittenInPlace",
     "type TA = array[0..9] of Integer;\nvar v: TA;", "",
     [](E& e) { return e.EmptyArrayVariable("v"); }},
    {"NamedTwoDimensionalTypeStartsLikeTheTypeWrittenInPlace",
     "type TM = array[0..1, 0..2] of Integer;\nvar w: TM;", "",
     [](E& e) {
         return MergePushes(e.N("w") + e.NewArray(0) + e.NewArray(0) + e.NewArray(2)) + SetVariable;
     }},
    // The rest of a list is declared first, so the last name gets its code first.
    {"ArrayListIsCreatedFromTheLastName", "var a, b: array[0..1] of Integer;", "",
     [](E& e) { return e.EmptyArrayVariable("b") + e.EmptyArrayVariable("a"); }},
    {"LocalArrayIsStoredInItsRegister", "procedure Q; var a: array[0..2] of Integer; begin end;",
     "",
     [](E& e) {
         return E::Function("Q", {}, 3,
                            MergePushes(e.NewArray(0)) + swf::StoreRegister(2) + Action::Pop);
     }},
    {"LocalOfANamedArrayTypeStartsLikeTheTypeWrittenInPlace",
     "type TA = array[0..2] of Integer;\nprocedure Q; var v: TA; begin end;", "",
     [](E& e) {
         return E::Function("Q", {}, 3,
                            MergePushes(e.NewArray(0)) + swf::StoreRegister(2) + Action::Pop);
     }},
    {"LocalListTakesRegistersFromTheLastName",
     "procedure Q; var a, b: Integer; begin a := 1; b := 2 end;", "",
     [](E&) {
         return E::Function("Q", {}, 4,
                            E::I(1) + swf::StoreRegister(3) + Action::Pop + E::I(2) +
                                swf::StoreRegister(2) + Action::Pop);
     }},
    {"ConstantExpressionIsInsertedAtEachUse", "const N = 3 + 4;", "i := N; j := N",
     [](E& e) {
         return MergePushes(e.N("i") + E::I(3) + E::I(4)) + Action::Add2 + SetVariable +
                MergePushes(e.N("j") + E::I(3) + E::I(4)) + Action::Add2 + SetVariable;
     }},
    {"ConstantValueSeesTheEarlierSymbolOfItsName", "const Y = 1; Y = Y + 1;", "i := Y",
     [](E& e) { return MergePushes(e.N("i") + E::I(1) + E::I(1)) + Action::Add2 + SetVariable; }},
    // Constant arrays are timeline variables set up before the main block; the set-up pushes
    // are not merged and the last element is pushed first.
    {"ConstantArraySetUpAndUse", "const A: array[0..2] of Integer = (1, 2, 3);", "i := A[1]",
     [](E& e) {
         return e.N("A") + E::I(3) + E::I(2) + E::I(1) + E::I(3) + Action::InitArray + SetVariable +
                MergePushes(e.N("i") + e.V("A") + E::I(1) + GetMember) + SetVariable;
     }},
    {"NestedConstantArray", "const M: array[0..1, 0..1] of Integer = ((1, 2), (3, 4));", "",
     [](E& e) {
         return e.N("M") + E::I(4) + E::I(3) + E::I(2) + Action::InitArray + E::I(2) + E::I(1) +
                E::I(2) + Action::InitArray + E::I(2) + Action::InitArray + SetVariable;
     }},
    {"DoubleAndStringConstantArrays",
     "const F: array[1..2] of Double = (1.5, 2);\n"
     "  W: array[0..1] of String = ('ab', 'c');",
     "",
     [](E& e) {
         return e.N("F") + E::I(2) + E::D(1.5) + E::I(2) + Action::InitArray + SetVariable +
                e.N("W") + e.N("c") + e.N("ab") + E::I(2) + Action::InitArray + SetVariable;
     }},
    // The open type itself gets the bounds, so a variable declared with it afterwards gets
    // three inner Arrays.
    {"OpenConstantFixesTheSharedArrayType",
     "type T2 = array of array[0..1] of Integer;\n"
     "const A: T2 = ((1, 2), (3, 4), (5, 6));\nvar v: T2;",
     "",
     [](E& e) {
         return MergePushes(e.N("v") + e.NewArray(0) + e.NewArray(0) + e.NewArray(0) +
                            e.NewArray(3)) +
                SetVariable + e.N("A") + E::I(6) + E::I(5) + E::I(2) + Action::InitArray + E::I(4) +
                E::I(3) + E::I(2) + Action::InitArray + E::I(2) + E::I(1) + E::I(2) +
                Action::InitArray + E::I(3) + Action::InitArray + SetVariable;
     }},
    {"OpenConstantArrayTakesItsCount", "const OA: array of Integer = (7, 8);", "",
     [](E& e) {
         return e.N("OA") + E::I(8) + E::I(7) + E::I(2) + Action::InitArray + SetVariable;
     }},
    {"ConstantArrayElementsAreExpressions", "const A: array[0..1] of Integer = (1 + 2, -3);", "",
     [](E& e) {
         return e.N("A") + E::I(-3) + E::I(1) + E::I(2) + Action::Add2 + E::I(2) +
                Action::InitArray + SetVariable;
     }},
};

INSTANTIATE_TEST_SUITE_P(Declarations, CodeTest, ::testing::ValuesIn(DeclarationCases), CaseName);

// ---- operators ----
// The expressions are traced through the conversion functions, which add no code, so the
// expression's own code is seen without the merging an assignment applies.

std::string Traced(const std::string& code) {
    return code + Trace;
}

const CodeCase OperatorCases[] = {
    {"StringPlusString", "", "trace('ab' + 'c')",
     [](E& e) { return Traced(e.N("ab") + e.N("c") + Action::StringAdd); }},
    {"CharPlusCharIsAString", "", "trace('a' + 'b')",
     [](E& e) { return Traced(e.N("a") + e.N("b") + Action::StringAdd); }},
    {"CharPlusString", "", "trace(c + s)",
     [](E& e) { return Traced(e.V("c") + e.V("s") + Action::StringAdd); }},
    {"AddIsNotFolded", "", "trace(IntToStr(2 + 3))",
     [](E&) { return Traced(E::I(2) + E::I(3) + Action::Add2); }},
    {"Sub", "", "trace(IntToStr(7 - 2))", [](E&) { return Traced(E::I(7) + E::I(2) + Subtract); }},
    {"Mul", "", "trace(IntToStr(7 * 2))",
     [](E&) { return Traced(E::I(7) + E::I(2) + Action::Multiply); }},
    {"SlashIsDouble", "", "trace(FloatToStr(7 / 2))",
     [](E&) { return Traced(E::I(7) + E::I(2) + Action::Divide); }},
    {"DivTruncates", "", "trace(IntToStr(7 div 2))",
     [](E&) { return Traced(E::I(7) + E::I(2) + Action::Divide + Action::ToInteger); }},
    {"Mod", "", "trace(IntToStr(7 mod 2))",
     [](E&) { return Traced(E::I(7) + E::I(2) + Action::Modulo); }},
    {"ShiftsByWord", "", "trace(IntToStr(k shl 1 + k shri 2 + k shr 3))",
     [](E& e) {
         return Traced(e.V("k") + E::I(1) + Action::BitLShift + e.V("k") + E::I(2) +
                       Action::BitRShift + Action::Add2 + e.V("k") + E::I(3) + Action::BitURShift +
                       Action::Add2);
     }},
    {"ShiftsBySymbol", "", "trace(IntToStr(k << 1 + k >> 2 + k >>> 3))",
     [](E& e) {
         return Traced(e.V("k") + E::I(1) + Action::BitLShift + e.V("k") + E::I(2) +
                       Action::BitRShift + Action::Add2 + e.V("k") + E::I(3) + Action::BitURShift +
                       Action::Add2);
     }},
    {"IntegerAndOrXor", "", "trace(IntToStr(i and j or k xor 1))",
     [](E& e) {
         return Traced(e.V("i") + e.V("j") + Action::BitAnd + e.V("k") + Action::BitOr + E::I(1) +
                       Action::BitXor);
     }},
    {"BooleanAnd", "", "trace(BoolToStr(p and q))",
     [](E& e) { return Traced(e.V("p") + e.V("q") + Action::And); }},
    {"BooleanOr", "", "trace(BoolToStr(p or q))",
     [](E& e) { return Traced(e.V("p") + e.V("q") + Action::Or); }},
    {"BooleanXor", "", "trace(BoolToStr(p xor q))",
     [](E& e) { return Traced(e.V("p") + e.V("q") + Action::Equals2 + Action::Not); }},
    {"Equal", "", "trace(BoolToStr(1 = 2))",
     [](E&) { return Traced(E::I(1) + E::I(2) + Action::Equals2); }},
    {"NotEqual", "", "trace(BoolToStr(1 <> 2))",
     [](E&) { return Traced(E::I(1) + E::I(2) + Action::Equals2 + Action::Not); }},
    {"Greater", "", "trace(BoolToStr(1 > 2))",
     [](E&) { return Traced(E::I(1) + E::I(2) + Action::Greater); }},
    {"Less", "", "trace(BoolToStr(1 < 2))",
     [](E&) { return Traced(E::I(1) + E::I(2) + Action::Less2); }},
    {"GreaterOrEqual", "", "trace(BoolToStr(1 >= 2))",
     [](E&) { return Traced(E::I(1) + E::I(2) + Action::Less2 + Action::Not); }},
    {"LessOrEqual", "", "trace(BoolToStr(1 <= 2))",
     [](E&) { return Traced(E::I(1) + E::I(2) + Action::Greater + Action::Not); }},
    {"IntegerLessThanDouble", "", "trace(BoolToStr(1 < 2.5))",
     [](E&) { return Traced(E::I(1) + E::D(2.5) + Action::Less2); }},
    {"BooleansAreOrdered", "", "trace(BoolToStr(TRUE > FALSE))",
     [](E&) { return Traced(E::B(true) + E::B(false) + Action::Greater); }},
    {"StringEqualsString", "", "trace(BoolToStr(s = 'ab'))",
     [](E& e) { return Traced(e.V("s") + e.N("ab") + Action::Equals2); }},
    {"ObjectEqualsNil", "", "trace(BoolToStr(o = nil))",
     [](E& e) { return Traced(e.V("o") + E::Null() + Action::Equals2); }},
    {"IntegerPlusDoubleIsDouble", "", "trace(FloatToStr(1 + d) + FloatToStr(d * 2))",
     [](E& e) {
         return Traced(E::I(1) + e.V("d") + Action::Add2 + e.V("d") + E::I(2) + Action::Multiply +
                       Action::StringAdd);
     }},
    {"MultiplicationBindsTighter", "", "trace(IntToStr(1 + 2 * 3))",
     [](E&) { return Traced(E::I(1) + E::I(2) + E::I(3) + Action::Multiply + Action::Add2); }},
    {"LeftAssociative", "", "trace(IntToStr(8 - 2 - 1))",
     [](E&) { return Traced(E::I(8) + E::I(2) + Subtract + E::I(1) + Subtract); }},
    {"ComparisonsChainLeftToRight", "", "trace(BoolToStr(p = q = r))",
     [](E& e) {
         return Traced(e.V("p") + e.V("q") + Action::Equals2 + e.V("r") + Action::Equals2);
     }},
    {"NotTakesTheWholeConjunction", "", "trace(BoolToStr(not p and q))",
     [](E& e) { return Traced(e.V("p") + e.V("q") + Action::And + Action::Not); }},
    {"NotTakesTheWholeComparison", "", "trace(BoolToStr(not k > 3))",
     [](E& e) { return Traced(e.V("k") + E::I(3) + Action::Greater + Action::Not); }},
    {"NotOfIntegerMergesTheMinusOne", "", "trace(IntToStr(not 5))",
     [](E&) { return Traced(MergePushes(E::I(5) + E::I(-1)) + Action::BitXor); }},
    {"NotOfIntegerVariable", "", "trace(IntToStr(not k))",
     [](E& e) { return Traced(e.V("k") + E::I(-1) + Action::BitXor); }},
    {"NotOfBoolean", "", "trace(BoolToStr(not TRUE))",
     [](E&) { return Traced(E::B(true) + Action::Not); }},
    {"NegativeLiteralFolds", "", "trace(IntToStr(-5))", [](E&) { return Traced(E::I(-5)); }},
    {"NegatedParenthesisFolds", "", "trace(IntToStr(-(5)))", [](E&) { return Traced(E::I(-5)); }},
    {"DoubleNegationFolds", "", "trace(IntToStr(-(-5)))", [](E&) { return Traced(E::I(5)); }},
    {"NegatingTheSmallestIntegerKeepsIt", "", "trace(IntToStr(-$80000000))",
     [](E&) { return Traced(E::I(std::numeric_limits<std::int32_t>::min())); }},
    {"NegatedVariable", "", "trace(IntToStr(-k))",
     [](E& e) { return Traced(E::I(0) + e.V("k") + Subtract); }},
    {"NegatedDoubleIsNotFolded", "", "trace(FloatToStr(-2.5))",
     [](E&) { return Traced(E::I(0) + E::D(2.5) + Subtract); }},
    {"NegationBindsToOneFactor", "", "trace(IntToStr(-k * 2))",
     [](E& e) { return Traced(E::I(0) + e.V("k") + Subtract + E::I(2) + Action::Multiply); }},
    {"FoldedNegationTimesTwo", "", "trace(IntToStr(-5 * 2))",
     [](E&) { return Traced(E::I(-5) + E::I(2) + Action::Multiply); }},
    {"UnaryPlusAddsNothing", "", "trace(IntToStr(+k))", [](E& e) { return Traced(e.V("k")); }},
};

INSTANTIATE_TEST_SUITE_P(Operators, CodeTest, ::testing::ValuesIn(OperatorCases), CaseName);

// ---- operands, literals and built-in functions ----

constexpr const char* Arrays = "var a: array[1..3] of Integer; z: array[0..2] of Integer;\n"
                               "  dyn: array of Integer; m: array[0..1, 0..2] of Integer;\n"
                               "  n: array[1..2, 1..3] of Integer;";

// The creation code of the variables declared by Arrays.
std::string ArraysCode(E& e) {
    return e.EmptyArrayVariable("a") + e.EmptyArrayVariable("z") + e.EmptyArrayVariable("dyn") +
           MergePushes(e.N("m") + e.NewArray(0) + e.NewArray(0) + e.NewArray(2)) + SetVariable +
           MergePushes(e.N("n") + e.NewArray(0) + e.NewArray(0) + e.NewArray(2)) + SetVariable;
}

const CodeCase OperandCases[] = {
    {"Nil", "", "o := nil", [](E& e) { return MergePushes(e.N("o") + E::Null()) + SetVariable; }},
    {"TwoCharacterLiteral", "", "trace('xy')", [](E& e) { return Traced(e.N("xy")); }},
    {"EmptyLiteralIsAString", "", "trace('')", [](E& e) { return Traced(e.N("")); }},
    {"CharacterCode", "", "c := #65",
     [](E& e) { return MergePushes(e.N("c") + e.N("A")) + SetVariable; }},
    {"DoubleLiteral", "", "trace(FloatToStr(1.5))", [](E&) { return Traced(E::D(1.5)); }},
    {"PointWithoutDigitsIsDouble", "", "trace(FloatToStr(1.))",
     [](E&) { return Traced(E::D(1.0)); }},
    {"DecimalFractionsAreConvertedExactly", "",
     "trace(FloatToStr(0.1) + FloatToStr(123.456) + FloatToStr(2.718281828459045) + "
     "FloatToStr(0.30000000000000004))",
     [](E&) {
         return Traced(E::D(0.1) + E::D(123.456) + Action::StringAdd + E::D(2.718281828459045) +
                       Action::StringAdd + E::D(0.30000000000000004) + Action::StringAdd);
     }},
    {"NegatedZero", "", "trace(IntToStr(-0) + FloatToStr(-0.0))",
     [](E&) { return Traced(E::I(0) + E::I(0) + E::D(0.0) + Subtract + Action::StringAdd); }},
    {"LargestInteger", "", "trace(IntToStr(2147483647))",
     [](E&) { return Traced(E::I(2147483647)); }},
    {"HexadecimalIsABitPattern", "", "trace(IntToStr($FFFFFFFF) + IntToStr($7f))",
     [](E&) { return Traced(E::I(-1) + E::I(127) + Action::StringAdd); }},
    {"ConversionsAddNoCode", "", "trace(IntToStr(k) + FloatToStr(d) + BoolToStr(p))",
     [](E& e) {
         return Traced(e.V("k") + e.V("d") + Action::StringAdd + e.V("p") + Action::StringAdd);
     }},
    {"Trunc", "", "trace(IntToStr(Trunc(d)))",
     [](E& e) { return Traced(e.V("d") + Action::ToInteger); }},
    {"Copy", "", "trace(Copy(s, 2, 3))",
     [](E& e) { return Traced(e.V("s") + E::I(2) + E::I(3) + Action::MBStringExtract); }},
    {"LengthOfString", "", "trace(IntToStr(Length(s)))",
     [](E& e) { return Traced(e.V("s") + Action::MBStringLength); }},
    {"LengthOfArray", Arrays, "trace(IntToStr(Length(a)))",
     [](E& e) { return ArraysCode(e) + Traced(e.V("a") + e.N("length") + GetMember); }},
    {"ArrayLengthSuffix", Arrays, "trace(IntToStr(a.length))",
     [](E& e) { return ArraysCode(e) + Traced(e.V("a") + e.N("length") + GetMember); }},
    {"Ord", "", "trace(IntToStr(Ord(c)))",
     [](E& e) { return Traced(e.V("c") + Action::MBCharToAscii); }},
    {"Chr", "", "c := Chr(k)",
     [](E& e) { return MergePushes(e.N("c") + e.V("k")) + Action::MBAsciiToChar + SetVariable; }},
    {"AbsSkipsTheNegationOfAPositiveValue", "", "trace(IntToStr(Abs(k)))",
     [](E& e) {
         return Traced(e.V("k") + Action::PushDuplicate + E::I(0) + Action::Greater +
                       swf::JumpIf(10) + E::I(0) + Action::StackSwap + Subtract);
     }},
    {"AbsOfDouble", "", "trace(FloatToStr(Abs(2.5)))",
     [](E&) {
         return Traced(E::D(2.5) + Action::PushDuplicate + E::I(0) + Action::Greater +
                       swf::JumpIf(10) + E::I(0) + Action::StackSwap + Subtract);
     }},
    {"HighAndLowOfAStaticArrayAreItsBounds", Arrays, "trace(IntToStr(Low(a)) + IntToStr(High(a)))",
     [](E& e) { return ArraysCode(e) + Traced(E::I(1) + E::I(3) + Action::StringAdd); }},
    {"HighOfAnOpenArrayReadsItsLength", Arrays, "trace(IntToStr(High(dyn)))",
     [](E& e) {
         return ArraysCode(e) + Traced(e.V("dyn") + e.N("length") + GetMember + Action::Decrement);
     }},
    {"LowOfAnOpenArrayIsZero", Arrays, "trace(IntToStr(Low(dyn)))",
     [](E& e) { return ArraysCode(e) + Traced(E::I(0)); }},
    {"StringIndexCallsCharAtOfTheIndexLessOne", "", "trace(s[1] + '')",
     [](E& e) {
         return Traced(MergePushes(E::I(1) + E::I(1) + Subtract + E::I(1) + e.V("s") +
                                   e.N("charAt") + Action::CallMethod) +
                       e.N("") + Action::StringAdd);
     }},
    {"StringIndexZeroIsCharAtMinusOne", "", "trace(s[0] + '')",
     [](E& e) {
         return Traced(MergePushes(E::I(0) + E::I(1) + Subtract + E::I(1) + e.V("s") +
                                   e.N("charAt") + Action::CallMethod) +
                       e.N("") + Action::StringAdd);
     }},
    {"HighOfALocalOpenArrayReadsItsRegister",
     "procedure Q; var v: array of Integer; begin trace(IntToStr(High(v))) end;", "",
     [](E& e) {
         return E::Function("Q", {}, 3,
                            MergePushes(e.NewArray(0)) + swf::StoreRegister(2) + Action::Pop +
                                E::R(2) + e.N("length") + GetMember + Action::Decrement + Trace);
     }},
    {"StringParameterIndex", "procedure Q(v: String); begin trace(v[1] + '') end;", "",
     [](E& e) {
         return E::Function(
             "Q", {{2, "v"}}, 3,
             MergePushes(E::I(1) + E::I(1) + Subtract + E::I(1) + E::R(2) + e.N("charAt")) +
                 Action::CallMethod + e.N("") + Action::StringAdd + Trace);
     }},
    {"StringIndexByVariable", "", "trace(s[k] + '')",
     [](E& e) {
         return Traced(MergePushes(e.V("k") + E::I(1) + Subtract + E::I(1) + e.V("s") +
                                   e.N("charAt") + Action::CallMethod) +
                       e.N("") + Action::StringAdd);
     }},
    {"IndexFromOneSubtractsTheLowBound", Arrays, "trace(IntToStr(a[2]))",
     [](E& e) {
         return ArraysCode(e) + Traced(e.V("a") + E::I(2) + E::I(1) + Subtract + GetMember);
     }},
    {"IndexFromZeroSubtractsNothing", Arrays, "trace(IntToStr(z[k]))",
     [](E& e) { return ArraysCode(e) + Traced(e.V("z") + e.V("k") + GetMember); }},
    {"TwoIndexesInOneBracket", Arrays, "trace(IntToStr(m[1, 2]))",
     [](E& e) {
         return ArraysCode(e) + Traced(e.V("m") + E::I(1) + GetMember + E::I(2) + GetMember);
     }},
    {"TwoIndexesFromOne", Arrays, "trace(IntToStr(n[2, 3]))",
     [](E& e) {
         return ArraysCode(e) + Traced(e.V("n") + E::I(2) + E::I(1) + Subtract + GetMember +
                                       E::I(3) + E::I(1) + Subtract + GetMember);
     }},
    {"NegativeLowBound", "const L = -1;\nvar b: array[L..1] of Integer;", "trace(IntToStr(b[0]))",
     [](E& e) {
         return e.EmptyArrayVariable("b") +
                Traced(e.V("b") + E::I(0) + E::I(-1) + Subtract + GetMember);
     }},
    {"ArrayLiteralPushesTheLastElementFirst", Arrays, "z := [1, 2, 3]",
     [](E& e) {
         return ArraysCode(e) + MergePushes(e.N("z") + E::I(3) + E::I(2) + E::I(1) + E::I(3)) +
                Action::InitArray + SetVariable;
     }},
    {"ArrayLiteralWithTrailingComma", Arrays, "z := [1, 2, 3,]",
     [](E& e) {
         return ArraysCode(e) + MergePushes(e.N("z") + E::I(3) + E::I(2) + E::I(1) + E::I(3)) +
                Action::InitArray + SetVariable;
     }},
    {"OpenArrayLiteral", Arrays, "dyn := [5]",
     [](E& e) {
         return ArraysCode(e) + MergePushes(e.N("dyn") + E::I(5) + E::I(1)) + Action::InitArray +
                SetVariable;
     }},
    {"NestedArrayLiteral", Arrays, "m := [[1, 2, 3], [4, 5, 6]]",
     [](E& e) {
         return ArraysCode(e) +
                MergePushes(e.N("m") + E::I(6) + E::I(5) + E::I(4) + E::I(3) + Action::InitArray +
                            E::I(3) + E::I(2) + E::I(1) + E::I(3) + Action::InitArray + E::I(2) +
                            Action::InitArray) +
                SetVariable;
     }},
};

INSTANTIATE_TEST_SUITE_P(Operands, CodeTest, ::testing::ValuesIn(OperandCases), CaseName);

// ---- assignments ----

// `name := value` for a program-level variable and an integer value: 11 bytes.
std::string SetTo(E& e, std::string_view name, std::int32_t value) {
    return MergePushes(e.N(name) + E::I(value)) + SetVariable;
}

const CodeCase AssignmentCases[] = {
    {"GlobalIsOneMergedPushAndSetVariable", "", "x := 5",
     [](E& e) { return MergePushes(e.N("x") + E::I(5)) + SetVariable; }},
    {"GlobalFromGlobal", "", "i := j",
     [](E& e) { return MergePushes(e.N("i") + e.V("j")) + SetVariable; }},
    {"IntegerIntoDouble", "", "d := 1",
     [](E& e) { return MergePushes(e.N("d") + E::I(1)) + SetVariable; }},
    {"Boolean", "", "p := TRUE",
     [](E& e) { return MergePushes(e.N("p") + E::B(true)) + SetVariable; }},
    {"StringSumMergesWithTheName", "", "s := 'ab' + 'c'",
     [](E& e) {
         return MergePushes(e.N("s") + e.N("ab") + e.N("c")) + Action::StringAdd + SetVariable;
     }},
    // A parameter takes its one bracket in the statement's own index step.
    {"ElementOfAnArrayParameter", "procedure Q(v: array of Integer); begin v[1] := 2 end;", "",
     [](E&) {
         return E::Function("Q", {{2, "v"}}, 3,
                            MergePushes(E::R(2) + E::I(1) + E::I(2)) + SetMember);
     }},
    {"LocalInARegister", "procedure Q; var x, y: Integer; begin x := 5 end;", "",
     [](E&) { return E::Function("Q", {}, 4, E::I(5) + swf::StoreRegister(3) + Action::Pop); }},
    {"Parameter", "procedure Q(n: Integer); begin n := 5 end;", "",
     [](E&) {
         return E::Function("Q", {{2, "n"}}, 3, E::I(5) + swf::StoreRegister(2) + Action::Pop);
     }},
    // The whole statement is merged, so the index pushes join.
    {"ElementFromOneSubtractsTheLowBound", Arrays, "a[2] := 1",
     [](E& e) {
         return ArraysCode(e) + MergePushes(e.V("a") + E::I(2) + E::I(1) + Subtract + E::I(1)) +
                SetMember;
     }},
    {"ElementOfTwoDimensions", Arrays, "m[1, 2] := 7",
     [](E& e) {
         return ArraysCode(e) + MergePushes(e.V("m") + E::I(1) + GetMember + E::I(2) + E::I(7)) +
                SetMember;
     }},
};

INSTANTIATE_TEST_SUITE_P(Assignments, CodeTest, ::testing::ValuesIn(AssignmentCases), CaseName);

// ---- properties of external classes ----

constexpr const char* Button = "type TH = procedure of object;\n"
                               "  TBtn = external class(flash.Btn) property OnPress: TH;\n"
                               "    property Text: String; property [] : Integer; end;\n"
                               "var btn: TBtn;";

const CodeCase PropertyCases[] = {
    {"NilRemovesAnEventProperty", Button, "btn.OnPress := nil",
     [](E& e) { return MergePushes(e.V("btn") + e.N("OnPress")) + Action::Delete; }},
    {"PropertyStore", Button, "btn.Text := 'a'",
     [](E& e) { return MergePushes(e.V("btn") + e.N("Text") + e.N("a")) + SetMember; }},
    {"PropertyRead", Button, "trace(btn.Text)",
     [](E& e) { return e.V("btn") + e.N("Text") + GetMember + Trace; }},
    {"IndexPropertyStore", Button, "btn[3] := 5",
     [](E& e) { return MergePushes(e.V("btn") + E::I(3) + E::I(5)) + SetMember; }},
    {"IndexPropertyRead", Button, "trace(IntToStr(btn[2]))",
     [](E& e) { return e.V("btn") + E::I(2) + GetMember + Trace; }},
};

INSTANTIATE_TEST_SUITE_P(Properties, CodeTest, ::testing::ValuesIn(PropertyCases), CaseName);

// ---- statements ----

const CodeCase StatementCases[] = {
    {"EmptyStatements", "", "; ;", [](E&) { return std::string(); }},
    {"IfWithEmptyThenBranchesOverNothing", "", "if p then ;",
     [](E& e) { return e.V("p") + Action::Not + swf::JumpIf(0); }},
    {"IfElse", "", "if p then i := 1 else i := 2",
     [](E& e) {
         return e.V("p") + Action::Not + swf::JumpIf(16) + SetTo(e, "i", 1) + swf::Jump(11) +
                SetTo(e, "i", 2);
     }},
    {"ElseBindsToTheInnerIf", "", "if p then if q then i := 1 else i := 2",
     [](E& e) {
         return e.V("p") + Action::Not + swf::JumpIf(39) + e.V("q") + Action::Not +
                swf::JumpIf(16) + SetTo(e, "i", 1) + swf::Jump(11) + SetTo(e, "i", 2);
     }},
    {"IfWithEmptyElseJumpsOverNothing", "", "if p then i := 1 else ;",
     [](E& e) {
         return e.V("p") + Action::Not + swf::JumpIf(16) + SetTo(e, "i", 1) + swf::Jump(0);
     }},
    {"CompoundConcatenates", "", "begin ; i := 1; ; j := 2 end",
     [](E& e) { return SetTo(e, "i", 1) + SetTo(e, "j", 2); }},
    // No Jump follows the statement of the last labelled arm before END.
    {"CaseWithoutElse", "", "case k of 1: i := 1; 2: i := 2; end",
     [](E& e) {
         return e.V("k") + Action::PushDuplicate + E::I(1) + Action::Equals2 + Action::Not +
                swf::JumpIf(16) + SetTo(e, "i", 1) + swf::Jump(27) + Action::PushDuplicate +
                E::I(2) + Action::Equals2 + Action::Not + swf::JumpIf(11) + SetTo(e, "i", 2) +
                Action::Pop;
     }},
    {"CaseWithElse", "", "case k of 1: i := 1; else i := 3 end",
     [](E& e) {
         return e.V("k") + Action::PushDuplicate + E::I(1) + Action::Equals2 + Action::Not +
                swf::JumpIf(16) + SetTo(e, "i", 1) + swf::Jump(11) + SetTo(e, "i", 3) + Action::Pop;
     }},
    {"CaseElseWithSemicolon", "", "case k of 1: i := 1; else i := 3; end",
     [](E& e) {
         return e.V("k") + Action::PushDuplicate + E::I(1) + Action::Equals2 + Action::Not +
                swf::JumpIf(16) + SetTo(e, "i", 1) + swf::Jump(11) + SetTo(e, "i", 3) + Action::Pop;
     }},
    {"CaseWithAnEmptyElse", "", "case k of 1: i := 1; else ; end",
     [](E& e) {
         return e.V("k") + Action::PushDuplicate + E::I(1) + Action::Equals2 + Action::Not +
                swf::JumpIf(11) + SetTo(e, "i", 1) + Action::Pop;
     }},
    {"CaseWithoutArms", "", "case k of end", [](E& e) { return e.V("k") + Action::Pop; }},
    {"CaseOnStrings", "", "case s of 'ab': i := 1; end",
     [](E& e) {
         return e.V("s") + Action::PushDuplicate + e.N("ab") + Action::Equals2 + Action::Not +
                swf::JumpIf(11) + SetTo(e, "i", 1) + Action::Pop;
     }},
    {"CaseLabelIsAnExpression", "", "case k of j + 1: i := 1; end",
     [](E& e) {
         return e.V("k") + Action::PushDuplicate + e.V("j") + E::I(1) + Action::Add2 +
                Action::Equals2 + Action::Not + swf::JumpIf(11) + SetTo(e, "i", 1) + Action::Pop;
     }},
    {"ForTo", "", "for i := 1 to 3 do j := i",
     [](E& e) {
         return SetTo(e, "i", 1) + MergePushes(E::I(3) + e.N("i")) + Action::GetVariable +
                Action::Less2 + swf::JumpIf(24) + MergePushes(e.N("j") + e.V("i")) + SetVariable +
                MergePushes(e.N("i") + e.V("i")) + Action::Increment + SetVariable + swf::Jump(-41);
     }},
    {"ForDownTo", "", "for i := 3 downto 1 do ;",
     [](E& e) {
         return SetTo(e, "i", 3) + MergePushes(E::I(1) + e.N("i")) + Action::GetVariable +
                Action::Greater + swf::JumpIf(15) + MergePushes(e.N("i") + e.V("i")) +
                Action::Decrement + SetVariable + swf::Jump(-32);
     }},
    {"ForReadsTheLimitEveryTime", "", "for i := 1 to k do ;",
     [](E& e) {
         return SetTo(e, "i", 1) + e.V("k") + e.V("i") + Action::Less2 + swf::JumpIf(15) +
                MergePushes(e.N("i") + e.V("i")) + Action::Increment + SetVariable + swf::Jump(-33);
     }},
    {"ForOverALocal", "procedure Q; var n: Integer; begin for n := 1 to 2 do ; end;", "",
     [](E&) {
         return E::Function("Q", {}, 3,
                            E::I(1) + swf::StoreRegister(2) + Action::Pop +
                                MergePushes(E::I(2) + E::R(2)) + Action::Less2 + swf::JumpIf(16) +
                                E::R(2) + Action::Increment + swf::StoreRegister(2) + Action::Pop +
                                swf::Jump(-32));
     }},
    {"While", "", "while p do i := 1",
     [](E& e) {
         return e.V("p") + Action::Not + swf::JumpIf(16) + SetTo(e, "i", 1) + swf::Jump(-28);
     }},
    {"WhileWithEmptyBody", "", "while p do ;",
     [](E& e) { return e.V("p") + Action::Not + swf::JumpIf(5) + swf::Jump(-17); }},
    {"RepeatWithEmptyBody", "", "repeat until p",
     [](E& e) { return e.V("p") + Action::Not + swf::JumpIf(-12); }},
    {"Repeat", "", "repeat i := 1; until p",
     [](E& e) { return SetTo(e, "i", 1) + e.V("p") + Action::Not + swf::JumpIf(-23); }},
    {"IncPushesTheNameTwice", "", "inc(k)",
     [](E& e) {
         return MergePushes(e.N("k") + e.N("k")) + Action::GetVariable + Action::Increment +
                SetVariable;
     }},
    {"Dec", "", "dec(k)",
     [](E& e) {
         return MergePushes(e.N("k") + e.N("k")) + Action::GetVariable + Action::Decrement +
                SetVariable;
     }},
    {"IncByAnAmount", "", "inc(k, 5)",
     [](E& e) { return MergePushes(e.N("k") + e.V("k") + E::I(5)) + Action::Add2 + SetVariable; }},
    {"DecByAVariable", "", "dec(k, j)",
     [](E& e) { return MergePushes(e.N("k") + e.V("k") + e.V("j")) + Subtract + SetVariable; }},
    {"IncOfAnElement", Arrays, "inc(a[1])",
     [](E& e) {
         const std::string element = e.V("a") + E::I(1) + E::I(1) + Subtract;
         return ArraysCode(e) + MergePushes(element + element + GetMember) + Action::Increment +
                SetMember;
     }},
    {"IncOfALocal", "procedure Q; var n: Integer; begin inc(n); inc(n, 2) end;", "",
     [](E&) {
         return E::Function("Q", {}, 3,
                            E::R(2) + Action::Increment + swf::StoreRegister(2) + Action::Pop +
                                MergePushes(E::R(2) + E::I(2)) + Action::Add2 +
                                swf::StoreRegister(2) + Action::Pop);
     }},
    {"Sort", Arrays, "sort(z)",
     [](E& e) {
         return ArraysCode(e) + MergePushes(E::I(16) + E::I(1) + e.V("z") + e.N("sort")) +
                Action::CallMethod + Action::Pop;
     }},
    {"Trace", "", "trace(s)", [](E& e) { return e.V("s") + Trace; }},
    {"ExitFromAProcedure", "procedure Q; begin exit end;", "",
     [](E&) { return E::Function("Q", {}, 2, E::Undefined() + Action::Return); }},
    {"ExitFromAFunctionReturnsItsResult", "function F: Integer; begin exit end;", "",
     [](E&) {
         return E::Function("F", {}, 3, E::R(2) + Action::Return + E::R(2) + Action::Return);
     }},
    // EXIT inside a CASE arm first pops the selector that the CASE keeps on the stack, one
    // Pop per enclosing CASE of the routine.
    {"ExitInACaseArmPopsTheSelector", "procedure Q(k: Integer); begin case k of 1: exit; end; end;",
     "",
     [](E&) {
         return E::Function("Q", {{2, "k"}}, 3,
                            E::R(2) + Action::PushDuplicate + E::I(1) + Action::Equals2 +
                                Action::Not + swf::JumpIf(6) + Action::Pop + E::Undefined() +
                                Action::Return + Action::Pop);
     }},
    {"ExitInNestedCasesPopsBothSelectors",
     "procedure Q(k: Integer); begin case k of 1: case k of 2: exit; end; end; end;", "",
     [](E&) {
         const std::string inner = E::R(2) + Action::PushDuplicate + E::I(2) + Action::Equals2 +
                                   Action::Not + swf::JumpIf(7) + Action::Pop + Action::Pop +
                                   E::Undefined() + Action::Return + Action::Pop;
         return E::Function("Q", {{2, "k"}}, 3,
                            E::R(2) + Action::PushDuplicate + E::I(1) + Action::Equals2 +
                                Action::Not + swf::JumpIf(29) + inner + Action::Pop);
     }},
    {"ExitInACaseElsePopsTheSelector",
     "procedure Q(k: Integer); begin case k of 1: ; else exit end; end;", "",
     [](E&) {
         return E::Function("Q", {{2, "k"}}, 3,
                            E::R(2) + Action::PushDuplicate + E::I(1) + Action::Equals2 +
                                Action::Not + swf::JumpIf(5) + swf::Jump(6) + Action::Pop +
                                E::Undefined() + Action::Return + Action::Pop);
     }},
    {"ExitInAFunctionCaseReturnsTheResult",
     "function F(k: Integer): Integer; begin case k of 1: exit; end; end;", "",
     [](E&) {
         return E::Function("F", {{2, "k"}}, 4,
                            E::R(2) + Action::PushDuplicate + E::I(1) + Action::Equals2 +
                                Action::Not + swf::JumpIf(7) + Action::Pop + E::R(3) +
                                Action::Return + Action::Pop + E::R(3) + Action::Return);
     }},
    {"ExitAfterACaseDoesNotPop", "procedure Q(k: Integer); begin case k of 1: ; end; exit end;", "",
     [](E&) {
         return E::Function("Q", {{2, "k"}}, 3,
                            E::R(2) + Action::PushDuplicate + E::I(1) + Action::Equals2 +
                                Action::Not + swf::JumpIf(0) + Action::Pop + E::Undefined() +
                                Action::Return);
     }},
};

INSTANTIATE_TEST_SUITE_P(Statements, CodeTest, ::testing::ValuesIn(StatementCases), CaseName);

// ---- user classes: method bodies and member access ----

// The top-level functions of a piece of code by name, and the code outside them.
struct SplitCode {
    std::vector<std::pair<std::string, std::string>> functions; // name, body
    std::string outside;
};

SplitCode SplitFunctions(std::string_view code) {
    SplitCode out;
    size_t at = 0;
    while (at < code.size()) {
        const unsigned char op = static_cast<unsigned char>(code[at]);
        size_t size = 1;
        if (op >= 0x80) size = 3 + U16At(code, at + 1);
        if (op == static_cast<unsigned char>(Action::DefineFunction2)) {
            const std::string_view header = code.substr(at + 3, size - 3);
            const std::string name(header.substr(0, header.find('\0')));
            const unsigned bodySize = U16At(header, header.size() - 2);
            out.functions.emplace_back(name, std::string(code.substr(at + size, bodySize)));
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
    for (const auto& [function, body] : SplitFunctions(compiled.code).functions)
        if (function == name) return body;
    ADD_FAILURE() << "no function " << name << "\n" << ActionListing(compiled.movie);
    return {};
}

constexpr const char* ClassDeclarations =
    "type TA = array[0..2] of Integer;\n"
    "  T = class f: Integer; txt: String; Name: String; items: array[0..2] of Integer;\n"
    "    vals: array of Integer; va: TA; procedure M; constructor Create; end;\n"
    "var obj: T; ts: array[0..1] of T;\n"
    "constructor T.Create; begin end;\n";

struct ClassCase {
    const char* name;
    const char* method;     // the body of T.M
    const char* statements; // the main block
    std::string (*methodBody)(Expected&);
    std::string (*mainBlock)(Expected&); // after the creation of ts
};

void PrintTo(const ClassCase& c, std::ostream* out) {
    *out << c.name;
}

class ClassCodeTest : public ::testing::TestWithParam<ClassCase> {};

TEST_P(ClassCodeTest, Bytes) {
    const ClassCase& c = GetParam();
    const std::string text = std::string("program P;\n") + Scalars + ClassDeclarations +
                             "procedure T.M; begin " + c.method + " end;\nbegin\n" + c.statements +
                             "\nend.\n";
    Compiled compiled;
    try {
        compiled = CompileProgram(text);
    } catch (const CompilerException& error) {
        FAIL() << error.what() << " at " << error.Line << ":" << error.Column << "\n" << text;
    }
    Expected e(compiled.pool);
    const std::string method = c.methodBody(e);
    const std::string outside =
        MergePushes(e.N("ts") + e.NewArray(0)) + SetVariable + c.mainBlock(e);
    EXPECT_EQ(e.Pool().Entries(), compiled.pool)
        << "the expected code pushes names the compiler did not pool";
    EXPECT_EQ(BodyOf(compiled, "T$M"), method) << ActionListing(compiled.movie);
    EXPECT_EQ(SplitFunctions(compiled.code).outside, outside) << ActionListing(compiled.movie);
}

std::string ClassCaseName(const ::testing::TestParamInfo<ClassCase>& info) {
    return info.param.name;
}

std::string Nothing(Expected&) {
    return {};
}

std::string EmptyMethod(Expected&) {
    return ActionCode(Action::Return);
}

const ClassCase ClassCases[] = {
    {"FieldOfTheCurrentObject", "f := 5", "",
     [](E& e) { return MergePushes(E::R(1) + e.N("f") + E::I(5)) + SetMember; }, Nothing},
    {"StringFieldOfTheCurrentObject", "txt := 'ab'", "",
     [](E& e) { return MergePushes(E::R(1) + e.N("txt") + e.N("ab")) + SetMember; }, Nothing},
    {"ReadOfAField", "trace(txt)", "",
     [](E& e) { return MergePushes(E::R(1) + e.N("txt")) + GetMember + Trace; }, Nothing},
    {"ArrayFieldElement", "items[1] := 2", "",
     [](E& e) {
         return MergePushes(E::R(1) + e.N("items") + GetMember + E::I(1) + E::I(2)) + SetMember;
     },
     Nothing},
    {"IncOfAField", "inc(f)", "",
     [](E& e) {
         return MergePushes(E::R(1) + e.N("f") + E::R(1) + e.N("f")) + GetMember +
                Action::Increment + SetMember;
     },
     Nothing},
    // The loop variable is a field: every read and write goes through register 1 and the
    // member name, as an assignment does.
    {"ForOverAField", "for f := 1 to 2 do ;", "",
     [](E& e) {
         return MergePushes(E::R(1) + e.N("f") + E::I(1)) + SetMember +
                MergePushes(E::I(2) + E::R(1) + e.N("f")) + GetMember + Action::Less2 +
                swf::JumpIf(19) + MergePushes(E::R(1) + e.N("f") + E::R(1) + e.N("f")) + GetMember +
                Action::Increment + SetMember + swf::Jump(-38);
     },
     Nothing},
    {"HighOfAnOpenArrayField", "trace(IntToStr(High(vals)))", "",
     [](E& e) {
         return MergePushes(E::R(1) + e.N("vals")) + GetMember + e.N("length") + GetMember +
                Action::Decrement + Trace;
     },
     Nothing},
    {"ExitFromAMethod", "exit", "", [](E&) { return E::Undefined() + Action::Return; }, Nothing},
    {"MemberAssignment", "", "obj.txt := 'abc'", EmptyMethod,
     [](E& e) { return MergePushes(e.V("obj") + e.N("txt") + e.N("abc")) + SetMember; }},
    {"MemberRead", "", "trace(obj.txt)", EmptyMethod,
     [](E& e) { return e.V("obj") + e.N("txt") + GetMember + Trace; }},
    {"MemberArrayElementAssignment", "", "obj.items[1] := 5", EmptyMethod,
     [](E& e) {
         return MergePushes(e.V("obj") + e.N("items") + GetMember + E::I(1) + E::I(5)) + SetMember;
     }},
    {"MemberArrayElementRead", "", "i := obj.items[2]", EmptyMethod,
     [](E& e) {
         return MergePushes(e.N("i") + e.V("obj") + e.N("items") + GetMember + E::I(2) +
                            GetMember) +
                SetVariable;
     }},
    {"ObjectGetsNil", "", "obj := nil", EmptyMethod,
     [](E& e) { return MergePushes(e.N("obj") + E::Null()) + SetVariable; }},
    {"TypecastStatement", "", "T(o).txt := 'x'", EmptyMethod,
     [](E& e) { return MergePushes(e.V("o") + e.N("txt") + e.N("x")) + SetMember; }},
    {"SortArrayOfObjects", "", "sort(ts)", EmptyMethod,
     [](E& e) {
         return MergePushes(E::I(0) + e.V("ts") + e.N("sort")) + Action::CallMethod + Action::Pop;
     }},
    // The field is pushed by its name as declared.
    {"SortOnAField", "", "sort(ts, NAME)", EmptyMethod,
     [](E& e) {
         return MergePushes(e.N("Name") + E::I(1) + e.V("ts") + e.N("sortOn")) +
                Action::CallMethod + Action::Pop;
     }},
};

INSTANTIATE_TEST_SUITE_P(Classes, ClassCodeTest, ::testing::ValuesIn(ClassCases), ClassCaseName);

// Array fields get their Array when the constructor equips the new object, in declaration
// order; a field of a named array type gets the same Array as one written in place.
TEST(ClassCode, ArrayFieldsStartInTheConstructor) {
    const Compiled compiled = CompileProgram(std::string("program P;\n") + ClassDeclarations +
                                             "procedure T.M; begin end;\nbegin\nend.\n");
    Expected e(compiled.pool);
    const std::string fields = MergePushes(E::R(1) + e.N("items") + e.NewArray(0)) + SetMember +
                               MergePushes(E::R(1) + e.N("vals") + e.NewArray(0)) + SetMember +
                               MergePushes(E::R(1) + e.N("va") + e.NewArray(0)) + SetMember;
    EXPECT_NE(BodyOf(compiled, "T$Create").find(fields), std::string::npos)
        << ActionListing(compiled.movie);
}

// An OF OBJECT handler assigned to a property of another class's object is wrapped in a
// function that calls the handler on the object that assigned it, kept in the local "self".
TEST(ClassCode, EventHandlerOfAnotherClassIsWrapped) {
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
    Expected e(compiled.pool);
    const std::string press = MergePushes(e.N("self") + E::R(1)) + Action::DefineLocal +
                              e.V("btn") + e.N("OnPress") +
                              E::Function("", {}, 1,
                                          MergePushes(E::I(0) + e.N("self")) + Action::GetVariable +
                                              e.N("Handler") + Action::CallMethod + Action::Pop,
                                          0x2A) +
                              SetMember;
    const std::string key =
        MergePushes(e.N("self") + E::R(1)) + Action::DefineLocal + e.V("btn") + e.N("OnKey") +
        E::Function("", {{1, "x"}, {2, "y"}}, 3,
                    MergePushes(E::R(2) + E::R(1) + E::I(2) + e.N("self")) + Action::GetVariable +
                        e.N("Keyed") + Action::CallMethod + Action::Pop,
                    0x2A) +
        SetMember;
    // A routine-typed variable takes the current object's member of the handler's name.
    const std::string local =
        MergePushes(E::R(1) + e.N("Handler")) + GetMember + swf::StoreRegister(2) + Action::Pop;
    EXPECT_EQ(BodyOf(compiled, "TU$Go"), press + key + local) << ActionListing(compiled.movie);
}

// Properties of the current object named without an object: register 1 and the name.
TEST(ClassCode, PropertiesOfTheCurrentObject) {
    const Compiled compiled = CompileProgram(
        "program P;\n"
        "type TH = procedure of object;\n"
        "  TBtn = external class(flash.Btn) constructor Create; property OnPress: TH;\n"
        "    property Text: String; end;\n"
        "  TMy = class(TBtn) procedure Go; end;\n"
        "procedure TMy.Go; begin Text := 'a'; trace(Text); OnPress := Go end;\n"
        "begin end.\n");
    Expected e(compiled.pool);
    const std::string body = MergePushes(E::R(1) + e.N("Text") + e.N("a")) + SetMember +
                             MergePushes(E::R(1) + e.N("Text")) + GetMember + Trace +
                             MergePushes(E::R(1) + e.N("OnPress") + E::R(1) + e.N("Go")) +
                             GetMember + SetMember;
    EXPECT_EQ(BodyOf(compiled, "TMy$Go"), body) << ActionListing(compiled.movie);
}

// ---- errors of code generation ----

struct ErrorCase {
    std::string name;
    std::string text;
    std::string message;
    int line, column;
};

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
    std::string text = "program P;\nvar x, k: Integer; c: Boolean;\nbegin\n" + head + "\n";
    for (int n = 0; n < assignments; ++n)
        text += "x := 1;\n";
    for (int n = 0; n < increments; ++n)
        text += "inc(k);\n";
    return text + tail + "\nend.\n";
}

int LastLine(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// A branch that would have to cross more than 32 767 bytes is an error at the token after the
// statement, not a wrapped offset.
TEST(CodeTooLarge, BranchesPastTheSignedRangeAreErrors) {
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
        const std::string text = LongProgram(head, 0, 3300, tail);
        ExpectError({head, text, "Code too large", LastLine(text), 1});
    }
}

// A forward If over exactly 32 767 bytes still compiles, one byte more does not; a backward
// Jump of exactly -32 768 compiles, one byte further does not.
TEST(CodeTooLarge, LimitsOfTheForwardAndBackwardBranch) {
    const std::string longestIf = LongProgram("if c then begin", 7, 3269, "end");
    const Compiled compiled = CompileProgram(longestIf);
    EXPECT_EQ(compiled.code.substr(6, 6), ActionCode(Action::Not) + swf::JumpIf(32767));
    const std::string tooLongIf = LongProgram("if c then begin", 8, 3268, "end");
    ExpectError({"forward", tooLongIf, "Code too large", LastLine(tooLongIf), 1});

    const std::string longestWhile = LongProgram("while c do begin", 1, 3274, "end");
    const Compiled loop = CompileProgram(longestWhile);
    EXPECT_EQ(loop.code.substr(loop.code.size() - 5), swf::Jump(-32768));
    const std::string tooLongWhile = LongProgram("while c do begin", 2, 3273, "end");
    ExpectError({"backward", tooLongWhile, "Code too large", LastLine(tooLongWhile), 1});
}

TEST(CodeErrors, HexadecimalLiteralWithAPointIsAnInvalidNumber) {
    ExpectError({"fraction", "program P;\nbegin\n  trace(FloatToStr($1F.5))\nend.\n",
                 "Invalid number", 3, 20});
    ExpectError({"point only", "program P;\nvar d: Double;\nbegin\n  d := $1F.\nend.\n",
                 "Invalid number", 4, 8});
}

// SORT's field must be declared in the element class itself; anything else is an error at
// the field name that names it.
TEST(CodeErrors, SortOnANameThatIsNoFieldOfTheElementClass) {
    const std::string head =
        "program P;\n"
        "type TB = class Name: String; end; TD = class(TB) Age: Integer; end;\n"
        "var us: array[0..1] of TD; i: Integer;\nbegin\n  sort(us, ";
    for (const char* field : {"Nothing", "Name", "i"}) {
        try {
            CompileText("main.pas", head + field + ")\nend.\n", false);
            ADD_FAILURE() << field << " accepted";
        } catch (const CompilerException& error) {
            EXPECT_NE(std::string(error.what()).find(field), std::string::npos) << error.what();
            EXPECT_EQ(error.Line, 5) << field;
            EXPECT_EQ(error.Column, 12) << field;
        }
    }
    EXPECT_NO_THROW(CompileProgram(head + "Age)\nend.\n"));
}

// ---- stores into characters of strings, played ----

struct PlayedProgram {
    const char* name;
    const char* text;
    std::vector<std::string> traces;
};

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

TEST(StringElementStore, CompilesVerifiesAndPlays) {
    namespace fs = std::filesystem;
    std::vector<std::string> movies;
    std::string folder = (fs::temp_directory_path() / "velkaro-codegen-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    for (const PlayedProgram& program : StringStores) {
        const Compiled compiled = CompileProgram(program.text);
        movies.push_back(folder + "/" + program.name + ".swf");
        std::ofstream(movies.back(), std::ios::binary) << compiled.movie;
    }
    std::string why;
    if (player::PlayerAvailable(&why)) {
        const auto played = player::PlayMovies(movies, {.milliseconds = 3000});
        for (size_t n = 0; n < played.size(); ++n) {
            EXPECT_EQ(played[n].traces, StringStores[n].traces) << StringStores[n].name;
            EXPECT_TRUE(played[n].errors.empty()) << Joined(played[n].errors);
        }
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (!why.empty()) GTEST_SKIP() << why;
}

} // namespace
} // namespace velkaro
