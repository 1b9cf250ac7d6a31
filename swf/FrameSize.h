// The stage size a movie file declares in its header, read without decoding the rest.
#pragma once

#include <optional>
#include <string_view>

namespace velkaro::swf {

struct FrameSize {
    int Width = 0;  // pixels
    int Height = 0; // pixels
};

// The frame RECT of an "FWS" or "CWS" movie, in whole pixels; none when the file is not a movie
// or its header is cut short.
std::optional<FrameSize> ReadFrameSize(std::string_view file);

} // namespace velkaro::swf
