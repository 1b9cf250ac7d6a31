/*
 * Checks the encoders of player actions byte for byte: numbers, the constant pool, pushes,
 * branches, function headers, the joining of neighbouring Push actions, and the labels that fill
 * in branch offsets. Expected bytes are written as hex text. The encoders return or append strings
 * of whole actions, and later tests build their input from encoders that earlier tests pin. The
 * pool is the state that links calls: the bytes of a string push depend on what the same pool was
 * given before. Joining is tested on hand-made cases and then on random code against a slow
 * reference.
 */
#include "swf/Actions.h"
#include "swf/Labels.h"

#include "tests/unit/Bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace velkaro::swf {
namespace {

using test::Bytes;
using test::Hex;

TEST(EncodeNumbers, LittleEndianModuloWidth) {
    struct Case {
        std::int64_t value;
        const char* u16;
        const char* u32;
    };
    // Values are reduced modulo the width, not refused: 65536 + 5 keeps 05 00 in 16 bits and 05 00
    // 01 00 in 32, while -32768 fills the upper half with its sign, 00 80 FF FF.
    const Case cases[] = {
        {0, "00 00", "00 00 00 00"},          {0x1234, "34 12", "34 12 00 00"},
        {-1, "FF FF", "FF FF FF FF"},         {65536 + 5, "05 00", "05 00 01 00"},
        {0x12345678, "78 56", "78 56 34 12"}, {-32768, "00 80", "00 80 FF FF"},
    };
    for (const Case& c : cases) {
        EXPECT_BYTES(EncodeU16(c.value), c.u16) << c.value;
        EXPECT_BYTES(EncodeU32(c.value), c.u32) << c.value;
    }
}

TEST(ConstantPool, RepeatedStringIsPushedByOneIndex) {
    ConstantPool pool;
    // 96 is Push, 02 00 its payload length, 08 the type of a one-byte pool index, and the last
    // byte is the index. The second push finds the string already there, so the count stays at 1.
    EXPECT_BYTES(PushStringValue(pool, "x"), "96 02 00 08 00");
    EXPECT_BYTES(PushStringValue(pool, "x"), "96 02 00 08 00");
    EXPECT_EQ(pool.Count(), 1u);
    EXPECT_BYTES(PushStringValue(pool, "X"), "96 02 00 08 01"); // case matters
    EXPECT_EQ(pool.Count(), 2u);
}

TEST(ConstantPool, RecordListsStringsAndEmptiesThePool) {
    ConstantPool pool;
    EXPECT_EQ(pool.ConstantPoolAction(), "");
    EXPECT_EQ(pool.PoolIndex("a"), 0);
    EXPECT_EQ(pool.PoolIndex("bc"), 1);
    // The payload is 7 bytes: a two-byte count, then "a" and "bc" with a closing zero each, 2 + 2
    // + 3. Writing the record starts a new pool, which is why "bc", index 1 here, becomes 0 below.
    EXPECT_BYTES(pool.ConstantPoolAction(), "88 07 00 02 00 61 00 62 63 00");
    EXPECT_EQ(pool.Count(), 0u);
    EXPECT_EQ(pool.ByteTotal(), 0u);
    EXPECT_EQ(pool.ConstantPoolAction(), "");
    EXPECT_EQ(pool.PoolIndex("bc"), 0);
}

TEST(ConstantPool, ClearForgetsEverything) {
    ConstantPool pool;
    pool.PoolIndex("a");
    pool.Clear();
    EXPECT_EQ(pool.Count(), 0u);
    EXPECT_EQ(pool.ConstantPoolAction(), "");
}

TEST(ConstantPool, The257thStringIsPushedInline) {
    ConstantPool pool;
    // A pushed index is one byte, so the indexes 0 to 255 fill the pool.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(pool.PoolIndex("s" + std::to_string(i)), i);
    EXPECT_EQ(pool.PoolIndex("new"), -1);
    // The string now travels in the Push itself: type 00, three characters and a closing zero, 5
    // bytes in all.
    EXPECT_BYTES(PushStringValue(pool, "new"), "96 05 00 00 6E 65 77 00");
    EXPECT_EQ(pool.PoolIndex("new"), -1); // refused strings are not remembered
    EXPECT_BYTES(PushStringValue(pool, "s0"), "96 02 00 08 00");
    EXPECT_BYTES(PushStringValue(pool, "s255"), "96 02 00 08 FF");
    for (int i = 0; i < 256; ++i) // found again in a full index
        ASSERT_EQ(pool.PoolIndex("s" + std::to_string(i)), i);
    EXPECT_EQ(pool.Count(), 256u);
}

TEST(ConstantPool, RecordStaysWithin0xFFFFBytes) {
    ConstantPool pool;
    // 2 + 65532 + 1 = 0xFFFF: exactly fits.
    EXPECT_EQ(pool.PoolIndex(std::string(65532, 'a')), 0);
    EXPECT_EQ(pool.PoolIndex(""), -1);
    const std::string record = pool.ConstantPoolAction();
    // The payload follows three header bytes, the code and a two-byte length that stands at its
    // highest value, FF FF.
    EXPECT_EQ(record.size(), 3u + 0xFFFF);
    EXPECT_EQ(record.substr(0, 5), Bytes("88 FF FF 01 00"));

    // The record above emptied the pool, but 2 + 65533 + 1 is 0x10000, one byte too many even for
    // a lone string. The refusal uses up no index, so "b" still gets 0.
    EXPECT_EQ(pool.PoolIndex(std::string(65533, 'a')), -1);
    EXPECT_EQ(pool.PoolIndex("b"), 0);
}

TEST(PushString, LongestInlineStringAndBeyond) {
    ConstantPool pool;
    // A type byte, 65533 characters and a closing zero make exactly 0xFFFF. The pool cannot take
    // this string, as its record would need 0x10000 bytes, so the push has to be inline. One
    // character more fits neither way and throws.
    const std::string longest(65533, 'z');
    const std::string push = PushStringValue(pool, longest);
    EXPECT_EQ(push.size(), 3u + 0xFFFF);
    EXPECT_EQ(push.substr(0, 4), Bytes("96 FF FF 00"));
    EXPECT_EQ(push.back(), '\0');
    try {
        PushStringValue(pool, std::string(65534, 'z'));
        FAIL() << "no EncodeError";
    } catch (const EncodeError& e) {
        EXPECT_STREQ(e.what(), "String too long");
    }
}

TEST(Push, ValuesOfEachType) {
    ConstantPool pool;
    struct Case {
        std::string code;
        const char* bytes;
    };
    // A double is two little-endian halves with the high half first: 0.1 is 3FB99999 9999999A and
    // becomes 99 99 B9 3F 9A 99 99 99. Branch offsets are signed 16-bit values, so -10 is FFF6,
    // stored as F6 FF.
    const Case cases[] = {
        {PushBooleanValue(true), "96 02 00 05 01"},
        {PushBooleanValue(false), "96 02 00 05 00"},
        {PushIntegerValue(-1), "96 05 00 07 FF FF FF FF"},
        {PushIntegerValue(0x01020304), "96 05 00 07 04 03 02 01"},
        {PushDoubleValue(1.0), "96 09 00 06 00 00 F0 3F 00 00 00 00"},
        {PushDoubleValue(0.1), "96 09 00 06 99 99 B9 3F 9A 99 99 99"},
        {PushDoubleValue(-2.0), "96 09 00 06 00 00 00 C0 00 00 00 00"},
        {PushRegister(3), "96 02 00 04 03"},
        {StoreRegister(2), "87 01 00 02"},
        {Jump(-10), "99 02 00 F6 FF"},
        {Jump(32767), "99 02 00 FF 7F"},
        {JumpIf(-32768), "9D 02 00 00 80"},
        {JumpIf(5), "9D 02 00 05 00"},
    };
    for (const Case& c : cases)
        EXPECT_BYTES(c.code, c.bytes);
}

TEST(Branch, OffsetOutsideSixteenBitsIsRefused) {
    // The first two offsets lie one step past either end of the signed 16-bit range.
    for (int offset : {32768, -32769, 100000}) {
        try {
            Jump(offset);
            FAIL() << offset;
        } catch (const EncodeError& e) {
            EXPECT_STREQ(e.what(), "Code too large");
        }
        EXPECT_THROW(JumpIf(offset), EncodeError);
    }
}

// The header of a named function with two parameters, and of an anonymous one, then the body;
// lengths that do not fit 16 bits are refused.
TEST(DefineFunction2, HeaderThenBody) {
    // The length 10 (hex) covers the header only: name 2, parameter count 2, register count 1,
    // flags 2, parameters 3 and 4, body size 2, together 16. The body byte 3E follows the action
    // and is counted by the body size, 01 00.
    EXPECT_BYTES(DefineFunction2("P", {{2, "a"}, {3, "bc"}}, 4, 0x29, "\x3E"),
                 "8E 10 00 50 00 02 00 04 29 00 02 61 00 03 62 63 00 01 00 3E");
    EXPECT_BYTES(DefineFunction2("", {{1, "n"}}, 2, 0x2A, ""),
                 "8E 0B 00 00 01 00 02 2A 00 01 6E 00 00 00");
    try {
        DefineFunction2("P", {}, 2, 0x29, std::string(0x10000, '\x17'));
        FAIL() << "a body of 65536 bytes";
    } catch (const EncodeError& e) {
        EXPECT_STREQ(e.what(), "Routine too large");
    }
    // Without parameters the header adds 8 bytes to the characters of the name: the closing zero,
    // 2 of parameter count, 1 of registers, 2 of flags and 2 of body size. So 0xFFF8 characters
    // come to 0x10000, and 0xFFF7 to exactly 0xFFFF.
    EXPECT_THROW(DefineFunction2(std::string(0xFFF8, 'n'), {}, 2, 0x29, ""), EncodeError);
    EXPECT_NO_THROW(DefineFunction2(std::string(0xFFF7, 'n'), {}, 2, 0x29, ""));
}

TEST(NamedActions, PushTheNameThenGetVariable) {
    ConstantPool pool;
    EXPECT_BYTES(GetVariableNamed(pool, "name"), "96 02 00 08 00 1C");
    std::string code = "x";
    // This form appends, so the "x" (78) already in the string must survive. The pool is shared
    // with the call above, which makes "other" index 1.
    GetVariableNamed(code, pool, "other");
    EXPECT_BYTES(code, "78 96 02 00 08 01 1C");
}

TEST(ActionCodes, NamesAndBytes) {
    EXPECT_EQ(ActionName(0x47), "Add2");
    EXPECT_EQ(ActionName(0x8E), "DefineFunction2");
    EXPECT_EQ(ActionName(0x9D), "If");
    EXPECT_EQ(ActionName(0x01), "");
    std::string code = "x";
    code += Action::Pop;
    EXPECT_EQ(code + Action::Trace, Bytes("78 17 26"));
    EXPECT_EQ(ActionCode(Action::Less2), Bytes("48"));
}

TEST(IsPushInteger, OnlyAPushOfOneInteger) {
    std::int32_t value = 0;
    EXPECT_TRUE(IsPushInteger(PushIntegerValue(-1), &value));
    EXPECT_EQ(value, -1);
    EXPECT_TRUE(IsPushInteger(PushIntegerValue(123456), &value));
    EXPECT_EQ(value, 123456);
    EXPECT_TRUE(IsPushInteger(PushIntegerValue(7)));
    // The text has to be one integer push and nothing more: code, length, type 07 and four value
    // bytes. A following action, a missing last byte, or type 06 under the same length 05 00 each
    // turn the answer to false.
    EXPECT_FALSE(IsPushInteger(PushIntegerValue(5) + Action::Add2));
    EXPECT_FALSE(IsPushInteger(PushIntegerValue(5).substr(0, 7)));
    EXPECT_FALSE(IsPushInteger(PushDoubleValue(5)));
    EXPECT_FALSE(IsPushInteger(Bytes("96 05 00 06 00 00 00 00")));
    EXPECT_FALSE(IsPushInteger(""));
}

// The join as a direct restatement of the rebuild-and-rescan procedure, used as the reference.
std::string ReferenceMergePushes(std::string code) {
    // Positions count from 1 here, hence the subtraction. Headers are read without bounds checks,
    // so the input must consist of whole actions.
    auto at = [&](std::size_t pos) {
        return static_cast<std::size_t>(static_cast<std::uint8_t>(code[pos - 1]));
    };
    std::size_t p = 1;
    while (p < code.size()) {
        const std::size_t c = at(p);
        p += 1;
        std::size_t n = 0;
        // Codes from 80 up carry a two-byte length and a payload; lower codes are a single byte.
        if (c >= 0x80) {
            n = at(p) | at(p + 1) << 8;
            p += 2;
        }
        const std::size_t q = p + n;
        if (code.size() > q && c == 0x96 && at(q) == 0x96) {
            const std::size_t m = at(q + 1) | at(q + 2) << 8;
            if (n + m < 0xFFFF) {
                // Keeps everything up to and including this Push's code, writes the summed length,
                // then this payload, then whatever follows the next Push's three header bytes. 96
                // 02 00 04 01 and 96 02 00 04 02 become 96 04 00 04 01 04 02.
                code = code.substr(0, p - 3) + EncodeU16(static_cast<std::int64_t>(n + m)) +
                       code.substr(p - 1, n) + code.substr(q + 2);
                // Steps back to the code of the joined Push, with nothing to skip, so that it is
                // read again and can take the Push after it too.
                p -= 3;
                n = 0;
            }
        }
        p += n;
    }
    return code;
}

std::string InlineStringPush(std::size_t length) {
    // The pool is filled first, so the string of 's' is refused and pushed inline. The payload is
    // the length plus 2, for the type and the closing zero; lengths above 65533 throw.
    ConstantPool full;
    for (int i = 0; i < 256; ++i)
        full.PoolIndex(std::to_string(i));
    return PushStringValue(full, std::string(length, 's'));
}

TEST(MergePushes, JoinsARunOfPushes) {
    ConstantPool pool;
    const std::string code = PushIntegerValue(1) + PushIntegerValue(2) + PushStringValue(pool, "a");
    EXPECT_BYTES(MergePushes(code), "96 0C 00 07 01 00 00 00 07 02 00 00 00 08 00");
}

TEST(MergePushes, CasesThatStayApart) {
    ConstantPool pool;
    struct Case {
        std::string code;
        std::string expected;
    };
    const std::string one = PushIntegerValue(1), two = PushIntegerValue(2);
    const std::string a = InlineStringPush(0xFFFF - 2 - 5); // payload 0xFFFA
    const std::string b = InlineStringPush(0xFFFF - 2 - 3); // payload 0xFFFC
    const Case cases[] = {
        {"", ""},
        {one, one},
        {one + Action::Add2 + two, one + Action::Add2 + two},
        {one + StoreRegister(2) + two, one + StoreRegister(2) + two},
        {Jump(0) + one + two, Jump(0) + MergePushes(one + two)},
        // payload lengths adding up to 0xFFFF exactly are not joined
        {a + two, a + two},
        // ... while 0xFFFE still is
        {b + PushRegister(1), Bytes("96 FE FF") + b.substr(3) + PushRegister(1).substr(3)},
        // a Push that cannot join the one before it still takes the one after it
        {a + one + two, a + Bytes("96 0A 00") + one.substr(3) + two.substr(3)},
    };
    // The reference has to meet the same hand-written results, or its agreement on random code
    // would prove little.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Hex(MergePushes(cases[i].code)), Hex(cases[i].expected)) << "case " << i;
        EXPECT_EQ(ReferenceMergePushes(cases[i].code), cases[i].expected) << "case " << i;
    }
}

