#include "swf/Labels.h"

namespace velkaro::swf {

namespace {

constexpr std::size_t BranchLength = 5; // the code, a u16 payload length and the s16 offset
constexpr std::size_t OffsetField = 3;

std::size_t ReadU16(const std::string& code, std::size_t at) {
    return static_cast<unsigned char>(code[at]) |
           static_cast<std::size_t>(static_cast<unsigned char>(code[at + 1])) << 8;
}

} // namespace

// An open branch's offset field holds the distance back to the open branch before it (0: none;
// two branches are at least BranchLength apart).
void Label::Branch(std::string& code, Action action) {
    const std::size_t at = code.size();
    if (place_ != Nowhere) {
        const std::size_t back = at + BranchLength - place_;
        const int offset = back > 0x8000 ? -0x8001 : -static_cast<int>(back);
        return action == Action::Jump ? swf::Jump(code, offset) : swf::JumpIf(code, offset);
    }
    std::size_t field = 0;
    if (lastOpen_ != Nowhere) {
        field = at - lastOpen_;
        if (field > 0xFFFF) linkTooLong_ = true; // its target is further still: Place throws
    }
    lastOpen_ = at;
    const char bytes[BranchLength] = {static_cast<char>(action), 2, 0,
                                      static_cast<char>(field & 0xFF),
                                      static_cast<char>((field >> 8) & 0xFF)};
    code.append(bytes, BranchLength);
}

void Label::Place(std::string& code) {
    place_ = code.size();
    if (linkTooLong_) throw EncodeError("Code too large");
    for (std::size_t at = lastOpen_; at != Nowhere;) {
        const std::size_t link = ReadU16(code, at + OffsetField);
        const std::size_t offset = place_ - (at + BranchLength);
        PatchBranch(code, at, offset > 0x7FFF ? 0x8000 : static_cast<int>(offset));
        at = link ? at - link : Nowhere;
    }
    lastOpen_ = Nowhere;
}

} // namespace velkaro::swf
