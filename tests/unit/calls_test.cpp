// Routines, methods, external and user classes, constructors and calls: the code they compile
// to, byte for byte, and the compile errors they report with their positions.
#include "compiler/Compiler.h"
#include "swf/Dump.h"
#include "tests/unit/Assembler.h"
#include "tests/unit/MovieReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace calls_test {
namespace {

using velkaro::CompileOptions;
using velkaro::CompilerException;
using velkaro::CompileText;
namespace fs = std::filesystem;

// ---- reading a compiled movie back ----

unsigned Byte(std::string_view s, size_t i) {
    // The cast to unsigned char matters where char is signed: the byte 0x88 would otherwise widen
    // to -120 and match none of the comparisons with 0x80, 0x88 or 0x8E below. An index past the
    // end throws std::out_of_range through at() rather than reading stray memory.
    return static_cast<unsigned char>(s.at(i));
}
using velkaro::test::U16At;

// The DoAction of a movie: its constant pool, its code, and that code split into the top-level
// function definitions (by name) and the rest.
struct Program {
    // A string's position here is the index by which a push refers to it, so the order is as much
    // part of the expectation as the strings themselves.
    std::vector<std::string> pool;
    std::string code; // every action after the pool, without the closing End byte
    // Two definitions of one name share an entry and the later one replaces the earlier;
    // functionOrder still lists both.
    std::map<std::string, std::string> functions; // DefineFunction2 action followed by its body
    std::vector<std::string> functionOrder;       // the names in the order they are defined
    std::string main;                             // the top-level actions that define nothing
    std::string listing;                          // the movie's listing, for failure messages
    std::vector<std::string> faults;              // what the movie verifier found
};

// Takes the listing and the verifier's faults from DumpMovie, then walks the DoAction bytes
// itself: first the constant pool if there is one, then action by action, sending each definition
// to functions and everything else to main. The whole of a function body is stepped over with its
// definition, so definitions nested in it get no entry of their own.
Program ReadProgram(const std::string& movie) {
    Program program;
    velkaro::swf::MovieReport report = velkaro::swf::DumpMovie(movie);
    program.listing = report.listing;
    program.faults = report.faults;
    const std::string data = velkaro::test::DoActionData(velkaro::test::InflatedBody(movie));
    size_t at = 0;
    // The pool action is optional: code that uses no strings may start straight away with another
    // action, and then at stays 0. In the pool's layout, byte 0 is the action code, bytes 1 and 2
    // the length, bytes 3 and 4 the number of strings, and the zero-terminated strings begin at
    // byte 5.
    if (!data.empty() && Byte(data, 0) == 0x88) {
        size_t count = U16At(data, 3);
        size_t p = 5;
        for (size_t i = 0; i < count; ++i) {
            size_t end = data.find('\0', p);
            program.pool.push_back(data.substr(p, end - p));
            p = end + 1;
        }
        // The length field does not count the action code or itself, hence the 3. The next action
        // is found from this length and not from where the last string ended.
        at = 3 + U16At(data, 1);
    }
    // The last byte, End, is cut off so that expectations need not spell it out. For empty data
    // the length wraps round to npos and substr(0, npos) simply gives an empty string.
    program.code = data.substr(at, data.size() - at - 1);
    const std::string& code = program.code;
    for (size_t i = 0; i < code.size();) {
        // Action codes from 0x80 up carry a two-byte length and that many bytes of operands; lower
        // codes are a single byte. A Pop therefore advances by 1, while a Push with five operand
        // bytes advances by 3 + 5 = 8.
        size_t size = Byte(code, i) >= 0x80 ? 3 + U16At(code, i + 1) : 1;
        if (Byte(code, i) == 0x8E) {
            // The function's name is the first operand and ends with a zero byte, so reading it as
            // a C string stops in the right place.
            std::string name = code.c_str() + i + 3;
            // DefineFunction2 does not include the body in its own length. The body's size stands
            // in the last two bytes of the action, and the body follows directly after it, so both
            // sizes must be added or the body would be taken for top-level code.
            size_t total = size + U16At(code, i + size - 2);
            program.functions[name] = code.substr(i, total);
            program.functionOrder.push_back(name);
            i += total;
        } else {
            program.main += code.substr(i, size);
            i += size;
        }
    }
    return program;
}

// ---- writing the expected code (tests/unit/Assembler.h) ----

using Asm = velkaro::test::avm::Expected;
using namespace velkaro::test::avm;

// One string for each action without operands, so that the expectations below read as a sum of
// actions in the order they run.
const std::string Pop = OpCode(Op::Pop), GetVariable = OpCode(Op::GetVariable),
                  SetVariable = OpCode(Op::SetVariable), Trace = OpCode(Op::Trace),
                  CallFunction = OpCode(Op::CallFunction), Return = OpCode(Op::Return),
                  NewObject = OpCode(Op::NewObject), NewMethod = OpCode(Op::NewMethod),
                  InitObject = OpCode(Op::InitObject), Add2 = OpCode(Op::Add2),
                  Equals2 = OpCode(Op::Equals2), GetMember = OpCode(Op::GetMember),
                  SetMember = OpCode(Op::SetMember), CallMethod = OpCode(Op::CallMethod),
                  Delete = OpCode(Op::Delete), DefineLocal = OpCode(Op::DefineLocal),
                  StringAdd = OpCode(Op::StringAdd);

// External classes most cases use; they produce no code.
const char* const Prelude = R"(program T;
type
  TPoint = external class(flash.geom.Point)
    constructor Create(x, y: Double);
    procedure offset(dx: Double; dy: Double = 0);
    property x: Double;
  end;
  TMovieClip = external class(MovieClip)
    constructor Create(parent: TMovieClip; name: String; depth: Integer) as parent.createEmptyMovieClip;
    procedure play;
    procedure stop_ as stop;
    procedure gotoAndStop(frame: Integer = 1);
    property parentClip: TMovieClip as _parent;
  end;
)";
constexpr int PreludeLines = 14;

// Either program is set, or message, line and column describe the compile error. The position is
// that of the full text handed to Compile, with the prelude still counted if there is one.
struct Outcome {
    std::optional<Program> program;
    std::string message;
    int line = 0, column = 0;
};

// Turns a compile error into an ordinary result that a test can look at. Other exceptions are not
// caught, for example an out-of-range read in ReadProgram on a malformed movie, and fail the test
// by themselves.
Outcome Compile(const std::string& text, const CompileOptions& options = {}) {
    Outcome o;
    try {
        // Reading the movie back is part of the same step, so program stays empty unless both the
        // compilation and the reading finish.
        o.program = ReadProgram(CompileText("main.pas", text, false, options).Movie);
    } catch (const CompilerException& e) {
        o.message = e.what();
        o.line = e.Line;
        o.column = e.Column;
    }
    return o;
}

// ---- code of routines, calls and constructions ----

// Which part of the program a case checks.
enum class Part { Whole, Main, Function };

// One row of the table below: source text, the part of the resulting code to look at, and the code
// that part must equal. The pool is compared in full whichever part is chosen.
struct CodeCase {
    const char* name;
    const char* source; // follows the prelude
    Part part;
    const char* function;          // for Part::Function
    std::vector<std::string> pool; // the constant pool, in index order
    // A function and not a ready string, because pushes are written through an assembler that is
    // built from this row's pool when the test runs.
    std::function<std::string(const Asm&)> expected;
    // A row with a text here is skipped with that text as the reason; nullptr means that it runs.
    const char* knownFault = nullptr; // why the compiler does not do this yet
};

// GoogleTest finds this overload by the argument's type and uses it when it prints the parameter.
// Without it the raw bytes of the struct would be shown.
void PrintTo(const CodeCase& c, std::ostream* out) {
    *out << c.name;
}

