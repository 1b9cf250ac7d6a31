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
    void Place(std::string& code);
    // Appends a Jump, or an If, to the label.
    void Jump(std::string& code) { Branch(code, Action::Jump); }
    void JumpIf(std::string& code) { Branch(code, Action::If); }

  private:
    static constexpr std::size_t Nowhere = static_cast<std::size_t>(-1);
    void Branch(std::string& code, Action action);

    std::size_t place_ = Nowhere;
    std::size_t lastOpen_ =
        Nowhere;               // the last open branch; its offset field links to the one before
    bool linkTooLong_ = false; // two open branches further apart than a link can say
};

} // namespace velkaro::swf
