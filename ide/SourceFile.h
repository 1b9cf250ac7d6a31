// One open source file: its tab's text and editor state, its encoding and line ends, and what
// the file on disk was when it was last read or written. The editor holds only the current
// tab's text; switching tabs swaps the editor state out of and into these.
#pragma once

#include "ide/TextFile.h"

#include <QString>

#include <string>

namespace velkaro::ide {

// How the file on disk stands against the tab.
enum class DiskState {
    Same,    // as last read or written (or the user chose to keep the tab's text)
    Changed, // another program changed it and the tab is modified: the user decides
    Deleted, // it is gone; Save writes it anew
};

struct TSourceFile {
    QString Path;      // as opened (absolute, cleaned); empty for a new text without a name
    QString Canonical; // the key that tells one file from another (links and ".." resolved)
    std::string Text;  // the whole text, UTF-8, with its line breaks, as last taken from the editor
    int SelStart = 0;  // where the selection was started (its anchor), a position in the text
    int SelEnd = 0;    // where it ends: the caret
    int TopLine = 0;   // first visible line, from 0
    int LeftChar = 0;  // horizontal scroll, in pixels
    bool Modified = false;
    int TabIndex = 0;
    LineEnd Ends = LineEnd::Lf;                     // what a new line typed in this file ends with
    SourceEncoding Encoding = SourceEncoding::Utf8; // what the file is written in
    DiskStamp Stamp;                                // the file as last read or written
    DiskStamp Seen; // the file as last looked at (a change is reported once)
    DiskState Disk = DiskState::Same;
};

} // namespace velkaro::ide
