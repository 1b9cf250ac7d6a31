#include "swf/Actions.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

namespace velkaro::swf {

namespace {

constexpr std::uint8_t PushCode = static_cast<std::uint8_t>(Action::Push);
constexpr std::size_t MaxPayloadLength = 0xFFFF;

std::string ActionHeader(Action action, std::size_t payloadLength) {
    std::string out(1, static_cast<char>(action));
    out += EncodeU16(static_cast<std::int64_t>(payloadLength));
    return out;
}

std::string Branch(Action action, int offset) {
    if (offset < -32768 || offset > 32767) throw EncodeError("Code too large");
    return ActionHeader(action, 2) + EncodeU16(offset);
}

std::string Named(ConstantPool& pool, std::string_view name, Action action) {
    return PushStringValue(pool, name) + action;
}

std::uint8_t ByteAt(std::string_view s, std::size_t i) {
    return static_cast<std::uint8_t>(s[i]);
}

std::size_t U16At(std::string_view s, std::size_t i) {
    return ByteAt(s, i) | static_cast<std::size_t>(ByteAt(s, i + 1)) << 8;
}

using NameTable = std::array<std::string_view, 256>;

constexpr NameTable MakeNameTable() {
    constexpr std::pair<Action, std::string_view> names[] = {
        {Action::End, "End"},
        {Action::NextFrame, "NextFrame"},
        {Action::PreviousFrame, "PreviousFrame"},
        {Action::Play, "Play"},
        {Action::Stop, "Stop"},
        {Action::ToggleQuality, "ToggleQuality"},
        {Action::StopSounds, "StopSounds"},
        {Action::Add, "Add"},
        {Action::Subtract, "Subtract"},
        {Action::Multiply, "Multiply"},
        {Action::Divide, "Divide"},
        {Action::Equals, "Equals"},
        {Action::Less, "Less"},
        {Action::And, "And"},
        {Action::Or, "Or"},
        {Action::Not, "Not"},
        {Action::StringEquals, "StringEquals"},
        {Action::StringLength, "StringLength"},
        {Action::StringExtract, "StringExtract"},
        {Action::Pop, "Pop"},
        {Action::ToInteger, "ToInteger"},
        {Action::GetVariable, "GetVariable"},
        {Action::SetVariable, "SetVariable"},
        {Action::SetTarget2, "SetTarget2"},
        {Action::StringAdd, "StringAdd"},
        {Action::GetProperty, "GetProperty"},
        {Action::SetProperty, "SetProperty"},
        {Action::CloneSprite, "CloneSprite"},
        {Action::RemoveSprite, "RemoveSprite"},
        {Action::Trace, "Trace"},
        {Action::StartDrag, "StartDrag"},
        {Action::EndDrag, "EndDrag"},
        {Action::StringLess, "StringLess"},
        {Action::Throw, "Throw"},
        {Action::CastOp, "CastOp"},
        {Action::ImplementsOp, "ImplementsOp"},
        {Action::RandomNumber, "RandomNumber"},
        {Action::MBStringLength, "MBStringLength"},
        {Action::CharToAscii, "CharToAscii"},
        {Action::AsciiToChar, "AsciiToChar"},
        {Action::GetTime, "GetTime"},
        {Action::MBStringExtract, "MBStringExtract"},
        {Action::MBCharToAscii, "MBCharToAscii"},
        {Action::MBAsciiToChar, "MBAsciiToChar"},
        {Action::Delete, "Delete"},
        {Action::Delete2, "Delete2"},
        {Action::DefineLocal, "DefineLocal"},
        {Action::CallFunction, "CallFunction"},
        {Action::Return, "Return"},
        {Action::Modulo, "Modulo"},
        {Action::NewObject, "NewObject"},
        {Action::DefineLocal2, "DefineLocal2"},
        {Action::InitArray, "InitArray"},
        {Action::InitObject, "InitObject"},
        {Action::TypeOf, "TypeOf"},
        {Action::TargetPath, "TargetPath"},
        {Action::Enumerate, "Enumerate"},
        {Action::Add2, "Add2"},
        {Action::Less2, "Less2"},
        {Action::Equals2, "Equals2"},
        {Action::ToNumber, "ToNumber"},
        {Action::ToString, "ToString"},
        {Action::PushDuplicate, "PushDuplicate"},
        {Action::StackSwap, "StackSwap"},
        {Action::GetMember, "GetMember"},
        {Action::SetMember, "SetMember"},
        {Action::Increment, "Increment"},
        {Action::Decrement, "Decrement"},
        {Action::CallMethod, "CallMethod"},
        {Action::NewMethod, "NewMethod"},
        {Action::InstanceOf, "InstanceOf"},
        {Action::Enumerate2, "Enumerate2"},
        {Action::BitAnd, "BitAnd"},
        {Action::BitOr, "BitOr"},
        {Action::BitXor, "BitXor"},
        {Action::BitLShift, "BitLShift"},
        {Action::BitRShift, "BitRShift"},
        {Action::BitURShift, "BitURShift"},
        {Action::StrictEquals, "StrictEquals"},
        {Action::Greater, "Greater"},
        {Action::StringGreater, "StringGreater"},
        {Action::Extends, "Extends"},
        {Action::GotoFrame, "GotoFrame"},
        {Action::GetURL, "GetURL"},
        {Action::StoreRegister, "StoreRegister"},
        {Action::ConstantPool, "ConstantPool"},
        {Action::WaitForFrame, "WaitForFrame"},
        {Action::SetTarget, "SetTarget"},
        {Action::GoToLabel, "GoToLabel"},
        {Action::WaitForFrame2, "WaitForFrame2"},
        {Action::DefineFunction2, "DefineFunction2"},
        {Action::Try, "Try"},
        {Action::With, "With"},
        {Action::Push, "Push"},
        {Action::Jump, "Jump"},
        {Action::GetURL2, "GetURL2"},
        {Action::DefineFunction, "DefineFunction"},
        {Action::If, "If"},
        {Action::Call, "Call"},
        {Action::GotoFrame2, "GotoFrame2"},
    };
    NameTable table{};
    for (const auto& [action, name] : names)
        table[static_cast<std::uint8_t>(action)] = name;
    return table;
}

constexpr NameTable ActionNames = MakeNameTable();

} // namespace

std::string EncodeU16(std::int64_t value) {
    const auto v = static_cast<std::uint64_t>(value);
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

std::string EncodeU32(std::int64_t value) {
    const auto v = static_cast<std::uint64_t>(value);
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
            static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
}

std::string_view ActionName(std::uint8_t code) {
    return ActionNames[code];
}

// FNV-1a: pool strings are short names.
std::size_t ConstantPool::Hash(std::string_view s) {
    std::uint64_t h = 14695981039346656037u;
    for (char c : s)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
    return static_cast<std::size_t>(h ^ (h >> 32));
}

int ConstantPool::PoolIndex(std::string_view s) {
    // The index beside the list: a slot holds an entry's position + 1, 0 when empty.
    std::size_t slot = Hash(s) & (IndexSlots - 1);
    for (; index_[slot] != 0; slot = (slot + 1) & (IndexSlots - 1))
        if (entries_[index_[slot] - 1u] == s) return index_[slot] - 1;
    if (entries_.size() >= MaxEntries) return -1;
    if (2 + byteTotal_ + s.size() + 1 > MaxPayload) return -1;
    entries_.emplace_back(s);
    byteTotal_ += s.size() + 1;
    index_[slot] = static_cast<std::uint16_t>(entries_.size());
    return static_cast<int>(entries_.size() - 1);
}

std::string ConstantPool::ConstantPoolAction() {
    if (entries_.empty()) return {};
    std::string out = ActionHeader(Action::ConstantPool, byteTotal_ + 2);
    out += EncodeU16(static_cast<std::int64_t>(entries_.size()));
    out.reserve(out.size() + byteTotal_);
    for (const std::string& entry : entries_) {
        out += entry;
        out += '\0';
    }
    Clear();
    return out;
}

void ConstantPool::Clear() {
    entries_.clear();
    byteTotal_ = 0;
    index_.fill(0);
}

std::string PushBooleanValue(bool value) {
    return ActionHeader(Action::Push, 2) + static_cast<char>(PushType::Boolean) +
           static_cast<char>(value ? 1 : 0);
}

std::string PushIntegerValue(std::int32_t value) {
    return ActionHeader(Action::Push, 5) + static_cast<char>(PushType::Integer) + EncodeU32(value);
}

std::string PushDoubleValue(double value) {
    // AVM1 stores a double as its high 32-bit word first, each word little-endian.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return ActionHeader(Action::Push, 9) + static_cast<char>(PushType::Double) +
           EncodeU32(static_cast<std::int64_t>(bits >> 32)) +
           EncodeU32(static_cast<std::int64_t>(bits & 0xFFFFFFFFu));
}

std::string PushStringValue(ConstantPool& pool, std::string_view s) {
    const int index = pool.PoolIndex(s);
    if (index >= 0) {
        return ActionHeader(Action::Push, 2) + static_cast<char>(PushType::Constant8) +
               static_cast<char>(index);
    }
    if (s.size() + 2 > MaxPayloadLength) throw EncodeError("String too long");
    std::string out = ActionHeader(Action::Push, s.size() + 2);
    out += static_cast<char>(PushType::String);
    out += s;
    out += '\0';
    return out;
}

std::string PushRegister(std::uint8_t reg) {
    return ActionHeader(Action::Push, 2) + static_cast<char>(PushType::Register) +
           static_cast<char>(reg);
}

std::string PushNullValue() {
    return ActionHeader(Action::Push, 1) + static_cast<char>(PushType::Null);
}

std::string PushUndefinedValue() {
    return ActionHeader(Action::Push, 1) + static_cast<char>(PushType::Undefined);
}

std::string StoreRegister(std::uint8_t reg) {
    return ActionHeader(Action::StoreRegister, 1) + static_cast<char>(reg);
}

std::string Jump(int offset) {
    return Branch(Action::Jump, offset);
}
std::string JumpIf(int offset) {
    return Branch(Action::If, offset);
}

std::string DefineFunction2(std::string_view name, const std::vector<FunctionParameter>& parameters,
                            std::uint8_t registers, std::uint16_t flags, std::string_view body) {
    if (body.size() > MaxPayloadLength) throw EncodeError("Routine too large");
    std::string header(name);
    header += '\0';
    header += EncodeU16(static_cast<std::int64_t>(parameters.size()));
    header += static_cast<char>(registers);
    header += EncodeU16(flags);
    for (const FunctionParameter& p : parameters) {
        header += static_cast<char>(p.Register);
        header += p.Name;
        header += '\0';
    }
    header += EncodeU16(static_cast<std::int64_t>(body.size()));
    if (header.size() > MaxPayloadLength) throw EncodeError("Routine too large");
    return ActionHeader(Action::DefineFunction2, header.size()) + header + std::string(body);
}

std::string GetVariableNamed(ConstantPool& pool, std::string_view name) {
    return Named(pool, name, Action::GetVariable);
}
std::string GetMemberNamed(ConstantPool& pool, std::string_view name) {
    return Named(pool, name, Action::GetMember);
}
std::string CallMethodNamed(ConstantPool& pool, std::string_view name) {
    return Named(pool, name, Action::CallMethod);
}
std::string CallFunctionNamed(ConstantPool& pool, std::string_view name) {
    return Named(pool, name, Action::CallFunction);
}
std::string NewObjectNamed(ConstantPool& pool, std::string_view name) {
    return Named(pool, name, Action::NewObject);
}

bool IsPushInteger(std::string_view code, std::int32_t* value) {
    constexpr std::string_view prefix("\x96\x05\x00\x07", 4);
    if (code.size() != 8 || code.substr(0, 4) != prefix) return false;
    if (value) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | ByteAt(code, 4 + static_cast<std::size_t>(i));
        *value = static_cast<std::int32_t>(v);
    }
    return true;
}

std::string MergePushes(std::string_view code) {
    // One forward pass: every Push is either appended whole or, when the output ends with a Push
    // whose payload can take it, only its payload is appended and that Push's length updated.
    std::string out;
    out.reserve(code.size());
    std::size_t openPush = std::string::npos; // offset in `out` of a Push that ends `out`
    std::size_t openLength = 0;
    std::size_t p = 0;
    while (p < code.size()) {
        const std::uint8_t c = ByteAt(code, p);
        if (c < 0x80) {
            out += code[p++];
            openPush = std::string::npos;
            continue;
        }
        if (p + 3 > code.size() || p + 3 + U16At(code, p + 1) > code.size()) {
            out.append(code.substr(p)); // a cut action: left as it is
            break;
        }
        const std::size_t n = U16At(code, p + 1);
        const std::string_view payload = code.substr(p + 3, n);
        if (c == PushCode && openPush != std::string::npos && openLength + n < MaxPayloadLength) {
            openLength += n;
            out.replace(openPush + 1, 2, EncodeU16(static_cast<std::int64_t>(openLength)));
            out.append(payload);
        } else {
            out.append(code.substr(p, 3 + n));
            openPush = c == PushCode ? out.size() - 3 - n : std::string::npos;
            openLength = n;
        }
        p += 3 + n;
    }
    return out;
}

} // namespace velkaro::swf
