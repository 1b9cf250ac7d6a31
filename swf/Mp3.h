// MPEG audio Layer III (MP3) frames: their 4-byte headers and a walk over a run of them. The
// compiler reads an MP3 file with it, and the movie check reads the MP3 data of a DefineSound
// tag with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace velkaro::swf {

// The fields of a frame header.
struct Mp3Header {
    int version = 0;        // 10: MPEG-1, 20: MPEG-2, 25: MPEG-2.5
    int layer = 0;          // 1, 2 or 3
    int bitrate = 0;        // bits per second (Layer III); 0: free format
    int sampleRate = 0;     // Hz
    int channels = 0;       // 1 or 2
    int samples = 0;        // samples per channel in the frame (Layer III)
    std::size_t length = 0; // of the whole frame, header included (Layer III, not free format)
};

// The header at `at`, when 4 bytes there are one: the 11 sync bits, then a known version,
// layer, bitrate index and sample rate index. Bitrates and lengths are those of Layer III.
std::optional<Mp3Header> Mp3HeaderAt(std::string_view bytes, std::size_t at);

// A run of Layer III frames that agree with the first one in version, sample rate and channels.
struct Mp3Frames {
    enum Stop : std::uint8_t {
        AtEnd,     // the last frame ends where the bytes end
        NotAFrame, // bytes that are no frame header follow the last frame (or come first)
        CutOff,    // a frame header whose frame runs past the end of the bytes
        Changed,   // a frame whose version, sample rate or channels differ from the first's
        Unusable,  // the first frame is not Layer III, or of free format
    };
    Mp3Header first;
    std::uint64_t frames = 0;
    std::uint64_t samples = 0; // per channel
    std::size_t end = 0;       // offset after the last whole frame
    Stop stop = AtEnd;
    std::size_t stopAt = 0; // offset where the walk stopped
};

// Walks the frames from `at` on, as long as they agree with the first.
Mp3Frames WalkMp3Frames(std::string_view bytes, std::size_t at);

} // namespace velkaro::swf
