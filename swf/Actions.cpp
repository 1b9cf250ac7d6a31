/*
 * Turns AVM1 actions into bytes appended to a std::string. Small helpers write the shared pieces
 * (header, little-endian numbers, two-byte pushes), the appending encoders build on them, and the
 * forms that answer a new string run those same encoders on an empty buffer. String pushes go
 * through a ConstantPool, which hands out one-byte indexes while code is generated; its record is
 * built afterwards, once the strings are known, and that empties it. Encoders that throw
 * EncodeError check their sizes before appending, so the caller's buffer is unchanged. MergePushes
 * is a separate pass over finished code that shortens runs of pushes.
 */
#include "swf/Actions.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

namespace velkaro::swf {

namespace {

constexpr std::uint8_t PushCode = static_cast<std::uint8_t>(Action::Push);
constexpr std::size_t MaxPayloadLength = 0xFFFF;

// Bits above the low 16 are dropped without an error, so callers check the range first. 0x1234 is
// written as 34 12.
void AppendU16(std::string& code, std::size_t value) {
    const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
    code.append(bytes, 2);
}

void AppendU32(std::string& code, std::uint32_t value) {
    const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                           static_cast<char>((value >> 16) & 0xFF),
                           static_cast<char>((value >> 24) & 0xFF)};
    code.append(bytes, 4);
}

// The length counts only the bytes after these three. It is cut to 16 bits here, so an encoder
// with a payload of variable size must have limited it already.
void ActionHeader(std::string& code, Action action, std::size_t payloadLength) {
    const char bytes[3] = {static_cast<char>(action), static_cast<char>(payloadLength & 0xFF),
                           static_cast<char>((payloadLength >> 8) & 0xFF)};
    code.append(bytes, 3);
}

// A Push of a type byte and one more byte (a boolean, a register, a pool index).
void PushTwoBytes(std::string& code, PushType type, std::uint8_t value) {
    const char bytes[5] = {static_cast<char>(Action::Push), 2, 0, static_cast<char>(type),
                           static_cast<char>(value)};
    code.append(bytes, 5);
}

void CheckOffset(int offset) {
    if (offset < -32768 || offset > 32767) throw EncodeError("Code too large");
}

// The offset is checked before the header goes out, so a throw leaves no half-written branch. A
// Jump of -5 becomes 99 02 00 FB FF, since -5 is 0xFFFB as 16 bits.
void Branch(std::string& code, Action action, int offset) {
    CheckOffset(offset);
    ActionHeader(code, action, 2);
    AppendU16(code, static_cast<std::uint16_t>(offset));
}

// The byte string one appending encoder makes.
template <class F> std::string Encode(F&& append) {
    std::string code;
    append(code);
    return code;
}

// Goes through an unsigned byte because char may be signed: 0x96 would otherwise widen to a
// negative number and spoil the shifts and ors built on it.
std::uint8_t ByteAt(std::string_view s, std::size_t i) {
    return static_cast<std::uint8_t>(s[i]);
}

using NameTable = std::array<std::string_view, 256>;

// Runs at compile time over the header's action list, so a new action needs adding only there.
// Codes not in the list keep an empty view.
constexpr NameTable MakeNameTable() {
    constexpr std::pair<Action, std::string_view> names[] = {
#define VELKARO_ACTION_NAME(name, code) {Action::name, #name},
        VELKARO_AVM1_ACTIONS(VELKARO_ACTION_NAME)
#undef VELKARO_ACTION_NAME
    };
    NameTable table{};
    for (const auto& [action, name] : names)
        table[static_cast<std::uint8_t>(action)] = name;
    return table;
}

constexpr NameTable ActionNames = MakeNameTable();

} // namespace

std::string EncodeU16(std::int64_t value) {
    // The conversion to unsigned wraps modulo 2^64, which keeps the two's complement bits: -2
    // gives FE FF.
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
    // Folds the high half into the low one, because PoolIndex uses only low bits: 0 to 8 for the
    // slot and 16 to 31 for the tag.
    return static_cast<std::size_t>(h ^ (h >> 32));
}

