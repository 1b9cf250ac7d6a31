// Embedded sounds: the reader's DefineSound tags, byte for byte, from WAV files and MP3 frames
// written here from known headers; what it refuses; the SOUND directive in programs and units;
// the dump's listing and checks of DefineSound; and a movie that plays its sounds in Ruffle.
#include "compiler/Compiler.h"
#include "compiler/Sound.h"
#include "swf/Dump.h"
#include "swf/Movie.h"

#include "tests/unit/AssetFolder.h"
#include "tests/unit/Bytes.h"
#include "tests/unit/PlayerBatch.h"
#include "tests/unit/TagMovie.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace velkaro {
namespace {

namespace fs = std::filesystem;
using test::AssetFolder;
using test::Bytes;
using test::Compiled;
using test::CompileIn;
using test::Hex;
using test::Tabs;
using test::Tag;
using test::TagsOf;
using test::U16;
using test::U32;

// ---- fixtures written here, independently of the product ----

// A RIFF WAVE file: `before` (whole chunks) ahead of the "fmt " chunk, then the "data" chunk.
struct WavFile {
    // The defaults describe the bytes of StereoSamples: PCM, two channels, 16 bits, 44100 Hz. A
    // test changes just the field it is about, and the header follows from the fields.
    std::uint16_t formatTag = 1;
    std::uint16_t channels = 2;
    std::uint32_t rate = 44100;
    std::uint16_t bits = 16;
    std::string data;
    std::string before;
    std::string subFormat; // the GUID of an extensible "fmt " chunk (format tag FFFE)

