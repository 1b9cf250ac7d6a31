// A small AVM1 assembler of the tests' own, for writing expected code without the product's
// encoders: action codes, the pushes of each value type (alone, or several in one Push),
// branches, DefineFunction2 and a push-merging pass. Strings are pushed by the pool index that the
// test writes down: a test lists the pool it expects, in the order the program first pushes each
// string, and names are looked up in that list.
#pragma once

#include "tests/unit/Bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velkaro::test::avm {

using test::U16;
using test::U32;

// The action codes the expectations use, by their AVM1 names.
enum class Op : std::uint8_t {
    Subtract = 0x0B,
    Multiply = 0x0C,
    Divide = 0x0D,
    And = 0x10,
    Or = 0x11,
    Not = 0x12,
    Pop = 0x17,
    ToInteger = 0x18,
    GetVariable = 0x1C,
    SetVariable = 0x1D,
    StringAdd = 0x21,
    Trace = 0x26,
    MBStringLength = 0x31,
    MBStringExtract = 0x35,
    MBCharToAscii = 0x36,
    MBAsciiToChar = 0x37,
    Delete = 0x3A,
    DefineLocal = 0x3C,
    CallFunction = 0x3D,
    Return = 0x3E,
    Modulo = 0x3F,
    NewObject = 0x40,
    InitArray = 0x42,
    InitObject = 0x43,
    Add2 = 0x47,
    Less2 = 0x48,
    Equals2 = 0x49,
    PushDuplicate = 0x4C,
    StackSwap = 0x4D,
    GetMember = 0x4E,
    SetMember = 0x4F,
    Increment = 0x50,
    Decrement = 0x51,
    CallMethod = 0x52,
    NewMethod = 0x53,
    BitAnd = 0x60,
    BitOr = 0x61,
    BitXor = 0x62,
    BitLShift = 0x63,
    BitRShift = 0x64,
    BitURShift = 0x65,
    Greater = 0x67,
};

inline std::string OpCode(Op op) {
    return std::string(1, static_cast<char>(op));
}
inline std::string operator+(std::string code, Op op) {
    code += static_cast<char>(op);
    return code;
}
inline std::string& operator+=(std::string& code, Op op) {
    code += static_cast<char>(op);
    return code;
}

// A Push action of one value: its type byte and data.
inline std::string PushOf(const std::string& value) {
    return "\x96" + U16(static_cast<std::uint32_t>(value.size())) + value;
}
inline std::string I(std::int32_t v) {
    return PushOf('\x07' + U32(static_cast<std::uint32_t>(v)));
}
inline std::string R(int r) {
    return PushOf(std::string{'\x04', static_cast<char>(r)});
}
inline std::string B(bool v) {
    return PushOf(std::string{'\x05', static_cast<char>(v ? 1 : 0)});
}
// The high half of the double's bits first, each half little-endian.
inline std::string D(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return PushOf('\x06' + U32(static_cast<std::uint32_t>(bits >> 32)) +
                  U32(static_cast<std::uint32_t>(bits)));
}
inline std::string Null() {
    return PushOf(std::string(1, '\x02'));
}
inline std::string Undefined() {
    return PushOf(std::string(1, '\x03'));
}
// Push of pool entry `index`.
inline std::string C(int index) {
    return PushOf(std::string{'\x08', static_cast<char>(index)});
}
// Push of an inline string.
inline std::string Str(std::string_view s) {
    return PushOf('\0' + std::string(s) + '\0');
}

inline std::string StoreRegister(int r) {
    return "\x87" + U16(1) + static_cast<char>(r);
}
inline std::string Jump(int offset) {
    return "\x99" + U16(2) + U16(offset);
}
inline std::string JumpIf(int offset) {
    return "\x9D" + U16(2) + U16(offset);
}

// DefineFunction2 (by default with PreloadThis, SuppressArguments and SuppressSuper), then the
// body.
inline std::string Function(std::string_view name,
                            const std::vector<std::pair<int, std::string>>& params, int registers,
                            const std::string& body, int flags = 0x29) {
    std::string header = std::string(name) + '\0' + U16(static_cast<std::uint32_t>(params.size())) +
                         static_cast<char>(registers) + U16(flags);
    for (const auto& [reg, param] : params)
        header += static_cast<char>(reg) + param + '\0';
    header += U16(static_cast<std::uint32_t>(body.size()));
    return "\x8E" + U16(static_cast<std::uint32_t>(header.size())) + header + body;
}