// The pool of a row lists strings in the order the compiler enters them, which need not be the
// order in which the code pushes them. In NestedCalls the name g comes before h because a
// routine's name follows its arguments, and in UserConstructorArguments the default 'zz' comes
// first because it stands in the class declaration, ahead of the main block. When adding a row,
// remember that part Main leaves out function bodies but their strings still occupy the pool.
const CodeCase CodeCases[] = {
    {"FunctionResultWithoutParameters",
     "function F: Integer; begin Result := 1 end;\nbegin end.",
     Part::Whole,
     "",
     {},
     [](const Asm& a) {
         // The third argument is the register count, which is one more than the highest register
         // in use. Register 0 is left alone, 1 holds this and 2 the result, giving 3. An
         // assignment stores the value into a register and then pops it, since StoreRegister
         // leaves it on the stack.
         return Function("F", {}, 3,
                         a.Push({I(1)}) + StoreRegister(2) + Pop + a.Push({R(2)}) + Return);
     }},
    {"EmptyProcedureHasNoCode",
     "procedure P; begin end;\nbegin end.",
     Part::Whole,
     "",
     {},
     [](const Asm&) { return Function("P", {}, 2, ""); }},
    {"ParameterRegisters",
     "procedure P(a, b: Integer; c: String); begin end;\nbegin end.",
     Part::Whole,
     "",
     {},
     [](const Asm&) {
         // Parameters are numbered from 2 in the order of declaration, across groups: a and b from
         // the first group, then c. The highest is 4, so the count is 5.
         return Function("P", {{2, "a"}, {3, "b"}, {4, "c"}}, 5, "");
     }},
    {"ParametersThenResultThenLocals",
     "function F(a: Integer): Integer; var k: Integer; begin k := a; Result := k end;\n"
     "begin end.",
     Part::Whole,
     "",
     {},
     [](const Asm& a) {
         // The result's register comes between the parameters and the locals: a is 2, Result is 3
         // and k is 4. Swapping result and locals would still compute the same value, so it is the
         // byte comparison that pins this layout.
         return Function("F", {{2, "a"}}, 5,
                         a.Push({R(2)}) + StoreRegister(4) + Pop + a.Push({R(4)}) +
                             StoreRegister(3) + Pop + a.Push({R(3)}) + Return);
     }},
    {"ExitReturnsTheCurrentResult",
     "function F: Integer; begin Result := 2; exit; Result := 3 end;\nbegin end.",
     Part::Whole,
     "",
     {},
     [](const Asm& a) {
         // What exit produces in a function is the same pair of actions as the regular end of the
         // function, so one string serves for both places.
         std::string exit = a.Push({R(2)}) + Return;
         // The assignment after exit is still generated although it can't be reached; no dead code
         // is dropped.
         return Function("F", {}, 3,
                         a.Push({I(2)}) + StoreRegister(2) + Pop + exit + a.Push({I(3)}) +
                             StoreRegister(2) + Pop + exit);
     }},
    {"ExitInAProcedureReturnsUndefined",
     "procedure P; begin exit end;\nbegin end.",
     Part::Whole,
     "",
     {},
     [](const Asm& a) { return Function("P", {}, 2, a.Push({Undefined()}) + Return); }},
    {"CallMergesItsPushes",
     "procedure f(a, b: Integer); begin end;\nbegin f(1, 2) end.",
     Part::Main,
     "",
     {"f"},
     [](const Asm& a) {
         // Arguments are pushed last one first, then their number, then the name of the routine:
         // 2, 1, 2, 'f' for f(1, 2). Neighbouring pushes are joined into one Push action. The
         // final Pop removes the return value, which a call used as a statement has no use for.
         return a.Push({I(2), I(1), I(2), S("f")}) + CallFunction + Pop;
     }},
    {"FunctionInAnExpression",
     "var x: Integer;\nfunction g(a: Integer): Integer; begin Result := a end;\n"
     "begin x := g(4) + 1 end.",
     Part::Main,
     "",
     {"x", "g"},
     [](const Asm& a) {
         // The target's name goes on the stack before the value, as SetVariable needs it
         // underneath. The call's result is an operand here, so there is no Pop. Joining of pushes
         // stops at CallFunction, and the 1 after it starts a new Push.
         return a.Push({S("x"), I(4), I(1), S("g")}) + CallFunction + a.Push({I(1)}) + Add2 +
                SetVariable;
     }},
    {"NestedCalls",
     "var x: Integer;\nfunction g(a: Integer): Integer; begin Result := a end;\n"
     "function h(a, b: Integer): Integer; begin Result := a end;\n"
     "begin x := h(g(1), 2) end.",
     Part::Main,
     "",
     {"x", "g", "h"},
     [](const Asm& a) {
         // The outer call's last argument, 2, is pushed before the inner call is made. The result
         // of g then lies on top of it as the first argument of h, and the outer count and name
         // follow. The first three integers are thus the argument 2 of h, the argument 1 of g and
         // the argument count 1 of g.
         return a.Push({S("x"), I(2), I(1), I(1), S("g")}) + CallFunction + a.Push({I(2), S("h")}) +
                CallFunction + SetVariable;
     }},
    {"WithoutParenthesesNoArguments",
     "procedure f(a, b: Integer); begin end;\nbegin f end.",
     Part::Main,
     "",
     {"f"},
     [](const Asm& a) {
         // Leaving out the parentheses passes nothing, even though f declares two parameters
         // without defaults. With empty or incomplete parentheses, missing arguments are errors
         // instead, as the error cases further down show.
         return a.Push({I(0), S("f")}) + CallFunction + Pop;
     }},
    {"WithoutParenthesesSomeDefaultsNoArguments",
     "procedure f(a: Integer; b: Integer = 7); begin end;\nbegin f end.",
     Part::Main,
     "",
     {"f"},
     [](const Asm& a) {
         // One default among the parameters is not enough: because a has none, the default 7 for b
         // is not pushed either and the count is 0.
         return a.Push({I(0), S("f")}) + CallFunction + Pop;
     }},
    {"WithoutParenthesesAllDefaultsPassesThem",
     "procedure f(a: Integer = 3; b: Integer = 7); begin end;\nbegin f end.",
     Part::Main,
     "",
     {"f"},
     [](const Asm& a) {
         // Once all parameters have defaults, the bare name behaves like f(): 7 and 3 are pushed
         // in reverse order with the count 2.
         return a.Push({I(7), I(3), I(2), S("f")}) + CallFunction + Pop;
     }},
    {"WithoutParenthesesAllDefaultsInAnExpression",
     "var x: Integer;\nfunction g(a: Integer = 5): Integer; begin Result := a end;\n"
     "begin x := g end.",
     Part::Main,
     "",
     {"x", "g"},
     [](const Asm& a) {
         // The same rule holds for a function used as a value: the bare name g is a call with the
         // default 5.
         return a.Push({S("x"), I(5), I(1), S("g")}) + CallFunction + SetVariable;
     }},
    {"DefaultValuePushed",
     "procedure f(a: Integer; b: Integer = 7); begin end;\nbegin f(1) end.",
     Part::Main,
     "",
     {"f"},
     [](const Asm& a) {
         // The caller supplies the default, so the function receives two arguments and needs no
         // code of its own for the missing one.
         return a.Push({I(7), I(1), I(2), S("f")}) + CallFunction + Pop;
     }},
    {"TrailingCommaTakesTheDefault",
     "procedure f(a: Integer; b: Integer = 7); begin end;\nbegin f(1,) end.",
     Part::Main,
     "",
     {"f"},
     [](const Asm& a) {
         // The comma after the last given argument changes nothing: these are the same bytes as
         // for f(1).
         return a.Push({I(7), I(1), I(2), S("f")}) + CallFunction + Pop;
     }},
    {"DefaultStringExpression",
     "procedure f(s: String = 'ab' + 'cd'); begin end;\nbegin f() end.",
     Part::Main,
     "",
     {"ab", "cd", "f"},
     [](const Asm& a) {
         // The default is an expression that is generated again at the call, with 'ab' and 'cd'
         // joined at run time and not folded into one string. The argument count begins a new Push
         // after StringAdd.
         return a.Push({S("ab"), S("cd")}) + StringAdd + a.Push({I(1), S("f")}) + CallFunction +
                Pop;
     }},
    {"ExternalOptionalParameterLeftOut",
     "var p: TPoint;\nbegin p.offset(1) end.",
     Part::Main,
     "",
     {"p", "offset"},
     [](const Asm& a) {
         // For an external method an optional parameter that is left out is really left out. The
         // default 0 of dy is not pushed and the count is 1, unlike a user routine, where it would
         // be 2 with the default filled in.
         return a.Push({I(1), I(1), S("p")}) + GetVariable + a.Push({S("offset")}) + CallMethod +
                Pop;
     }},
    {"ExternalOptionalParameterGiven",
     "var p: TPoint;\nbegin p.offset(1, 2) end.",
     Part::Main,
     "",
     {"p", "offset"},
     [](const Asm& a) {
         // With both arguments present the count becomes 2. The object is fetched after the
         // arguments and the count, and the method's name comes last, because CallMethod takes the
         // name and then the object from the top of the stack.
         return a.Push({I(2), I(1), I(2), S("p")}) + GetVariable + a.Push({S("offset")}) +
                CallMethod + Pop;
     }},
    {"ExternalAllOptionalWithoutParentheses",
     "var m: TMovieClip;\nbegin m.gotoAndStop end.",
     Part::Main,
     "",
     {"m", "gotoAndStop"},
     [](const Asm& a) {
         // Although the only parameter has the default 1, it is not passed: the count is 0 and the
         // player applies its own behaviour for a call without arguments.
         return a.Push({I(0), S("m")}) + GetVariable + a.Push({S("gotoAndStop")}) + CallMethod +
                Pop;
     }},
    {"ExternalMethodAlias",
     "var m: TMovieClip;\nbegin m.stop_ end.",
     Part::Main,
     "",
     {"m", "stop"},
     [](const Asm& a) {
         // The name after AS is what the player gets to see. The Pascal name stop_ occurs neither
         // in the code nor in the pool.
         return a.Push({I(0), S("m")}) + GetVariable + a.Push({S("stop")}) + CallMethod + Pop;
     }},
    {"ExternalPathRoutine",
     "var i: Integer;\nfunction Floor(x: Double): Integer; external Math.floor;\n"
     "begin i := Floor(2.5) end.",
     Part::Whole,
     "",
     {"i", "Math", "floor"},
     [](const Asm& a) {
         // A path with one dot splits into an object and a method, so the call is CallMethod on
         // the variable Math. The Pascal name Floor leaves no trace, and part Whole confirms that
         // the declaration itself generates nothing.
         return a.Push({S("i"), D(2.5), I(1), S("Math")}) + GetVariable + a.Push({S("floor")}) +
                CallMethod + SetVariable;
     }},
    {"ExternalDeepPathJoinedWithColons",
     "procedure Go; external a.b.go;\nbegin Go end.",
     Part::Whole,
     "",
     {"a:b", "go"},
     [](const Asm& a) {
         // All but the last part of the path become a single variable name joined with colons,
         // fetched by one GetVariable. There is no chain of GetMember for the parts in between.
         return a.Push({I(0), S("a:b")}) + GetVariable + a.Push({S("go")}) + CallMethod + Pop;
     }},
    {"ExternalFunction",
     "var i: Integer;\nfunction getTimer: Integer; external;\nbegin i := getTimer end.",
     Part::Whole,
     "",
     {"i", "getTimer"},
     [](const Asm& a) {
         // With no path after EXTERNAL, the routine is called as a plain function under its
         // declared name, in the same way as a user routine.
         return a.Push({S("i"), I(0), S("getTimer")}) + CallFunction + SetVariable;
     }},
    {"NewObjectOfTheFlashClass",
     "begin TPoint.Create(1, 2) end.",
     Part::Main,
     "",
     {"flash:geom", "Point"},
     [](const Asm& a) {
         // The class path flash.geom.Point is divided like a routine's path: the package is one
         // variable, flash:geom, and the class is constructed as its member with NewMethod.
         return a.Push({I(2), I(1), I(2), S("flash:geom")}) + GetVariable + a.Push({S("Point")}) +
                NewMethod + Pop;
     }},
    {"FlashClassNamedAsWritten",
     "type\n  Sound = external class constructor Create; end;\nbegin Sound.Create end.",
     Part::Main,
     "",
     {"Sound"},
     [](const Asm& a) {
         // Without a name in parentheses after EXTERNAL CLASS, the Pascal name itself is used. A
         // class name without a package needs no object, so NewObject takes the place of
         // GetVariable and NewMethod.
         return a.Push({I(0), S("Sound")}) + NewObject + Pop;
     }},
    {"PropertyAndIndexProperty",
     "type\n  TList = external class(Array) property [] : Integer; property size: Integer as "
     "length; end;\nvar l: TList; i: Integer;\nbegin l[3] := l.size; i := l[0] end.",
     Part::Main,
     "",
     {"l", "length", "i"},
     [](const Asm& a) {
         // An index property turns into GetMember or SetMember with the index as the member name.
         // For the assignment the object and the index 3 must lie under the value, and so l is
         // fetched twice: once as the target and once for l.size, which is read under its alias
         // length.
         return a.Push({S("l")}) + GetVariable + a.Push({I(3), S("l")}) + GetVariable +
                a.Push({S("length")}) + GetMember + SetMember + a.Push({S("i"), S("l")}) +
                GetVariable + a.Push({I(0)}) + GetMember + SetVariable;
     }},
    {"AliasConstructorOnNil",
     "begin TMovieClip.Create(nil, 'a', 1) end.",
     Part::Main,
     "",
     {"_root", "a", "createEmptyMovieClip"},
     [](const Asm& a) {
         // A literal nil parent is replaced by _root during compilation, so no test for null is
         // needed at run time. The parent is the object the method is called on and not an
         // argument, which is why the count is 2 for three Pascal arguments.
         return a.Push({I(1), S("a"), I(2), S("_root")}) + GetVariable +
                a.Push({S("createEmptyMovieClip")}) + CallMethod + Pop;
     }},
    {"AliasConstructorOnAVariable",
     "var m: TMovieClip;\nbegin TMovieClip.Create(m, 'a', 1) end.",
     Part::Main,
     "",
     {"m", "_root", "a", "createEmptyMovieClip"},
     [](const Asm& a) {
         // The code that fetches the parent occurs twice: once for the comparison with null and
         // once more in the branch that uses it. It is kept as a string because its size also
         // determines the jump distance.
         std::string p = a.Push({S("m")}) + GetVariable;
         std::string root = a.Push({S("_root")}) + GetVariable;
         // If the parent equals null, JumpIf passes over the second fetch and the Jump after it
         // and lands on the code for _root. Otherwise the parent is fetched and the Jump passes
         // over _root. A jump action takes 5 bytes, one for its code, two for the length and two
         // for the distance, hence p.size() + 5.
         return a.Push({I(1), S("a"), I(2), S("m")}) + GetVariable + a.Push({Null()}) + Equals2 +
                JumpIf(static_cast<int>(p.size() + 5)) + p + Jump(static_cast<int>(root.size())) +
                root + a.Push({S("createEmptyMovieClip")}) + CallMethod + Pop;
     }},
    {"AliasConstructorOnAFieldChain",
     "type\n  TBox = class clip: TMovieClip; end;\nvar b: TBox;\n"
     "begin TMovieClip.Create(b.clip, 'a', 1) end.",
     Part::Main,
     "",
     {"b", "clip", "_root", "a", "createEmptyMovieClip"},
     [](const Asm& a) {
         // For a field the repeated part is the whole chain b.clip, with its GetMember, so the
         // first jump is longer than for a simple variable by that extra access.
         std::string p = a.Push({S("b")}) + GetVariable + a.Push({S("clip")}) + GetMember;
         std::string root = a.Push({S("_root")}) + GetVariable;
         return a.Push({I(1), S("a"), I(2), S("b")}) + GetVariable + a.Push({S("clip")}) +
                GetMember + a.Push({Null()}) + Equals2 + JumpIf(static_cast<int>(p.size() + 5)) +
                p + Jump(static_cast<int>(root.size())) + root +
                a.Push({S("createEmptyMovieClip")}) + CallMethod + Pop;
     }},
    {"AliasConstructorOnSelf",
     "type\n  TU = class constructor Create; procedure Make; end;\n"
     "constructor TU.Create; begin end;\n"
     "procedure TU.Make; begin TMovieClip.Create(self, 'a', 1) end;\nbegin end.",
     Part::Function,
     "TU$Make",
     {"Make", "TU$Make", "a", "createEmptyMovieClip"},
     [](const Asm& a) {
         // Self is used directly from register 1, with no comparison and no _root in the pool.
         // With nothing in between, all five values fit in a single Push.
         return Function("TU$Make", {}, 2,
                         a.Push({I(1), S("a"), I(2), R(1), S("createEmptyMovieClip")}) +
                             CallMethod + Pop);
     }},
    {"AliasConstructorOnAParameter",
     "procedure Make(owner: TMovieClip); begin TMovieClip.Create(owner, 'a', 1) end;\n"
     "begin end.",
     Part::Function,
     "Make",
     {"_root", "a", "createEmptyMovieClip"},
     [](const Asm& a) {
         // A parameter lives in a register, so the repeated fetch is one Push of a register: 3
         // bytes of action code and length, one for the value's type and one for the register
         // number. Together with the 5-byte Jump that gives the 10 used for JumpIf.
         std::string root = a.Push({S("_root")}) + GetVariable;
         return Function("Make", {{2, "owner"}}, 3,
                         a.Push({I(1), S("a"), I(2), R(2), Null()}) + Equals2 + JumpIf(10) +
                             a.Push({R(2)}) + Jump(static_cast<int>(root.size())) + root +
                             a.Push({S("createEmptyMovieClip")}) + CallMethod + Pop);
     }},
    {"MethodCallInsideAMethod",
     "type\n  TU = class constructor Create; procedure M(a: Integer); procedure N; end;\n"
     "constructor TU.Create; begin end;\nprocedure TU.M(a: Integer); begin end;\n"
     "procedure TU.N; begin M(5) end;\nbegin end.",
     Part::Function,
     "TU$N",
     {"M", "TU$M", "N", "TU$N"},
     [](const Asm& a) {
         // A method called by its bare name is looked up on this under the name M, not called
         // directly as TU$M. The member that the constructor installed decides what runs, so an
         // object of a derived class can supply another M.
         return Function("TU$N", {}, 2, a.Push({I(5), I(1), R(1), S("M")}) + CallMethod + Pop);
     }},
    {"MethodWithEmptyBodyReturns",
     "type\n  TU = class constructor Create; procedure M(a: Integer); end;\n"
     "constructor TU.Create; begin end;\nprocedure TU.M(a: Integer); begin end;\nbegin end.",
     Part::Function,
     "TU$M",
     {"M", "TU$M"},
     [](const Asm&) {
         // An empty method still gets a Return, whereas an empty plain procedure has no code at
         // all, as EmptyProcedureHasNoCode expects. The two are easily taken for the same case.
         return Function("TU$M", {{2, "a"}}, 3, Return);
     }},
    {"MethodCallOnAnObject",
     "type\n  TU = class constructor Create; function Twice(a: Integer): Integer; end;\n"
     "var u: TU; x: Integer;\nconstructor TU.Create; begin end;\n"
     "function TU.Twice(a: Integer): Integer; begin Result := a + a end;\n"
     "begin u := TU.Create; x := u.Twice(4) end.",
     Part::Main,
     "",
     {"Twice", "TU$Twice", "u", "TU$Create", "x"},
     [](const Asm& a) {
         // Constructing a user class is a plain function call whose return value is the new
         // object, so no NewObject appears. The method call that follows uses the member name
         // Twice; TU$Twice is in the pool because the constructor needs it.
         return a.Push({S("u"), I(0), S("TU$Create")}) + CallFunction + SetVariable +
                a.Push({S("x"), I(4), I(1), S("u")}) + GetVariable + a.Push({S("Twice")}) +
                CallMethod + SetVariable;
     }},
    {"ConstructorWithSetUp",
     "type\n  TBall = class constructor Create; procedure Move; end;\n"
     "constructor TBall.Create; begin end;\nprocedure TBall.Move; begin end;\nbegin end.",
     Part::Function,
     "TBall$Create",
     {"Move", "TBall$Move"},
     [](const Asm& a) {
         // InitObject with a count of 0 makes an empty object, which replaces the register's
         // previous this. The methods are then attached one at a time as members holding the
         // global function, and the object is returned to the caller. The constructor's body,
         // empty here, adds nothing to this.
         return Function("TBall$Create", {}, 2,
                         a.Push({I(0)}) + InitObject + StoreRegister(1) + Pop +
                             a.Push({R(1), S("Move"), S("TBall$Move")}) + GetVariable + SetMember +
                             a.Push({R(1)}) + Return);
     }},
    {"ConstructorArrayFieldSetUp",
     "type\n  TBag = class items: array of Integer; constructor Create(n: Integer); end;\n"
     "constructor TBag.Create(n: Integer); begin end;\nbegin end.",
     Part::Function,
     "TBag$Create",
     {"Array", "items"},
     [](const Asm& a) {
         // An array field starts out as an empty Array, made by NewObject with no arguments. The
         // parameter n keeps register 2 and the register count stays 3, since the set-up works on
         // the stack and on register 1.
         return Function("TBag$Create", {{2, "n"}}, 3,
                         a.Push({I(0)}) + InitObject + StoreRegister(1) + Pop +
                             a.Push({R(1), S("items"), I(0), S("Array")}) + NewObject + SetMember +
                             a.Push({R(1)}) + Return);
     }},
    {"AutomaticConstructorOnTheParentOfAnAlias",
     "type\n  TClip = class(TMovieClip) procedure Draw; end;\n"
     "procedure TClip.Draw; begin end;\nbegin end.",
     Part::Function,
     "TClip$Create",
     {"Draw", "TClip$Draw", "_root", "createEmptyMovieClip"},
     [](const Asm& a) {
         // The class declares no constructor, so the compiler generates one with the parameters of
         // the external parent and passes them on to createEmptyMovieClip.
         std::string root = a.Push({S("_root")}) + GetVariable;
         // Holds the branch for a parent that is given, together with its closing Jump. JumpIf can
         // then use given.size() without adding 5, as was needed where the Jump was written
         // separately.
         std::string given = a.Push({R(2)}) + Jump(static_cast<int>(root.size()));
         // Registers of a generated constructor are not consecutive: 2, 4 and 5 with a count of 8,
         // where the handwritten TMyClip.Create with the same parameters uses 2, 3 and 4 with a
         // count of 5. The exact numbers are part of the expectation. After the clip is created it
         // goes to register 1, and the methods are attached to it.
         return Function("TClip$Create", {{2, "parent"}, {4, "name"}, {5, "depth"}}, 8,
                         a.Push({R(5), R(4), I(2), R(2), Null()}) + Equals2 +
                             JumpIf(static_cast<int>(given.size())) + given + root +
                             a.Push({S("createEmptyMovieClip")}) + CallMethod + StoreRegister(1) +
                             Pop + a.Push({R(1), S("Draw"), S("TClip$Draw")}) + GetVariable +
                             SetMember + a.Push({R(1)}) + Return);
     }},
    {"AutomaticConstructorOfAFlashClass",
     "type\n  TSpot = class(TPoint) procedure Show; end;\n"
     "procedure TSpot.Show; begin end;\nbegin end.",
     Part::Function,
     "TSpot$Create",
     {"Show", "TSpot$Show", "flash:geom", "Point"},
     [](const Asm& a) {
         // The arguments and the package name are two separate Push actions here, unlike in a
         // construction written in the source, where they are joined. Writing them as one Push
         // would make this expectation fail although the effect is the same.
         return Function("TSpot$Create", {{3, "x"}, {4, "y"}}, 6,
                         a.Push({R(4), R(3), I(2)}) + a.Push({S("flash:geom")}) + GetVariable +
                             a.Push({S("Point")}) + NewMethod + StoreRegister(1) + Pop +
                             a.Push({R(1), S("Show"), S("TSpot$Show")}) + GetVariable + SetMember +
                             a.Push({R(1)}) + Return);
     }},
    {"AutomaticConstructorOfAUserClass",
     "type\n  TA = class constructor Create(k: Integer); end;\n"
     "  TC = class(TA) procedure Bye; end;\n"
     "constructor TA.Create(k: Integer); begin end;\nprocedure TC.Bye; begin end;\nbegin end.",
     Part::Function,
     "TC$Create",
     {"Bye", "TC$Bye", "TA$Create"},
     [](const Asm& a) {
         // The generated constructor calls that of the user-defined parent and keeps its result as
         // this, so TC's methods are added to the object that TA$Create has already set up. Adding
         // them afterwards lets a method of the same name replace the parent's.
         return Function("TC$Create", {{3, "k"}}, 4,
                         a.Push({R(3), I(1)}) + a.Push({S("TA$Create")}) + CallFunction +
                             StoreRegister(1) + Pop + a.Push({R(1), S("Bye"), S("TC$Bye")}) +
                             GetVariable + SetMember + a.Push({R(1)}) + Return);
     }},
    {"AutomaticConstructorAfterTheParentsDefinition",
     "type\n  TA = class constructor Create; end;\n"
     "constructor TA.Create; begin end;\n"
     "type\n  TC = class(TA) procedure Bye; end;\n"
     "procedure TC.Bye; begin end;\nbegin end.",
     Part::Function,
     "TC$Create",
     {"Bye", "TC$Bye", "TA$Create"},
     [](const Asm& a) {
         // Here the parent's constructor is already defined when TC is declared, in a second TYPE
         // section. Apart from the missing parameter the code has the same shape as in the case
         // before, so the order of definition makes no difference.
         return Function("TC$Create", {}, 2,
                         a.Push({I(0)}) + a.Push({S("TA$Create")}) + CallFunction +
                             StoreRegister(1) + Pop + a.Push({R(1), S("Bye"), S("TC$Bye")}) +
                             GetVariable + SetMember + a.Push({R(1)}) + Return);
     }},
    {"AutomaticConstructorsComeBeforeTheMainBlock",
     "type\n  TSpot = class(TPoint) procedure Show; end;\n"
     "procedure TSpot.Show; begin end;\nbegin trace('go') end.",
     Part::Whole,
     "",
     {"Show", "TSpot$Show", "flash:geom", "Point", "go"},
     [](const Asm& a) {
         // Fixes the order in the movie: the methods defined in the source, then the generated
         // constructor, then the main block. The main block's code runs from top to bottom, so a
         // constructor placed after it would not exist yet when it is called. Trace is an action
         // of its own and needs neither count nor name.
         return Function("TSpot$Show", {}, 2, Return) +
                Function("TSpot$Create", {{3, "x"}, {4, "y"}}, 6,
                         a.Push({R(4), R(3), I(2)}) + a.Push({S("flash:geom")}) + GetVariable +
                             a.Push({S("Point")}) + NewMethod + StoreRegister(1) + Pop +
                             a.Push({R(1), S("Show"), S("TSpot$Show")}) + GetVariable + SetMember +
                             a.Push({R(1)}) + Return) +
                a.Push({S("go")}) + Trace;
     }},
    {"OnlyPlainFieldsNoConstructor",
     "type\n  TRec = class a, b: Integer; s: String; end;\nbegin end.",
     Part::Whole,
     "",
     {},
     [](const Asm&) { return std::string(); }},
    {"InheritedConstructorBeforeItsDefinition",
     "type\n  TA = class constructor Create; end;\n  TB = class(TA) end;\nvar b: TB;\n"
     "procedure Make; begin b := TB.Create end;\nconstructor TA.Create; begin end;\n"
     "begin Make; b := TB.Create end.",
     Part::Whole,
     "",
     {"b", "TA$Create", "Make"},
     [](const Asm& a) {
         // TB has no methods or constructor of its own, so TB.Create is resolved to TA$Create. The
         // same code is expected twice, once in Make and once in the main block.
         std::string construct =
             a.Push({S("b"), I(0), S("TA$Create")}) + CallFunction + SetVariable;
         // Make calls TA$Create before its definition in the movie, which works because functions
         // are looked up by name at run time and both are defined before the main block calls
         // Make. No TB$Create is generated.
         return Function("Make", {}, 2, construct) +
                Function("TA$Create", {}, 2,
                         a.Push({I(0)}) + InitObject + StoreRegister(1) + Pop + a.Push({R(1)}) +
                             Return) +
                a.Push({I(0), S("Make")}) + CallFunction + Pop + construct;
     }},
    {"UserConstructorArguments",
     "type\n  TA = class constructor Create(k: Integer; s: String = 'zz'); end;\nvar u: TA;\n"
     "constructor TA.Create(k: Integer; s: String); begin end;\nbegin u := TA.Create(4) end.",
     Part::Main,
     "",
     {"zz", "u", "TA$Create"},
     [](const Asm& a) {
         // The default comes from the declaration in the class; the heading of the definition
         // names s without one. As the last argument, 'zz' is pushed first, then 4 and the count
         // 2.
         return a.Push({S("u"), S("zz"), I(4), I(2), S("TA$Create")}) + CallFunction + SetVariable;
     }},
    {"InheritedMethodCall",
     "type\n  TA = class constructor Create; procedure M(a: Integer); end;\n"
     "  TB = class(TA) procedure M(a: Integer); end;\n"
     "constructor TA.Create; begin end;\nprocedure TA.M(a: Integer); begin end;\n"
     "procedure TB.M(a: Integer); begin inherited M(7) end;\nbegin end.",
     Part::Function,
     "TB$M",
     {"M", "TA$M", "TB$M", "TA$Create", "call"},
     [](const Asm& a) {
         // The ancestor's version can't be reached through the object, whose member M may be the
         // overriding one. So the global function TA$M is fetched and run through its call method
         // with this as the first argument, making the count 2 for one Pascal argument.
         return Function("TB$M", {{2, "a"}}, 3,
                         a.Push({I(7), R(1), I(2), S("TA$M")}) + GetVariable + a.Push({S("call")}) +
                             CallMethod + Pop);
     }},
    {"MethodWithoutParenthesesAllDefaults",
     "type\n  TU = class constructor Create; function Twice(a: Integer = 4): Integer; end;\n"
     "var u: TU; x: Integer;\nconstructor TU.Create; begin end;\n"
     "function TU.Twice(a: Integer): Integer; begin Result := a + a end;\n"
     "begin x := u.Twice end.",
     Part::Main,
     "",
     {"Twice", "TU$Twice", "x", "u"},
     [](const Asm& a) {
         // A method of a user class follows the rule for user routines: the bare name passes the
         // defaults if all parameters have them. Compare gotoAndStop above, an external method,
         // where the count is 0.
         return a.Push({S("x"), I(4), I(1), S("u")}) + GetVariable + a.Push({S("Twice")}) +
                CallMethod + SetVariable;
     }},
    {"UserConstructorWithoutParenthesesAllDefaults",
     "type\n  TA = class constructor Create(k: Integer = 9); end;\nvar u: TA;\n"
     "constructor TA.Create(k: Integer); begin end;\nbegin u := TA.Create end.",
     Part::Main,
     "",
     {"u", "TA$Create"},
     [](const Asm& a) {
         // Constructors follow the same rule, so TA.Create without parentheses passes the default
         // 9 with the count 1.
         return a.Push({S("u"), I(9), I(1), S("TA$Create")}) + CallFunction + SetVariable;
     }},
    {"StringParameterWithACharacterDefault",
     "procedure P(s: String = ','); begin end;\nbegin P() end.",
     Part::Main,
     "",
     {",", "P"},
     [](const Asm& a) {
         // A one-character literal is accepted as the default of a String parameter and is pushed
         // as a string, not as a character code.
         return a.Push({S(","), I(1), S("P")}) + CallFunction + Pop;
     }},
    {"FlashConstructorWithoutParenthesesAllOptional",
     "type\n  TDay = external class(Date) constructor Create(y: Integer = 0; m: Integer = 0); "
     "end;\n"
     "var d: TDay;\nbegin d := TDay.Create end.",
     Part::Main,
     "",
     {"d", "Date"},
     [](const Asm& a) {
         // Both parameters have defaults, but the constructor belongs to an external class, so
         // they are left out. The distinction matters in practice: Date with no arguments gives
         // the current time, while Date(0, 0) would be a fixed day.
         return a.Push({S("d"), I(0), S("Date")}) + NewObject + SetVariable;
     }},
    {"UserConstructorWithoutParenthesesNoArguments",
     "type\n  TA = class constructor Create(k: Integer); end;\nvar u: TA;\n"
     "constructor TA.Create(k: Integer); begin end;\nbegin u := TA.Create end.",
     Part::Main,
     "",
     {"u", "TA$Create"},
     [](const Asm& a) {
         // Because k has no default, the bare constructor name passes nothing and the function
         // sees k as undefined. The compiler accepts this without an error.
         return a.Push({S("u"), I(0), S("TA$Create")}) + CallFunction + SetVariable;
     }},
    {"InheritedCallWithoutParenthesesAllDefaults",
     "type\n  TA = class constructor Create; procedure M(a: Integer = 4); end;\n"
     "  TB = class(TA) procedure M(a: Integer); end;\n"
     "constructor TA.Create; begin end;\nprocedure TA.M(a: Integer); begin end;\n"
     "procedure TB.M(a: Integer); begin inherited M end;\nbegin end.",
     Part::Function,
     "TB$M",
     {"M", "TA$M", "TB$M", "TA$Create", "call"},
     [](const Asm& a) {
         // An inherited call without parentheses takes the default from the ancestor's
         // declaration, since TB declares M without one. The 4 is pushed under this, and the count
         // 2 includes both.
         return Function("TB$M", {{2, "a"}}, 3,
                         a.Push({I(4), R(1), I(2), S("TA$M")}) + GetVariable + a.Push({S("call")}) +
                             CallMethod + Pop);
     }},
    {"InheritedCallWithoutParenthesesNoArguments",
     "type\n  TA = class constructor Create; procedure M(a: Integer); end;\n"
     "  TB = class(TA) procedure M(a: Integer); end;\n"
     "constructor TA.Create; begin end;\nprocedure TA.M(a: Integer); begin end;\n"
     "procedure TB.M(a: Integer); begin inherited M end;\nbegin end.",
     Part::Function,
     "TB$M",
     {"M", "TA$M", "TB$M", "TA$Create", "call"},
     [](const Asm& a) {
         // With no default to pass, this is the only argument left for call, and the count is 1,
         // not 0.
         return Function("TB$M", {{2, "a"}}, 3,
                         a.Push({R(1), I(1), S("TA$M")}) + GetVariable + a.Push({S("call")}) +
                             CallMethod + Pop);
     }},
    {"InheritedUserConstructorCall",
     "type\n  TA = class constructor Create(k: Integer); end;\n"
     "  TB = class(TA) constructor Create; end;\n"
     "constructor TA.Create(k: Integer); begin end;\n"
     "constructor TB.Create; begin inherited Create(3) end;\nbegin end.",
     Part::Function,
     "TB$Create",
     {"TA$Create"},
     [](const Asm& a) {
         // An inherited constructor call supplies the object, so there is no InitObject: the
         // result of TA$Create goes into register 1. TB has no methods to attach, and the object
         // is returned straight away.
         return Function("TB$Create", {}, 2,
                         a.Push({I(3), I(1), S("TA$Create")}) + CallFunction + StoreRegister(1) +
                             Pop + a.Push({R(1)}) + Return);
     }},
    {"DerivedConstructorWithoutInheritedGetsTheAncestorsSetUp",
     "type\n  TA = class constructor Create; procedure M; end;\n"
     "  TB = class(TA) constructor Create; end;\n"
     "constructor TA.Create; begin end;\nprocedure TA.M; begin end;\n"
     "constructor TB.Create; begin end;\nbegin end.",
     Part::Function,
     "TB$Create",
     {"M", "TA$M"},
     [](const Asm& a) {
         // Without an inherited call, TA$Create does not run at all. The constructor makes a fresh
         // object and attaches the ancestor's method M itself, as otherwise the object would lack
         // it.
         return Function("TB$Create", {}, 2,
                         a.Push({I(0)}) + InitObject + StoreRegister(1) + Pop +
                             a.Push({R(1), S("M"), S("TA$M")}) + GetVariable + SetMember +
                             a.Push({R(1)}) + Return);
     }},
    {"ConstructorOfAFlashDescendant",
     "type\n  TMyClip = class(TMovieClip)\n"
     "    constructor Create(parent: TMovieClip; name: String; depth: Integer);\n"
     "    procedure Draw;\n  end;\n"
     "constructor TMyClip.Create(parent: TMovieClip; name: String; depth: Integer);\n"
     "begin inherited Create(parent, name, depth) end;\n"
     "procedure TMyClip.Draw; begin end;\nbegin end.",
     Part::Function,
     "TMyClip$Create",
     {"Draw", "TMyClip$Draw", "_root", "createEmptyMovieClip"},
     [](const Asm& a) {
         // The inherited call in the body creates the clip with the same null test as a direct
         // construction. The set-up of Draw has to come after it, because until then there is no
         // object to attach the method to.
         std::string root = a.Push({S("_root")}) + GetVariable;
         return Function("TMyClip$Create", {{2, "parent"}, {3, "name"}, {4, "depth"}}, 5,
                         a.Push({R(4), R(3), I(2), R(2), Null()}) + Equals2 + JumpIf(10) +
                             a.Push({R(2)}) + Jump(static_cast<int>(root.size())) + root +
                             a.Push({S("createEmptyMovieClip")}) + CallMethod + StoreRegister(1) +
                             Pop + a.Push({R(1), S("Draw"), S("TMyClip$Draw")}) + GetVariable +
                             SetMember + a.Push({R(1)}) + Return);
     }},
    {"ConstructionOfAFlashDescendant",
     "type\n  TClip = class(TMovieClip) procedure Draw; end;\nvar c: TClip;\n"
     "procedure TClip.Draw; begin end;\nbegin c := TClip.Create(nil, 'c', 3) end.",
     Part::Main,
     "",
     {"Draw", "TClip$Draw", "_root", "createEmptyMovieClip", "c", "TClip$Create"},
     [](const Asm& a) {
         // The literal nil is passed on as null, and the choice of _root is left to TClip$Create.
         // The string 'c' and the variable c share one pool entry, and the first 3 is the depth
         // while the second is the argument count.
         return a.Push({S("c"), I(3), S("c"), Null(), I(3), S("TClip$Create")}) + CallFunction +
                SetVariable;
     }},
    {"MethodReferenceArgument",
     "type\n  TProc = procedure of object;\n"
     "  TU = class constructor Create; procedure Tick; procedure Start; end;\n"
     "procedure Run(p: TProc); begin end;\n"
     "constructor TU.Create; begin end;\nprocedure TU.Tick; begin end;\n"
     "procedure TU.Start; begin Run(Tick) end;\nbegin end.",
     Part::Function,
     "TU$Start",
     {"Tick", "TU$Tick", "Start", "TU$Start", "Run"},
     [](const Asm& a) {
         // A method name given for a procedural parameter is read with GetMember and not called.
         // Its value then lies on the stack as the argument, and the count and the name Run follow
         // in a new Push.
         return Function("TU$Start", {}, 2,
                         a.Push({R(1), S("Tick")}) + GetMember + a.Push({I(1), S("Run")}) +
                             CallFunction + Pop);
     }},
};

