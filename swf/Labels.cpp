/*
 * Holds the less common paths of a label: the branch back to a place already known, and the
 * refusal of code too large.
 */
#include "swf/Labels.h"

namespace velkaro::swf {

void Label::BranchBack(std::string& code, Action action) {
    const std::size_t back = code.size() + BranchLength - place_;
    // Offsets count from the end of the branch, hence BranchLength above. Any distance past 0x8000
    // becomes -0x8001, one beyond the signed 16-bit range, so it is still refused and the cast to
    // int cannot overflow.
    const int offset = back > 0x8000 ? -0x8001 : -static_cast<int>(back);
    if (action == Action::Jump)
        swf::Jump(code, offset);
    else
        swf::JumpIf(code, offset);
}

void Label::Refuse() {
    throw EncodeError("Code too large");
}

} // namespace velkaro::swf
