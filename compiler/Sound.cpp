// Reads a sound file. An MP3 file is an optional ID3v2 tag, then Layer III frames, which are
// walked by their headers and embedded as they are; what follows the last whole frame (an ID3v1
// tag, junk) is left out. A WAV file is a RIFF file whose "fmt " chunk describes PCM samples and
// whose "data" chunk holds them; they are embedded unchanged, since the tag's uncompressed
// little-endian format stores 8-bit samples unsigned and 16-bit ones signed, as WAV does. Every
// field is checked against the file's length before it is read.
#include "compiler/Sound.h"

#include "swf/Actions.h"
#include "swf/Movie.h"
#include "swf/Mp3.h"

#include <optional>

namespace velkaro {

namespace {

const char* const NotSound = "Not an MP3 or WAV file ";
const char* const Truncated = "Truncated sound file ";
const char* const WavFormat = "Unsupported WAV format ";
const char* const Mp3Format = "Unsupported MP3 format ";
const char* const TooLong = "Sound too long ";

// The tag's format codes and its 2-bit rate field, by sample rate.
constexpr int FormatMp3 = 2;
constexpr int FormatLittleEndian = 3; // uncompressed, little endian
std::optional<int> RateCode(std::uint32_t rate) {
    switch (rate) {
    case 11025: return 1;
    case 22050: return 2;
    case 44100: return 3;
    default: return std::nullopt;
    }
}

[[noreturn]] void UnsupportedRate(std::uint32_t rate) {
    throw SoundError("Unsupported sample rate " + std::to_string(rate) + " in ");
}

struct SoundFormat {
    int format = 0;
    std::uint32_t rate = 0;
    bool sixteenBits = true;
    bool stereo = false;
    std::uint64_t samples = 0; // per channel
};

// The tag: id, the format byte (format, rate, sample size, channels), the sample count, data.
std::string DefineSoundTag(std::uint16_t id, const SoundFormat& f, std::string_view data) {
    const std::optional<int> rate = RateCode(f.rate);
    if (!rate) UnsupportedRate(f.rate);
    if (f.samples > 0xFFFFFFFFu) throw SoundError(TooLong);
    std::string tag = swf::EncodeU16(id);
    tag += static_cast<char>(f.format << 4 | *rate << 2 | (f.sixteenBits ? 2 : 0) |
                             (f.stereo ? 1 : 0));
    tag += swf::EncodeU32(static_cast<std::int64_t>(f.samples));
    tag += data;
    return swf::LongTag(swf::tag::DefineSound, tag);
}

std::uint32_t U8(std::string_view b, std::size_t at) {
    return static_cast<std::uint8_t>(b[at]);
}
std::uint32_t U16(std::string_view b, std::size_t at) {
    return U8(b, at) | U8(b, at + 1) << 8;
}
std::uint32_t U32(std::string_view b, std::size_t at) {
    return U16(b, at) | U16(b, at + 2) << 16;
}

// ---- WAV ----

constexpr std::uint32_t PcmTag = 1;
constexpr std::uint32_t ExtensibleTag = 0xFFFE;
constexpr std::size_t FmtSize = 16;        // the fields read from every "fmt " chunk
constexpr std::size_t ExtensibleSize = 40; // with the sub-format of an extensible one
constexpr std::size_t SubFormatField = 24; // its GUID; PCM's starts with 01 00 00 00
// The rest of the GUID of every standard sub-format (KSDATAFORMAT_SUBTYPE_*).
constexpr std::string_view SubFormatTail{"\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 12};

std::string WavTag(std::uint16_t id, std::string_view file) {
    std::optional<std::string_view> fmt, data;
    std::size_t pos = 12;
    while (pos < file.size() && !(fmt && data)) {
        if (file.size() - pos < 8) throw SoundError(Truncated);
        const std::string_view name = file.substr(pos, 4);
        const std::uint64_t size = U32(file, pos + 4);
        if (size > file.size() - pos - 8) throw SoundError(Truncated);
        const std::string_view body = file.substr(pos + 8, static_cast<std::size_t>(size));
        if (name == "fmt " && !fmt) fmt = body;
        if (name == "data" && !data) data = body;
        pos += 8 + static_cast<std::size_t>(size) + (size & 1); // chunks are padded to even sizes
    }
    if (!fmt || !data || fmt->size() < FmtSize) throw SoundError(Truncated);
    std::uint32_t formatTag = U16(*fmt, 0);
    if (formatTag == ExtensibleTag && fmt->size() >= ExtensibleSize &&
        fmt->substr(SubFormatField + 4, SubFormatTail.size()) == SubFormatTail &&
        U32(*fmt, SubFormatField) == PcmTag)
        formatTag = PcmTag;
    if (formatTag != PcmTag) throw SoundError(WavFormat, ": only PCM");
    const std::uint32_t channels = U16(*fmt, 2);
    const std::uint32_t rate = U32(*fmt, 4);
    const std::uint32_t bits = U16(*fmt, 14);
    if (bits != 8 && bits != 16) throw SoundError(WavFormat, ": only 8- or 16-bit samples");
    if (channels != 1 && channels != 2) throw SoundError(WavFormat, ": only mono or stereo");
    if (!RateCode(rate)) UnsupportedRate(rate);
    SoundFormat f;
    f.format = FormatLittleEndian;
    f.rate = rate;
    f.sixteenBits = bits == 16;
    f.stereo = channels == 2;
    const std::size_t frameBytes = channels * bits / 8;
    f.samples = data->size() / frameBytes;
    return DefineSoundTag(id, f, data->substr(0, static_cast<std::size_t>(f.samples) * frameBytes));
}

// ---- MP3 ----

constexpr std::size_t Id3HeaderSize = 10;
constexpr std::uint32_t Id3FooterFlag = 0x10;

// The offset after the ID3v2 tags at the start of the file (0 when there is none) and the
// zero bytes of padding that may follow them.
std::size_t AfterId3(std::string_view file) {
    std::size_t pos = 0;
    while (file.substr(pos, 3) == "ID3") {
        if (file.size() - pos < Id3HeaderSize) throw SoundError(Truncated);
        std::uint64_t size = 0;
        for (std::size_t i = 6; i < 10; ++i) {
            const std::uint32_t b = U8(file, pos + i);
            if (b >= 0x80) throw SoundError(NotSound); // sizes are 7 bits a byte
            size = size << 7 | b;
        }
        size += Id3HeaderSize;
        if (U8(file, pos + 5) & Id3FooterFlag) size += Id3HeaderSize;
        if (size > file.size() - pos) throw SoundError(Truncated);
        pos += static_cast<std::size_t>(size);
    }
    if (pos > 0)
        while (pos < file.size() && file[pos] == '\0')
            ++pos;
    return pos;
}

// The frames from `start` on, or none when no frame header is there.
std::optional<std::string> Mp3Tag(std::uint16_t id, std::string_view file, std::size_t start) {
    const swf::Mp3Frames run = swf::WalkMp3Frames(file, start);
    if (run.stop == swf::Mp3Frames::NotAFrame && run.frames == 0) return std::nullopt;
    if (run.first.layer != 3) throw SoundError(Mp3Format, ": only Layer III");
    if (!RateCode(static_cast<std::uint32_t>(run.first.sampleRate)))
        UnsupportedRate(static_cast<std::uint32_t>(run.first.sampleRate));
    if (run.stop == swf::Mp3Frames::Unusable) throw SoundError(Mp3Format, ": free-format bitrate");
    if (run.stop == swf::Mp3Frames::CutOff) throw SoundError(Truncated);
    if (run.stop == swf::Mp3Frames::Changed)
        throw SoundError(Mp3Format, ": its frames change their sample rate or channels");
    SoundFormat f;
    f.format = FormatMp3;
    f.rate = static_cast<std::uint32_t>(run.first.sampleRate);
    f.stereo = run.first.channels == 2;
    f.samples = run.samples;
    // The MP3 data starts with the number of samples to skip when the sound starts: none.
    return DefineSoundTag(id, f,
                          swf::EncodeU16(0) + std::string(file.substr(start, run.end - start)));
}

} // namespace

std::string SoundDefinitionTag(std::uint16_t id, std::string_view file) {
    if (file.starts_with("RIFF")) {
        if (file.size() < 12) throw SoundError(Truncated);
        if (file.substr(8, 4) == "WAVE") return WavTag(id, file);
        throw SoundError(NotSound);
    }
    const std::size_t start = AfterId3(file);
    if (std::optional<std::string> tag = Mp3Tag(id, file, start)) return *std::move(tag);
    if (start > 0 && start == file.size()) throw SoundError(Truncated); // a tag and no frame
    throw SoundError(NotSound);
}

} // namespace velkaro
