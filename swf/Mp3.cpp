/*
 * Decodes the 4-byte header of an MPEG audio frame and uses the frame length it yields to step
 * from frame to frame. The walk decodes its first header as the reference, then starts again at
 * the same offset, so the first frame passes the same checks and is counted like the rest. Totals
 * grow only after a frame is known to fit, so on an early stop they still describe the whole
 * frames before it.
 */
#include "swf/Mp3.h"

namespace velkaro::swf {

namespace {

// Layer III bitrates in kbit/s by bitrate index (0: free format; 15 is not a bitrate).
constexpr int Mpeg1Bitrates[15] = {0,   32,  40,  48,  56,  64,  80, 96,
                                   112, 128, 160, 192, 224, 256, 320};
constexpr int Mpeg2Bitrates[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
// Sample rates by sample rate index (3 is none).
constexpr int Mpeg1Rates[3] = {44100, 48000, 32000};
constexpr int Mpeg2Rates[3] = {22050, 24000, 16000};
constexpr int Mpeg25Rates[3] = {11025, 12000, 8000};

} // namespace

std::optional<Mp3Header> Mp3HeaderAt(std::string_view bytes, std::size_t at) {
    // Testing the offset first keeps the unsigned subtraction from wrapping.
    if (at > bytes.size() || bytes.size() - at < 4) return std::nullopt;
    auto byte = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + i]));
    };
    const std::uint32_t word = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    if ((word >> 21) != 0x7FF) return std::nullopt;
    const std::uint32_t versionBits = word >> 19 & 3;
    const std::uint32_t layerBits = word >> 17 & 3;
    const std::uint32_t bitrateIndex = word >> 12 & 15;
    const std::uint32_t rateIndex = word >> 10 & 3;
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    Mp3Header h;
    h.version = versionBits == 3 ? 10 : versionBits == 2 ? 20 : 25;
    // The layer bits count down: 3 is Layer I, 1 is Layer III.
    h.layer = static_cast<int>(4 - layerBits);
    h.sampleRate = h.version == 10   ? Mpeg1Rates[rateIndex]
                   : h.version == 20 ? Mpeg2Rates[rateIndex]
                                     : Mpeg25Rates[rateIndex];
    h.channels = (word >> 6 & 3) == 3 ? 1 : 2;
    // Other layers leave with bitrate, samples and length still 0.
    if (h.layer != 3) return h;
    const bool mpeg1 = h.version == 10;
    h.bitrate = (mpeg1 ? Mpeg1Bitrates : Mpeg2Bitrates)[bitrateIndex] * 1000;
    h.samples = mpeg1 ? 1152 : 576;
    const std::size_t padding = word >> 9 & 1;
    // Free format keeps length 0. Otherwise the division rounds down before padding: MPEG-1 at
    // 128000 bit/s and 44100 Hz gives 417 bytes, or 418 padded.
    if (h.bitrate != 0)
        h.length =
            static_cast<std::size_t>((mpeg1 ? 144 : 72) * h.bitrate / h.sampleRate) + padding;
    return h;
}

Mp3Frames WalkMp3Frames(std::string_view bytes, std::size_t at) {
    Mp3Frames run;
    run.end = at;
    run.stopAt = at;
    const std::optional<Mp3Header> first = Mp3HeaderAt(bytes, at);
    // Empty input ends here too, as NotAFrame rather than AtEnd.
    if (!first) {
        run.stop = Mp3Frames::NotAFrame;
        return run;
    }
    run.first = *first;
    if (first->layer != 3 || first->length == 0) {
        run.stop = Mp3Frames::Unusable;
        return run;
    }
    std::size_t pos = at;
    while (pos < bytes.size()) {
        run.stopAt = pos;
        const std::optional<Mp3Header> h = Mp3HeaderAt(bytes, pos);
        // A zero length would keep the walk at the same place forever. One to three leftover bytes
        // also stop here, not as CutOff.
        if (!h || h->layer != 3 || h->length == 0) {
            run.stop = Mp3Frames::NotAFrame;
            return run;
        }
        // Bitrate is not compared, so variable bitrate runs pass.
        if (h->version != first->version || h->sampleRate != first->sampleRate ||
            h->channels != first->channels) {
            run.stop = Mp3Frames::Changed;
            return run;
        }
        if (h->length > bytes.size() - pos) {
            run.stop = Mp3Frames::CutOff;
            return run;
        }
        pos += h->length;
        run.end = pos;
        run.frames += 1;
        run.samples += static_cast<std::uint64_t>(h->samples);
    }
    run.stopAt = pos;
    run.stop = Mp3Frames::AtEnd;
    return run;
}

} // namespace velkaro::swf