// Empty because the fixture holds no state; it just ties the parameter type to the tests below.
class CallsCode : public ::testing::TestWithParam<CodeCase> {};

// Runs once for each row: compile, check the verifier's result and the pool, select the part asked
// for and compare it with the expectation.
TEST_P(CallsCode, Compiles) {
    const CodeCase& c = GetParam();
    if (c.knownFault) GTEST_SKIP() << "known fault: " << c.knownFault;
    Outcome o = Compile(std::string(Prelude) + c.source);
    // Stops here on a compile error, since the optional is dereferenced next. The message gives
    // the position within the case's own source.
    ASSERT_TRUE(o.program) << o.message << " at " << o.line - PreludeLines << ":" << o.column;
    const Program& p = *o.program;
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(p.faults.empty()) << p.faults.front();
    Asm a(c.pool);
    // Compared before the code, because a different pool shifts the indexes in the pushes. If both
    // checks fail, this one names the cause.
    EXPECT_EQ(p.pool, a.Pool()) << "constant pool";
    std::string actual;
    switch (c.part) {
    case Part::Whole: actual = p.code; break;
    case Part::Main: actual = p.main; break;
    case Part::Function: {
        auto it = p.functions.find(c.function);
        ASSERT_NE(it, p.functions.end()) << "no function " << c.function << "\n" << p.listing;
        actual = it->second;
        break;
    }
    }
    // Both sides pass through Listed and so are compared in the same form. The listing of the
    // entire movie is added to show the surroundings of a difference.
    EXPECT_EQ(Listed(actual), Listed(c.expected(a))) << p.listing;
}