// The code with every run of adjacent Push actions joined into one (the code holds no branch
// across the pushes, as in every place the compiler merges).
inline std::string Merged(std::string_view code) {
    std::string out;
    size_t lastPush = std::string::npos; // where the Push that ends `out` starts
    for (size_t at = 0; at < code.size();) {
        const auto op = static_cast<unsigned char>(code[at]);
        size_t size = 1;
        if (op >= 0x80)
            size = 3 + (static_cast<unsigned char>(code[at + 1]) |
                        static_cast<unsigned char>(code[at + 2]) << 8);
        if (op == 0x96 && lastPush != std::string::npos) {
            out += code.substr(at + 3, size - 3);
            const size_t payload = out.size() - lastPush - 3;
            out.replace(lastPush + 1, 2, U16(static_cast<std::uint32_t>(payload)));
        } else {
            lastPush = op == 0x96 ? out.size() : std::string::npos;
            out += code.substr(at, size);
        }
        at += size;
    }
    return out;
}

// One value of a Push of several values: that of a one-value Push (I(1), R(2), Null() ...), or a
// name (S("x")) that Expected finds in the pool the case writes down.
struct Value {
    Value(const std::string& push) : bytes(push.substr(3)) {}
    explicit Value(std::optional<std::string> pooled) : name(std::move(pooled)) {}
    std::string bytes;
    std::optional<std::string> name;
};
inline Value S(std::string name) {
    return Value(std::optional<std::string>(std::move(name)));
}

// Expected code. Names are pushed by their index in the pool the case writes down; a name that
// is not in it fails the case.
class Expected {
  public:
    explicit Expected(std::vector<std::string> pool) : pool_(std::move(pool)) {}

    // Push of a name or string literal.
    std::string N(std::string_view name) const {
        for (size_t index = 0; index < pool_.size(); ++index)
            if (pool_[index] == name) return C(static_cast<int>(index));
        ADD_FAILURE() << "\"" << name << "\" is not in the expected pool";
        return Str(name);
    }
    // Read of a program-level variable.
    std::string V(std::string_view name) const { return N(name) + Op::GetVariable; }
    // Push integer n and NewObject of "Array": an Array of the n values below it.
    std::string NewArray(int n) const { return I(n) + N("Array") + Op::NewObject; }
    // A program-level variable given a new empty Array.
    std::string EmptyArrayVariable(std::string_view name) const {
        return Merged(N(name) + NewArray(0)) + Op::SetVariable;
    }

    static std::string I(std::int32_t v) { return avm::I(v); }
    static std::string D(double v) { return avm::D(v); }
    static std::string B(bool v) { return avm::B(v); }
    static std::string R(std::uint8_t r) { return avm::R(r); }
    static std::string Null() { return avm::Null(); }
    static std::string Undefined() { return avm::Undefined(); }
    static std::string Function(std::string_view name,
                                const std::vector<std::pair<int, std::string>>& params,
                                int registers, const std::string& body, int flags = 0x29) {
        return avm::Function(name, params, registers, body, flags);
    }

    // One Push of several values, a name among them pushed by its index in the pool.
    std::string Push(std::initializer_list<Value> values) const {
        std::string payload;
        for (const Value& v : values)
            payload += v.name ? N(*v.name).substr(3) : v.bytes;
        return PushOf(payload);
    }

    const std::vector<std::string>& Pool() const { return pool_; }

  private:
    std::vector<std::string> pool_;
};

// One line of hex per action, so that a difference shows which action it is in.
inline std::string Listed(std::string_view code) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t at = 0; at < code.size();) {
        const auto op = static_cast<unsigned char>(code[at]);
        size_t size = 1;
        if (op >= 0x80 && at + 2 < code.size())
            size = 3 + (static_cast<unsigned char>(code[at + 1]) |
                        static_cast<unsigned char>(code[at + 2]) << 8);
        for (size_t k = at; k < at + size && k < code.size(); ++k) {
            const auto b = static_cast<unsigned char>(code[k]);
            out += digits[b >> 4];
            out += digits[b & 15];
            out += ' ';
        }
        out += '\n';
        at += size;
    }
    return out;
}

} // namespace velkaro::test::avm
