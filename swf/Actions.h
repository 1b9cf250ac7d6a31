// AVM1 action encoders: the little-endian number encoders, the constant pool, the single-action
// encoders every code generator uses, and the pass that joins adjacent Push actions.
//
// Each encoder comes in two forms: one appends its action to the end of a code buffer
// (std::string used as bytes), for code generators that build a routine's code in one buffer;
// the other answers a new byte string. Numbers inside AVM1 code and SWF records are
// little-endian.
//
// Encoding limits: an action's payload length is 16 bits and a branch offset is a signed 16-bit
// byte count. Two encoders can be asked for something those fields cannot hold:
//   - PushStringValue of a string longer than 65 533 bytes that the pool cannot take (an inline
//     string push holds its bytes plus a type byte and a zero byte in its payload): throws
//     EncodeError("String too long");
//   - Jump or JumpIf with an offset outside -32 768..32 767: throws EncodeError("Code too large").
// Code generators catch EncodeError and report it as a compile error at the current token, so a
// movie with corrupt lengths or offsets is never written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velkaro::swf {

// Raised by an encoder whose value does not fit the field it must be written into.
class EncodeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Two bytes, low first, of the value modulo 65536 (negative values in two's complement).
std::string EncodeU16(std::int64_t value);
// Four bytes, lowest first, of the value modulo 2^32.
std::string EncodeU32(std::int64_t value);

// AVM1 action codes (SWF versions 3 to 7) by their standard names, which are also the names
// Dump and ActionName print: the one list of them. Codes of 0x80 and above carry a u16 payload
// length and a payload; the others are single bytes.
#define VELKARO_AVM1_ACTIONS(X)                                                                    \
    X(End, 0x00)                                                                                   \
    X(NextFrame, 0x04)                                                                             \
    X(PreviousFrame, 0x05)                                                                         \
    X(Play, 0x06)                                                                                  \
    X(Stop, 0x07)                                                                                  \
    X(ToggleQuality, 0x08)                                                                         \
    X(StopSounds, 0x09)                                                                            \
    X(Add, 0x0A)                                                                                   \
    X(Subtract, 0x0B)                                                                              \
    X(Multiply, 0x0C)                                                                              \
    X(Divide, 0x0D)                                                                                \
    X(Equals, 0x0E)                                                                                \
    X(Less, 0x0F)                                                                                  \
    X(And, 0x10)                                                                                   \
    X(Or, 0x11)                                                                                    \
    X(Not, 0x12)                                                                                   \
    X(StringEquals, 0x13)                                                                          \
    X(StringLength, 0x14)                                                                          \
    X(StringExtract, 0x15)                                                                         \
    X(Pop, 0x17)                                                                                   \
    X(ToInteger, 0x18)                                                                             \
    X(GetVariable, 0x1C)                                                                           \
    X(SetVariable, 0x1D)                                                                           \
    X(SetTarget2, 0x20)                                                                            \
    X(StringAdd, 0x21)                                                                             \
    X(GetProperty, 0x22)                                                                           \
    X(SetProperty, 0x23)                                                                           \
    X(CloneSprite, 0x24)                                                                           \
    X(RemoveSprite, 0x25)                                                                          \
    X(Trace, 0x26)                                                                                 \
    X(StartDrag, 0x27)                                                                             \
    X(EndDrag, 0x28)                                                                               \
    X(StringLess, 0x29)                                                                            \
    X(Throw, 0x2A)                                                                                 \
    X(CastOp, 0x2B)                                                                                \
    X(ImplementsOp, 0x2C)                                                                          \
    X(RandomNumber, 0x30)                                                                          \
    X(MBStringLength, 0x31)                                                                        \
    X(CharToAscii, 0x32)                                                                           \
    X(AsciiToChar, 0x33)                                                                           \
    X(GetTime, 0x34)                                                                               \
    X(MBStringExtract, 0x35)                                                                       \
    X(MBCharToAscii, 0x36)                                                                         \
    X(MBAsciiToChar, 0x37)                                                                         \
    X(Delete, 0x3A)                                                                                \
    X(Delete2, 0x3B)                                                                               \
    X(DefineLocal, 0x3C)                                                                           \
    X(CallFunction, 0x3D)                                                                          \
    X(Return, 0x3E)                                                                                \
    X(Modulo, 0x3F)                                                                                \
    X(NewObject, 0x40)                                                                             \
    X(DefineLocal2, 0x41)                                                                          \
    X(InitArray, 0x42)                                                                             \
    X(InitObject, 0x43)                                                                            \
    X(TypeOf, 0x44)                                                                                \
    X(TargetPath, 0x45)                                                                            \
    X(Enumerate, 0x46)                                                                             \
    X(Add2, 0x47)                                                                                  \
    X(Less2, 0x48)                                                                                 \
    X(Equals2, 0x49)                                                                               \
    X(ToNumber, 0x4A)                                                                              \
    X(ToString, 0x4B)                                                                              \
    X(PushDuplicate, 0x4C)                                                                         \
    X(StackSwap, 0x4D)                                                                             \
    X(GetMember, 0x4E)                                                                             \
    X(SetMember, 0x4F)                                                                             \
    X(Increment, 0x50)                                                                             \
    X(Decrement, 0x51)                                                                             \
    X(CallMethod, 0x52)                                                                            \
    X(NewMethod, 0x53)                                                                             \
    X(InstanceOf, 0x54)                                                                            \
    X(Enumerate2, 0x55)                                                                            \
    X(BitAnd, 0x60)                                                                                \
    X(BitOr, 0x61)                                                                                 \
    X(BitXor, 0x62)                                                                                \
    X(BitLShift, 0x63)                                                                             \
    X(BitRShift, 0x64)                                                                             \
    X(BitURShift, 0x65)                                                                            \
    X(StrictEquals, 0x66)                                                                          \
    X(Greater, 0x67)                                                                               \
    X(StringGreater, 0x68)                                                                         \
    X(Extends, 0x69)                                                                               \
    X(GotoFrame, 0x81)                                                                             \
    X(GetURL, 0x83)                                                                                \
    X(StoreRegister, 0x87)                                                                         \
    X(ConstantPool, 0x88)                                                                          \
    X(WaitForFrame, 0x8A)                                                                          \
    X(SetTarget, 0x8B)                                                                             \
    X(GoToLabel, 0x8C)                                                                             \
    X(WaitForFrame2, 0x8D)                                                                         \
    X(DefineFunction2, 0x8E)                                                                       \
    X(Try, 0x8F)                                                                                   \
    X(With, 0x94)                                                                                  \
    X(Push, 0x96)                                                                                  \
    X(Jump, 0x99)                                                                                  \
    X(GetURL2, 0x9A)                                                                               \
    X(DefineFunction, 0x9B)                                                                        \
    X(If, 0x9D)                                                                                    \
    X(Call, 0x9E)                                                                                  \
    X(GotoFrame2, 0x9F)

enum class Action : std::uint8_t {
#define VELKARO_ACTION_CODE(name, code) name = code,
    VELKARO_AVM1_ACTIONS(VELKARO_ACTION_CODE)
#undef VELKARO_ACTION_CODE
};

// The action's standard AVM1 name ("Add2"), or an empty view for a code that is no AVM1 action.
std::string_view ActionName(std::uint8_t code);

// A single-byte action as code: `code += Action::Add2` or `left + right + Action::Less2`.
inline std::string& operator+=(std::string& code, Action action) {
    code += static_cast<char>(action);
    return code;
}
inline std::string operator+(std::string code, Action action) {
    code += action;
    return code;
}
inline std::string ActionCode(Action action) {
    return std::string(1, static_cast<char>(action));
}

// Push value type bytes.
enum class PushType : std::uint8_t {
    String = 0,
    Float = 1,
    Null = 2,
    Undefined = 3,
    Register = 4,
    Boolean = 5,
    Double = 6,
    Integer = 7,
    Constant8 = 8,
    Constant16 = 9,
};

// The strings that repeated pushes refer to by a one-byte index, emptied by the compilation that
// owns it at the start of each compile and consumed when the movie's DoAction tag is built.
class ConstantPool {
  public:
    static constexpr std::size_t MaxEntries = 256;
    // Largest ActionConstantPool payload: the u16 count plus every string with its zero byte.
    static constexpr std::size_t MaxPayload = 0xFFFF;

    // Index of `s` (compared byte for byte), adding it when it is new and there is room; -1 when
    // it is new and the pool is full (256 entries, or the record would pass 0xFFFF bytes).
    int PoolIndex(std::string_view s);
    // The ActionConstantPool record of the pooled strings (empty when there are none); leaves
    // the pool empty.
    std::string ConstantPoolAction();
    void Clear();

    std::size_t Count() const { return entries_.size(); }
    // Sum over the entries of their length plus one (the zero byte).
    std::size_t ByteTotal() const { return byteTotal_; }
    const std::vector<std::string>& Entries() const { return entries_; }

  private:
    static constexpr std::size_t IndexSlots = 2 * MaxEntries; // a power of two
    static std::size_t Hash(std::string_view s);
    // A slot of the index: position + 1 of an entry (0 for none) and 16 more bits of its hash,
    // so that most slots of other strings are passed without comparing the strings.
    struct Slot {
        std::uint16_t entry = 0;
        std::uint16_t tag = 0;
    };
    std::vector<std::string> entries_;
    std::size_t byteTotal_ = 0;
    std::array<Slot, IndexSlots> index_{};
};

// One Push action of one value each.
std::string PushBooleanValue(bool value);
std::string PushIntegerValue(std::int32_t value);
std::string PushDoubleValue(double value);
// By pool index when the pool takes `s`, else inline; throws EncodeError("String too long") when
// an inline push cannot hold it.
std::string PushStringValue(ConstantPool& pool, std::string_view s);
std::string PushRegister(std::uint8_t reg);
std::string PushNullValue();      // 96 01 00 02
std::string PushUndefinedValue(); // 96 01 00 03

std::string StoreRegister(std::uint8_t reg);
// Branches; the offset counts bytes from the end of the branch action. Throws
// EncodeError("Code too large") when it is outside the signed 16-bit range.
std::string Jump(int offset);
std::string JumpIf(int offset);

// The same actions appended to `code`.
void PushBooleanValue(std::string& code, bool value);
void PushIntegerValue(std::string& code, std::int32_t value);
void PushDoubleValue(std::string& code, double value);
void PushStringValue(std::string& code, ConstantPool& pool, std::string_view s);
// Always inline (the string's bytes in the Push, never the pool's index): for strings that are
// pushed once, which should not take the pool's places. Throws EncodeError("String too long")
// when the Push cannot hold it.
void PushInlineString(std::string& code, std::string_view s);
void PushRegister(std::string& code, std::uint8_t reg);
void PushNullValue(std::string& code);
void PushUndefinedValue(std::string& code);
void StoreRegister(std::string& code, std::uint8_t reg);
void Jump(std::string& code, int offset);
void JumpIf(std::string& code, int offset);

// DefineFunction2 flags.
namespace function_flag {
inline constexpr std::uint16_t PreloadThis = 0x0001;
inline constexpr std::uint16_t SuppressThis = 0x0002;
inline constexpr std::uint16_t SuppressArguments = 0x0008;
inline constexpr std::uint16_t SuppressSuper = 0x0020;
} // namespace function_flag

// One parameter of a DefineFunction2: the register it arrives in (0: none) and its name.
struct FunctionParameter {
    std::uint8_t Register = 0;
    std::string Name;
};

// DefineFunction2 named `name` (empty for an anonymous function) with its parameters in
// declaration order, its register count and flags, followed by the body. Throws
// EncodeError("Routine too large") when the header or the body does not fit its u16 length.
std::string DefineFunction2(std::string_view name, const std::vector<FunctionParameter>& parameters,
                            std::uint8_t registers, std::uint16_t flags, std::string_view body);
void DefineFunction2(std::string& code, std::string_view name,
                     const std::vector<FunctionParameter>& parameters, std::uint8_t registers,
                     std::uint16_t flags, std::string_view body);

// Push of the name followed by GetVariable: the variable's value (an external routine's object).
std::string GetVariableNamed(ConstantPool& pool, std::string_view name);
void GetVariableNamed(std::string& code, ConstantPool& pool, std::string_view name);

// True when `code` is exactly one Push of one integer; the integer goes to *value when given.
bool IsPushInteger(std::string_view code, std::int32_t* value = nullptr);

// The code with every run of directly adjacent Push actions joined into one Push, as long as the
// joined payload stays below 0xFFFF bytes. Branch offsets are not adjusted, so it is applied only
// to code that no computed branch spans. Runs in time linear in the code's length.
std::string MergePushes(std::string_view code);
// The same in place on the code from offset `from` to the end (what comes before `from` is left
// as it is and joins nothing): code.substr(from) becomes MergePushes(code.substr(from)).
void MergePushes(std::string& code, std::size_t from);

} // namespace velkaro::swf