// The row's name becomes part of the test's name, so it must be unique in the table and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Calls, CallsCode, ::testing::ValuesIn(CodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The function definition's fixed bytes, written out.
TEST(Calls, DefineFunction2Header) {
    Outcome o = Compile("program T;\nprocedure P(a: Integer); begin end;\nbegin end.");
    ASSERT_TRUE(o.program) << o.message;
    // The size is given explicitly because the text contains zero bytes. The action's length is
    // 0x0C = 12, the 15 bytes less the code and the length field. The literal is split so that a
    // hex escape can't swallow the next character: "\x02a" would be read as a single escape.
    const std::string expected("\x8E\x0C\x00"
                               "P\x00"
                               "\x01\x00" // one parameter
                               "\x03"     // registers 0 to 2
                               "\x29\x00" // PreloadThis, SuppressArguments, SuppressSuper
                               "\x02"
                               "a\x00"
                               "\x00\x00", // code size
                               15);
    EXPECT_EQ(o.program->code, expected);
}

// Nothing is generated for external classes, external routines or prototypes.
TEST(Calls, DeclarationsWithoutCode) {
    // The last class ends with "stop END", without a semicolon after its final method, so this
    // also covers that form. Any action generated for a declaration would show up as a non-empty
    // code string.
    Outcome o = Compile(std::string(Prelude) +
                        "type\n  TProc = procedure(a: Integer) of object;\n"
                        "function Floor(x: Double): Integer; external Math.floor;\n"
                        "function getTimer: Integer; external;\n"
                        "type\n  TY = external class procedure play; procedure stop END;\n"
                        "begin end.");
    ASSERT_TRUE(o.program) << o.message;
    EXPECT_EQ(o.program->code, "");
}