    // Computes the sizes from the fields, so the header stays consistent with `data` whatever a
    // test sets. Inside this struct the name Bytes means this method and hides the hex helper
    // test::Bytes.
    std::string Bytes() const {
        // The size of one sample across the channels: 2 * 16 / 8 = 4 bytes for the defaults, 1 for
        // 8-bit mono.
        const std::uint32_t block = channels * bits / 8u;
        std::string fmt = U16(formatTag) + U16(channels) + U32(rate) + U32(rate * block) +
                          U16(static_cast<std::uint16_t>(block)) + U16(bits);
        // The extension's size of 22 counts the valid bits (2), the channel mask (4) and the GUID
        // (16). With its own 2-byte size field the chunk grows from 16 to 40 bytes.
        if (!subFormat.empty()) fmt += U16(22) + U16(bits) + U32(3) + subFormat;
        // With `before` and `subFormat` empty, the format fields lie at 20 to 35, the "data"
        // header at 36 to 43 and the samples from 44. BadSounds cuts and patches the file at these
        // offsets, so a change of layout here must be carried over there.
        std::string chunks = before + "fmt " + U32(static_cast<std::uint32_t>(fmt.size())) + fmt +
                             "data" + U32(static_cast<std::uint32_t>(data.size())) + data;
        // RIFF chunks start at even offsets. The pad byte is not counted in the data chunk's own
        // size, but it is in the size of the whole file below.
        if (data.size() % 2) chunks += '\0';
        // The RIFF size counts all that follows it, so "WAVE" adds 4 to the chunks.
        return "RIFF" + U32(static_cast<std::uint32_t>(chunks.size() + 4)) + "WAVE" + chunks;
    }
};

// The first two bytes of the GUID hold the real format tag, low byte first: 1 for PCM here and 3
// for float below. The rest is the same in both.
const std::string PcmGuid = Bytes("01 00 00 00 00 00 10 00 80 00 00 AA 00 38 9B 71");
const std::string FloatGuid = Bytes("03 00 00 00 00 00 10 00 80 00 00 AA 00 38 9B 71");

// Three stereo 16-bit samples.
const char* const StereoSamples = "01 00 02 00  03 00 04 00  05 00 06 00";

// An MP3 frame: its 4-byte header, then zeros (silent side information and no main data) up to
// the length that the header gives, as a decoder computes it:
//   MPEG-1 Layer III, 128 kbit/s, 44100 Hz: 144 * 128000 / 44100 = 417 bytes (418 padded);
//   MPEG-2 Layer III, 32 kbit/s, 22050 Hz: 72 * 32000 / 22050 = 104 bytes;
//   MPEG-2.5 Layer III, 8 kbit/s, 11025 Hz: 72 * 8000 / 11025 = 52 bytes.
std::string Frame(const char* header, std::size_t length) {
    std::string frame = Bytes(header);
    // The length has to agree with the header, since the next frame is looked for right after this
    // one. A length under 4 would cut the header itself.
    frame.resize(length, '\0');
    return frame;
}
const char* const Mpeg1Stereo = "FF FB 90 00";       // 417 bytes, 1152 samples
// Differs from the header above only by the padding bit (02 in the third byte), which makes the
// frame one byte longer.
const char* const Mpeg1StereoPadded = "FF FB 92 00"; // 418 bytes
const char* const Mpeg1Mono = "FF FB 90 C0";         // 417 bytes
const char* const Mpeg2Mono = "FF F3 40 C0";         // 104 bytes, 576 samples
const char* const Mpeg25Mono = "FF E3 10 C0";        // 52 bytes, 576 samples

// Starts with a padded frame and alternates, so a reader that takes a fixed frame length loses its
// place at once. Two frames are 418 + 417 = 835 bytes and 2 * 1152 = 2304 samples.
std::string Mpeg1Frames(int count) {
    std::string frames;
    for (int i = 0; i < count; ++i)
        frames += i % 2 ? Frame(Mpeg1Stereo, 417) : Frame(Mpeg1StereoPadded, 418);
    return frames;
}

// An ID3v2.3 tag of `size` bytes after its header (the size in 7-bit bytes).
std::string Id3v2(std::uint32_t size) {
    // The size leaves out the 10-byte header: Id3v2(20) is 30 bytes long. The four size bytes hold
    // 28 bits, and higher bits of `size` would be lost. The filler 'i' has no FF byte that could
    // pass for the start of a frame.
    return "ID3" + Bytes("03 00 00") +
           std::string{static_cast<char>(size >> 21 & 0x7F), static_cast<char>(size >> 14 & 0x7F),
                       static_cast<char>(size >> 7 & 0x7F), static_cast<char>(size & 0x7F)} +
           std::string(size, 'i');
}
// An ID3v1 tag: "TAG" and 125 bytes of fields.
std::string Id3v1() {
    return "TAG" + std::string(125, 't');
}

// The fixture tests/assets/beep.mp3, made once with Debian's lame from a 0.3 s tone:
//   sox -n -r 11025 -c 1 -b 16 beep.wav synth 0.3 sine 880 fade 0 0.3 0.05
//   lame -b 8 --resample 11.025 -m m --tt Beep --ta "Velkaro tests" --add-id3v2 beep.wav
// An ID3v2 tag of 10 + 131 bytes, eight MPEG-2.5 frames of 52 or 53 bytes (the first is lame's
// Info frame) up to offset 559, then a 128-byte ID3v1 tag.
std::string Beep() {
    // A file that can't be opened gives an empty string and no error here, which is why
    // DefineSoundTags first checks the size.
    std::ifstream in(VELKARO_SOURCE_DIR "/tests/assets/beep.mp3", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---- the sound reader ----

struct GoodSound {
    const char* name;
    std::string file;
    std::string tag; // the whole tag, header included
};

// Each expected tag is spelled out by hand, so that it doesn't depend on the code under test. The
// flags byte holds the format in its upper four bits, then two bits for the rate, one for 16-bit
// and one for stereo: 3F is format 3, rate 3 (44100 Hz), 16-bit, stereo.
std::vector<GoodSound> GoodSounds() {
    WavFile stereo;
    stereo.data = Bytes(StereoSamples);
    // BF 03 is tag code 14 with 3F in the length bits, which announces a 4-byte length. That long
    // form is expected even for this short tag, whose length is 0x13 = 19: id 2, flags 1, sample
    // count 4, samples 12.
    const std::string stereoTag =
        Bytes("BF 03 13 00 00 00  07 00  3F  03 00 00 00") + Bytes(StereoSamples);
    WavFile withChunks = stereo;
    // The LIST chunk has an odd size of 3, so a pad byte follows it. A reader that doesn't skip
    // the pad would misread the "fact" header and never reach "fmt ".
    withChunks.before = "LIST" + U32(3) + "abc" + '\0' + "fact" + U32(4) + U32(3);
    // The data is now 13 bytes: three whole samples of 4 bytes and one byte over. The expected tag
    // is still that of the plain file.
    withChunks.data += '\x07'; // a partial sample at the end is left out
    WavFile extensible = stereo;
    extensible.formatTag = 0xFFFE;
    // With the tag FFFE it is the GUID that says PCM; the result must equal that of a plain PCM
    // file.
    extensible.subFormat = PcmGuid;
    WavFile eightBit;
    eightBit.channels = 1;
    eightBit.rate = 11025;
    eightBit.bits = 8;
    // Five samples, an odd size, so the file ends in a pad byte. The expected tag has a count of 5
    // and no sixth byte.
    eightBit.data = Bytes("80 FF 00 7F 81");
    WavFile eightBitStereo = eightBit;
    eightBitStereo.channels = 2;
    eightBitStereo.rate = 22050;
    // Four bytes in two channels make a count of 2: samples are counted per channel.
    eightBitStereo.data = Bytes("80 80 FF 00");
    // The same 12 bytes as the stereo file, now read as six mono samples.
    WavFile sixteenMono = stereo;
    sixteenMono.channels = 1;
    sixteenMono.rate = 22050;
    const std::string twoFrames = Mpeg1Frames(2);
    // Three frames of 576 samples give the count 1728, or C0 06 00 00. The tag length is 9 + 3 *
    // 104 = 321, or 0x141.
    const std::string mpeg2 = Frame(Mpeg2Mono, 104) + Frame(Mpeg2Mono, 104) + Frame(Mpeg2Mono, 104);
    const std::string beep = Beep();
    // For MP3 the tag length has two more bytes for the seek count: two MPEG-1 frames give 2 + 1 +
    // 4 + 2 + 835 = 844, or 0x34C. The frames themselves go in unchanged, while ID3 tags, padding
    // and trailing junk stay out. For the lame file that leaves bytes 141 to 558, 418 bytes with 8
    // * 576 = 4608 samples.
    return {
        {"16-bit stereo 44100 Hz", stereo.Bytes(), stereoTag},
        {"other chunks first, a partial sample", withChunks.Bytes(), stereoTag},
        {"extensible PCM", extensible.Bytes(), stereoTag},
        {"8-bit mono 11025 Hz", eightBit.Bytes(),
         Bytes("BF 03 0C 00 00 00  07 00  34  05 00 00 00  80 FF 00 7F 81")},
        {"8-bit stereo 22050 Hz", eightBitStereo.Bytes(),
         Bytes("BF 03 0B 00 00 00  07 00  39  02 00 00 00  80 80 FF 00")},
        {"16-bit mono 22050 Hz", sixteenMono.Bytes(),
         Bytes("BF 03 13 00 00 00  07 00  3A  06 00 00 00") + Bytes(StereoSamples)},
        // MP3: a seek count of 0 before the frames; the sample count is per channel.
        {"MPEG-1 stereo 44100 Hz", twoFrames,
         Bytes("BF 03 4C 03 00 00  07 00  2F  00 09 00 00  00 00") + twoFrames},
        {"ID3v2 and padding before, ID3v1 and junk after",
         Id3v2(20) + std::string(3, '\0') + twoFrames + Id3v1() + "junk",
         Bytes("BF 03 4C 03 00 00  07 00  2F  00 09 00 00  00 00") + twoFrames},
        {"MPEG-2 mono 22050 Hz", mpeg2,
         Bytes("BF 03 41 01 00 00  07 00  2A  C0 06 00 00  00 00") + mpeg2},
        {"MPEG-2.5 mono 11025 Hz", Frame(Mpeg25Mono, 52),
         Bytes("BF 03 3D 00 00 00  07 00  26  40 02 00 00  00 00") + Frame(Mpeg25Mono, 52)},
        {"made by lame", beep,
         Bytes("BF 03 AB 01 00 00  07 00  26  00 12 00 00  00 00") + beep.substr(141, 559 - 141)},
    };
}

TEST(SoundReader, DefineSoundTags) {
    // Checks that the fixture is there and whole (559 + 128 bytes) before GoodSounds takes a
    // substring at 141, which would throw on a shorter string.
    ASSERT_EQ(Beep().size(), 687u);
    for (const GoodSound& c : GoodSounds()) {
        // Catching the error per case lets the remaining cases run and names the one that failed.
        try {
            // Compared as hex, so that a mismatch prints readable bytes.
            EXPECT_EQ(Hex(SoundDefinitionTag(7, c.file)), Hex(c.tag)) << c.name;
        } catch (const SoundError& e) {
            ADD_FAILURE() << c.name << ": " << e.Message("f");
        }
    }
}

// A file that must be refused, with the exact message expected. The reader sees only bytes; the
// file name enters when Message is called.
struct BadSound {
    const char* name;
    std::string file;
    const char* message; // for a file named f
};

std::vector<BadSound> BadSounds() {
    // Builds a valid stereo file with one thing changed by the caller, so the refusal can only be
    // due to that change.
    auto wav = [](auto change) {
        WavFile f;
        f.data = Bytes(StereoSamples);
        change(f);
        return f.Bytes();
    };
    // The valid file is 44 + 12 = 56 bytes. The cases below cut it in the samples, before the data
    // chunk, or between "data" and its size, or overwrite the size at 40 to 43.
    const std::string good = wav([](WavFile&) {});
    const std::string frames = Mpeg1Frames(2);
    // The message depends on how far a file is recognised: one that starts as a known kind and
    // then ends is truncated, one with no known start is not a sound file. The frames with refused
    // rates have the length their headers give, such as 144 * 128000 / 48000 = 384, so that the
    // rate is their only trouble.
    return {
        {"empty", "", "Not an MP3 or WAV file f"},
        {"text", "Hello, world", "Not an MP3 or WAV file f"},
        {"RIFF cut", "RIFF" + U32(4), "Truncated sound file f"},
        {"RIFF of another kind", "RIFF" + U32(4) + "AVI LIST", "Not an MP3 or WAV file f"},
        {"float samples", wav([](WavFile& f) { f.formatTag = 3; }),
         "Unsupported WAV format f: only PCM"},
        {"ADPCM", wav([](WavFile& f) { f.formatTag = 2; }), "Unsupported WAV format f: only PCM"},
        {"extensible float", wav([](WavFile& f) {
             // The tag FFFE is the same as in the accepted extensible file; only the GUID tells
             // float from PCM, so the reader has to look at it.
             f.formatTag = 0xFFFE;
             f.subFormat = FloatGuid;
         }),
         "Unsupported WAV format f: only PCM"},
        {"24 bits", wav([](WavFile& f) { f.bits = 24; }),
         "Unsupported WAV format f: only 8- or 16-bit samples"},
        {"three channels", wav([](WavFile& f) { f.channels = 3; }),
         "Unsupported WAV format f: only mono or stereo"},
        {"no channel", wav([](WavFile& f) { f.channels = 0; }),
         "Unsupported WAV format f: only mono or stereo"},
        {"48000 Hz", wav([](WavFile& f) { f.rate = 48000; }), "Unsupported sample rate 48000 in f"},
        {"5512 Hz", wav([](WavFile& f) { f.rate = 5512; }), "Unsupported sample rate 5512 in f"},
        {"data beyond the end", good.substr(0, good.size() - 1), "Truncated sound file f"},
        {"data size of a stream", good.substr(0, 40) + U32(0xFFFFFFFF) + good.substr(44),
         "Truncated sound file f"},
        {"no data chunk", good.substr(0, 36), "Truncated sound file f"},
        {"chunk header cut", good.substr(0, 40), "Truncated sound file f"},
        {"format chunk too short",
         "RIFF" + U32(30) + "WAVE" + "fmt " + U32(14) + good.substr(20, 14) + "data" + U32(0),
         "Truncated sound file f"},
        {"MPEG-1 48000 Hz", Frame("FF FB 94 00", 384), "Unsupported sample rate 48000 in f"},
        {"MPEG-1 32000 Hz", Frame("FF FB 98 00", 576), "Unsupported sample rate 32000 in f"},
        {"MPEG-2 24000 Hz", Frame("FF F3 44 C0", 96), "Unsupported sample rate 24000 in f"},
        {"MPEG-2.5 8000 Hz", Frame("FF E3 18 C0", 72), "Unsupported sample rate 8000 in f"},
        {"Layer II", Frame("FF FD 90 00", 417), "Unsupported MP3 format f: only Layer III"},
        {"Layer I", Frame("FF FF 90 00", 416), "Unsupported MP3 format f: only Layer III"},
        {"free format", Frame("FF FB 00 00", 417), "Unsupported MP3 format f: free-format bitrate"},
        {"last frame cut", frames.substr(0, frames.size() - 1), "Truncated sound file f"},
        {"only a header", Bytes(Mpeg1Stereo), "Truncated sound file f"},
        {"rate changes", frames + Frame(Mpeg2Mono, 104),
         "Unsupported MP3 format f: its frames change their sample rate or channels"},
        {"channels change", frames + Frame(Mpeg1Mono, 417),
         "Unsupported MP3 format f: its frames change their sample rate or channels"},
        {"ID3v2 header cut", "ID3" + Bytes("03 00 00 00"), "Truncated sound file f"},
        {"ID3v2 size not of 7-bit bytes", "ID3" + Bytes("03 00 00 00 00 00 80") + frames,
         "Not an MP3 or WAV file f"},
        {"ID3v2 beyond the end", Id3v2(20).substr(0, 25), "Truncated sound file f"},
        {"ID3v2 and nothing else", Id3v2(20), "Truncated sound file f"},
        {"ID3v2 and junk", Id3v2(20) + "junk", "Not an MP3 or WAV file f"},
    };
}

TEST(SoundReader, RefusesWhatItCannotEmbed) {
    for (const BadSound& c : BadSounds()) {
        try {
            // The returned tag is of no interest: getting past this call at all is the failure.
            // Only SoundError is caught, so an exception of an unrelated type would end the test.
            SoundDefinitionTag(1, c.file);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const SoundError& e) {
            EXPECT_EQ(e.Message("f"), c.message) << c.name;
        }
    }
}

// ---- the directive ----

TEST(SoundDirective, IdsSharedWithTheOtherAssetsAcrossUnits) {
    AssetFolder folder;
    WavFile wav;
    wav.data = Bytes(StereoSamples);
    folder.Write("click.wav", wav.Bytes());
    folder.Write("tune.mp3", Mpeg1Frames(2));
    // Just the 8-byte PNG signature and some filler. The length is given to std::string
    // explicitly, and the movie is expected to compile although no image follows the signature.
    folder.Write("dot.png", std::string("\x89PNG\r\n\x1A\n", 8) + "rest");
    Tabs tabs;
    // The unit declares a font and a sound, the program an image and a sound. Ids are expected to
    // run on from the unit to the program: Sans 1, Click 2, Dot 3, Tune 4.
    tabs.texts["Noises.pas"] = "unit Noises; {$FONT Sans 'Verdana' 10 ''}\ninterface\n"
                               "{$SOUND Click 'click.wav'} implementation end.";
    // The directive is written once as $SOUND and once as $sound; both have to work.
    const Compiled c = CompileIn(folder,
                                 "program P; uses Noises;\n"
                                 "{$JPEG Dot 'dot.png'} {$sound Tune 'tune.mp3'} begin end.",
                                 &tabs);
    ASSERT_EQ(c.message, "");
    const std::vector<Tag> tags = TagsOf(c.movie);
    // An ASSERT, because the lines below index the tags up to 9.
    ASSERT_EQ(tags.size(), 10u);
    // In order: file attributes, background colour, font, sound, JPEG, sound, exported names,
    // actions, show frame, end. The assets stand in the order of their ids, and the export tag
    // follows them.
    const int codes[] = {69, 9, 75, 14, 21, 14, 56, 12, 1, 0};
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(tags[i].code, codes[i]) << i;
    // The tag's data without its header: id 2, flags 3F, three samples.
    EXPECT_EQ(Hex(tags[3].data), Hex(Bytes("02 00  3F  03 00 00 00") + Bytes(StereoSamples)));
    // Id 4, the MP3 flags, 0x0900 = 2304 samples and the seek count 0; the frames after these 9
    // bytes are left to the reader's own test.
    EXPECT_EQ(Hex(tags[5].data.substr(0, 9)), "04 00 2F 00 09 00 00 00 00");
    // The export tag is a count of 4, then for each asset its id and its name with a closing zero.
    // The groups below therefore begin with the zero of the name before: "00 02 00" ends "Sans"
    // and gives id 2.
    EXPECT_EQ(Hex(tags[6].data),
              Hex(Bytes("04 00  01 00") + "Sans" + Bytes("00 02 00") + "Click" + Bytes("00 03 00") +
                  "Dot" + Bytes("00 04 00") + "Tune" + Bytes("00")));
}

struct DirectiveError {
    std::string text; // after "program P;\n"
    std::string message;
    int line, column;
};

TEST(SoundDirective, ErrorsAndTheirPositions) {
    AssetFolder folder;
    WavFile wav;
    wav.data = Bytes(StereoSamples);
    folder.Write("a.wav", wav.Bytes());
    // The same WavFile is reused: a.wav was already written as PCM, and from here the format tag
    // says float.
    wav.formatTag = 3;
    folder.Write("float.wav", wav.Bytes());
    // The first frame takes 418 bytes, so 182 of the second frame's 417 are left.
    folder.Write("cut.mp3", Mpeg1Frames(2).substr(0, 600));
    folder.Write("high.mp3", Frame("FF FB 94 00", 384));
    folder.Write("notes.txt", "la la la");
    // A directory with a sound file's name, to be reported just like a missing file.
    fs::create_directories(folder.Root() / "src" / "folder.wav");
    // Larger than a sound file may be: refused before it is read (a sparse file costs no disk).
    fs::resize_file(folder.Write("huge.wav", ""), (std::uintmax_t{1} << 28) + 1);
    // A syntax error is placed at the start of the unexpected token, and an error about the file
    // just past its closing quote. For 'missing.wav' the quotes are at columns 14 and 26, which
    // gives 27; in the two-line directive the position is on the line of the name.
    const DirectiveError cases[] = {
        {"{$SOUND 'a.wav'}", "Unexpected token", 2, 9},
        {"{$SOUND Beep}", "Unexpected token", 2, 13},
        {"{$SOUND Beep 'a.wav' 'b.wav'}", "Unexpected token", 2, 22},
        {"{$SOUND Beep 'missing.wav'}", "Can't open file missing.wav", 2, 27},
        {"{$SOUND Beep 'folder.wav'}", "Can't open file folder.wav", 2, 26},
        {"{$SOUND Beep 'huge.wav'}", "Sound file too large huge.wav", 2, 24},
        {"{$SOUND Beep 'notes.txt'}", "Not an MP3 or WAV file notes.txt", 2, 25},
        {"{$sound Beep\n  'float.wav'}", "Unsupported WAV format float.wav: only PCM", 3, 14},
        {"{$SOUND Beep 'high.mp3'}", "Unsupported sample rate 48000 in high.mp3", 2, 24},
        {"{$SOUND Beep 'cut.mp3'}", "Truncated sound file cut.mp3", 2, 23},
    };
    for (const auto& c : cases) {
        const Compiled r = CompileIn(folder, "program P;\n" + c.text + " begin end.");
        EXPECT_EQ(r.message, c.message) << c.text;
        EXPECT_EQ(r.line, c.line) << c.text;
        EXPECT_EQ(r.column, c.column) << c.text;
    }
    Tabs tabs;
    // The unit's text stops without an "end.", so the expected message also shows that the sound
    // is read when its directive is met, before the parser gets to the end of the unit.
    tabs.texts["Noises.pas"] =
        "unit Noises;\ninterface\n  {$SOUND Hum 'notes.txt'}\nimplementation";
    const Compiled c = CompileIn(folder, "program P; uses Noises; begin end.", &tabs);
    EXPECT_EQ(c.message, "Not an MP3 or WAV file notes.txt");
    // The error must name the unit's file, with line and column counted in that file and not in
    // the program.
    EXPECT_EQ(c.file, "Noises.pas");
    EXPECT_EQ(c.line, 3);
    EXPECT_EQ(c.column, 26);
}

// ---- the dump ----

TEST(SoundDump, ListsTheSounds) {
    AssetFolder folder;
    WavFile wav;
    wav.channels = 1;
    wav.rate = 11025;
    wav.bits = 8;
    // 1103 samples at 11025 Hz last 100.05 ms, listed as 100. The tag length is 7 + 1103 = 1110,
    // without the pad byte that the WAV file has for its odd size.
    wav.data = std::string(1103, '\x80');
    folder.Write("hum.wav", wav.Bytes());
    folder.Write("beep.mp3", Beep());
    const Compiled c =
        CompileIn(folder, "program P; {$SOUND Hum 'hum.wav'}{$SOUND Beep 'beep.mp3'} begin end.");
    ASSERT_EQ(c.message, "");
    const swf::MovieReport report = swf::DumpMovie(c.movie);
    EXPECT_EQ(report.faults, std::vector<std::string>{});
    // Looks for fragments, not the whole listing, so other tags may change freely. The MP3's
    // duration is 4608 / 11025 s = 417.96 ms, rounded to 418; the last fragment is the entry for
    // the exported name.
    for (const char* line : {
             " tag 14 DefineSound, length 1110\n  id 1\n"
             "  sound uncompressed, 11025 Hz, 8-bit, mono, 1103 samples (100 ms)\n",
             " tag 14 DefineSound, length 427\n  id 2\n"
             "  sound MP3, 11025 Hz, 16-bit, mono, 4608 samples (418 ms), seek 0, 8 MP3 frames\n",
             "  id 2 \"Beep\"\n",
         })
        EXPECT_NE(report.listing.find(line), std::string::npos) << line << "\n" << report.listing;
}

// Only the tag's data is given, from the sound id on; the test puts the header before it.
struct DumpFault {
    const char* name;
    std::string data; // of the DefineSound tag
    const char* fault;
};

TEST(SoundDump, ReportsFaults) {
    // One frame of 52 bytes and 576 samples, or 40 02 00 00 as a count. The frames start at offset
    // 9, after the 7-byte sound header and the 2-byte seek count, so whatever follows the first
    // one is at 9 + 52 = 61, the 003D of the messages.
    const std::string frame = Frame(Mpeg25Mono, 52);
    const DumpFault cases[] = {
        {"header cut", Bytes("01 00 26 00"), "the sound header overruns the tag"},
        {"format 7", Bytes("01 00 7E 00 00 00 00"), "sound format 7 is not one of 0 to 6 and 11"},
        {"samples short", Bytes("01 00 3F 02 00 00 00  01 00 02 00"),
         "the sound data has 4 bytes where its sample count gives 8"},
        {"8-bit MP3", Bytes("01 00 24 40 02 00 00 00 00") + frame,
         "a compressed sound's sample size must be 16-bit"},
        {"no seek count", Bytes("01 00 26 00 00 00 00"), "the MP3 data has no seek count"},
        {"rate of the tag", Bytes("01 00 2E 40 02 00 00 00 00") + frame,
         "the tag says 44100 Hz but its MP3 frames are of 11025 Hz"},
        {"channels of the tag", Bytes("01 00 27 40 02 00 00 00 00") + frame,
         "the tag says stereo but its MP3 frames are mono"},
        {"more samples than the frames", Bytes("01 00 26 41 02 00 00 00 00") + frame,
         "the sample count 577 disagrees with the 576 samples of its 1 MP3 frames"},
        {"far fewer samples", Bytes("01 00 26 00 00 00 00 00 00") + frame + frame + frame,
         "the sample count 0 disagrees with the 1728 samples of its 3 MP3 frames"},
        {"bytes after the frames", Bytes("01 00 26 40 02 00 00 00 00") + frame + "TAG",
         "3 bytes at 003D of the data are no MP3 frame"},
        {"frame cut", Bytes("01 00 26 40 02 00 00 00 00") + frame + frame.substr(0, 51),
         "the MP3 frame at 003D of the data is cut off by the end of the tag"},
        {"rate changes", Bytes("01 00 26 40 02 00 00 00 00") + frame + Frame(Mpeg2Mono, 104),
         "the MP3 frame at 003D of the data changes the sample rate or channels"},
        {"no Layer III", Bytes("01 00 2E 80 04 00 00 00 00") + Frame("FF FD 90 00", 417),
         "the MP3 frames are not Layer III of a fixed bitrate"},
    };
    for (const auto& c : cases) {
        // The long form of the header, with the real size of the data, so that the faults lie
        // inside the tag and the tags after it can still be found.
        const std::string tag =
            U16(14 << 6 | 0x3F) + U32(static_cast<std::uint32_t>(c.data.size())) + c.data;
        // The sound stands between a file attributes tag and the show frame and end tags.
        const std::string movie =
            test::TagMovie(Bytes("44 11 00 00 00 00") + tag + Bytes("40 00 00 00"));
        std::string faults;
        // A movie may have more than one fault, so they are joined and searched for the expected
        // one; the joined text is also what a failure prints.
        for (const std::string& f : swf::VerifyMovie(movie))
            faults += f + "\n";
        EXPECT_NE(faults.find(c.fault), std::string::npos) << c.name << ":\n" << faults;
        // The report must also say which tag is at fault.
        EXPECT_NE(faults.find("tag 14 DefineSound at "), std::string::npos) << c.name;
    }
}

// ---- played in Ruffle ----

const char* const SoundsProgram = R"(program Sounds;
uses FlashSound;
{$SOUND Beep 'beep.mp3'}
{$SOUND Chord 'chord.wav'}
{$SOUND Hum 'hum.wav'}
{$SOUND Tune 'tune.mp3'}
{$SOUND Voice 'voice.mp3'}
type
  { Plays one library sound and tells when it has played to its end. }
  TPlayer = class
    Id: String;
    Snd: TSound;
    constructor Create(anId: String);
    procedure Done;
  end;
var
  players: array[1..5] of TPlayer;
constructor TPlayer.Create(anId: String);
begin
  Id := anId;
  Snd := TSound.Create(nil);
  Snd.attachSound(Id);
  Snd.onSoundComplete := Done;
  Snd.start;
  trace(Id + ' ' + IntToStr(Snd.duration));
end;
procedure TPlayer.Done;
begin
  trace(Id + ' complete');
end;
begin
  players[1] := TPlayer.Create('Beep');
  players[2] := TPlayer.Create('Chord');
  players[3] := TPlayer.Create('Hum');
  players[4] := TPlayer.Create('Tune');
  players[5] := TPlayer.Create('Voice');
end.
)";

// A sine tone of `count` samples, 16-bit (stereo: the same in both channels) or 8-bit mono.
std::string Tone(std::size_t count, bool sixteenStereo) {
    std::string data;
    for (std::size_t i = 0; i < count; ++i) {
        // A step of 0.1 radian per sample is a tone of about 702 Hz at 44100 Hz and about 175 Hz
        // at 11025 Hz.
        const double v = std::sin(static_cast<double>(i) * 0.1);
        if (sixteenStereo) {
            // Goes through int16_t because converting a negative double straight to an unsigned
            // type is undefined. A value of -8000 is then stored as 57536, its two's complement.
            const std::string sample =
                U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v * 8000)));
            data += sample + sample;
        } else {
            // 8-bit WAV samples are unsigned with silence at 128, so these stay between 68 and
            // 188.
            data += static_cast<char>(128 + static_cast<int>(v * 60));
        }
    }
    return data;
}