// Looks the string up in an open-addressing table with linear probing. Entries are never removed
// singly, so an empty slot proves the string is new. At most 256 of the 512 slots are taken, so
// the probe always meets an empty one and ends.
int ConstantPool::PoolIndex(std::string_view s) {
    const std::size_t hash = Hash(s);
    const auto tag = static_cast<std::uint16_t>(hash >> 16);
    std::size_t slot = hash & (IndexSlots - 1);
    for (; index_[slot].entry != 0; slot = (slot + 1) & (IndexSlots - 1)) {
        if (index_[slot].tag != tag) continue;
        // Equal tags do not prove equal strings, so the bytes are compared too. The slot holds
        // position + 1, hence the subtraction.
        if (entries_[index_[slot].entry - 1u] == s) return index_[slot].entry - 1;
    }
    // The limits are tested only after the search, so a full pool still answers the index of a
    // string it already holds.
    if (entries_.size() >= MaxEntries) return -1;
    // Two bytes for the count, and one for the new string's zero byte. An empty pool thus takes at
    // most 65532 bytes: 2 + 0 + 65532 + 1 = 65535.
    if (2 + byteTotal_ + s.size() + 1 > MaxPayload) return -1;
    entries_.emplace_back(s);
    byteTotal_ += s.size() + 1;
    // The probe stopped at this empty slot, so later searches for the string reach it. The size
    // after the append is already position + 1.
    index_[slot] = {static_cast<std::uint16_t>(entries_.size()), tag};
    return static_cast<int>(entries_.size() - 1);
}

std::string ConstantPool::ConstantPoolAction() {
    if (entries_.empty()) return {};
    std::string out;
    // Three header bytes and two count bytes precede the strings. For "a" and "bc" byteTotal_ is
    // 5, the payload 7 and the record 10 bytes: 88 07 00 02 00, then the strings with their zero
    // bytes.
    out.reserve(5 + byteTotal_);
    ActionHeader(out, Action::ConstantPool, byteTotal_ + 2);
    AppendU16(out, entries_.size());
    for (const std::string& entry : entries_) {
        out += entry;
        out += '\0';
    }
    // Indexes handed out so far refer to this record; strings pooled from here on are numbered
    // from 0 again and belong to the next one.
    Clear();
    return out;
}

// The index must be emptied together with the entries, or its old slots would point past the end
// of entries_.
void ConstantPool::Clear() {
    entries_.clear();
    byteTotal_ = 0;
    index_.fill(Slot{});
}

void PushBooleanValue(std::string& code, bool value) {
    PushTwoBytes(code, PushType::Boolean, value ? 1 : 0);
}

// The payload is the type byte and four value bytes: 1 becomes 96 05 00 07 01 00 00 00.
// IsPushInteger recognises exactly this form, so the two must change together.
void PushIntegerValue(std::string& code, std::int32_t value) {
    const char head[4] = {static_cast<char>(Action::Push), 5, 0,
                          static_cast<char>(PushType::Integer)};
    code.append(head, 4);
    AppendU32(code, static_cast<std::uint32_t>(value));
}

void PushDoubleValue(std::string& code, double value) {
    // AVM1 stores a double as its high 32-bit word first, each word little-endian.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    // Type byte plus eight value bytes. For 1.0 the value bytes are 00 00 F0 3F 00 00 00 00.
    ActionHeader(code, Action::Push, 9);
    code += static_cast<char>(PushType::Double);
    AppendU32(code, static_cast<std::uint32_t>(bits >> 32));
    AppendU32(code, static_cast<std::uint32_t>(bits & 0xFFFFFFFFu));
}

// The pool holds at most 256 strings, so an index is at most 255 and fits the single byte of
// Constant8. Raising MaxEntries would break that cast.
void PushStringValue(std::string& code, ConstantPool& pool, std::string_view s) {
    const int index = pool.PoolIndex(s);
    if (index >= 0)
        return PushTwoBytes(code, PushType::Constant8, static_cast<std::uint8_t>(index));
    PushInlineString(code, s);
}

