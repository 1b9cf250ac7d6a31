/*
 * Checks the movie dump, the fault check and the zlib decoder against inputs built byte by byte.
 * Small helpers wrap action bytes into tags and whole movies, and the tests search the returned
 * listing or fault text for expected parts. A table of broken movies drives two parameterised
 * tests: one checks the whole file, the other compares that result with a check given the already
 * decoded body, with and without threads. Further tests cover many function bodies on threads,
 * very large or deeply nested input, and random corruption. The last part compares the decoder
 * with zlib itself and feeds it malformed streams.
 */
#include "swf/Deflate.h"
#include "swf/Dump.h"
#include "swf/Inflate.h"
#include "swf/Movie.h"

#include "tests/unit/Bytes.h"
#include "tests/unit/TagMovie.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace velkaro::swf {
namespace {

using test::Bytes;
using test::Hex;

std::string Movie(const std::string& tags) {
    // Nothing is added after the caller's tags, so a case can leave out the End tag or put stray
    // bytes behind it.
    return test::TagMovie(tags);
}

// A movie whose DoAction holds exactly `data`.
std::string ActionMovie(const std::string& data) {
    // The data goes in as given, with no end byte appended. Callers write the closing 00
    // themselves, which lets one case omit it and another put bytes after it.
    return Movie(FileAttributesTag(0) + LongTag(tag::DoAction, data) + ShowFrameTag() + EndTag());
}

// A movie of the program code, with the pool's record in front and the end byte after it.
std::string ProgramMovie(ConstantPool& pool, const std::string& code) {
    // The pool must already hold its strings here, because its record is written from its present
    // content. Build the code first, since calls such as GetVariableNamed fill the pool.
    return test::ProgramMovie(pool, code);
}

// Builds one DefineFunction2 action followed by its body. A negative declaredSize writes the
// body's real size; any other value is written as it stands, so a case can claim more bytes than
// the body has.
std::string Function2(std::string_view name, const std::vector<std::pair<int, std::string>>& params,
                      int registers, const std::string& body, int declaredSize = -1) {
    // The terminator is added as a char, since appending the literal "\0" as a C string would add
    // nothing. The flags are stored low byte first, so 29 00 reads as 0x0029.
    std::string header = std::string(name) + '\0' + EncodeU16(static_cast<int>(params.size())) +
                         static_cast<char>(registers) + Bytes("29 00");
    for (const auto& [reg, param] : params)
        header += static_cast<char>(reg) + param + '\0';
    header += EncodeU16(declaredSize < 0 ? static_cast<int>(body.size()) : declaredSize);
    // The length after 8E covers the header up to and including the body size field, but not the
    // body. For the name "f" without parameters the header is 2 + 2 + 1 + 2 + 2 = 9 bytes, so with
    // the code and length in front the body starts at offset 12, the 000C seen in the fault cases.
    return Bytes("8E") + EncodeU16(static_cast<int>(header.size())) + header + body;
}

// Puts each fault on a line of its own, so that one string can be searched, compared or printed.
// No faults give an empty string.
std::string Joined(const std::vector<std::string>& faults) {
    std::string text;
    for (const std::string& f : faults)
        text += f + "\n";
    return text;
}

TEST(DumpMovie, ListsASoundMovieWithoutFaults) {
    ConstantPool pool;
    // Branch offsets count from the end of the branch action. The If ends at 002D and skips 9
    // bytes, the 8-byte integer push and the 1-byte Return, so it lands on the register push at
    // 0036.
    const std::string body = PushRegister(2) + PushIntegerValue(0) + Action::Less2 + JumpIf(9) +
                             PushIntegerValue(1) + Action::Return + PushRegister(3) +
                             Action::Return;
    // The tail is 12 + 5 + 1 + 1 + 4 = 23 bytes. The jump after it goes back over the tail and its
    // own 5 bytes, so its offset is -28 and its target 0048, the start of the tail.
    const std::string tail = PushDoubleValue(1.5) + PushBooleanValue(true) + Action::Pop +
                             Action::Pop + StoreRegister(3);
    // The pool record takes 8 bytes (3 of code and length, 2 of count, "hi" and its terminator),
    // so the function starts at 0008. Changing anything ahead of an action moves the offsets
    // expected below.
    const std::string code = Function2("F", {{2, "a"}, {3, "b"}}, 4, body) +
                             GetVariableNamed(pool, "hi") + Action::Trace + Jump(0) + tail +
                             Jump(-static_cast<int>(tail.size() + 5));
    const MovieReport report = DumpMovie(ProgramMovie(pool, code));
    EXPECT_TRUE(report.faults.empty()) << Joined(report.faults);
    const std::string& listing = report.listing;
    // Each entry is looked for on its own, so the order of the lines is not checked except through
    // the offsets they contain. The file length and the DoAction length are left open.
    for (const char* expected : {
             "signature CWS, version 9, file length ",
             "frame 0..16000 x 0..12000 twips (800 x 600 px, 16-bit fields)",
             "frame rate 32, frame count 1",
             " tag 69 FileAttributes, length 4\n",
             "  colour #FFFFFF\n",
             " tag 12 DoAction, length ",
             "  0000 ConstantPool 1: \"hi\"\n",
             "  0008 DefineFunction2 \"F\" (a:r2, b:r3) registers 4 flags 0x0029 "
             "PreloadThis|SuppressArguments|SuppressSuper size 34\n",
             "    001A Push r:2\n",
             "    0027 Less2\n",
             "    0028 If -> 0036 (offset 9)\n",
             "    0036 Push r:3\n",
             "  003C Push pool[0]:\"hi\"\n",
             "  0041 GetVariable\n",
             "  0043 Jump -> 0048 (offset 0)\n",
             "  0048 Push double:1.5\n",
             "  0054 Push true\n",
             "  005B StoreRegister r:3\n",
             "  005F Jump -> 0048 (offset -28)\n",
             "  0064 End\n",
             " tag 1 ShowFrame, length 0\n",
             " tag 0 End, length 0\n",
         }) {
        EXPECT_NE(listing.find(expected), std::string::npos) << expected << "\n" << listing;
    }
}

TEST(DumpMovie, ListsEveryPushType) {
    // The payload length 21 is hexadecimal for 33, the sum of the ten values: 3 + 5 + 1 + 1 + 2 +
    // 2 + 5 + 2 + 3 + 9. Types 08 and 09 name the same pool entry with a one-byte and a two-byte
    // index. The double has its high four bytes first, each half little-endian, so 00 00 F0 3F 00
    // 00 00 00 is 1.
    const std::string push = Bytes("96 21 00  00 61 00  01 00 00 C0 3F  02  03  04 01  05 00"
                                   "  07 FE FF FF FF  08 00  09 00 00  06 00 00 F0 3F 00 00 00 00");
    const std::string pool = Bytes("88 04 00 01 00 78 00");
    const MovieReport report = DumpMovie(ActionMovie(pool + push + Bytes("00")));
    EXPECT_TRUE(report.faults.empty()) << Joined(report.faults);
    EXPECT_NE(report.listing.find("Push str:\"a\" float:1.5 null undefined r:1 false int:-2 "
                                  "pool[0]:\"x\" pool[0]:\"x\" double:1"),
              std::string::npos)
        << report.listing;
}

TEST(DumpMovie, ReadsUncompressedMovies) {
    ConstantPool pool;
    // After the frame rectangle come the rate and the frame count, low byte first. The rate is 8.8
    // fixed point, so 00 20 is 0x2000 / 256 = 32; 01 00 is one frame, which matches the single
    // ShowFrame tag.
    std::string body = EncodeRect(0, 16000, 0, 12000) + Bytes("00 20 01 00") +
                       FileAttributesTag(0) + DoActionTag(pool, Bytes("00")) + ShowFrameTag() +
                       EndTag();
    // The length field counts the whole file, hence the 8 added for the signature, the version
    // byte and the field itself.
    const std::string file =
        "FWS" + std::string(1, 9) + EncodeU32(static_cast<int>(body.size()) + 8) + body;
    EXPECT_TRUE(VerifyMovie(file).empty()) << Joined(VerifyMovie(file));
}

struct FaultCase {
    // Also becomes part of the test's name, with other characters than letters and digits turned
    // into underscores. Two names must therefore still differ after that change.
    const char* name;
    // A function rather than a finished string, so each movie is built inside the test that uses
    // it, where a failed expectation in a helper belongs to that case.
    std::function<std::string()> movie;
    const char* fault; // a part of the expected fault message
};

// Takes the file by value, so the caller's copy stays unchanged. The index must lie inside the
// file. Index 4 is the low byte of the file length field; as these movies are under 256 bytes, it
// sets the whole value.
std::string WithByte(std::string file, std::size_t index, char value) {
    file[index] = value;
    return file;
}

// Offsets in the messages are hexadecimal and count from the start of the actions, while tag
// offsets count from the start of the uncompressed file. Jump(1) ends at 0005, so its target 0006
// falls inside the push that starts there; Jump(100) reaches 105, or 0069. For blocks the sizes
// add up: the Try action takes 12 bytes, its body 2 and its catch block 64, which ends at 78, or
// 004E. An edit to a case's bytes must be followed through to its message.
const FaultCase faultCases[] = {
    {"jump into a push", [] { return ActionMovie(Jump(1) + PushIntegerValue(1) + Bytes("17 00")); },
     "Jump: target 0006 is not an action boundary"},
    {"jump past the code", [] { return ActionMovie(Jump(100) + Bytes("00")); },
     "Jump: target 0069 lies outside its code block 0000..0006"},
    {"jump before the code", [] { return ActionMovie(Jump(-100) + Bytes("00")); },
     "target before the code lies outside"},
    {"if out of a function body",
     [] { return ActionMovie(Function2("f", {}, 2, JumpIf(2) + Bytes("3E")) + Bytes("17 00")); },
     "If: target 0013 lies outside its code block 000C..0012"},
    {"jump into a function body",
     [] { return ActionMovie(Jump(13) + Function2("f", {}, 2, Bytes("3E 3E")) + Bytes("00")); },
     "Jump: target 0012 is not an action boundary"},
    {"register above the main code's four",
     [] { return ActionMovie(StoreRegister(4) + Bytes("00")); },
     "StoreRegister: register 4 is not below the register count 4"},
    {"register above a function's count",
     [] { return ActionMovie(Function2("f", {}, 3, PushRegister(3)) + Bytes("00")); },
     "Push: register 3 is not below the register count 3"},
    {"parameter register above the count",
     [] {
         // The body is empty, so the parameter list is the only place that names register 5. A
         // count of 3 allows registers 0 to 2.
         return ActionMovie(Function2("f", {{5, "a"}}, 3, "") + Bytes("00"));
     },
     "parameter \"a\" in register 5 is not below the register count 3"},
    {"pool index above the pool",
     [] { return ActionMovie(Bytes("88 04 00 01 00 61 00  96 02 00 08 01  00")); },
     "pool index 1 is not below the pool size 1"},
    {"pool index with no pool", [] { return ActionMovie(Bytes("96 02 00 08 00  00")); },
     "pool index 0 with no constant pool defined"},
    {"action overruns the tag", [] { return ActionMovie(Bytes("96 09 00 07 01 00 00 00 00")); },
     "Push: payload length 9 overruns its block by 3 bytes"},
    {"length field cut off", [] { return ActionMovie(Bytes("17 96 01")); },
     "length field is cut off"},
    {"function body overruns its parent",
     [] { return ActionMovie(Function2("f", {}, 2, Bytes("3E"), 50) + Bytes("00")); },
     "DefineFunction2: body of 50 bytes overruns its parent by 48 bytes"},
    {"operands leave payload bytes", [] { return ActionMovie(Bytes("87 02 00 01 02  00")); },
     "StoreRegister: 1 payload bytes are left after the operands"},
    {"operands overrun the payload", [] { return ActionMovie(Bytes("96 02 00 07 01  00")); },
     "the operands overrun the payload of 2 bytes"},
    {"jump with a short payload", [] { return ActionMovie(Bytes("99 01 00 00  00")); },
     "Jump: the operands overrun the payload of 1 bytes"},
    {"unknown push type", [] { return ActionMovie(Bytes("96 02 00 0C 00  00")); },
     "unknown value type 12"},
    {"unknown action", [] { return ActionMovie(Bytes("01 00")); }, "unknown action code"},
    {"no end-of-actions byte", [] { return ActionMovie(PushIntegerValue(1)); },
     "the actions do not end with the end-of-actions byte 00"},
    {"bytes after the end-of-actions byte", [] { return ActionMovie(Bytes("00 17")); },
     "1 bytes follow the end-of-actions byte"},
    {"tag overruns the file",
     [] { return Movie(FileAttributesTag(0) + Bytes("3F 03 FF 00 00 00  00") + EndTag()); },
     "DoAction at 001B: length 255 overruns the file by 252 bytes"},
    {"tag header cut off", [] { return Movie(FileAttributesTag(0) + Bytes("3F 03 01")); },
     "tag header at 001B is cut off"},
    {"fixed tag of the wrong length", [] { return Movie(ShortTag(69, 3) + "abc" + EndTag()); },
     "FileAttributes at 0015: length 3 where 4 is expected"},
    {"no End tag", [] { return Movie(FileAttributesTag(0) + ShowFrameTag()); }, "no End tag"},
    {"bytes after the End tag", [] { return Movie(EndTag() + "x"); }, "1 bytes follow the End tag"},
    {"export entries overrun",
     [] { return Movie(LongTag(tag::ExportAssets, Bytes("02 00 01 00 61 00")) + EndTag()); },
     "export entries overrun the tag"},
    {"file length field wrong", [] { return WithByte(ActionMovie(Bytes("00")), 4, 0x7F); },
     "file length field says 127 but the uncompressed body gives"},
    {"Adler-32 wrong",
     [] {
         std::string file = ActionMovie(Bytes("00"));
         // The last four bytes of the file are the stream's Adler-32. Flipping one bit is certain
         // to change the checksum, where a fixed value could happen to equal the old byte, and the
         // compressed data before it still decodes.
         return WithByte(file, file.size() - 1, static_cast<char>(file.back() ^ 1));
     },
     "zlib stream: Adler-32 mismatch"},
    {"bytes after the zlib stream", [] { return ActionMovie(Bytes("00")) + "zz"; },
     "2 bytes follow the zlib stream"},
    {"zlib stream cut short",
     [] {
         const std::string file = ActionMovie(Bytes("00"));
         // Six bytes are more than the four of the checksum, so the end of the compressed data is
         // lost too.
         return file.substr(0, file.size() - 6);
     },
     "zlib stream: stream ends early"},
    {"with block past the code", [] { return ActionMovie(Bytes("94 02 00 10 00  17 00")); },
     "With: the With block ends at 0015, past the end of its code block 0000..0007"},
    {"with block ending inside a push",
     [] { return ActionMovie(Bytes("94 02 00 02 00") + PushIntegerValue(1) + Bytes("00")); },
     "With: the With block ends at 0007, which is not an action boundary"},
    {"try block past the code",
     [] { return ActionMovie(Bytes("8F 09 00 01 02 00 40 00 00 00 65 00  17 00")); },
     "Try: the catch block ends at 004E, past the end"},
    {"finally block inside an action",
     [] { return ActionMovie(Bytes("8F 08 00 02 01 00 00 00 02 00 00  17  96 02 00 05 01  00")); },
     "Try: the finally block ends at 000E, which is not an action boundary"},
    {"catch register above the count",
     [] { return ActionMovie(Bytes("8F 08 00 05 00 00 00 00 00 00 09  00")); },
     "Try: register 9 is not below the register count 4"},
    {"register count below the preloads",
     [] { return ActionMovie(Function2("f", {}, 1, Bytes("3E")) + Bytes("00")); },
     "register count 1 leaves no room for the 1 registers its preload flags fill"},
    {"register count four with every preload",
     [] { return ActionMovie(Bytes("8E 08 00 00 00 00 04 D5 01 00 00  00")); },
     "register count 4 leaves no room for the 6 registers its preload flags fill"},
    {"frame count other than the frames",
     [] { return Movie(FileAttributesTag(0) + ShowFrameTag() + ShowFrameTag() + EndTag()); },
     "frame count 1 in the header, but 2 ShowFrame tags"},
    {"export of an undefined character",
     [] {
         // The entry is a count of 1, then id 7 and the name "a". The movie has no defining tag at
         // all, so any id would be undefined.
         return Movie(LongTag(tag::ExportAssets, Bytes("01 00 07 00 61 00")) + ShowFrameTag() +
                      EndTag());
     },
     "export \"a\" names character id 7, which no earlier tag defines"},
    {"character defined twice",
     [] {
         // The id 1 comes first, then FF D8 and FF D9, the JPEG start and end markers. The image
         // data is accepted that far, which leaves the repeated id as the point of this case.
         const std::string jpeg = LongTag(tag::DefineBitsJPEG2, Bytes("01 00 FF D8 FF D9"));
         return Movie(jpeg + jpeg + ShowFrameTag() + EndTag());
     },
     "character id 1 is defined twice"},
    {"jpeg without its marker",
     [] {
         // After the id come the letters GIF instead of FF D8.
         return Movie(LongTag(tag::DefineBitsJPEG2, Bytes("01 00 47 49 46")) + ShowFrameTag() +
                      EndTag());
     },
     "does not start with a JPEG start-of-image marker"},
    {"bitmap pixels short of its size",
     [] {
         // 2 x 2 ARGB needs 16 bytes
         return Movie(LongTag(tag::DefineBitsLossless2, Bytes("01 00 05 02 00 02 00") +
                                                            CompressString(std::string(15, 'x'))) +
                      ShowFrameTag() + EndTag());
     },
     "the pixel data has 15 bytes where its size gives 16"},
    {"bitmap pixels past its size",
     [] {
         // 3 x 1 colour-mapped, 2 colours: 6 bytes of table and one row padded to 4
         return Movie(LongTag(tag::DefineBitsLossless, Bytes("01 00 03 03 00 01 00 01") +
                                                           CompressString(std::string(11, 'x'))) +
                      ShowFrameTag() + EndTag());
     },
     "the pixel data is longer than the 10 bytes its size gives"},
    {"bitmap larger than its data can hold",
     [] {
         // At four bytes a pixel the size is 65535 x 65535 x 4 = 17179344900, which does not fit
         // in 32 bits. The expected number holds only if the product is formed in a wider type.
         // The stream behind it decodes to a single byte.
         return Movie(
             LongTag(tag::DefineBitsLossless, Bytes("01 00 05 FF FF FF FF") + CompressString("x")) +
             ShowFrameTag() + EndTag());
     },
     "65535 x 65535 pixels need 17179344900 bytes"},
    {"bitmap of an unknown format",
     [] {
         return Movie(LongTag(tag::DefineBitsLossless2, Bytes("01 00 04 01 00 01 00")) +
                      ShowFrameTag() + EndTag());
     },
     "bitmap format 4 is not one of 3, 5"},
    {"init actions checked like actions",
     [] {
         // The first two bytes of this tag are a sprite id and not actions, so action 0000 is the
         // jump behind them. Its target is 5 + 0x40 = 0045.
         return Movie(LongTag(59, Bytes("01 00  99 02 00 40 00  00")) + ShowFrameTag() + EndTag());
     },
     "DoInitAction at 0015, action 0000 Jump: target 0045 lies outside"},
    {"body longer than the file length says",
     [] { return WithByte(ActionMovie(PushIntegerValue(1) + Bytes("17 00")), 4, 0x20); },
     "file length field says 32 but the uncompressed body is longer"},
    {"not a movie", [] { return std::string("GIF89a..."); }, "is not that of a"},
    {"too short for a header", [] { return std::string("CWS"); }, "too short for a header"},
};

class DumpFault : public testing::TestWithParam<FaultCase> {};

// Looks for the message anywhere in the joined faults, because one broken byte can lead to further
// faults. A case therefore does not promise that its fault is the only one.
TEST_P(DumpFault, IsReported) {
    const std::vector<std::string> faults = VerifyMovie(GetParam().movie());
    const std::string text = Joined(faults);
    EXPECT_NE(text.find(GetParam().fault), std::string::npos)
        << "expected: " << GetParam().fault << "\ngot:\n"
        << text;
}

// Given the body a compressed movie was made from, the check finds the same faults in the body
// without decoding the stream (the faults of the stream and the header are the other test's).
TEST_P(DumpFault, IsReportedAlikeFromTheBody) {
    const std::string movie = GetParam().movie();
    // The size test comes first because the code below cuts off the 8 header bytes, and substr
    // throws when its start lies past the end.
    if (movie.size() < 8 || movie.substr(0, 3) != "CWS") GTEST_SKIP() << "not compressed";
    const InflateResult body = ZlibInflate(std::string_view(movie).substr(8));
    // The comparison is meaningful only when the stream decodes cleanly, ends exactly at the end
    // of the file and agrees with the length field. With a body given, the stream is not decoded,
    // so its faults could not appear in both lists.
    if (!body.Ok() || body.consumed != movie.size() - 8 ||
        movie.substr(4, 4) != EncodeU32(static_cast<int>(body.data.size()) + 8))
        GTEST_SKIP() << "a fault of the stream or the header";
    EXPECT_EQ(Joined(VerifyMovie(movie, body.data)), Joined(VerifyMovie(movie)));
    EXPECT_EQ(Joined(VerifyMovie(movie, body.data, 4)), Joined(VerifyMovie(movie)))
        << "the top-level bodies checked on threads";
}

// The bodies of the top-level functions checked on threads: the same faults in the same order as
// on one thread, those of the bodies among those of the code around them, the first MaxFaults
// kept and the rest counted; a constant pool met after a body was put aside (in a body, or
// further on in the code) is not that body's, and the check on one thread answers.
TEST(DumpMovie, ChecksFunctionBodiesOnThreadsAlike) {
    // Checks the code with one thread, then requires the identical text from two and from five
    // threads. It returns the one-thread text so that the caller can also look for a particular
    // fault; equal results alone could both be empty.
    auto same = [](const std::string& code, const char* name) {
        const std::string movie = ActionMovie(code + Bytes("00"));
        const std::string body = ZlibInflate(std::string_view(movie).substr(8)).data;
        const std::string one = Joined(VerifyMovie(movie, body));
        for (const unsigned threads : {2u, 5u})
            EXPECT_EQ(Joined(VerifyMovie(movie, body, threads)), one) << name << ", " << threads;
        return one;
    };
    std::string mixed;
    for (int i = 0; i < 700; ++i) {
        mixed += StoreRegister(4); // register 4 outside any function
        // The registers cycle through 2, 3 and 4, none of them below the count 2, so each body has
        // a fault. In every fifth body the branch also leaves its 10 bytes, as its target is 10 +
        // 40. With the StoreRegister before each function that makes at least 1400 faults, enough
        // to pass MaxFaults and reach the summary line.
        mixed += Function2("f", {}, 2, PushRegister(2 + i % 3) + JumpIf(i % 5 == 0 ? 40 : 0));
    }
    const std::string faults = same(mixed, "many faults");
    EXPECT_NE(faults.find("Push: register 3 is not below the register count 2"), std::string::npos);
    EXPECT_NE(faults.find("more faults are not shown"), std::string::npos);
    std::string few;
    // Only body 37 is at fault. The bad registers 7 and 8 in the code around the bodies give
    // faults before and after it, so a body's fault put in the wrong place would change the text.
    for (int i = 0; i < 50; ++i)
        few += Function2("g", {}, 2, i == 37 ? PushRegister(9) : PushRegister(1));
    EXPECT_NE(same(StoreRegister(7) + few + StoreRegister(8), "few faults").find("register 9"),
              std::string::npos);
    const std::string pool = Bytes("88 04 00 01 00 61 00");
    // The body pushes pool entry 0 before any pool exists, and the pool comes only afterwards. A
    // body checked late against the newest pool would miss this fault.
    const std::string poolAfter =
        Function2("h", {}, 2, Bytes("96 02 00 08 00")) + pool + Bytes("96 02 00 08 00");
    EXPECT_NE(same(poolAfter, "pool after a body").find("with no constant pool defined"),
              std::string::npos);
    // Here the pool is defined inside the first body and stays in force for what follows: index 0
    // in the outer code is then valid, and index 1 in the second body is measured against a pool
    // of one entry.
    const std::string poolInside = Function2("h", {}, 2, pool) + Bytes("96 02 00 08 00") +
                                   Function2("k", {}, 2, Bytes("96 02 00 08 01"));
    EXPECT_NE(same(poolInside, "pool inside a body").find("pool index 1 is not below the pool size 1"),
              std::string::npos);
}

TEST(DumpMovie, ChecksTheHeaderAgainstAGivenBody) {
    const std::string movie = ActionMovie(PushIntegerValue(1) + Bytes("17 00"));
    const std::string body = ZlibInflate(std::string_view(movie).substr(8)).data;
    EXPECT_TRUE(VerifyMovie(movie, body).empty()) << Joined(VerifyMovie(movie, body));
    // Two bytes fewer in the body give a total of body.size() - 2 + 8, which is the body.size() +
    // 6 in the message.
    const std::string shorter = Joined(VerifyMovie(movie, body.substr(0, body.size() - 2)));
    EXPECT_NE(shorter.find("but the uncompressed body gives " + std::to_string(body.size() + 6)),
              std::string::npos)
        << shorter;
    EXPECT_NE(Joined(VerifyMovie(movie, body + "xx")).find("the uncompressed body is longer"),
              std::string::npos);
    EXPECT_NE(Joined(VerifyMovie("CWS", "")).find("too short for a header"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Movies, DumpFault, testing::ValuesIn(faultCases),
                         [](const testing::TestParamInfo<FaultCase>& info) {
                             std::string name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "jump into a push" becomes jump_into_a_push. The cast is
                             // needed because isalnum is undefined for negative char values.
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// A few kilobytes of file may stand for a body of megabytes: the listing, the faults and the
// nesting of function bodies stay within their bounds, and the check still reaches the end.
TEST(DumpMovie, BoundsItsListingFaultsAndNesting) {
    const std::string pops = ActionMovie(std::string(6'000'000, '\x17') + Bytes("00"));
    // Confirms the premise that a small file stands for the 6 000 000 one-byte actions; without it
    // the test would say nothing about expansion.
    ASSERT_LT(pops.size(), 20000u);
    const MovieReport popped = DumpMovie(pops);
    EXPECT_TRUE(popped.faults.empty()) << Joined(popped.faults);
    EXPECT_LE(popped.listing.size(), MaxListingBytes);
    EXPECT_NE(popped.listing.find("the listing stops here"), std::string::npos);
    EXPECT_TRUE(VerifyMovie(pops).empty());

    // One pooled string of 60 000 bytes pushed 30 000 times in one Push.
    std::string push;
    // Each value is two bytes, the type 08 and index 0, so the payload is 60 000 bytes and still
    // fits the 16-bit length field. Written out in full, the strings would take 30 000 x 60 000
    // bytes, or 1.8 GB of listing.
    for (int i = 0; i < 30000; ++i)
        push += Bytes("08 00");
    // The record length is 2 bytes of count, 60 000 of text and 1 terminator, 60 003 in all.
    const std::string pool =
        Bytes("88") + EncodeU16(60003) + Bytes("01 00") + std::string(60000, 'p') + '\0';
    const MovieReport pooled = DumpMovie(ActionMovie(
        pool + Bytes("96") + EncodeU16(static_cast<int>(push.size())) + push + Bytes("00")));
    EXPECT_TRUE(pooled.faults.empty()) << Joined(pooled.faults);
    EXPECT_LE(pooled.listing.size(), MaxListingBytes);

    const std::vector<std::string> unknown =
        VerifyMovie(ActionMovie(std::string(200000, '\x01') + Bytes("00")));
    // An assertion that stops the test, since back() on an empty vector is undefined. The one
    // extra entry is the line that counts the faults left out.
    ASSERT_EQ(unknown.size(), MaxFaults + 1);
    EXPECT_EQ(unknown.back(), std::to_string(200000 - MaxFaults) + " more faults are not shown");

    // Function bodies that each claim 65 535 bytes, nested 100 000 deep.
    std::string nested;
    // Each header is 11 bytes and declares a body of FF FF bytes, so the next header always lies
    // inside the body of the one before. Following every level by recursion would go 100 000 calls
    // deep, hence the limit of 64.
    for (int i = 0; i < 100000; ++i)
        nested += Bytes("8E 08 00 00 00 00 02 29 00 FF FF");
    const std::string deep = Joined(VerifyMovie(ActionMovie(nested + Bytes("00"))));
    EXPECT_NE(deep.find("functions are nested more than 64 deep; this body is not examined"),
              std::string::npos)
        << deep.substr(0, 2000);
}

TEST(DumpMovie, SurvivesRandomCorruption) {
    ConstantPool pool;
    const std::string code =
        Function2("g", {{2, "x"}}, 3, PushRegister(2) + JumpIf(0) + Bytes("3E")) +
        GetVariableNamed(pool, "trace") + PushDoubleValue(2.5) + Jump(0);
    const std::string movie = ProgramMovie(pool, code);
    // The movie must start without faults, so that whatever goes wrong later comes from the
    // corruption.
    ASSERT_TRUE(VerifyMovie(movie).empty()) << Joined(VerifyMovie(movie));
    // The uncompressed form lets corruption reach the tags and actions, not only the zlib stream.
    const std::string body = ZlibInflate(std::string_view(movie).substr(8)).data;
    // Only the signature changes. The version and the length field are kept, because the length
    // already states the uncompressed size, 8 header bytes included.
    const std::string plain = "FWS" + movie.substr(3, 5) + body;
    ASSERT_TRUE(VerifyMovie(plain).empty()) << Joined(VerifyMovie(plain));
    // The seed is fixed, so a failing round can be repeated with the same bytes.
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        for (const std::string& original : {movie, plain}) {
            std::string file = original;
            const int flips = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < flips; ++i)
                file[random() % file.size()] = static_cast<char>(random());
            // A damaged file must still give some listing. The truncated copy below, which may be
            // empty, has no expectation on its result: it only has to return without crashing or
            // throwing.
            EXPECT_FALSE(DumpMovie(file).listing.empty());
            DumpMovie(file.substr(0, random() % file.size()));
        }
    }
}

// --- the decoder used by the dump ----------------------------------------------------------

std::string ZlibCompress(const std::string& data, int level, int strategy = Z_DEFAULT_STRATEGY) {
    // Zeroing the structure leaves the allocator fields null, which makes zlib use its default
    // ones. deflateInit2 reads them, so this has to come first.
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, 15, 8, strategy), Z_OK);
    // deflateBound needs the initialised state. A buffer of that size lets a single deflate call
    // with Z_FINISH complete the stream, so no loop is needed.
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    // The buffer was sized for the worst case. total_out must be read before the state is
    // released, and cuts the string to the real stream.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST(ZlibInflate, DecodesWhatZlibEncodes) {
    std::mt19937 random(99);
    std::string noise(100000, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "line " + std::to_string(i % 97) + " of text\n";
    // The inputs cover no data, a single byte, one long run, random bytes that hardly compress and
    // repetitive text. The noise is longer than 65 535 bytes, the most one stored block can hold,
    // so level 0 needs several blocks for it.
    const std::string inputs[] = {"", "a", std::string(300000, 'z'), noise, text};
    // The settings steer zlib to different block forms: level 0 gives stored blocks, Z_FIXED the
    // fixed codes, Z_HUFFMAN_ONLY literals without matches and Z_RLE matches at distance 1 only.
    const std::pair<int, int> settings[] = {
        {0, Z_DEFAULT_STRATEGY}, {1, Z_DEFAULT_STRATEGY},
        {9, Z_DEFAULT_STRATEGY}, {6, Z_FIXED},
        {6, Z_HUFFMAN_ONLY},     {6, Z_RLE},
    };
    for (const std::string& input : inputs) {
        for (const auto& [level, strategy] : settings) {
            const std::string stream = ZlibCompress(input, level, strategy);
            const InflateResult result = ZlibInflate(stream);
            ASSERT_TRUE(result.Ok()) << result.error << " level " << level;
            EXPECT_EQ(result.data, input);
            // The decoder must also account for the header and the four checksum bytes, as the
            // movie check relies on this count to find bytes behind the stream.
            EXPECT_EQ(result.consumed, stream.size());
        }
    }
}

TEST(ZlibInflate, RefusesBadStreams) {
    const std::string good = ZlibCompress(std::string(5000, 'q') + "tail", 9);
    struct Case {
        std::string stream;
        // The most decoded bytes allowed. The good stream decodes to 5004 bytes, so a limit of
        // 4000 must stop it although nothing in it is malformed.
        std::size_t limit;
        const char* error;
    };
    // The first two bytes must form a multiple of 31: 0x789C is 31 x 996, and 0x789D is one more.
    // 0x78BB passes that test, so its preset dictionary bit is what gets refused. 0x799C fails the
    // test as well, but the wrong method is expected to be reported first. In the block cases 07
    // means a final block of the reserved type 3, and a stored length of 5 would need the
    // complement FF FA, stored as FA FF, where zeros stand.
    const Case cases[] = {
        {"", 100, "no zlib header"},
        {Bytes("79 9C") + good.substr(2), 1 << 20, "not a deflate stream"},
        {Bytes("78 9D") + good.substr(2), 1 << 20, "bad zlib header check"},
        {Bytes("78 BB 00 00 00 00"), 1 << 20, "preset dictionary not supported"},
        {good.substr(0, good.size() - 1), 1 << 20, "stream ends early"},
        {good, 4000, "decoded data too long"},
        {Bytes("78 9C 07"), 1 << 20, "invalid block type"},
        {Bytes("78 9C 01 05 00 00 00"), 1 << 20, "stored block length mismatch"},
        // fixed codes, a match at distance 1 with no output before it
        {Bytes("78 9C 03 02 00"), 1 << 20, "distance too far back"},
    };
    for (const Case& c : cases) {
        const InflateResult result = ZlibInflate(c.stream, c.limit);
        // The whole message is compared here, not a part of it as in the movie cases, so any
        // change of wording shows up.
        EXPECT_EQ(result.error, c.error);
    }
}

} // namespace
} // namespace velkaro::swf