// A definition heading repeats the declared parameters: CONST for each name of a CONST
// group, no VAR, and the type's name (or ARRAY OF and the element type's name).
struct HeadingCase {
    const char* declared;
    const char* defined;
    const char* message; // empty when the heading is accepted
    // Counted on the line of the definition. "procedure TFoo.M(" is 17 characters long, so the
    // first parameter begins at column 18; in the second row b stands 9 characters later, at 27.
    // It is 0 and not looked at when the heading is accepted.
    int column;
};

TEST(Calls, DefinitionHeadings) {
    // The rows pair a declaration with a definition. Grouping may differ freely between the two,
    // as the rows with a and b show, but the names must agree and CONST has to be repeated for b
    // even where the declaration has it once.
    const HeadingCase cases[] = {
        {"const a, b: Integer", "const a, const b: Integer", "", 0},
        {"const a, b: Integer", "const a, b: Integer", "Unexpected token", 27},
        {"var a: Integer; b: String", "a: Integer; b: String", "", 0},
        {"var a: Integer", "var a: Integer", "A expected", 18},
        {"a: array of Integer", "a: array of Integer", "", 0},
        {"a, b: Integer", "a: Integer; b: Integer", "", 0},
        {"a: Integer; b: Integer", "a, b: Integer", "", 0},
        {"a: Integer", "b: Integer", "A expected", 18},
    };
    for (const auto& c : cases) {
        std::string text = std::string("program T;\ntype\n  TFoo = class constructor Create; ") +
                           "procedure M(" + c.declared + "); end;\n" +
                           "constructor TFoo.Create; begin end;\n" + "procedure TFoo.M(" +
                           c.defined + "); begin end;\nbegin end.";
        Outcome o = Compile(text);
        // An empty message marks a heading that must compile, so there is no position to compare.
        if (!*c.message) {
            EXPECT_TRUE(o.program) << c.defined << ": " << o.message;
            continue;
        }
        EXPECT_EQ(o.message, c.message) << c.defined;
        // The text is put together so that the definition of TFoo.M is its fifth line: program,
        // type, class, constructor, method.
        EXPECT_EQ(o.line, 5) << c.defined;
        EXPECT_EQ(o.column, c.column) << c.defined;
    }
}