void PushInlineString(std::string& code, std::string_view s) {
    // The two extra bytes are the type byte and the closing zero, which leaves 65533 for the
    // string.
    if (s.size() + 2 > MaxPayloadLength) throw EncodeError("String too long");
    const std::size_t length = s.size() + 2;
    const char head[4] = {static_cast<char>(Action::Push), static_cast<char>(length & 0xFF),
                          static_cast<char>((length >> 8) & 0xFF),
                          static_cast<char>(PushType::String)};
    code.append(head, 4);
    code += s;
    code += '\0';
}

void PushRegister(std::string& code, std::uint8_t reg) {
    PushTwoBytes(code, PushType::Register, reg);
}

void PushNullValue(std::string& code) {
    ActionHeader(code, Action::Push, 1);
    code += static_cast<char>(PushType::Null);
}

void PushUndefinedValue(std::string& code) {
    ActionHeader(code, Action::Push, 1);
    code += static_cast<char>(PushType::Undefined);
}

void StoreRegister(std::string& code, std::uint8_t reg) {
    ActionHeader(code, Action::StoreRegister, 1);
    code += static_cast<char>(reg);
}

void Jump(std::string& code, int offset) {
    Branch(code, Action::Jump, offset);
}

void JumpIf(std::string& code, int offset) {
    Branch(code, Action::If, offset);
}

// In this and the following value-returning forms, the buffer passed as first argument selects the
// appending overload, so the bytes are defined in one place.
std::string PushBooleanValue(bool value) {
    return Encode([&](std::string& code) { PushBooleanValue(code, value); });
}

std::string PushIntegerValue(std::int32_t value) {
    return Encode([&](std::string& code) { PushIntegerValue(code, value); });
}

std::string PushDoubleValue(double value) {
    return Encode([&](std::string& code) { PushDoubleValue(code, value); });
}

std::string PushStringValue(ConstantPool& pool, std::string_view s) {
    return Encode([&](std::string& code) { PushStringValue(code, pool, s); });
}

std::string PushRegister(std::uint8_t reg) {
    return Encode([&](std::string& code) { PushRegister(code, reg); });
}

std::string PushNullValue() {
    return Encode([](std::string& code) { PushNullValue(code); });
}

std::string PushUndefinedValue() {
    return Encode([](std::string& code) { PushUndefinedValue(code); });
}

std::string StoreRegister(std::uint8_t reg) {
    return Encode([&](std::string& code) { StoreRegister(code, reg); });
}

std::string Jump(int offset) {
    return Encode([&](std::string& code) { Jump(code, offset); });
}

std::string JumpIf(int offset) {
    return Encode([&](std::string& code) { JumpIf(code, offset); });
}

void DefineFunction2(std::string& code, std::string_view name,
                     const std::vector<FunctionParameter>& parameters, std::uint8_t registers,
                     std::uint16_t flags, std::string_view body) {
    if (body.size() > MaxPayloadLength) throw EncodeError("Routine too large");
    // Name with its zero byte, parameter count, register count, flags and body length; the loop
    // adds a register byte and a zero-ended name for each parameter. Name "f" with one parameter
    // "x" gives 9 + 3 = 12. As a parameter takes at least two bytes, the limit below also keeps
    // their count within its u16.
    std::size_t headerSize = name.size() + 1 + 2 + 1 + 2 + 2;
    for (const FunctionParameter& p : parameters)
        headerSize += 1 + p.Name.size() + 1;
    if (headerSize > MaxPayloadLength) throw EncodeError("Routine too large");
    code.reserve(code.size() + 3 + headerSize + body.size());
    // The action's length covers the header only; the body follows as ordinary code, measured by
    // the u16 written just before it.
    ActionHeader(code, Action::DefineFunction2, headerSize);
    code += name;
    code += '\0';
    AppendU16(code, parameters.size());
    code += static_cast<char>(registers);
    AppendU16(code, flags);
    for (const FunctionParameter& p : parameters) {
        code += static_cast<char>(p.Register);
        code += p.Name;
        code += '\0';
    }
    AppendU16(code, body.size());
    code += body;
}

