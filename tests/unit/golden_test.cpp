// Movies pinned byte for byte. Each program in tests/programs/golden_*.pas (played there with
// the other programs) compiles to exactly the decompressed body written out here: one line per
// action (or per pooled string), so that a difference shows which action moved. The constant
// pool's order is the order in which the program text first pushes each string. (The code of
// single constructs is pinned once, in the codegen and calls tables.)
#include "compiler/Compiler.h"
#include "tests/unit/Bytes.h"
#include "tests/unit/MovieReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace velkaro {
namespace {

using test::Bytes;
using test::Hex;


// The body of a "CWS" movie of version 9, inflated by zlib.
std::string Body(const std::string& movie) {
    EXPECT_EQ(static_cast<unsigned char>(movie.at(3)), 9u) << "version";
    return test::InflatedBody(movie);
}

// Compared as hex text; a difference also names its first offset.
void ExpectSame(const std::string& actual, const std::string& expected) {
    size_t first = 0;
    while (first < actual.size() && first < expected.size() && actual[first] == expected[first])
        ++first;
    EXPECT_EQ(Hex(actual), Hex(expected)) << "first difference at offset " << first;
}

std::string CompileGolden(const std::string& name) {
    const std::string path = std::string(VELKARO_SOURCE_DIR) + "/tests/programs/" + name + ".pas";
    return CompileFile(path, false).Movie;
}

// Every movie starts with the 800 x 600 frame at 32 frames per second, FileAttributes and the
// white background, and ends with ShowFrame and End.
constexpr const char* Head = "80 00 01 F4 00 00 01 77 00 " // frame RECT, 16-bit fields
                             "00 20 01 00 "                // frame rate 32, one frame
                             "44 11 00 00 00 00 "          // FileAttributes, no flags
                             "43 02 FF FF FF ";            // SetBackgroundColor white
constexpr const char* Tail = "00 "                         // end of actions
                             "40 00 "                      // ShowFrame
                             "00 00 ";                     // End

struct GoldenMovie {
    const char* program;
    const char* tags; // the DoAction tag, between Head and Tail
};
const GoldenMovie GoldenMovies[] = {
    // Each method line of the set-up code pools the method's name before its function's.
    {
        "golden_class_methods",
        "3F 03 E8 00 00 00 "                               // DoAction, 232 bytes
        "88 3B 00 08 00 "                                  // ConstantPool of 8 strings
        "4D 6F 76 65 00 "                                  // "Move"
        "54 42 61 6C 6C 24 4D 6F 76 65 00 "                // "TBall$Move"
        "44 72 61 77 00 "                                  // "Draw"
        "54 42 61 6C 6C 24 44 72 61 77 00 "                // "TBall$Draw"
        "6D 6F 76 65 00 "                                  // "move"
        "64 72 61 77 00 "                                  // "draw"
        "62 00 "                                           // "b"
        "54 42 61 6C 6C 24 43 72 65 61 74 65 00 "          // "TBall$Create"
        "8E 14 00 54 42 61 6C 6C 24 43 72 65 61 74 65 00 " // DefineFunction2 "TBall$Create"
        "00 00 02 29 00 2A 00 "                            // () registers 2 flags 0x0029 size 42
        "96 05 00 07 00 00 00 00 "                         // Push int:0
        "43 "                                              // InitObject
        "87 01 00 01 "                                     // StoreRegister r:1
        "17 "                                              // Pop
        "96 06 00 04 01 08 00 08 01 "                // Push r:1 pool[0]:"Move" pool[1]:"TBall$Move"
        "1C "                                        // GetVariable
        "4F "                                        // SetMember
        "96 06 00 04 01 08 02 08 03 "                // Push r:1 pool[2]:"Draw" pool[3]:"TBall$Draw"
        "1C "                                        // GetVariable
        "4F "                                        // SetMember
        "96 02 00 04 01 "                            // Push r:1
        "3E "                                        // Return
        "8E 12 00 54 42 61 6C 6C 24 4D 6F 76 65 00 " // DefineFunction2 "TBall$Move"
        "00 00 02 29 00 06 00 "                      // () registers 2 flags 0x0029 size 6
        "96 02 00 08 04 "                            // Push pool[4]:"move"
        "26 "                                        // Trace
        "8E 12 00 54 42 61 6C 6C 24 44 72 61 77 00 " // DefineFunction2 "TBall$Draw"
        "00 00 02 29 00 06 00 "                      // () registers 2 flags 0x0029 size 6
        "96 02 00 08 05 "                            // Push pool[5]:"draw"
        "26 "                                        // Trace
        "96 09 00 08 06 07 00 00 00 00 08 07 " // Push pool[6]:"b" int:0 pool[7]:"TBall$Create"
        "3D "                                  // CallFunction
        "1D "                                  // SetVariable
        "96 07 00 07 00 00 00 00 08 06 "       // Push int:0 pool[6]:"b"
        "1C "                                  // GetVariable
        "96 02 00 08 00 "                      // Push pool[0]:"Move"
        "52 "                                  // CallMethod
        "17 "                                  // Pop
        "96 07 00 07 00 00 00 00 08 06 "       // Push int:0 pool[6]:"b"
        "1C "                                  // GetVariable
        "96 02 00 08 02 "                      // Push pool[2]:"Draw"
        "52 "                                  // CallMethod
        "17 "                                  // Pop
    },
    // The constant's name is pooled before its elements, which are pooled in the order written.
    {
        "golden_const_strings",
        "3F 03 55 00 00 00 "       // DoAction, 85 bytes
        "88 13 00 04 00 "          // ConstantPool of 4 strings
        "4E 61 6D 65 73 00 "       // "Names"
        "61 6E 6E 00 "             // "ann"
        "62 6F 62 00 "             // "bob"
        "63 79 00 "                // "cy"
        "96 02 00 08 00 "          // Push pool[0]:"Names"
        "96 02 00 08 03 "          // Push pool[3]:"cy"
        "96 02 00 08 02 "          // Push pool[2]:"bob"
        "96 02 00 08 01 "          // Push pool[1]:"ann"
        "96 05 00 07 03 00 00 00 " // Push int:3
        "42 "                      // InitArray
        "1D "                      // SetVariable
        "96 02 00 08 00 "          // Push pool[0]:"Names"
        "1C "                      // GetVariable
        "96 05 00 07 00 00 00 00 " // Push int:0
        "4E "                      // GetMember
        "96 02 00 08 00 "          // Push pool[0]:"Names"
        "1C "                      // GetVariable
        "96 05 00 07 02 00 00 00 " // Push int:2
        "4E "                      // GetMember
        "21 "                      // StringAdd
        "26 "                      // Trace
    },
    // The property's name is pooled before the value's strings.
    {
        "golden_property_write",
        "3F 03 41 00 00 00 "                   // DoAction, 65 bytes
        "88 14 00 04 00 "                      // ConstantPool of 4 strings
        "74 00 "                               // "t"
        "4F 62 6A 65 63 74 00 "                // "Object"
        "6C 61 62 65 6C 00 "                   // "label"
        "68 69 00 "                            // "hi"
        "96 09 00 08 00 07 00 00 00 00 08 01 " // Push pool[0]:"t" int:0 pool[1]:"Object"
        "40 "                                  // NewObject
        "1D "                                  // SetVariable
        "96 02 00 08 00 "                      // Push pool[0]:"t"
        "1C "                                  // GetVariable
        "96 04 00 08 02 08 03 "                // Push pool[2]:"label" pool[3]:"hi"
        "4F "                                  // SetMember
        "96 02 00 08 00 "                      // Push pool[0]:"t"
        "1C "                                  // GetVariable
        "96 02 00 08 02 "                      // Push pool[2]:"label"
        "4E "                                  // GetMember
        "26 "                                  // Trace
    },
    // The wrapper pools "self", then the handler, then the property.
    {
        "golden_event_handler",
        "3F 03 84 01 00 00 "                                           // DoAction, 388 bytes
        "88 72 00 0B 00 "                                              // ConstantPool of 11 strings
        "41 74 74 61 63 68 00 "                                        // "Attach"
        "54 4C 69 73 74 65 6E 65 72 24 41 74 74 61 63 68 00 "          // "TListener$Attach"
        "50 72 65 73 73 65 64 00 "                                     // "Pressed"
        "54 4C 69 73 74 65 6E 65 72 24 50 72 65 73 73 65 64 00 "       // "TListener$Pressed"
        "73 65 6C 66 00 "                                              // "self"
        "6F 6E 50 72 65 73 73 00 "                                     // "onPress"
        "70 72 65 73 73 65 64 20 00 "                                  // "pressed "
        "62 75 74 74 6F 6E 00 "                                        // "button"
        "4F 62 6A 65 63 74 00 "                                        // "Object"
        "6C 69 73 74 65 6E 65 72 00 "                                  // "listener"
        "54 4C 69 73 74 65 6E 65 72 24 43 72 65 61 74 65 00 "          // "TListener$Create"
        "8E 18 00 54 4C 69 73 74 65 6E 65 72 24 43 72 65 61 74 65 00 " // DefineFunction2
                                                                       // "TListener$Create"
        "00 00 02 29 00 2A 00 "       // () registers 2 flags 0x0029 size 42
        "96 05 00 07 00 00 00 00 "    // Push int:0
        "43 "                         // InitObject
        "87 01 00 01 "                // StoreRegister r:1
        "17 "                         // Pop
        "96 06 00 04 01 08 00 08 01 " // Push r:1 pool[0]:"Attach" pool[1]:"TListener$Attach"
        "1C "                         // GetVariable
        "4F "                         // SetMember
        "96 06 00 04 01 08 02 08 03 " // Push r:1 pool[2]:"Pressed" pool[3]:"TListener$Pressed"
        "1C "                         // GetVariable
        "4F "                         // SetMember
        "96 02 00 04 01 "             // Push r:1
        "3E "                         // Return
        "8E 1B 00 54 4C 69 73 74 65 6E 65 72 24 41 74 74 61 63 68 00 " // DefineFunction2
                                                                       // "TListener$Attach"
        "01 00 03 29 00 02 62 00 35 00 " // (b:r2) registers 3 flags 0x0029 size 53
        "96 04 00 08 04 04 01 "          // Push pool[4]:"self" r:1
        "3C "                            // DefineLocal
        "96 02 00 04 02 "                // Push r:2
        "96 02 00 08 05 "                // Push pool[5]:"onPress"
        "8E 0B 00 00 "                   // DefineFunction2 ""
        "01 00 02 2A 00 01 6E 00 14 00 " // (n:r1) registers 2 flags 0x002A
                                         // SuppressThis|SuppressArguments|SuppressSuper size 20
        "96 09 00 04 01 07 01 00 00 00 08 04 " // Push r:1 int:1 pool[4]:"self"
        "1C "                                  // GetVariable
        "96 02 00 08 02 "                      // Push pool[2]:"Pressed"
        "52 "                                  // CallMethod
        "17 "                                  // Pop
        "4F "                                  // SetMember
        "8E 1C 00 54 4C 69 73 74 65 6E 65 72 24 50 72 65 73 73 65 64 00 " // DefineFunction2
                                                                          // "TListener$Pressed"
        "01 00 03 29 00 02 6E 00 0C 00 "       // (n:r2) registers 3 flags 0x0029 size 12
        "96 02 00 08 06 "                      // Push pool[6]:"pressed "
        "96 02 00 04 02 "                      // Push r:2
        "21 "                                  // StringAdd
        "26 "                                  // Trace
        "96 09 00 08 07 07 00 00 00 00 08 08 " // Push pool[7]:"button" int:0 pool[8]:"Object"
        "40 "                                  // NewObject
        "1D "                                  // SetVariable
        "96 09 00 08 09 07 00 00 00 00 08 0A " // Push pool[9]:"listener" int:0
                                               // pool[10]:"TListener$Create"
        "3D "                                  // CallFunction
        "1D "                                  // SetVariable
        "96 02 00 08 07 "                      // Push pool[7]:"button"
        "1C "                                  // GetVariable
        "96 07 00 07 01 00 00 00 08 09 "       // Push int:1 pool[9]:"listener"
        "1C "                                  // GetVariable
        "96 02 00 08 00 "                      // Push pool[0]:"Attach"
        "52 "                                  // CallMethod
        "17 "                                  // Pop
        "96 0C 00 07 07 00 00 00 07 01 00 00 00 08 07 " // Push int:7 int:1 pool[7]:"button"
        "1C "                                           // GetVariable
        "96 02 00 08 05 "                               // Push pool[5]:"onPress"
        "52 "                                           // CallMethod
        "17 "                                           // Pop
    },
    // The inherited call pools the function's name before "call".
    {
        "golden_inherited_call",
        "3F 03 1E 01 00 00 "                         // DoAction, 286 bytes
        "88 37 00 0A 00 "                            // ConstantPool of 10 strings
        "53 61 79 00 "                               // "Say"
        "54 41 24 53 61 79 00 "                      // "TA$Say"
        "54 42 24 53 61 79 00 "                      // "TB$Say"
        "54 41 24 43 72 65 61 74 65 00 "             // "TA$Create"
        "41 20 00 "                                  // "A "
        "63 61 6C 6C 00 "                            // "call"
        "42 20 00 "                                  // "B "
        "62 00 "                                     // "b"
        "54 42 24 43 72 65 61 74 65 00 "             // "TB$Create"
        "78 00 "                                     // "x"
        "8E 11 00 54 41 24 43 72 65 61 74 65 00 "    // DefineFunction2 "TA$Create"
        "00 00 02 29 00 1F 00 "                      // () registers 2 flags 0x0029 size 31
        "96 05 00 07 00 00 00 00 "                   // Push int:0
        "43 "                                        // InitObject
        "87 01 00 01 "                               // StoreRegister r:1
        "17 "                                        // Pop
        "96 06 00 04 01 08 00 08 01 "                // Push r:1 pool[0]:"Say" pool[1]:"TA$Say"
        "1C "                                        // GetVariable
        "4F "                                        // SetMember
        "96 02 00 04 01 "                            // Push r:1
        "3E "                                        // Return
        "8E 11 00 54 41 24 53 61 79 00 "             // DefineFunction2 "TA$Say"
        "01 00 03 29 00 02 73 00 0C 00 "             // (s:r2) registers 3 flags 0x0029 size 12
        "96 02 00 08 04 "                            // Push pool[4]:"A "
        "96 02 00 04 02 "                            // Push r:2
        "21 "                                        // StringAdd
        "26 "                                        // Trace
        "8E 11 00 54 42 24 53 61 79 00 "             // DefineFunction2 "TB$Say"
        "01 00 03 29 00 02 73 00 22 00 "             // (s:r2) registers 3 flags 0x0029 size 34
        "96 0B 00 04 02 04 01 07 02 00 00 00 08 01 " // Push r:2 r:1 int:2 pool[1]:"TA$Say"
        "1C "                                        // GetVariable
        "96 02 00 08 05 "                            // Push pool[5]:"call"
        "52 "                                        // CallMethod
        "17 "                                        // Pop
        "96 02 00 08 06 "                            // Push pool[6]:"B "
        "96 02 00 04 02 "                            // Push r:2
        "21 "                                        // StringAdd
        "26 "                                        // Trace
        "8E 11 00 54 42 24 43 72 65 61 74 65 00 "    // DefineFunction2 "TB$Create"
        "00 00 02 29 00 24 00 "                      // () registers 2 flags 0x0029 size 36
        "96 05 00 07 00 00 00 00 "                   // Push int:0
        "96 02 00 08 03 "                            // Push pool[3]:"TA$Create"
        "3D "                                        // CallFunction
        "87 01 00 01 "                               // StoreRegister r:1
        "17 "                                        // Pop
        "96 06 00 04 01 08 00 08 02 "                // Push r:1 pool[0]:"Say" pool[2]:"TB$Say"
        "1C "                                        // GetVariable
        "4F "                                        // SetMember
        "96 02 00 04 01 "                            // Push r:1
        "3E "                                        // Return
        "96 09 00 08 07 07 00 00 00 00 08 08 "       // Push pool[7]:"b" int:0 pool[8]:"TB$Create"
        "3D "                                        // CallFunction
        "1D "                                        // SetVariable
        "96 09 00 08 09 07 01 00 00 00 08 07 "       // Push pool[9]:"x" int:1 pool[7]:"b"
        "1C "                                        // GetVariable
        "96 02 00 08 00 "                            // Push pool[0]:"Say"
        "52 "                                        // CallMethod
        "17 "                                        // Pop
    },
    // HIGH of an open array reads the variable, then its "length".
    {
        "golden_high_open",
        "3F 03 59 00 00 00 "                      // DoAction, 89 bytes
        "88 11 00 03 00 "                         // ConstantPool of 3 strings
        "41 72 72 61 79 00 "                      // "Array"
        "64 00 "                                  // "d"
        "6C 65 6E 67 74 68 00 "                   // "length"
        "96 09 00 08 01 07 00 00 00 00 08 00 "    // Push pool[1]:"d" int:0 pool[0]:"Array"
        "40 "                                     // NewObject
        "1D "                                     // SetVariable
        "96 02 00 08 01 "                         // Push pool[1]:"d"
        "1C "                                     // GetVariable
        "96 0A 00 07 00 00 00 00 07 05 00 00 00 " // Push int:0 int:5
        "4F "                                     // SetMember
        "96 02 00 08 01 "                         // Push pool[1]:"d"
        "1C "                                     // GetVariable
        "96 0A 00 07 01 00 00 00 07 06 00 00 00 " // Push int:1 int:6
        "4F "                                     // SetMember
        "96 02 00 08 01 "                         // Push pool[1]:"d"
        "1C "                                     // GetVariable
        "96 02 00 08 02 "                         // Push pool[2]:"length"
        "4E "                                     // GetMember
        "51 "                                     // Decrement
        "26 "                                     // Trace
    },
};

void PrintTo(const GoldenMovie& g, std::ostream* out) {
    *out << g.program;
}

class GoldenTest : public ::testing::TestWithParam<GoldenMovie> {};

TEST_P(GoldenTest, WholeBody) {
    const GoldenMovie& g = GetParam();
    ExpectSame(Body(CompileGolden(g.program)), Bytes(std::string(Head) + g.tags + Tail));
}

INSTANTIATE_TEST_SUITE_P(Programs, GoldenTest, ::testing::ValuesIn(GoldenMovies),
                         [](const auto& info) { return std::string(info.param.program); });

} // namespace
} // namespace velkaro