// A unit's routines are defined in the movie before the program's own code.
class OneTab : public velkaro::OpenSources {
  public:
    // Keeps its own copies of the name and the text, so neither argument has to outlive the call.
    OneTab(std::string name, std::string text) : name_(std::move(name)), text_(std::move(text)) {}
    std::unique_ptr<velkaro::TSourceProvider>
    FindSource(const std::string& fileName) const override {
        // Compares the last part of the path alone, so the unit is found in whichever folder the
        // compiler looks. A null result says that this source does not have the file.
        if (fs::path(fileName).filename() != name_) return nullptr;
        return std::make_unique<velkaro::TStringProvider>(fileName, text_);
    }

  private:
    std::string name_, text_;
};

TEST(Calls, UnitRoutinesComeFirst) {
    // The function's body stands in the interface section, right under its heading, and the
    // implementation section is empty.
    OneTab tab("Helpers.pas", "unit Helpers;\ninterface\n"
                              "function Twice(n: Integer): Integer;\n"
                              "begin Result := n + n end;\nimplementation\nend.");
    CompileOptions options;
    // Just the address is stored, so tab has to exist until Compile returns; it is therefore a
    // local variable of the test itself.
    options.Sources = &tab;
    Outcome o = Compile("program T;\nuses Helpers;\nvar x: Integer;\n"
                        "function Inc1(n: Integer): Integer; begin Result := Twice(n) end;\n"
                        "begin x := Inc1(2) end.",
                        options);
    ASSERT_TRUE(o.program) << o.message;
    const Program& p = *o.program;
    // The unit's string comes first here too: Twice is entered before the program's x and Inc1.
    Asm a({"Twice", "x", "Inc1"});
    EXPECT_EQ(p.pool, a.Pool()) << "constant pool";
    // In both functions n is in register 2 and the result in register 3, which gives the count 4.
    // Inc1 calls the unit's function by its plain name, with nothing to mark the unit it comes
    // from.
    std::string expected =
        Function("Twice", {{2, "n"}}, 4,
                 a.Push({R(2), R(2)}) + Add2 + StoreRegister(3) + Pop + a.Push({R(3)}) + Return) +
        Function("Inc1", {{2, "n"}}, 4,
                 a.Push({R(2), I(1), S("Twice")}) + CallFunction + StoreRegister(3) + Pop +
                     a.Push({R(3)}) + Return) +
        a.Push({S("x"), I(2), I(1), S("Inc1")}) + CallFunction + SetVariable;
    EXPECT_EQ(Listed(p.code), Listed(expected)) << p.listing;
}

// ---- compile errors ----

struct ErrorCase {
    // Also used as the test's name, under the same restrictions as in CodeCase.
    const char* name;
    const char* source; // follows the prelude; lines are counted from its first line
    const char* message;
    // Both count from 1. The column is that of the token at which the compiler stops, which may
    // come after the cause, such as the closing parenthesis when an argument is missing.
    int line, column;
    const char* knownFault = nullptr;
};

void PrintTo(const ErrorCase& c, std::ostream* out) {
    *out << c.name;
}