TEST(MergePushes, LongRunsAreSplitAtTheLengthLimit) {
    std::string code;
    for (int i = 0; i < 10000; ++i)
        code += PushIntegerValue(i);
    const std::string merged = MergePushes(code);
    ASSERT_EQ(merged.size(), 3u + 10000 * 5);
    EXPECT_EQ(merged.substr(0, 3), Bytes("96") + EncodeU16(50000));

    // Adds to the first 10000 values, making 40000. At 13106 values a Push this takes four of
    // them, so four headers of 3 bytes and 200000 payload bytes.
    for (int i = 0; i < 30000; ++i)
        code += PushIntegerValue(i);
    // 13106 values of 5 bytes fill a payload of 65530; the next would reach 0xFFFF.
    const std::string split = MergePushes(code);
    EXPECT_EQ(split.substr(0, 3), Bytes("96") + EncodeU16(13106 * 5));
    EXPECT_EQ(split.size(), 4 * 3 + 40000u * 5);
    EXPECT_EQ(split.substr(3 + 13106 * 5, 3), Bytes("96") + EncodeU16(13106 * 5));
}

// Random code of whole actions, with payload sizes chosen to reach the length limit often.
std::string RandomCode(std::mt19937& random) {
    // The pool is never written out as a record: joining looks at codes and lengths, not at what
    // an index refers to.
    ConstantPool pool;
    std::string code;
    const int count = std::uniform_int_distribution<int>(0, 24)(random);
    for (int i = 0; i < count; ++i) {
        switch (std::uniform_int_distribution<int>(0, 7)(random)) {
        case 0: code += PushIntegerValue(static_cast<std::int32_t>(random())); break;
        case 1: code += PushStringValue(pool, std::string(random() % 4, 'q')); break;
        case 2: code += InlineStringPush(random() % 40000 + 10000); break;
        // Payloads from 0xFFF0 to 0xFFFF, where a small neighbour may or may not still fit.
        case 3: code += InlineStringPush(0xFFFF - 2 - random() % 16); break;
        case 4: code += Action::Add2; break;
        case 5: code += Jump(static_cast<int>(random() % 100)); break;
        case 6: code += PushIntegerValue(1) + PushRegister(2); break;
        default: code += Bytes("96 00 00"); break; // a Push of no value
        }
    }
    return code;
}

