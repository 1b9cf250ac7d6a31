// The state of one open source file while its tab is not the one shown: the editor holds only
// the current tab's text, and switching tabs swaps this state out of and into it.
#pragma once

#include "ide/TextFile.h"

#include <string>

namespace velkaro::ide {

struct TSourceFile {
    std::string Text; // the whole text, UTF-8, with its line breaks, as last taken from the editor
    int SelStart = 0; // where the selection was started (its anchor), a position in the text
    int SelEnd = 0;   // where it ends: the caret
    int TopLine = 0;  // first visible line, from 0
    int LeftChar = 0; // horizontal scroll, in pixels
    bool Modified = false;
    int TabIndex = 0;
    LineEnd Ends = LineEnd::Lf; // what a new line typed in this file ends with
};

} // namespace velkaro::ide