// Messages and positions must match exactly. As an example of the counting, "procedure P(" has 12
// characters, so in DuplicateParameterInAGroup the first a is at column 13 and the second, the one
// reported, at 16. Properties x and X collide in ExternalDuplicateProperty because names ignore
// case. Errors about missing definitions can only be known later, so they are placed at the BEGIN
// of the main block, as in MethodNeverDefined.
const ErrorCase ErrorCases[] = {
    // external class declarations
    {"ExternalDuplicateConstructor",
     "type\n  TX = external class\n    constructor Create;\n    constructor Make;\n  end;\n"
     "begin end.",
     "Duplicate constructor", 4, 5},
    {"ExternalFieldItem", "type\n  TX = external class\n    x: Integer;\n  end;\nbegin end.",
     "Unexpected token", 3, 5},
    {"AliasWithoutParameters",
     "type\n  TX = external class\n    constructor Create as parent.make;\n  end;\nbegin end.",
     "Method alias need at least one parameter", 3, 27},
    {"AliasOnANonClassParameter",
     "type\n  TX = external class\n    constructor Create(n: Integer) as n.make;\n  end;\n"
     "begin end.",
     "Method alias need a parent class parameter", 3, 39},
    {"AliasNotOnTheFirstParameter",
     "type\n  TX = external class\n    constructor Create(parent: TX; n: Integer) as "
     "other.make;\n  end;\nbegin end.",
     "PARENT expected", 3, 51},
    {"ExternalDuplicateMethod",
     "type\n  TX = external class\n    procedure play;\n    procedure play;\n  end;\n"
     "begin end.",
     "Duplicate ident", 4, 15},
    {"ExternalDuplicateProperty",
     "type\n  TX = external class\n    property x: Integer;\n    property X: Double;\n  end;\n"
     "begin end.",
     "Duplicate ident", 4, 14},
    {"ExternalMethodNamedLikeAProperty",
     "type\n  TX = external class\n    property stop: Integer;\n    procedure stop;\n  end;\n"
     "begin end.",
     "Duplicate ident", 4, 15},
    // user classes and constructors
    {"UserDuplicateConstructor",
     "type\n  TU = class\n    constructor Create;\n    constructor Make;\n  end;\nbegin end.",
     "Duplicate constructor", 4, 5},
    {"UserPropertyItem", "type\n  TU = class\n    property x: Integer;\n  end;\nbegin end.",
     "Unexpected token", 3, 5},
    {"UserFieldNamedLikeAVariable",
     "var v: Integer;\ntype\n  TU = class\n    v: Integer;\n  end;\nbegin end.", "Unexpected token",
     4, 5},
    {"NoConstructorInTheAncestry",
     "type\n  TBall = class\n    x, y: Integer;\n    procedure Move;\n  end;\nbegin end.",
     "TObject constructor TBall", 5, 6},
    {"ConstructorOfAFlashClass", "constructor TPoint.Create(x, y: Double);\nbegin end.",
     "Not a user defined class", 1, 19},
    {"UnknownConstructor",
     "type\n  TU = class\n    n: Integer;\n  end;\nconstructor TU.Create;\nbegin end;\n"
     "begin end.",
     "Unknown constructor", 5, 16},
    {"ConstructorNameDiffers",
     "type\n  TU = class\n    constructor Create;\n  end;\nconstructor TU.Make;\nbegin end;\n"
     "begin end.",
     "CREATE expected", 5, 16},
    {"FlashConstructorNotFirst",
     "type\n  TClip = class(TMovieClip)\n    constructor Create(parent: TMovieClip);\n  end;\n"
     "constructor TClip.Create(parent: TMovieClip);\nbegin\n  inherited stop_;\nend;\n"
     "begin end.",
     "Flash constructor need to be called first", 7, 18},
    {"FlashConstructorBodyWithoutInherited",
     "type\n  TClip = class(TMovieClip)\n    constructor Create(parent: TMovieClip);\n  end;\n"
     "constructor TClip.Create(parent: TMovieClip);\nbegin\n  trace('x');\nend;\nbegin end.",
     "Unexpected token", 7, 3},
    {"InheritedFieldInAConstructor",
     "type\n  TA = class\n    n: Integer;\n    constructor Create;\n  end;\n"
     "  TB = class(TA)\n    constructor Create;\n  end;\n"
     "constructor TA.Create; begin end;\nconstructor TB.Create;\nbegin\n  inherited n;\nend;\n"
     "begin end.",
     "Unexpected n", 12, 14},
    {"ExitInAConstructor",
     "type\n  TU = class\n    constructor Create;\n  end;\n"
     "constructor TU.Create;\nbegin\n  exit;\nend;\nbegin end.",
     "Exit!", 7, 3},
    {"MethodNeverDefined",
     "type\n  TU = class\n    constructor Create;\n    procedure M;\n  end;\n"
     "constructor TU.Create; begin end;\nbegin\nend.",
     "Declaration not solved TU.M", 7, 1},
    {"ConstructorNeverDefined",
     "type\n  TU = class\n    constructor Create;\n  end;\nvar u: TU;\nbegin\nend.",
     "Declaration not solved TU.Create", 6, 1},
    // routines and methods
    {"UserDuplicateMethod",
     "type\n  TU = class\n    constructor Create;\n    procedure M;\n    function M: Integer;\n"
     "  end;\nbegin end.",
     "Duplicate ident", 5, 14},
    {"DuplicateParameterInAGroup", "procedure P(a, a: Integer);\nbegin end;\nbegin end.",
     "Duplicate identifier", 1, 16},
    {"DuplicateParameterAcrossGroups",
     "procedure P(a, b: Integer; a: String);\nbegin end;\nbegin end.", "Duplicate identifier", 1,
     28},
    {"DefaultOfTheWrongType", "procedure P(a: Integer = 'x');\nbegin end;\nbegin end.",
     "Type mismatch", 1, 29},
    {"ExternalDefaultOfTheWrongType",
     "type\n  TX = external class\n    procedure go(a: Integer = true);\n  end;\nbegin end.",
     "Type mismatch", 3, 35},
    {"MethodOfAFlashClass",
     "procedure TPoint.offset(dx: Double; dy: Double);\nbegin end;\n"
     "begin end.",
     "Not a user defined class", 1, 17},
    {"MethodNotDeclared",
     "type\n  TU = class\n    constructor Create;\n    procedure M;\n  end;\n"
     "procedure TU.N;\nbegin end;\nbegin end.",
     "Method expected", 6, 14},
    {"MethodOfTheAncestor",
     "type\n  TA = class\n    constructor Create;\n    procedure M;\n  end;\n"
     "  TB = class(TA)\n    procedure N;\n  end;\n"
     "procedure TB.M;\nbegin end;\nbegin end.",
     "Method expected", 9, 14},
    {"MethodDefinedTwice",
     "type\n  TU = class\n    constructor Create;\n    procedure M;\n  end;\n"
     "procedure TU.M; begin end;\nprocedure TU.M; begin end;\nbegin end.",
     "Method already defined", 7, 15},
    {"UnnamedParameterType",
     "type\n  TU = class\n    constructor Create;\n    procedure M(a: array[0..2] of Integer);\n"
     "  end;\nconstructor TU.Create; begin end;\n"
     "procedure TU.M(a: array[0..2] of Integer); begin end;\nbegin end.",
     "Kind ?", 7, 19},
    {"InheritedFieldInAMethod",
     "type\n  TA = class\n    n: Integer;\n    constructor Create;\n  end;\n"
     "  TB = class(TA)\n    procedure M;\n  end;\n"
     "constructor TA.Create; begin end;\nprocedure TB.M;\nbegin\n  inherited n;\nend;\n"
     "begin end.",
     "Unexpected n", 12, 14},
    {"InheritedUnknownMember",
     "type\n  TA = class\n    constructor Create;\n  end;\n"
     "  TB = class(TA)\n    procedure M;\n  end;\n"
     "constructor TA.Create; begin end;\nprocedure TB.M;\nbegin\n  inherited Nothing;\nend;\n"
     "begin end.",
     "Unknown member", 11, 13},
    {"ExternalPathWithoutADot", "function F: Integer; external Foo;\nbegin end.",
     "Unexpected token", 1, 34},
    // calls and constructions
    {"ConstructorNotFound",
     "type\n  TU = class\n    n: Integer;\n  end;\nvar u: TU;\nbegin\n  u := TU.Create;\nend.",
     "Constructor not found", 7, 11},
    {"ConstructorNameExpected", "begin\n  TPoint.Make(1, 2);\nend.", "CREATE expected", 2, 10},
    {"AliasOnlyTheParent", "begin\n  TMovieClip.Create(nil);\nend.", "Parameter expected", 2, 24},
    {"PlainConstructorWithoutArguments", "begin\n  TPoint.Create;\nend.", "Parameter expected", 2,
     16},
    {"ObjectArgumentThroughANumber",
     "type\n  TU = class\n    n: Integer;\n  end;\nvar u: TU;\n"
     "procedure Take(o: TU); begin end;\nbegin\n  Take(u.n.z);\nend.",
     "Class expected", 8, 12},
    {"ObjectArgumentThroughAProperty",
     "var m: TMovieClip;\nprocedure Take(o: TMovieClip); begin end;\n"
     "begin\n  Take(m.parentClip.parentClip);\nend.",
     "Unexpected TProperty", 4, 20},
    {"ObjectArgumentThroughAMethod",
     "var m: TMovieClip;\nprocedure Take(o: TMovieClip); begin end;\n"
     "begin\n  Take(m.play);\nend.",
     "Unexpected TMethod", 4, 14},
    {"RoutineArgumentNotARoutine",
     "type\n  TProc = procedure of object;\nprocedure Run(p: TProc); begin end;\n"
     "begin\n  Run(5);\nend.",
     "Method expected", 5, 7},
    {"MissingNumberArgument", "procedure f(a, b: Integer); begin end;\nbegin\n  f(1);\nend.",
     "Unexpected token )", 3, 6},
    {"MissingArgumentAfterTrailingComma",
     "procedure f(a, b: Integer); begin end;\nbegin\n  f(1,);\nend.", "Unexpected token )", 3, 7},
    {"MissingObjectArgument", "procedure Take(o: TMovieClip); begin end;\nbegin\n  Take();\nend.",
     "Unknown instance", 3, 8},
    {"SurplusArgument", "procedure f(a, b: Integer); begin end;\nbegin\n  f(1, 2, 3);\nend.",
     "Unexpected token", 3, 9},
    {"IndexWithoutAnIndexProperty", "var p: TPoint;\nbegin\n  p[1] := 2;\nend.", "no [] property",
     3, 5},
    {"StringForACharParameter", "procedure f(c: Char); begin end;\nbegin\n  f('ab');\nend.",
     "CHAR expected", 3, 9},
};

class CallsErrors : public ::testing::TestWithParam<ErrorCase> {};

// Expects compilation to fail; a source that compiles ends the test at once, since there is no
// message to compare.
TEST_P(CallsErrors, Reported) {
    const ErrorCase& c = GetParam();
    if (c.knownFault) GTEST_SKIP() << "known fault: " << c.knownFault;
    Outcome o = Compile(std::string(Prelude) + c.source);
    ASSERT_FALSE(o.program) << "compiled";
    EXPECT_EQ(o.message, c.message);
    // The prelude's lines are taken off here so that the table can count from the first line of
    // its own source.
    EXPECT_EQ(o.line - PreludeLines, c.line);
    EXPECT_EQ(o.column, c.column);
}