TEST(SoundMovie, EmbeddedSoundsPlayToTheirEnd) {
    std::string why;
    // The player is an outside program, so without it the test is skipped and not failed.
    if (!player::PlayerAvailable(&why)) GTEST_SKIP() << why;
    AssetFolder folder;
    folder.Write("beep.mp3", Beep());
    WavFile chord;
    chord.data = Tone(2205, true); // 50 ms
    folder.Write("chord.wav", chord.Bytes());
    WavFile hum;
    hum.channels = 1;
    hum.rate = 11025;
    hum.bits = 8;
    hum.data = Tone(1103, false); // 100.0 ms
    folder.Write("hum.wav", hum.Bytes());
    folder.Write("tune.mp3", Mpeg1Frames(10)); // 11520 samples: 261.2 ms
    std::string voice;
    for (int i = 0; i < 5; ++i)
        voice += Frame(Mpeg2Mono, 104); // 2880 samples: 130.6 ms
    // Has both kinds of ID3 tag around the frames, which must not end up in the sound or change
    // its duration.
    folder.Write("voice.mp3", Id3v2(30) + voice + Id3v1());
    const fs::path movie = folder.Root() / "sounds.swf";
    CompileOptions options;
    // The compiler writes the movie to this path, and the player then opens it from there.
    options.OutputPath = movie.string();
    CompileText(folder.Source(), SoundsProgram, true, options);
    // All five sounds start together and the longest lasts about 418 ms, so four seconds leave
    // ample time for the completion events.
    const auto played = player::PlayMovies({movie.string()}, {.milliseconds = 4000});
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].errors, std::vector<std::string>{});
    // The duration each reports, in milliseconds, and the length of its file: within one frame
    // of an MP3 file's samples, and within a millisecond for a WAV file.
    struct Expected {
        const char* id;
        double ms;
        // The largest difference allowed, in milliseconds: 576 / 11025 s is about 52 ms for Beep,
        // and one frame of Tune or Voice is about 26 ms.
        double within;
    };
    // In the order in which the program creates its players, since the trace lines are compared by
    // index. The first five lines are the durations, traced by the constructors before a sound can
    // finish.
    const Expected expected[] = {
        {"Beep", 4608 * 1000.0 / 11025, 576 * 1000.0 / 11025},
        {"Chord", 50, 1},
        {"Hum", 1103 * 1000.0 / 11025, 1},
        {"Tune", 11520 * 1000.0 / 44100, 1152 * 1000.0 / 44100},
        {"Voice", 2880 * 1000.0 / 22050, 576 * 1000.0 / 22050},
    };
    const std::vector<std::string>& traces = played[0].traces;
    // The loop reads five traces and the set below starts at begin() + 5, so fewer must stop the
    // test here.
    ASSERT_GE(traces.size(), 5u) << testing::PrintToString(traces);
    for (std::size_t i = 0; i < 5; ++i) {
        // The trailing space is part of the prefix, so "Beep 418" leaves just the number for
        // std::stod, which throws if there is none.
        const std::string prefix = std::string(expected[i].id) + " ";
        ASSERT_EQ(traces[i].substr(0, prefix.size()), prefix) << traces[i];
        const double ms = std::stod(traces[i].substr(prefix.size()));
        EXPECT_LE(std::abs(ms - expected[i].ms), expected[i].within) << traces[i];
    }
    // Each sound played to its end (in the order of their lengths, which the test leaves open).
    const std::set<std::string> completed(traces.begin() + 5, traces.end());
    // A leftover trace with any other text makes the sets differ too. The parentheses keep the
    // macro from splitting the braced list at its commas.
    EXPECT_EQ(completed, (std::set<std::string>{"Beep complete", "Chord complete", "Hum complete",
                                                "Tune complete", "Voice complete"}));
}

} // namespace
} // namespace velkaro