TEST(MergePushes, AgreesWithTheReferenceOnRandomCode) {
    // The fixed seed makes a failing round come back on the next run.
    std::mt19937 random(12345);
    for (int round = 0; round < 200; ++round) {
        const std::string code = RandomCode(random);
        ASSERT_EQ(MergePushes(code), ReferenceMergePushes(code)) << "round " << round;
    }
}

// In place from an offset: the code before it is kept as it is, even when it ends with a Push
// and the rest starts with one, and the rest is joined as on its own.
TEST(MergePushes, InPlaceFromAnOffsetLeavesTheCodeBeforeIt) {
    std::mt19937 random(54321);
    for (int round = 0; round < 200; ++round) {
        // Both sides of the boundary are a small Push, which would be joined if the offset were
        // ignored.
        const std::string before = RandomCode(random) + PushRegister(1);
        const std::string rest = PushIntegerValue(round) + RandomCode(random);
        std::string code = before + rest;
        MergePushes(code, before.size());
        ASSERT_EQ(Hex(code), Hex(before + ReferenceMergePushes(rest))) << "round " << round;
    }
    // The last Push announces 9 payload bytes but has one. The whole ones before it are joined and
    // it is left as it was; the reference cannot serve here, since it would join on the header
    // alone.
    std::string cut = PushRegister(1) + PushRegister(2) + Bytes("96 09 00 07");
    MergePushes(cut, 0);
    EXPECT_BYTES(cut, "96 04 00 04 01 04 02 96 09 00 07");
}