INSTANTIATE_TEST_SUITE_P(Calls, CallsErrors, ::testing::ValuesIn(ErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- limits of the function definition ----

std::string Repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Builds one group such as "p0, p1, p2: Integer" for a count of 3. The names run from p0 to p
// followed by count - 1, which the test of the error column relies on. A count of 0 would give a
// list without names.
std::string ParameterList(int count) {
    std::string list;
    for (int i = 0; i < count; ++i)
        list += (i ? ", p" : "p") + std::to_string(i);
    return list + ": Integer";
}

// A body or a register count that the action's fields cannot hold is a compile error, never
// a wrapped length.
TEST(CallsLimits, BodyLongerThanTheCodeSizeField) {
    // Each statement is Push 1, StoreRegister, Pop: 13 bytes; 5100 of them pass 65 535.
    std::string text = "program T;\nprocedure P;\nvar i: Integer;\nbegin\n" +
                       Repeated("i := 1;\n", 5100) + "end;\nbegin end.";
    // 5100 statements of 13 bytes make 66 300, more than two bytes can hold; cut down to 16 bits
    // it would be 764.
    Outcome o = Compile(text);
    ASSERT_FALSE(o.program);
    EXPECT_EQ(o.message, "Routine too large");
    EXPECT_EQ(o.line, 5106); // the token after the routine
    EXPECT_EQ(o.column, 1);

    // 5000 statements (65 000 bytes) still fit.
    text = "program T;\nprocedure P;\nvar i: Integer;\nbegin\n" + Repeated("i := 1;\n", 5000) +
           "end;\nbegin end.";
    o = Compile(text);
    ASSERT_TRUE(o.program) << o.message;
    // The entry holds the definition followed by its body, so the size field is the two bytes just
    // before the last 65 000. A plain procedure adds no Return, which is why the body is exactly
    // 5000 times 13.
    EXPECT_EQ(U16At(o.program->functions.at("P"), o.program->functions.at("P").size() - 65000 - 2),
              65000u);
}

TEST(CallsLimits, MethodBodyLongerThanTheCodeSizeField) {
    // The same overflow in a method, to show that the limit covers methods as well as plain
    // routines.
    std::string text = "program T;\ntype\n  TU = class constructor Create; procedure M; end;\n"
                       "constructor TU.Create; begin end;\nprocedure TU.M;\nvar i: Integer;\n"
                       "begin\n" +
                       Repeated("i := 1;\n", 5100) + "end;\nbegin end.";
    Outcome o = Compile(text);
    ASSERT_FALSE(o.program);
    EXPECT_EQ(o.message, "Routine too large");
}

TEST(CallsLimits, AutomaticConstructorLongerThanTheCodeSizeField) {
    // Every method adds its set-up line to the automatic constructor.
    std::string methods;
    // Attaching one method takes at least 11 bytes: a Push with one register and two pool strings
    // is 9 or more, and GetVariable and SetMember are one each. 6000 methods thus need 66 000
    // bytes or more, beyond the 65 535 the field can hold.
    for (int i = 0; i < 6000; ++i)
        methods += "    procedure M" + std::to_string(i) + ";\n";
    std::string text =
        std::string(Prelude) + "type\n  TSpot = class(TPoint)\n" + methods + "  end;\nbegin end.";
    Outcome o = Compile(text);
    // None of the methods is defined, yet the size is the error reported: the constructor is
    // checked at the end of the class, before missing definitions are looked for.
    ASSERT_FALSE(o.program);
    EXPECT_EQ(o.message, "Routine too large");
    EXPECT_EQ(o.line, PreludeLines + 6003); // the ';' after the class's END
    EXPECT_EQ(o.column, 6);
}

TEST(CallsLimits, RegisterCount) {
    // Parameters take registers 2 to 254: the count 255 is the largest one byte holds.
    Outcome o =
        Compile("program T;\nprocedure P(" + ParameterList(253) + ");\nbegin end;\nbegin end.");
    ASSERT_TRUE(o.program) << o.message;
    const std::string& p = o.program->functions.at("P");
    // The register count follows the 3 bytes of action code and length, the 2 of the name "P" with
    // its zero and the 2 of the parameter count, so it is at index 7.
    EXPECT_EQ(Byte(p, 3 + 2 + 2), 255u);

    // 254 is the first count too many. The larger ones make sure that the check is not simply for
    // one value: kept in a single byte, 300 parameters would need the count 302 and end up as 46.
    for (int count : {254, 255, 300}) {
        o = Compile("program T;\nprocedure P(" + ParameterList(count) +
                    ");\nbegin end;\nbegin end.");
        ASSERT_FALSE(o.program) << count << " parameters";
        EXPECT_EQ(o.message, "Too many registers") << count << " parameters";
        EXPECT_GT(o.line, 0);
        EXPECT_GT(o.column, 0);
    }

    // A function's result needs one more register.
    o = Compile("program T;\nfunction F(" + ParameterList(253) +
                "): Integer;\nbegin end;\nbegin end.");
    ASSERT_FALSE(o.program);
    EXPECT_EQ(o.message, "Too many registers");
}

// Register 255 would need the count 256: the first parameter or local given it is the one at
// fault.
TEST(CallsLimits, RegisterCountReportedAtTheParameter) {
    std::string heading = "procedure P(" + ParameterList(254);
    Outcome o = Compile("program T;\n" + heading + ");\nbegin end;\nbegin end.");
    EXPECT_EQ(o.message, "Too many registers");
    EXPECT_EQ(o.line, 2);
    // Parameter p253 is the 254th and would get register 255. find counts from 0 and columns from
    // 1, hence the added 1.
    EXPECT_EQ(o.column, static_cast<int>(heading.find("p253:") + 1));
}

TEST(CallsLimits, TooManyLocals) {
    std::string locals;
    // With no parameters the locals begin at register 2, so 253 of them end at 254, the same limit
    // as for parameters.
    for (int i = 0; i < 253; ++i)
        locals += "  v" + std::to_string(i) + ": Integer;\n";
    Outcome o = Compile("program T;\nprocedure P;\nvar\n" + locals + "begin end;\nbegin end.");
    ASSERT_TRUE(o.program) << o.message;
    // One and two past the limit, and then far beyond it, so that neither an exact comparison nor
    // a wrapped count can slip through.
    for (int extra : {1, 2, 40}) {
        std::string more = locals;
        for (int i = 0; i < extra; ++i)
            more += "  w" + std::to_string(i) + ": Integer;\n";
        o = Compile("program T;\nprocedure P;\nvar\n" + more + "begin end;\nbegin end.");
        ASSERT_FALSE(o.program) << extra;
        // Either message is accepted: the test requires that the surplus is refused, not which of
        // the two limits notices it first.
        EXPECT_TRUE(o.message == "Too many local variables" || o.message == "Too many registers")
            << o.message;
        EXPECT_GT(o.line, 0);
    }
}

// ---- the run-time units ----

// Every unit of the library compiles on its own.
TEST(RuntimeUnits, EachUnitIsOk) {
    // The folder is taken from the source tree by way of a build definition, so the test does not
    // depend on the directory it is started in.
    fs::path folder = fs::path(VELKARO_SOURCE_DIR) / "units";
    int units = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".pas") continue;
        ++units;
        try {
            // A unit that compiles ends in the exception UnitChecked, which is the success case
            // and needs no handling. The loop goes on after a failure, so one run reports all
            // units with errors.
            velkaro::CompileFile(entry.path().string(), false); // its units are beside it
            // Reached only when CompileFile returns normally, which would mean that the unit was
            // treated as a program.
            ADD_FAILURE() << entry.path() << " compiled as a program";
        } catch (const velkaro::UnitChecked&) {
        } catch (const CompilerException& e) {
            ADD_FAILURE() << entry.path().filename() << ":" << e.Line << ":" << e.Column << ": "
                          << e.what();
        }
    }
    // A loop over an empty folder would pass without having checked anything; this makes sure that
    // at least one unit was found.
    EXPECT_GT(units, 0);
}

// The units can be used together: none redeclares what another declares, and a program that
// uses them all compiles to a sound movie.
TEST(RuntimeUnits, UsedTogether) {
    CompileOptions options;
    // The path ends without a separator, so one is appended to mark it as a folder.
    options.UnitFolders = {(fs::path(VELKARO_SOURCE_DIR) / "units").string() + "/"};
    // Naming all these units in one USES clause brings their declarations together, and the
    // statements then touch several of them: clip and text field constructors, string and date
    // functions, and the keyboard.
    Outcome o = Compile("program T;\nuses Flash, FlashText, FlashInput, FlashSound, FlashDate, "
                        "FlashData, StrUtils, FlashMath;\n"
                        "var clip: TMovieClip; field: TTextField;\nbegin\n"
                        "  clip := TMovieClip.Create(nil, 'c', 1);\n  clip.lineTo(1, 2);\n"
                        "  field := TTextField.Create(clip, 'f', 1, 0, 0, 10, 10);\n"
                        "  field.text := UpperCase(IntToStr(Floor(Now)));\n"
                        "  if Key.isDown(VK_LEFT) then trace('left');\nend.",
                        options);
    ASSERT_TRUE(o.program) << o.message << " at " << o.line << ":" << o.column;
    // Compiling is not enough here: the finished movie must also pass the verifier without a
    // fault.
    EXPECT_TRUE(o.program->faults.empty());
}

} // namespace
} // namespace calls_test
