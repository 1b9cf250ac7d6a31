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

// AVM1 action codes (SWF versions 3 to 7) by their standard names. Codes of 0x80 and above carry
// a u16 payload length and a payload; the others are single bytes.
enum class Action : std::uint8_t {
    End = 0x00,
    NextFrame = 0x04,
    PreviousFrame = 0x05,
    Play = 0x06,
    Stop = 0x07,
    ToggleQuality = 0x08,
    StopSounds = 0x09,
    Add = 0x0A,
    Subtract = 0x0B,
    Multiply = 0x0C,
    Divide = 0x0D,
    Equals = 0x0E,
    Less = 0x0F,
    And = 0x10,
    Or = 0x11,
    Not = 0x12,
    StringEquals = 0x13,
    StringLength = 0x14,
    StringExtract = 0x15,
    Pop = 0x17,
    ToInteger = 0x18,
    GetVariable = 0x1C,
    SetVariable = 0x1D,
    SetTarget2 = 0x20,
    StringAdd = 0x21,
    GetProperty = 0x22,
    SetProperty = 0x23,
    CloneSprite = 0x24,
    RemoveSprite = 0x25,
    Trace = 0x26,
    StartDrag = 0x27,
    EndDrag = 0x28,
    StringLess = 0x29,
    Throw = 0x2A,
    CastOp = 0x2B,
    ImplementsOp = 0x2C,
    RandomNumber = 0x30,
    MBStringLength = 0x31,
    CharToAscii = 0x32,
    AsciiToChar = 0x33,
    GetTime = 0x34,
    MBStringExtract = 0x35,
    MBCharToAscii = 0x36,
    MBAsciiToChar = 0x37,
    Delete = 0x3A,
    Delete2 = 0x3B,
    DefineLocal = 0x3C,
    CallFunction = 0x3D,
    Return = 0x3E,
    Modulo = 0x3F,
    NewObject = 0x40,
    DefineLocal2 = 0x41,
    InitArray = 0x42,
    InitObject = 0x43,
    TypeOf = 0x44,
    TargetPath = 0x45,
    Enumerate = 0x46,
    Add2 = 0x47,
    Less2 = 0x48,
    Equals2 = 0x49,
    ToNumber = 0x4A,
    ToString = 0x4B,
    PushDuplicate = 0x4C,
    StackSwap = 0x4D,
    GetMember = 0x4E,
    SetMember = 0x4F,
    Increment = 0x50,
    Decrement = 0x51,
    CallMethod = 0x52,
    NewMethod = 0x53,
    InstanceOf = 0x54,
    Enumerate2 = 0x55,
    BitAnd = 0x60,
    BitOr = 0x61,
    BitXor = 0x62,
    BitLShift = 0x63,
    BitRShift = 0x64,
    BitURShift = 0x65,
    StrictEquals = 0x66,
    Greater = 0x67,
    StringGreater = 0x68,
    Extends = 0x69,
    GotoFrame = 0x81,
    GetURL = 0x83,
    StoreRegister = 0x87,
    ConstantPool = 0x88,
    WaitForFrame = 0x8A,
    SetTarget = 0x8B,
    GoToLabel = 0x8C,
    WaitForFrame2 = 0x8D,
    DefineFunction2 = 0x8E,
    Try = 0x8F,
    With = 0x94,
    Push = 0x96,
    Jump = 0x99,
    GetURL2 = 0x9A,
    DefineFunction = 0x9B,
    If = 0x9D,
    Call = 0x9E,
    GotoFrame2 = 0x9F,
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
void PushRegister(std::string& code, std::uint8_t reg);
void PushNullValue(std::string& code);
void PushUndefinedValue(std::string& code);
void StoreRegister(std::string& code, std::uint8_t reg);
void Jump(std::string& code, int offset);
void JumpIf(std::string& code, int offset);

// Sets the offset of the branch at `branch`; throws EncodeError("Code too large") as Jump does.
// Code generators branch by label (swf/Labels.h), which uses these.
void PatchBranch(std::string& code, std::size_t branch, int offset);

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

// Push of the name followed by the action that takes it; the operands below the name are
// already on the stack.
std::string GetVariableNamed(ConstantPool& pool, std::string_view name);
std::string GetMemberNamed(ConstantPool& pool, std::string_view name);
std::string CallMethodNamed(ConstantPool& pool, std::string_view name);
std::string CallFunctionNamed(ConstantPool& pool, std::string_view name);
std::string NewObjectNamed(ConstantPool& pool, std::string_view name);
void GetVariableNamed(std::string& code, ConstantPool& pool, std::string_view name);
void GetMemberNamed(std::string& code, ConstantPool& pool, std::string_view name);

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