// Every branch gets the offset from its own end to its label, forward (several open branches to
// one label) and backward.
TEST(Labels, BranchesGetTheOffsetToTheirLabel) {
    std::string code;
    Label start, end;
    start.Place(code);
    end.JumpIf(code);
    code += Action::Add2;
    end.Jump(code);
    start.Jump(code);
    end.Place(code);
    // The code is 16 bytes, with branches ending at 5, 11 and 16. To the end label that is 16 - 5
    // = 0B and 16 - 11 = 05; back to the start it is -16, F0 FF.
    EXPECT_BYTES(code, "9D 02 00 0B 00 47 99 02 00 05 00 99 02 00 F0 FF");
    // Placing a label that no branch uses writes nothing.
    Label unused;
    unused.Place(code);
    EXPECT_EQ(code.size(), 16u);
}

// 32 767 bytes forward and 32 768 back are the furthest a branch goes; further is "Code too
// large", and so are open branches further apart than their link can say.
TEST(Labels, BranchesPastTheSignedRangeThrow) {
    const std::string filler(32767, static_cast<char>(Action::Pop));
    std::string code;
    Label far;
    far.JumpIf(code);
    code += filler;
    far.Place(code);
    EXPECT_BYTES(code.substr(0, 5), "9D 02 00 FF 7F");
    Label tooFar;
    tooFar.Jump(code);
    // One byte more than the filler gives 32768. A forward offset is known only once the label is
    // placed, so the error comes from Place and not from Jump.
    code += filler + "X";
    EXPECT_THROW(tooFar.Place(code), EncodeError);

    std::string loop;
    Label back;
    back.Place(loop);
    // A backward offset includes the branch's own 5 bytes: 32763 of filler and 5 make 32768.
    loop += filler.substr(4);
    back.Jump(loop);
    EXPECT_BYTES(loop.substr(loop.size() - 5), "99 02 00 00 80");
    try {
        // The label is already placed, so this branch is refused as soon as it is written.
        back.JumpIf(loop);
        ADD_FAILURE() << "a branch of -32 769 was written";
    } catch (const EncodeError& e) {
        EXPECT_STREQ(e.what(), "Code too large");
    }

    std::string apart;
    Label both;
    both.Jump(apart);
    apart += std::string(70000, static_cast<char>(Action::Pop));
    // The second branch itself must be accepted; the error is expected from Place.
    both.Jump(apart);
    EXPECT_THROW(both.Place(apart), EncodeError);
}

} // namespace
} // namespace velkaro::swf
