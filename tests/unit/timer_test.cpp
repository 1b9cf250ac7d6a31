// GetTimer, the built-in function of the milliseconds since the movie started: the player's
// GetTime action (0x34), byte for byte; a GetTimer that the program declares is its own. The
// played programs tests/programs/builtin_gettimer*.pas show what it answers.
#include "compiler/Compiler.h"

#include "tests/unit/AssetFolder.h"
#include "tests/unit/Bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace velkaro {
namespace {

using test::Bytes;
using test::Hex;

// The data of the movie's DoAction tag: the constant pool, the program's actions, the end byte.
std::string DoActionOf(const std::string& text) {
    const std::string movie = CompileText("main.pas", text, false).Movie;
    for (const test::Tag& tag : test::TagsOf(movie))
        if (tag.code == 12) return tag.data;
    ADD_FAILURE() << "no DoAction";
    return {};
}

TEST(GetTimer, IsTheGetTimeAction) {
    struct Case {
        const char* statements;
        const char* code; // after "program P; var i: Integer; begin"
    };
    const Case cases[] = {
        // pool "i"; Push pool 0, GetTime, SetVariable
        {"i := GetTimer", "88 04 00 01 00 69 00  96 02 00 08 00  34  1D  00"},
        {"i := gettimer()", "88 04 00 01 00 69 00  96 02 00 08 00  34  1D  00"},
        // no string, no pool: GetTime, Trace
        {"trace(IntToStr(GetTimer))", "34  26  00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(DoActionOf(std::string("program P; var i: Integer; begin ") + c.statements +
                                 " end.")),
                  Hex(Bytes(c.code)))
            << c.statements;
}

TEST(GetTimer, ADeclarationOfThatNameIsKept) {
    // The program's own function is called (builtin_gettimer_own.pas plays it): no GetTime.
    const std::string own = DoActionOf("program P; var i: Integer;\n"
                                       "function GetTimer: Integer; begin Result := 7 end;\n"
                                       "begin i := GetTimer end.");
    EXPECT_EQ(own.find('\x34'), std::string::npos) << Hex(own);
    // A variable of that name is read as a variable: pool "i", "GetTimer"; Push 0, Push 1,
    // GetVariable, SetVariable.
    EXPECT_EQ(Hex(DoActionOf("program P; var i, GetTimer: Integer; begin i := GetTimer end.")),
              Hex(Bytes("88 0D 00 02 00 69 00 47 65 74 54 69 6D 65 72 00"
                        "  96 04 00 08 00 08 01  1C  1D  00")));
}

} // namespace
} // namespace velkaro