std::string DefineFunction2(std::string_view name, const std::vector<FunctionParameter>& parameters,
                            std::uint8_t registers, std::uint16_t flags, std::string_view body) {
    return Encode([&](std::string& code) {
        DefineFunction2(code, name, parameters, registers, flags, body);
    });
}

std::string GetVariableNamed(ConstantPool& pool, std::string_view name) {
    return Encode([&](std::string& code) { GetVariableNamed(code, pool, name); });
}
void GetVariableNamed(std::string& code, ConstantPool& pool, std::string_view name) {
    PushStringValue(code, pool, name);
    code += Action::GetVariable;
}

bool IsPushInteger(std::string_view code, std::int32_t* value) {
    // The length is given explicitly because the prefix contains a zero byte, at which a plain C
    // string would end.
    constexpr std::string_view prefix("\x96\x05\x00\x07", 4);
    if (code.size() != 8 || code.substr(0, 4) != prefix) return false;
    if (value) {
        // Reads from the highest byte down to undo the little-endian order: 02 01 00 00 gives
        // 0x0102, or 258. When the code does not match, *value is left untouched.
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | ByteAt(code, 4 + static_cast<std::size_t>(i));
        *value = static_cast<std::int32_t>(v);
    }
    return true;
}

std::string MergePushes(std::string_view code) {
    std::string out(code);
    MergePushes(out, 0);
    return out;
}

// The offset `from` must lie at the start of an action, since the pass steps from header to
// header. For 96 02 00 05 01 96 02 00 04 01 the second header is dropped and the first length
// becomes 4: 96 04 00 05 01 04 01.
void MergePushes(std::string& code, std::size_t from) {
    // One forward pass: every Push is either kept whole or, when the code kept so far ends with a
    // Push whose payload can take it, only its payload is kept and that Push's length updated.
    // Joining only removes bytes, so the kept code is moved down over the code already read: the
    // bytes kept since the last join wait in [pending, p) and move in one piece at the next join
    // or at the end (with no join, nothing moves).
    char* s = code.data();
    const std::size_t size = code.size();
    std::size_t openPush = std::string::npos; // where the Push that ends the kept code ends up
    std::size_t openLength = 0;
    std::size_t p = from;       // next byte to read
    std::size_t w = from;       // end of the kept code already in place
    std::size_t pending = from; // start of the kept code not moved yet
    while (p < size) {
        const auto c = static_cast<std::uint8_t>(s[p]);
        // A single-byte action ends the run, as joining pushes across it would change the order of
        // execution.
        if (c < 0x80) {
            ++p;
            openPush = std::string::npos;
            continue;
        }
        if (size - p < 3) break; // a cut action: left as it is
        const std::size_t n = static_cast<std::uint8_t>(s[p + 1]) |
                              static_cast<std::size_t>(static_cast<std::uint8_t>(s[p + 2])) << 8;
        // A payload that claims to run past the end stops the pass; the remaining bytes are kept
        // as they are by the final move.
        if (n > size - p - 3) break;
        if (c == PushCode && openPush != std::string::npos && openLength + n < MaxPayloadLength) {
            // Until the first join w equals pending and the bytes are already in place. Later the
            // two ranges can overlap, hence memmove. The move must come before the length is
            // written, or it would copy the old length over the new one.
            if (w != pending) std::memmove(s + w, s + pending, p - pending);
            w += p - pending;
            pending = p + 3; // the payload is kept, the header dropped
            openLength += n;
            s[openPush + 1] = static_cast<char>(openLength & 0xFF);
            s[openPush + 2] = static_cast<char>((openLength >> 8) & 0xFF);
        } else {
            // The Push may still wait in the pending piece, so its position is computed as it will
            // be after the move. Another action with a payload closes the run.
            openPush = c == PushCode ? w + (p - pending) : std::string::npos;
            openLength = n;
        }
        p += 3 + n;
    }
    if (w == pending) return; // nothing joined
    // Moves the last piece up to the true end of the code, not just to p, so a cut action at the
    // end survives.
    std::memmove(s + w, s + pending, size - pending);
    code.resize(w + (size - pending));
}

} // namespace velkaro::swf
