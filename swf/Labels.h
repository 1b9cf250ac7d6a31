// Branches by label: no code generator counts the bytes a branch goes over.
//
// Code is built in a byte buffer (std::string), one action appended after the other. A Label is
// a place in that buffer that branches go to. Branch to it with Jump or JumpIf before or after it
// is placed, and place it where the target is with Place:
//   - a branch to a placed label goes backward, and its offset is written at once;
//   - a branch to a label not placed yet is written with its offset open, and Place fills in
//     the offset of every such branch (the open branches form a chain through their offset
//     fields, as Lua's jump lists do, so a label holds no list of its own).
// An offset outside the signed 16-bit range throws EncodeError("Code too large"), when the
// branch is written (backward) or when the label is placed (forward).
//
// A label belongs to one buffer. Where a construct must lay out code before a piece it has not
// built yet, it builds that piece in a child buffer first (a CASE arm's statement, read before
// the test that comes in front of it), places every label of the child buffer inside it, and
// then appends the child to its own code: offsets are relative, so they stay right. Code with an
// open branch in it is not passed to MergePushes, which moves bytes.
#pragma once

#include "swf/Actions.h"

#include <cstddef>
#include <string>

namespace velkaro::swf {

class Label {
  public:
    Label() = default;
    Label(const Label&) = delete;
    Label& operator=(const Label&) = delete;

    // Places the label at the end of `code`: the open branches to it get their offsets.
    void Place(std::string& code) {
        place_ = code.size();
        if (linkTooLong_) Refuse();
        for (std::size_t at = lastOpen_; at != Nowhere;) {
            char* field = code.data() + at + OffsetField;
            const std::size_t link = static_cast<unsigned char>(field[0]) |
                                     static_cast<std::size_t>(static_cast<unsigned char>(field[1]))
                                         << 8;
            const std::size_t offset = place_ - (at + BranchLength);
            if (offset > 0x7FFF) Refuse();
            field[0] = static_cast<char>(offset & 0xFF);
            field[1] = static_cast<char>(offset >> 8);
            at = link ? at - link : Nowhere;
        }
        lastOpen_ = Nowhere;
    }
    // Appends a Jump, or an If, to the label.
    void Jump(std::string& code) { Branch(code, Action::Jump); }
    void JumpIf(std::string& code) { Branch(code, Action::If); }

  private:
    static constexpr std::size_t Nowhere = static_cast<std::size_t>(-1);
    static constexpr std::size_t BranchLength = 5; // the code, a u16 length, the s16 offset
    static constexpr std::size_t OffsetField = 3;

    // An open branch's offset field holds the distance back to the open branch before it (0:
    // none; two branches are at least BranchLength apart).
    void Branch(std::string& code, Action action) {
        if (place_ != Nowhere) return BranchBack(code, action);
        const std::size_t at = code.size();
        std::size_t link = 0;
        if (lastOpen_ != Nowhere) {
            link = at - lastOpen_;
            if (link > 0xFFFF) linkTooLong_ = true; // its target is further still: Place throws
        }
        lastOpen_ = at;
        const char bytes[BranchLength] = {static_cast<char>(action), 2, 0,
                                          static_cast<char>(link & 0xFF),
                                          static_cast<char>((link >> 8) & 0xFF)};
        code.append(bytes, BranchLength);
    }
    void BranchBack(std::string& code, Action action);
    [[noreturn]] static void Refuse(); // EncodeError("Code too large")

    std::size_t place_ = Nowhere;
    std::size_t lastOpen_ = Nowhere; // the last open branch
    bool linkTooLong_ = false;       // two open branches further apart than a link can say
};

} // namespace velkaro::swf
