// Fuzz target: the sound reader over arbitrary file contents. Each input either is refused with
// one of the reader's messages, or gives a DefineSound tag whose header gives its length, whose
// format is MP3 or uncompressed little-endian at a rate the tag can state, and which the movie
// check finds sound (its data agrees with its format, rate, sample size and sample count). The
// reader must never read outside the input (AddressSanitizer watches).
#include "compiler/Sound.h"
#include "swf/Dump.h"
#include "swf/Movie.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Fail(const char* what, std::size_t size) {
    std::fprintf(stderr, "sound_fuzz: %s (input of %zu bytes)\n", what, size);
    std::abort();
}

std::uint32_t Field(std::string_view tag, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(tag[at + static_cast<std::size_t>(i)]);
    return value;
}

bool KnownMessage(const std::string& message) {
    for (std::string_view known :
         {"Not an MP3 or WAV file f", "Truncated sound file f", "Sound too long f",
          "Unsupported WAV format f: only PCM",
          "Unsupported WAV format f: only 8- or 16-bit samples",
          "Unsupported WAV format f: only mono or stereo",
          "Unsupported MP3 format f: only Layer III",
          "Unsupported MP3 format f: free-format bitrate",
          "Unsupported MP3 format f: its frames change their sample rate or channels"})
        if (message == known) return true;
    return message.starts_with("Unsupported sample rate ") && message.ends_with(" in f");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    std::string tag;
    try {
        tag = velkaro::SoundDefinitionTag(1, file);
    } catch (const velkaro::SoundError& e) {
        if (!KnownMessage(e.Message("f"))) Fail("unknown message", size);
        return 0;
    }
    if (tag.size() < 13) Fail("tag too short", size);
    const std::uint32_t header = Field(tag, 0, 2);
    if (header >> 6 != velkaro::swf::tag::DefineSound || (header & 0x3F) != 0x3F ||
        Field(tag, 2, 4) != tag.size() - 6)
        Fail("tag header does not give a DefineSound of the tag's length", size);
    if (Field(tag, 6, 2) != 1) Fail("wrong character id", size);
    const std::uint32_t flags = Field(tag, 8, 1);
    if ((flags >> 4 != 2 && flags >> 4 != 3) || (flags >> 2 & 3) == 0)
        Fail("neither MP3 nor uncompressed little-endian at 11, 22 or 44 kHz", size);
    const velkaro::swf::MovieSettings settings; // version 9, 800 x 600, 32 frames a second
    const std::string movie = velkaro::swf::CompressMovieBody(
        settings, velkaro::swf::FrameHeader(settings) + velkaro::swf::FileAttributesTag(0) + tag +
                      velkaro::swf::ExportAssetsTag(1, std::string("\x01\x00S\x00", 4)) +
                      velkaro::swf::ShowFrameTag() + velkaro::swf::EndTag());
    if (!velkaro::swf::VerifyMovie(movie).empty()) Fail("the movie check finds a fault", size);
    return 0;
}
