// The stage size and frame rate a movie file declares in its header, read without decoding the
// rest.
#pragma once

#include <optional>
#include <string_view>

namespace velkaro::swf {

struct FrameSize {
    int Width = 0;   // pixels
    int Height = 0;  // pixels
    double Rate = 0; // frames per second; 0 when the header ends before it
};

// The frame RECT of an "FWS" or "CWS" movie, in whole pixels, and the frame rate after it; none
// when the file is not a movie or its header is cut short before the rate.
std::optional<FrameSize> ReadFrameSize(std::string_view file);

} // namespace velkaro::swf
