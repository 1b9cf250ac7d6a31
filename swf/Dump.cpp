/*
 * Walks an SWF movie from its header to its last tag and gathers two things: a readable listing,
 * when one is asked for, and a list of the faults found. Control goes from the header to the body,
 * from there to the tags one by one, and from a DoAction tag into its blocks of actions, where
 * function bodies are walked as blocks of their own. The walk shares one object's state, chiefly
 * the code of the current tag, its constant pool and a map of where actions start. Without a
 * listing, top-level function bodies may be put aside, checked on threads and their faults merged
 * back into single-thread order. If a constant pool changes in a way that upsets this, the whole
 * check is run again on one thread.
 */
#include "swf/Dump.h"

#include "swf/Actions.h"
#include "swf/Inflate.h"
#include "swf/Movie.h"
#include "swf/Mp3.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace velkaro::swf {

namespace {

// Registers a function without its own register count (the main code, DefineFunction) can use.
constexpr int GlobalRegisters = 4;

// The digit count is a minimum, not a limit: 10 gives 000A, and 0x12345 gives 12345 in full. A
// 64-bit value needs 16 digits at most, so the buffer holds it at the widths used here.
std::string Hex(std::size_t value, int digits = 4) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*zX", digits, value);
    return buffer;
}

// The string in double quotes with control characters escaped; at most `limit` bytes of it are
// shown, then "..." and its length.
std::string Quoted(std::string_view s, std::size_t limit = std::string_view::npos) {
    // The limit counts bytes of the source, not of the escaped text: a, newline, b with limit 2
    // gives the quoted a\n followed by ... (3 bytes).
    std::string out = "\"";
    const std::string_view shown = s.substr(0, std::min(limit, s.size()));
    for (char c : shown) {
        // Without the cast, a byte from 0x80 up would be negative where char is signed, would
        // compare below 0x20 and be escaped; as it is, such bytes pass through and UTF-8 text
        // stays readable.
        const auto b = static_cast<std::uint8_t>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (b < 0x20 || b == 0x7F) {
            out += "\\x" + Hex(b, 2);
        } else {
            out += c;
        }
    }
    out += '"';
    if (shown.size() < s.size()) out += "... (" + std::to_string(s.size()) + " bytes)";
    return out;
}

// Names quoted in fault messages are cut to this many bytes, so that faults stay short.
constexpr std::size_t FaultQuote = 64;

// to_chars without a precision writes the shortest digits that read back as the same double, which
// fit easily in 64 bytes. A float is widened before it gets here, so 0.1f shows as
// 0.10000000149011612.
std::string Number(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Reads the operands of one record; an attempt to read past its end marks it overrun.
class FieldReader {
  public:
    // The reader keeps a view, so the bytes must outlive it. An overrun is sticky: after one
    // failed read, later number and string reads give 0 or an empty string, so a caller can read a
    // whole record and ask Overrun once at the end.
    explicit FieldReader(std::string_view data) : data_(data) {}

    // Take moves the position first, which is why the bytes are then addressed backwards from it.
    std::uint32_t U8() { return Take(1) ? Byte(pos_ - 1) : 0; }
    // Little-endian: the bytes 34 12 give 0x1234.
    std::uint32_t U16() { return Take(2) ? Byte(pos_ - 2) | Byte(pos_ - 1) << 8 : 0; }
    std::uint32_t U32() {
        if (!Take(4)) return 0;
        return Byte(pos_ - 4) | Byte(pos_ - 3) << 8 | Byte(pos_ - 2) << 16 | Byte(pos_ - 1) << 24;
    }
    // A zero-terminated string.
    std::string_view String() {
        // A string without its zero byte counts as an overrun, and the position stays at its
        // start. After an earlier overrun no search is made, so a reader that has failed does not
        // start to succeed again.
        const std::size_t zero = overrun_ ? std::string_view::npos : ZeroFrom(pos_);
        if (zero == std::string_view::npos) {
            overrun_ = true;
            return {};
        }
        const std::string_view s = data_.substr(pos_, zero - pos_);
        pos_ = zero + 1;
        return s;
    }
    // Everything not read yet.
    std::string_view Rest() {
        // Takes the remaining bytes without touching the overrun mark, so a caller can also use it
        // to declare the rest of a record as read.
        const std::string_view rest = data_.substr(std::min(pos_, data_.size()));
        pos_ = data_.size();
        return rest;
    }

    bool Overrun() const { return overrun_; }
    // A failed read does not move the position, so a loop that reads until AtEnd must test Overrun
    // as well, or it could go round without end.
    bool AtEnd() const { return pos_ >= data_.size(); }
    std::size_t Position() const { return pos_; }
    std::size_t Left() const { return data_.size() - pos_; }

  private:
    // The first zero byte at or after `from`. Most strings are short names, which a loop over
    // their bytes finds sooner than a call to find does.
    std::size_t ZeroFrom(std::size_t from) const {
        // The loop covers up to 16 bytes and find goes on from where it stopped. When the data
        // ends within those 16 bytes, find starts at the end and answers npos.
        const std::size_t near = std::min(data_.size(), from + 16);
        for (std::size_t i = from; i < near; ++i)
            if (data_[i] == '\0') return i;
        return data_.find('\0', near);
    }
    bool Take(std::size_t n) {
        // The position never passes the end of the data, so the subtraction cannot wrap; comparing
        // pos_ + n with the size would rely on the sum not overflowing. Nothing is consumed when
        // too few bytes are left.
        if (overrun_ || data_.size() - pos_ < n) {
            overrun_ = true;
            return false;
        }
        pos_ += n;
        return true;
    }
    std::uint32_t Byte(std::size_t i) const { return static_cast<std::uint8_t>(data_[i]); }

    std::string_view data_;
    std::size_t pos_ = 0;
    bool overrun_ = false;
};

// Reads bit fields most significant bit first.
class BitFieldReader {
  public:
    explicit BitFieldReader(std::string_view data) : data_(data) {}
    // Bits past the end of the data read as 0 and set the overrun mark, while the bit position
    // still advances. Five bits of the byte 0x78 (0111 1000) give 01111, which is 15.
    std::uint32_t Unsigned(int bits) {
        std::uint32_t value = 0;
        for (int i = 0; i < bits; ++i) {
            const std::size_t byte = bit_ / 8;
            const int bit = byte < data_.size() ? (data_[byte] >> (7 - bit_ % 8)) & 1 : 0;
            if (byte >= data_.size()) overrun_ = true;
            value = value << 1 | static_cast<std::uint32_t>(bit);
            ++bit_;
        }
        return value;
    }
    std::int32_t Signed(int bits) {
        const std::uint32_t value = Unsigned(bits);
        // A field of no bits is 0; without this test the shift below would be by -1, which is
        // undefined.
        if (bits == 0) return 0;
        const std::uint32_t sign = 1u << (bits - 1);
        // Extends the sign bit without a branch: for 4 bits and the value 1110 (14), 14 ^ 8 is 6
        // and 6 - 8 is -2; for 0110 (6), 6 ^ 8 is 14 and 14 - 8 is 6.
        return static_cast<std::int32_t>((value ^ sign) - sign);
    }
    // Rounded up to whole bytes, because the fields after the bits start on a byte: 65 bits take 9
    // bytes. After an overrun this can be more than the data holds.
    std::size_t BytesUsed() const { return (bit_ + 7) / 8; }
    bool Overrun() const { return overrun_; }

  private:
    std::string_view data_;
    std::size_t bit_ = 0;
    bool overrun_ = false;
};

// One code block being listed: the main code of a DoAction or a function body.
struct Block {
    // Offsets into the code of the current tag; end is the first byte past the block.
    std::size_t start;
    std::size_t end;
    int registers; // registers the code may use: 0 .. registers - 1
    int depth;     // nesting depth of function bodies
};

// An offset inside a block that must be one of the block's action boundaries (or its end): the
// target of a Jump or If, or where a With, Try, catch or finally block ends.
struct Boundary {
    enum Kind : std::uint8_t { Target, WithEnd, TryEnd, CatchEnd, FinallyEnd };
    // Both offsets fit in 32 bits because a tag's length is itself a 32-bit number.
    std::uint32_t at;     // offset of the action
    std::uint32_t offset; // the offset that must be a boundary
    Kind kind;
};

// Character ids are given by the first u16 of these tags.
bool DefinesCharacter(int code) {
    // A tag code belongs in this list only when its data starts with the id it defines, since
    // DefineCharacter reads those two bytes and faults a second use of the id.
    static constexpr int codes[] = {2,  6,  7,  10, 11, 14, 20, 21, 22, 32, 33, 34, 35,
                                    36, 37, 39, 46, 48, 60, 75, 83, 84, 87, 90, 91};
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

// Registers that DefineFunction2's preload flags fill, from register 1 up: this, arguments,
// super, _root, _parent, _global.
int PreloadedRegisters(std::uint32_t flags) {
    // Each set bit takes one register, in this order, and the suppress bits in between take none:
    // flags 0x0005 preload two values, into registers 1 and 2.
    int count = 0;
    for (std::uint32_t bit : {0x0001u, 0x0004u, 0x0010u, 0x0040u, 0x0080u, 0x0100u})
        count += (flags & bit) != 0;
    return count;
}

// Checks one movie and, if asked, lists it. Run starts the walk and Report moves the results out,
// so a dumper serves for one run. CheckPutAside also makes dumpers that never see a movie: they
// are given only the code state they need and are asked for ListBlock alone.
class MovieDumper {
  public:
    // `threads`: how many threads may check the bodies of a DoAction's top-level functions
    // (only when nothing is listed).
    explicit MovieDumper(bool listing, unsigned threads = 1)
        : listing_(listing), threads_(listing ? 1 : std::max(1u, threads)) {}

    // Whether a check on threads met what it cannot check that way (a constant pool that changes
    // the one in force after a body put aside): its faults are not the movie's, and a check on
    // one thread gives them.
    bool Unsettled() const { return unsettled_; }

    // The body is a local string, and the code and pool views point into it, so what they refer to
    // is gone once this returns. A body that was only partly decoded is still walked; only a
    // header that cannot be used stops the run.
    MovieReport Run(std::string_view file) {
        const std::string body = Header(file);
        if (!stopped_) Body(body);
        return Report();
    }

    // The same for a compressed file whose body is given: the header is checked against it, and
    // the stream is not decoded.
    MovieReport Run(std::string_view file, std::string_view body) {
        // Only a compressed file makes use of the given body; for other signatures it is ignored
        // and the file itself is read.
        if (file.substr(0, 3) != "CWS") return Run(file);
        // The header check may shorten the view it is given, so Body sees the cut one.
        if (KnownBodyHeader(file, body)) Body(body);
        return Report();
    }

  private:
    MovieReport Report() {
        // The summary is pushed directly and not through Fault, which would refuse it: the list is
        // already at its limit whenever faults were left out. The result can thus hold one entry
        // more than MaxFaults.
        if (faultsLeftOut_ > 0)
            faults_.push_back(std::to_string(faultsLeftOut_) + " more faults are not shown");
        return {std::move(out_), std::move(faults_)};
    }

    // Adds a line only if the notice about stopping would still fit after it, so the listing stays
    // within MaxListingBytes even when the notice is written. Once a line does not fit, listing
    // ends for good, even if a shorter one would have fitted, and the checks carry on without
    // text.
    void Line(std::string_view text) {
        if (!listing_) return;
        static const std::string stop = "... the listing stops here: it would pass " +
                                        std::to_string(MaxListingBytes >> 20) +
                                        " MiB; the check goes on\n";
        if (out_.size() + text.size() + 1 + stop.size() > MaxListingBytes) {
            out_ += stop;
            listing_ = false;
            return;
        }
        out_ += text;
        out_ += '\n';
    }
    bool Listing() const { return listing_; }
    // Whether a fault message will be kept; faults past the limit are only counted.
    bool Faulting() {
        // Counts the fault when it answers false, so it has to be called just once for each fault.
        // Callers that test it themselves do so to avoid building a message that would be dropped.
        if (faults_.size() < MaxFaults) return true;
        ++faultsLeftOut_;
        return false;
    }
    void Fault(std::string text) {
        if (Faulting()) faults_.push_back(std::move(text));
    }

    // The header; answers the uncompressed body (everything after the 8 header bytes).
    std::string Header(std::string_view file) {
        // The header is 3 signature bytes, a version byte and a 4-byte length, so the reads below
        // need no checks of their own after this one.
        if (file.size() < 8) {
            Fault("file of " + std::to_string(file.size()) + " bytes is too short for a header");
            stopped_ = true;
            return {};
        }
        const std::string_view signature = file.substr(0, 3);
        const int version = static_cast<std::uint8_t>(file[3]);
        FieldReader lengthField(file.substr(4, 4));
        const std::uint32_t declared = lengthField.U32();
        Line("signature " + std::string(signature) + ", version " + std::to_string(version) +
             ", file length " + std::to_string(declared));
        if (signature == "FWS") {
            // The length field includes the 8 header bytes. A mismatch is reported, but the body
            // is walked all the same.
            if (declared != file.size())
                Fault("file length field says " + std::to_string(declared) + " but the file has " +
                      std::to_string(file.size()) + " bytes");
            return std::string(file.substr(8));
        }
        if (signature != "CWS") {
            Fault("signature " + Quoted(signature) + " is not that of a zlib-compressed movie");
            stopped_ = true;
            return {};
        }
        // The body is decoded no further than the header says it goes (and never past the
        // limit), so a stream that expands without end costs no more than that.
        const std::string_view stream = file.substr(8);
        // A declared length below 8 would wrap to a huge number when 8 is taken off; it counts as
        // an empty body instead.
        const std::size_t expected = declared >= 8 ? std::size_t{declared} - 8 : 0;
        const std::size_t limit = std::min(expected, MaxBodyBytes);
        InflateResult inflated = ZlibInflate(stream, limit);
        Line("zlib stream of " + std::to_string(stream.size()) + " bytes, body of " +
             std::to_string(inflated.data.size()) + " bytes");
        // The same decoder error stands for two bounds. If MaxBodyBytes was the smaller one, the
        // limit cut the body; otherwise the body goes on past the length its own header declares.
        const bool tooLong = inflated.error == InflateTooLong;
        if (tooLong && limit < expected)
            Fault("the body is larger than " + std::to_string(MaxBodyBytes >> 20) +
                  " MiB; only its start is examined");
        else if (tooLong)
            Fault("file length field says " + std::to_string(declared) +
                  " but the uncompressed body is longer");
        else if (!inflated.Ok())
            Fault("zlib stream: " + inflated.error);
        else if (inflated.consumed != stream.size())
            Fault(std::to_string(stream.size() - inflated.consumed) +
                  " bytes follow the zlib stream");
        // Asked apart from the chain above, so a movie with bytes after its stream can get a fault
        // for its length as well. A failed decode is left out, since its size says nothing about
        // the length field.
        if (inflated.Ok() && declared != inflated.data.size() + 8)
            Fault("file length field says " + std::to_string(declared) +
                  " but the uncompressed body gives " + std::to_string(inflated.data.size() + 8));
        // The move has to be written out: a member of a local object is not moved by a plain
        // return, and the body would be copied.
        return std::move(inflated.data);
    }

    // The header of a "CWS" file against the body it holds; false when there is no body to check.
    // A body past the limit is cut to it, as decoding would cut it.
    bool KnownBodyHeader(std::string_view file, std::string_view& body) {
        if (file.size() < 8) {
            Fault("file of " + std::to_string(file.size()) + " bytes is too short for a header");
            return false;
        }
        FieldReader lengthField(file.substr(4, 4));
        const std::uint32_t declared = lengthField.U32();
        Line("signature CWS, version " + std::to_string(static_cast<std::uint8_t>(file[3])) +
             ", file length " + std::to_string(declared));
        Line("zlib stream of " + std::to_string(file.size() - 8) + " bytes, body of " +
             std::to_string(body.size()) + " bytes");
        // The size limit is tested first, so a body over it gets that one fault and no second
        // about the length field. The cut goes through the reference and so reaches the caller's
        // view.
        if (body.size() > MaxBodyBytes) {
            Fault("the body is larger than " + std::to_string(MaxBodyBytes >> 20) +
                  " MiB; only its start is examined");
            body = body.substr(0, MaxBodyBytes);
        } else if (body.size() + 8 > declared) {
            Fault("file length field says " + std::to_string(declared) +
                  " but the uncompressed body is longer");
        } else if (declared != body.size() + 8) {
            Fault("file length field says " + std::to_string(declared) +
                  " but the uncompressed body gives " + std::to_string(body.size() + 8));
        }
        return true;
    }

    // Reads the frame rectangle as bit fields, then rate and frame count as byte fields, and hands
    // the rest to Tags. Values read past the end are zeros, which is why both readers are asked
    // for an overrun before anything is listed.
    void Body(std::string_view body) {
        BitFieldReader bits(body);
        // Five bits give a width of at most 31, which keeps the shift in Signed within 32 bits.
        const int nbits = static_cast<int>(bits.Unsigned(5));
        // The four values lie in the stream in this order, and separate declarators are evaluated
        // from left to right; as arguments of one call their order would not be fixed.
        const std::int32_t xmin = bits.Signed(nbits), xmax = bits.Signed(nbits);
        const std::int32_t ymin = bits.Signed(nbits), ymax = bits.Signed(nbits);
        // BytesUsed can exceed the body when the rectangle is cut off, and substr throws for a
        // start past the end, hence the min.
        FieldReader fields(body.substr(std::min(bits.BytesUsed(), body.size())));
        const std::uint32_t rate = fields.U16();
        const std::uint32_t frames = fields.U16();
        if (bits.Overrun() || fields.Overrun()) {
            Fault("body of " + std::to_string(body.size()) + " bytes ends inside the movie header");
            return;
        }
        // A twip is a twentieth of a pixel, so 0..11000 is 550 px. The subtraction is done in
        // double because the difference of two 31-bit signed values could overflow an int32.
        Line("frame " + std::to_string(xmin) + ".." + std::to_string(xmax) + " x " +
             std::to_string(ymin) + ".." + std::to_string(ymax) + " twips (" +
             Number((static_cast<double>(xmax) - xmin) / 20.0) + " x " +
             Number((static_cast<double>(ymax) - ymin) / 20.0) + " px, " + std::to_string(nbits) +
             "-bit fields)");
        // The rate is 8.8 fixed point, the whole part in the high byte: 0x1E00 is 30 and 0x0C80 is
        // 12.5.
        Line("frame rate " + Number((rate >> 8) + (rate & 0xFF) / 256.0) + ", frame count " +
             std::to_string(frames));
        Tags(body, bits.BytesUsed() + fields.Position());
        // Compared even when the tags ended early through a fault, so one cut-off tag can bring
        // this second fault with it.
        if (shownFrames_ != frames)
            Fault("frame count " + std::to_string(frames) + " in the header, but " +
                  std::to_string(shownFrames_) + " ShowFrame tags");
    }

    void Tags(std::string_view body, std::size_t pos) {
        bool ended = false;
        while (pos < body.size() && !ended) {
            // Positions here count from the start of the body; 8 is added for display, which gives
            // the offset in the uncompressed file.
            const std::size_t at = pos;
            FieldReader header(body.substr(pos));
            // The high 10 bits are the tag code and the low 6 the length: 0x0243 is tag 9 with 3
            // bytes. A length of 0x3F says that the real one follows in 32 bits, so 0x033F is tag
            // 12 in the long form.
            const std::uint32_t word = header.U16();
            std::uint32_t length = word & 0x3F;
            if (length == 0x3F) length = header.U32();
            if (header.Overrun()) {
                Fault("tag header at " + Hex(at + 8) + " is cut off by the end of the file");
                return;
            }
            pos += header.Position();
            const int code = static_cast<int>(word >> 6);
            const std::string where = "tag " + std::to_string(code) + " " +
                                      std::string(TagName(code)) + " at " + Hex(at + 8);
            Line(Hex(at + 8) + " tag " + std::to_string(code) + " " + std::string(TagName(code)) +
                 ", length " + std::to_string(length));
            // The header was read in full, so pos is within the body and the subtraction cannot
            // wrap. The walk stops here because the place of the next tag is unknown, and the
            // return also skips the fault about a missing End tag.
            if (length > body.size() - pos) {
                Fault(where + ": length " + std::to_string(length) + " overruns the file by " +
                      std::to_string(length - (body.size() - pos)) + " bytes");
                return;
            }
            Tag(code, body.substr(pos, length), where);
            pos += length;
            ended = code == tag::End;
        }
        if (!ended)
            Fault("the movie has no End tag");
        else if (pos < body.size())
            Fault(std::to_string(body.size() - pos) + " bytes follow the End tag");
    }

    void Tag(int code, std::string_view data, const std::string& where) {
        // Reports a wrong length but does not stop the case, so a case that reads bytes still has
        // to check that they are there.
        auto expectLength = [&](std::size_t n) {
            if (data.size() != n)
                Fault(where + ": length " + std::to_string(data.size()) + " where " +
                      std::to_string(n) + " is expected");
        };
        // Done before the switch, so the id is listed ahead of the tag's own lines and counts as
        // defined even if the rest of the tag is faulty.
        if (DefinesCharacter(code)) DefineCharacter(data, where);
        switch (code) {
        case tag::End: expectLength(0); break;
        case tag::ShowFrame:
            expectLength(0);
            ++shownFrames_;
            break;
        case tag::SetBackgroundColor:
            expectLength(3);
            if (data.size() >= 3) Line("  colour #" + Hex(ColourOf(data), 6));
            break;
        case tag::FileAttributes: {
            expectLength(4);
            FieldReader fields(data);
            Line("  flags 0x" + Hex(fields.U32(), 8));
            break;
        }
        case tag::ExportAssets: ExportAssets(data, where); break;
        case tag::DoAction: DoAction(data, where); break;
        case DoInitActionTag: {
            FieldReader fields(data);
            const std::uint32_t sprite = fields.U16();
            if (fields.Overrun()) {
                Fault(where + ": no sprite id");
                break;
            }
            Line("  sprite " + std::to_string(sprite));
            // The two id bytes are known to be there after the overrun test. Offsets in the
            // listing and faults of this tag count from the first action, not from the id.
            DoAction(data.substr(2), where);
            break;
        }
        case tag::DefineBitsLossless:
        case tag::DefineBitsLossless2:
            Lossless(data, where, code == tag::DefineBitsLossless2);
            break;
        case tag::DefineBitsJPEG2: Image(data, where); break;
        case tag::DefineFont3: DeviceFont(data, where); break;
        case tag::DefineSound: Sound(data, where); break;
        default: break;
        }
    }

    static constexpr int DoInitActionTag = 59;

    // DefineBitsJPEG2: after the id a JPEG, or (players of version 8 on) a PNG or GIF file.
    void Image(std::string_view data, const std::string& where) {
        // Clamped because substr throws for a start past the end; a tag shorter than its id leaves
        // an empty image, which is then judged by ImageKind like the rest.
        const std::string_view image = data.substr(std::min<std::size_t>(2, data.size()));
        const char* kind = ImageKind(image);
        if (Listing())
            Line("  " + std::to_string(image.size()) + " bytes of " +
                 (kind ? kind : "unknown data"));
        if (!kind)
            Fault(where + ": the image data does not start with a JPEG start-of-image marker "
                          "(nor a PNG or GIF signature)");
    }

    // DefineFont3: id, flags, language, the name after its length byte, the glyph count. A font
    // without glyphs and without layout (flag 0x80) ends there: it names a system font.
    void DeviceFont(std::string_view data, const std::string& where) {
        FieldReader fields(data);
        fields.U16();
        const std::uint32_t flags = fields.U8();
        const std::uint32_t language = fields.U8();
        const std::uint32_t nameLength = fields.U8();
        const std::size_t nameAt = fields.Position();
        // The name is read byte by byte so that one that is too long sets the overrun mark; the
        // substr that shows it comes only after that test.
        for (std::uint32_t i = 0; i < nameLength; ++i)
            fields.U8();
        const std::uint32_t glyphs = fields.U16();
        if (fields.Overrun()) {
            Fault(where + ": the font's fields overrun the tag");
            return;
        }
        if (Listing())
            Line("  font " + Quoted(data.substr(nameAt, nameLength)) + ", flags 0x" +
                 Hex(flags, 2) + ", language " + std::to_string(language) + ", " +
                 std::to_string(glyphs) + " glyphs");
        // A font with glyphs or with layout has more data after the count, which is not examined
        // here.
        if (glyphs == 0 && !(flags & 0x80) && !fields.AtEnd())
            Fault(where + ": " + std::to_string(fields.Left()) +
                  " bytes follow the font's glyph count of 0");
    }

    // DefineSound: id, the format byte (format, rate, sample size, channels), the sample count
    // (per channel), the data. Uncompressed data must hold exactly the samples the count gives;
    // MP3 data (after its seek count) must be whole Layer III frames of the tag's rate and
    // channels, whose samples the count may fall short of by less than three frames (an
    // encoder's delay and padding) but not exceed.
    void Sound(std::string_view data, const std::string& where) {
        FieldReader fields(data);
        fields.U16();
        const std::uint32_t flags = fields.U8();
        // Held in 64 bits so that the byte count worked out below cannot overflow: the largest
        // 32-bit count times 2 channels times 2 bytes needs 34 bits.
        const std::uint64_t samples = fields.U32();
        if (fields.Overrun()) {
            Fault(where + ": the sound header overruns the tag");
            return;
        }
        static constexpr int rates[4] = {5512, 11025, 22050, 44100};
        // One byte holds four fields. 0x2F, for instance, is format 2 (0010), rate 3 (11, thus
        // 44100 Hz), 16-bit (1) and stereo (1).
        const std::uint32_t format = flags >> 4;
        const int rate = rates[flags >> 2 & 3];
        const bool sixteen = flags & 2;
        const int channels = flags & 1 ? 2 : 1;
        static constexpr std::pair<std::uint32_t, const char*> formats[] = {
            {0, "uncompressed, native byte order"},
            {1, "ADPCM"},
            {2, "MP3"},
            {3, "uncompressed"},
            {4, "Nellymoser 16 kHz"},
            {5, "Nellymoser 8 kHz"},
            {6, "Nellymoser"},
            {11, "Speex"},
        };
        const char* name = nullptr;
        for (const auto& [code, text] : formats)
            if (code == format) name = text;
        if (!name) {
            Fault(where + ": sound format " + std::to_string(format) +
                  " is not one of 0 to 6 and 11");
            return;
        }
        // The duration is rounded to a tenth of a millisecond: 1000 samples at 44100 Hz give
        // 226.76 tenths, rounded to 227 and shown as 22.7 ms.
        const std::string shape =
            std::string(name) + ", " + std::to_string(rate) + " Hz, " + (sixteen ? "16" : "8") +
            "-bit, " + (channels == 2 ? "stereo" : "mono") + ", " + std::to_string(samples) +
            " samples (" + Number(std::round(samples * 10000.0 / rate) / 10) + " ms)";
        if (format != 0 && format != 3 && !sixteen)
            Fault(where + ": a compressed sound's sample size must be 16-bit");
        if (format == 0 || format == 3) {
            Line("  sound " + shape);
            // The count is per channel, so 1000 samples of 16-bit stereo must take 1000 * 2 * 2 =
            // 4000 bytes.
            const std::uint64_t expected =
                samples * static_cast<std::uint64_t>(channels) * (sixteen ? 2 : 1);
            if (fields.Left() != expected)
                Fault(where + ": the sound data has " + std::to_string(fields.Left()) +
                      " bytes where its sample count gives " + std::to_string(expected));
        } else if (format == 2) {
            Mp3Sound(fields, where, shape, rate, channels, samples);
        } else {
            Line("  sound " + shape);
        }
    }

    // Goes on from where Sound left the reader, just before the seek count. It walks the frames,
    // reports why the walk stopped if that was not at the end, and then compares the tag's rate,
    // channels and sample count with the frames found.
    void Mp3Sound(FieldReader& fields, const std::string& where, const std::string& shape, int rate,
                  int channels, std::uint64_t samples) {
        const auto seek = static_cast<std::int16_t>(fields.U16());
        if (fields.Overrun()) {
            Line("  sound " + shape);
            Fault(where + ": the MP3 data has no seek count");
            return;
        }
        // The walk counts from the first frame, so its offsets need this base to become offsets in
        // the tag's data: 2 id bytes, 1 format byte, 4 of count and 2 of seek make 9.
        const std::size_t base = fields.Position();
        const std::string_view frames = fields.Rest();
        const Mp3Frames run = WalkMp3Frames(frames, 0);
        Line("  sound " + shape + ", seek " + std::to_string(seek) + ", " +
             std::to_string(run.frames) + " MP3 frames");
        const std::string at = Hex(base + run.stopAt);
        // Only unusable frames end the check here. After the other stops, the frames walked so far
        // are still compared with the tag, so a cut-off last frame may also lead to a sample count
        // fault.
        switch (run.stop) {
        case Mp3Frames::AtEnd: break;
        case Mp3Frames::NotAFrame:
            Fault(where + ": " + std::to_string(frames.size() - run.stopAt) + " bytes at " + at +
                  " of the data are no MP3 frame");
            break;
        case Mp3Frames::CutOff:
            Fault(where + ": the MP3 frame at " + at +
                  " of the data is cut off by the end of the tag");
            break;
        case Mp3Frames::Changed:
            Fault(where + ": the MP3 frame at " + at +
                  " of the data changes the sample rate or channels");
            break;
        case Mp3Frames::Unusable:
            Fault(where + ": the MP3 frames are not Layer III of a fixed bitrate");
            return;
        }
        // With no frame there is no first frame whose rate, channels or samples could be compared.
        if (run.frames == 0) return;
        if (run.first.sampleRate != rate)
            Fault(where + ": the tag says " + std::to_string(rate) +
                  " Hz but its MP3 frames are of " + std::to_string(run.first.sampleRate) + " Hz");
        if (run.first.channels != channels)
            Fault(where + ": the tag says " + (channels == 2 ? "stereo" : "mono") +
                  " but its MP3 frames are " + (channels == 2 ? "mono" : "stereo"));
        const std::uint64_t perFrame = static_cast<std::uint64_t>(run.first.samples);
        // Accepts counts above run.samples - 3 * perFrame and up to run.samples. Ten frames of
        // 1152 samples make 11520, so 8065 to 11520 pass. The three frames are added on the left
        // because subtracting them on the right would wrap for a sound shorter than that.
        if (samples > run.samples || samples + 3 * perFrame <= run.samples)
            Fault(where + ": the sample count " + std::to_string(samples) + " disagrees with the " +
                  std::to_string(run.samples) + " samples of its " + std::to_string(run.frames) +
                  " MP3 frames");
    }

    // The character id at the start of a definition tag: defined once, before it is exported.
    void DefineCharacter(std::string_view data, const std::string& where) {
        FieldReader fields(data);
        const std::uint32_t id = fields.U16();
        if (fields.Overrun()) {
            Fault(where + ": no character id");
            return;
        }
        Line("  id " + std::to_string(id));
        // Sized on the first definition to hold every 16-bit id, so that an id read from a tag can
        // index it without a range check. Until then it is empty, which ExportAssets has to test
        // for.
        if (defined_.empty()) defined_.resize(65536);
        if (defined_[id])
            Fault(where + ": character id " + std::to_string(id) + " is defined twice");
        defined_[id] = true;
    }

    // DefineBitsLossless(2): the zlib data must decode to exactly the pixels (and colour table)
    // that the format, width and height give.
    void Lossless(std::string_view data, const std::string& where, bool alpha) {
        FieldReader fields(data);
        fields.U16();
        const std::uint32_t format = fields.U8();
        const std::uint64_t width = fields.U16();
        const std::uint64_t height = fields.U16();
        // The byte holds the number of colours less one, so 0 to 255 stand for 1 to 256. The other
        // formats have no such byte, and reading one would take the first byte of the zlib data.
        const std::uint64_t colours = format == 3 ? fields.U8() + 1 : 0;
        if (fields.Overrun()) {
            Fault(where + ": the bitmap header overruns the tag");
            return;
        }
        // Rows of formats 3 and 4 are padded to a multiple of 4 bytes: a row of 5 one-byte pixels
        // takes (5 + 3) / 4 * 4 = 8. With 16 colours of 3 bytes and 10 such rows the total is 48 +
        // 80 = 128. Format 5 takes 4 bytes for each pixel, and at the largest size that needs more
        // than 32 bits.
        std::uint64_t expected = 0;
        if (format == 3)
            expected = colours * (alpha ? 4 : 3) + (width + 3) / 4 * 4 * height;
        else if (format == 4 && !alpha)
            expected = (width * 2 + 3) / 4 * 4 * height;
        else if (format == 5)
            expected = 4 * width * height;
        else {
            Fault(where + ": bitmap format " + std::to_string(format) + " is not one of " +
                  (alpha ? "3, 5" : "3, 4, 5"));
            return;
        }
        Line("  format " + std::to_string(format) + ", " + std::to_string(width) + " x " +
             std::to_string(height) + (colours ? ", " + std::to_string(colours) + " colours" : ""));
        const std::string_view stream = fields.Rest();
        // Deflate expands at most 1032 to 1: more than that cannot come from this stream.
        const std::uint64_t possible = 1032 * static_cast<std::uint64_t>(stream.size()) + 1032;
        // Tested before decoding, so a small tag that claims a huge picture is refused without the
        // work or memory it asks for. It also keeps the size within MaxBodyBytes for the cast
        // below.
        if (expected > possible || expected > MaxBodyBytes) {
            Fault(where + ": " + std::to_string(width) + " x " + std::to_string(height) +
                  " pixels need " + std::to_string(expected) + " bytes, more than its " +
                  std::to_string(stream.size()) + " bytes of zlib data can hold");
            return;
        }
        // The expected size is the decoding limit, so data that is too long shows up as an error
        // rather than as a larger result. Of the checks that follow, the first that fails gives
        // the one fault.
        const InflateResult pixels = ZlibInflate(stream, static_cast<std::size_t>(expected));
        if (pixels.error == InflateTooLong)
            Fault(where + ": the pixel data is longer than the " + std::to_string(expected) +
                  " bytes its size gives");
        else if (!pixels.Ok())
            Fault(where + ": pixel data: " + pixels.error);
        else if (pixels.data.size() != expected)
            Fault(where + ": the pixel data has " + std::to_string(pixels.data.size()) +
                  " bytes where its size gives " + std::to_string(expected));
        else if (pixels.consumed != stream.size())
            Fault(where + ": " + std::to_string(stream.size() - pixels.consumed) +
                  " bytes follow the pixel data");
    }

    // Needs at least 3 bytes, which the caller tests. The casts to an unsigned byte keep values
    // from 0x80 up from spreading sign bits: FF 80 00 gives 0xFF8000.
    static std::size_t ColourOf(std::string_view rgb) {
        return static_cast<std::size_t>(static_cast<std::uint8_t>(rgb[0])) << 16 |
               static_cast<std::size_t>(static_cast<std::uint8_t>(rgb[1])) << 8 |
               static_cast<std::uint8_t>(rgb[2]);
    }

    void ExportAssets(std::string_view data, const std::string& where) {
        FieldReader fields(data);
        const std::uint32_t count = fields.U16();
        Line("  " + std::to_string(count) + " exports");
        for (std::uint32_t i = 0; i < count && !fields.Overrun(); ++i) {
            const std::uint32_t id = fields.U16();
            const std::string_view name = fields.String();
            // Leaves before an entry that was only partly read is judged; the overrun itself is
            // reported once, after the loop.
            if (fields.Overrun()) break;
            if (Listing()) Line("  id " + std::to_string(id) + " " + Quoted(name));
            // The table holds only what the tags before this one defined, so an export placed
            // ahead of its definition is a fault too.
            if (defined_.empty() || !defined_[id])
                Fault(where + ": export " + Quoted(name, FaultQuote) + " names character id " +
                      std::to_string(id) + ", which no earlier tag defines");
        }
        if (fields.Overrun())
            Fault(where + ": the export entries overrun the tag");
        else if (!fields.AtEnd())
            Fault(where + ": " + std::to_string(fields.Left()) + " bytes follow the exports");
    }

    void DoAction(std::string_view data, const std::string& where) {
        // Sets up the state that the walk of this tag's code shares. The pool starts empty, so a
        // pool defined in one tag is not in force in the next.
        code_ = data;
        where_ = where;
        pool_.clear();
        poolSeen_ = false;
        endOfActions_ = std::string_view::npos;
        // One byte per code byte: depth + 1 of the block that has an action starting there.
        boundaryStore_.assign(data.size(), 0);
        boundaryDepth_ = boundaryStore_.data();
        // Only the main code puts bodies aside; CheckPutAside turns this off again before the
        // bodies are walked.
        deferring_ = threads_ > 1;
        const bool whole = ListBlock({0, data.size(), GlobalRegisters, 0});
        // Swapping with an empty vector gives the memory back, which clear would not do. The
        // pointer into it is dropped along with it.
        std::vector<std::uint8_t>().swap(boundaryStore_);
        boundaryDepth_ = nullptr;
        // When an action overran the block, that fault is already noted and the walk did not get
        // as far as an end byte, so nothing is said about one.
        if (!whole) return;
        if (endOfActions_ == std::string_view::npos) {
            Fault(where + ": the actions do not end with the end-of-actions byte 00");
        } else if (endOfActions_ < data.size()) {
            Fault(where + ": " + std::to_string(data.size() - endOfActions_) +
                  " bytes follow the end-of-actions byte");
        }
    }

    // Lists the actions of a block and checks them; false when an action overran the block.
    // The main code (depth 0) ends at its end-of-actions byte, whose end goes to endOfActions_.
    // The bodies of its functions that were put aside are checked before its boundaries, as
    // they would be at their places.
    bool ListBlock(const Block& block) {
        // ListActions can only note where jumps and blocks lead, as later actions are not known
        // yet; CheckBoundaries judges these places once the block is fully marked. Bodies put
        // aside are checked even if the main code broke off, as they were met before that point.
        // The boundaries of a broken-off block are not checked, since its marks are incomplete.
        const bool whole = ListActions(block);
        if (block.depth == 0) CheckPutAside();
        if (whole) CheckBoundaries(block, boundaryLists_[static_cast<std::size_t>(block.depth)]);
        return whole;
    }

    bool ListActions(const Block& block) {
        // Offsets that must be boundaries of this block, in a list kept for each depth (a block
        // is the only one of its depth being listed; growing the deque leaves the lists where
        // they are).
        if (boundaryLists_.size() <= static_cast<std::size_t>(block.depth))
            boundaryLists_.resize(static_cast<std::size_t>(block.depth) + 1);
        std::vector<Boundary>& boundaries = boundaryLists_[static_cast<std::size_t>(block.depth)];
        boundaries.clear();
        std::size_t p = block.start;
        // Depth plus one, so that 0 can mean that no action starts at a byte. The mark is a single
        // byte, so MaxFunctionDepth has to stay below 255.
        const auto mark = static_cast<std::uint8_t>(block.depth + 1);
        while (p < block.end) {
            // Only first bytes of actions get the mark. A nested body is walked by its own call
            // under another mark, which is how a jump from here into it is told from a jump to an
            // action of this block.
            boundaryDepth_[p] = mark;
            const std::size_t at = p;
            const auto c = static_cast<std::uint8_t>(code_[p]);
            // Codes below 0x80 are one byte long; from 0x80 on, a 16-bit payload length and the
            // payload follow.
            if (c < 0x80) {
                if (Listing()) ActionLine(block, at, NameOf(c));
                // Tested before the text is built, so a long run of unknown bytes costs no more
                // than counting once the fault limit is reached.
                if (!KnownAction(c) && Faulting())
                    faults_.push_back(ActionFaultText(at, NameOf(c), "unknown action code"));
                ++p;
                // Only the main code ends here; inside a function body a zero byte does not stop
                // the walk, and the body's size alone does.
                if (c == 0 && block.depth == 0) {
                    endOfActions_ = p;
                    break;
                }
                continue;
            }
            // p is below the end of the block, so the difference cannot wrap.
            if (block.end - p < 3) {
                if (Listing()) ActionLine(block, at, NameOf(c));
                ActionFault(at, NameOf(c), "the length field is cut off by the end of the block");
                return false;
            }
            const std::size_t n = static_cast<std::uint8_t>(code_[p + 1]) |
                                  static_cast<std::size_t>(static_cast<std::uint8_t>(code_[p + 2]))
                                      << 8;
            // An action that does not fit ends the block: where the next one would start cannot be
            // known.
            if (n > block.end - p - 3) {
                if (Listing())
                    ActionLine(block, at, NameOf(c) + " (length " + std::to_string(n) + ")");
                ActionFault(at, NameOf(c),
                            "payload length " + std::to_string(n) + " overruns its block by " +
                                std::to_string(n - (block.end - p - 3)) + " bytes");
                return false;
            }
            // From here on p is the start of the next action, which is also the point that jump
            // offsets and the sizes of the blocks that follow are counted from.
            p += 3 + n;
            FieldReader fields(code_.substr(at + 3, n));
            switch (static_cast<Action>(c)) {
            case Action::Jump:
            case Action::If: {
                // Signed, so a jump can go back. An If at 0010 with its 2-byte payload ends at
                // 0015, and an offset of -5 leads back to 0010.
                const auto offset = static_cast<std::int16_t>(fields.U16());
                if (fields.Overrun()) break;
                // Worked out in signed 64 bits, because a jump back past the start of the code
                // gives a negative target, which Ends reports.
                const std::int64_t target = static_cast<std::int64_t>(p) + offset;
                if (Listing())
                    ActionLine(block, at,
                               NameOf(c) + " -> " + TargetText(target) + " (offset " +
                                   std::to_string(offset) + ")");
                Ends(block, at, target, Boundary::Target, boundaries);
                break;
            }
            case Action::Push: PushValues(fields, block, at); break;
            case Action::StoreRegister: {
                const int reg = static_cast<int>(fields.U8());
                CheckRegister(block, at, "StoreRegister", reg);
                if (Listing()) ActionLine(block, at, "StoreRegister r:" + std::to_string(reg));
                break;
            }
            case Action::ConstantPool: PoolStrings(fields, block, at); break;
            // The function cases answer the end of the body, so that the body is not walked a
            // second time as part of this block.
            case Action::DefineFunction2: p = DefineFunction2(fields, block, at, p); break;
            case Action::DefineFunction: p = DefineFunction(fields, block, at, p); break;
            case Action::With: {
                const std::uint32_t size = fields.U16();
                if (Listing()) ActionLine(block, at, "With size " + std::to_string(size));
                if (!fields.Overrun()) Ends(block, at, p + size, Boundary::WithEnd, boundaries);
                break;
            }
            case Action::Try: Try(fields, block, at, p, boundaries); break;
            default:
                if (Listing())
                    ActionLine(block, at, NameOf(c) + Operands(static_cast<Action>(c), fields));
                else
                    SkipOperands(static_cast<Action>(c), fields);
                break;
            }
            // The common check for the cases above: each has to read exactly its operands, no more
            // and no less. Overrun is asked first, since a reader that failed may also have bytes
            // left. Either way the walk goes on at p, which depends only on the payload length and
            // on a function's body size.
            if (fields.Overrun()) {
                ActionFault(at, NameOf(c),
                            "the operands overrun the payload of " + std::to_string(n) + " bytes");
            } else if (!fields.AtEnd()) {
                ActionFault(at, NameOf(c),
                            std::to_string(fields.Left()) +
                                " payload bytes are left after the operands");
            }
        }
        return true;
    }

    // A top-level function's body put aside, to be checked on a thread, and what was found.
    struct PutAside {
        Block block;
        std::size_t faultsBefore; // how many of the top level's faults come before its own
        std::vector<std::string> faults;
        std::size_t faultsLeftOut = 0;
        bool poolChanged = false;
    };

    // Checks the bodies put aside on up to threads_ threads, each with a dumper of its own that
    // shares the code, the pool and the boundary marks (each body marks only its own bytes), and
    // puts their faults among the top level's where they belong.
    void CheckPutAside() {
        // Turned off first, as nothing put aside after this point would be checked.
        deferring_ = false;
        if (putAside_.empty()) return;
        // The index of the next body to check. fetch_add hands each index to one thread only, so a
        // body's results are written by one thread and need no lock.
        std::atomic<std::size_t> next{0};
        std::exception_ptr failure;
        std::mutex failureLock;
        auto work = [&] {
            try {
                MovieDumper child(false);
                child.code_ = code_;
                child.where_ = where_;
                // Each worker has its own copy of the pool as the main code left it. It is not
                // restored between bodies: if a body changes it, poolChanged leads to unsettled_
                // and the results are not used.
                child.pool_ = pool_;
                child.poolSeen_ = poolSeen_;
                child.boundaryDepth_ = boundaryDepth_;
                for (std::size_t i; (i = next.fetch_add(1)) < putAside_.size();) {
                    PutAside& body = putAside_[i];
                    // The dumper is used again for the next body, so its faults, which were moved
                    // out, its count and its pool mark all start afresh.
                    child.faults_.clear();
                    child.faultsLeftOut_ = 0;
                    child.poolChanged_ = false;
                    child.ListBlock(body.block);
                    body.faults = std::move(child.faults_);
                    body.faultsLeftOut = child.faultsLeftOut_;
                    body.poolChanged = child.poolChanged_;
                }
            } catch (...) {
                // An exception that left a thread's function would end the program, so the first
                // one is kept to be thrown on after the join. Setting next to the end keeps the
                // other threads from taking more bodies.
                const std::lock_guard<std::mutex> hold(failureLock);
                if (!failure) failure = std::current_exception();
                next = putAside_.size();
            }
        };
        std::vector<std::thread> pool;
        // One less, because this thread works too. Both numbers are at least 1 here, so the
        // subtraction cannot wrap.
        const std::size_t extra = std::min<std::size_t>(threads_, putAside_.size()) - 1;
        for (std::size_t t = 0; t < extra; ++t) {
            try {
                pool.emplace_back(work);
            } catch (const std::system_error&) {
                break; // the threads started, and this one, check the bodies
            }
        }
        // This thread takes bodies as well, so the check is finished even when no other thread
        // could be started.
        work();
        for (std::thread& thread : pool)
            thread.join();
        // Only after the joins: the threads use locals of this function, and destroying a thread
        // that has not been joined ends the program.
        if (failure) std::rethrow_exception(failure);
        MergePutAside();
    }

    // The faults in the order a check on one thread finds them: the first MaxFaults kept, the
    // others counted.
    void MergePutAside() {
        // Rebuilds the fault list from empty by passing each fault through Fault again, so the
        // limit falls where it would have fallen in a single walk. With top-level faults A and B,
        // and a body put aside after A (faultsBefore 1) that has fault X, the result is A, X, B.
        std::vector<std::string> top = std::move(faults_);
        const std::size_t topLeftOut = faultsLeftOut_;
        faults_.clear();
        faultsLeftOut_ = 0;
        std::size_t taken = 0; // of the top level's faults, kept or counted
        // Moves top-level faults over until upTo of them are taken. Those past the end of the kept
        // list never had their text stored, so they can only be counted again.
        auto takeTop = [&](std::size_t upTo) {
            for (; taken < upTo; ++taken) {
                if (taken < top.size())
                    Fault(std::move(top[taken]));
                else
                    Faulting();
            }
        };
        for (PutAside& body : putAside_) {
            takeTop(body.faultsBefore);
            for (std::string& fault : body.faults)
                Fault(std::move(fault));
            for (std::size_t i = 0; i < body.faultsLeftOut; ++i)
                Faulting();
            unsettled_ = unsettled_ || body.poolChanged;
        }
        // What the main code found after the last body, including the faults that were only
        // counted.
        takeTop(top.size() + topLeftOut);
        putAside_.clear();
    }

    static bool KnownAction(std::uint8_t c) {
        // Filled once, so that telling whether a code is known is a table read for each action.
        // C++ makes the initialisation of a local static wait for the first thread, which matters
        // because the threads of CheckPutAside come here too.
        static const std::array<bool, 256> known = [] {
            std::array<bool, 256> table{};
            for (unsigned code = 0; code < 256; ++code)
                table[code] = !ActionName(static_cast<std::uint8_t>(code)).empty();
            return table;
        }();
        return known[c];
    }

    static std::string TargetText(std::int64_t target) {
        // A negative offset must not reach the cast, which would turn it into a huge number.
        return target < 0 ? "before the code" : Hex(static_cast<std::size_t>(target));
    }

    static std::string NameOf(std::uint8_t c) {
        const std::string_view name = ActionName(c);
        return name.empty() ? "Unknown_0x" + Hex(c, 2) : std::string(name);
    }

    // An offset that must be a boundary of the block: outside the block it is a fault at once,
    // inside it is checked once the whole block is known.
    void Ends(const Block& block, std::size_t at, std::int64_t offset, Boundary::Kind kind,
              std::vector<Boundary>& boundaries) {
        // The end itself is allowed, since a jump or a block may finish right where the code block
        // does. What passes here can index the boundary marks, except for the end, which
        // CheckBoundaries therefore tests first.
        if (offset < static_cast<std::int64_t>(block.start) ||
            offset > static_cast<std::int64_t>(block.end)) {
            const std::string name = NameOf(static_cast<std::uint8_t>(code_[at]));
            if (kind == Boundary::Target)
                ActionFault(at, name,
                            "target " + TargetText(offset) + " lies outside its code block " +
                                Hex(block.start) + ".." + Hex(block.end));
            else
                ActionFault(at, name,
                            std::string(BlockName(kind)) + " ends at " + TargetText(offset) +
                                ", past the end of its code block " + Hex(block.start) + ".." +
                                Hex(block.end));
            return;
        }
        boundaries.push_back(
            {static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(offset), kind});
    }

    static const char* BlockName(Boundary::Kind kind) {
        switch (kind) {
        case Boundary::WithEnd: return "the With block";
        case Boundary::TryEnd: return "the try block";
        case Boundary::CatchEnd: return "the catch block";
        case Boundary::FinallyEnd: return "the finally block";
        default: return "the target";
        }
    }

    void CheckBoundaries(const Block& block, const std::vector<Boundary>& boundaries) {
        const auto mark = static_cast<std::uint8_t>(block.depth + 1);
        for (const Boundary& b : boundaries) {
            // The end is compared before the marks are read, as it may lie one past the array or
            // be an action of the enclosing block. Asking for this block's own mark also refuses a
            // place inside a nested function, where an action starts but at another depth.
            if (b.offset == block.end || boundaryDepth_[b.offset] == mark) continue;
            const std::string name = NameOf(static_cast<std::uint8_t>(code_[b.at]));
            if (b.kind == Boundary::Target)
                ActionFault(b.at, name, "target " + Hex(b.offset) + " is not an action boundary");
            else
                ActionFault(b.at, name,
                            std::string(BlockName(b.kind)) + " ends at " + Hex(b.offset) +
                                ", which is not an action boundary");
        }
    }

    void CheckRegister(const Block& block, std::size_t at, const char* name, int reg) {
        // Registers count from 0, so with the 4 of the main code r:3 is accepted and r:4 is a
        // fault.
        if (reg >= block.registers)
            ActionFault(at, name,
                        "register " + std::to_string(reg) + " is not below the register count " +
                            std::to_string(block.registers));
    }

    void PushValues(FieldReader& fields, const Block& block, std::size_t at) {
        // A local switch for building the text alone. Once the text is longer than the listing can
        // take, it stops growing, while Listing still answers true, so the line reaches Line and
        // ends the listing there.
        bool listing = Listing();
        std::string text;
        if (listing) text = "Push";
        while (!fields.AtEnd() && !fields.Overrun()) {
            // A line never grows past what the listing may still take.
            if (listing && text.size() > MaxListingBytes - out_.size()) listing = false;
            const std::uint32_t type = fields.U8();
            if (listing) text += ' ';
            switch (static_cast<PushType>(type)) {
            case PushType::String: {
                const std::string_view s = fields.String();
                if (listing) text += "str:" + Quoted(s);
                break;
            }
            case PushType::Float: {
                const std::uint32_t bits = fields.U32();
                if (listing) text += "float:" + Number(std::bit_cast<float>(bits));
                break;
            }
            case PushType::Null:
                if (listing) text += "null";
                break;
            case PushType::Undefined:
                if (listing) text += "undefined";
                break;
            case PushType::Register: {
                const int reg = static_cast<int>(fields.U8());
                // A failed read gives 0, which is not a register the code named, so it is not
                // checked; the overrun is reported by ListActions.
                if (!fields.Overrun()) CheckRegister(block, at, "Push", reg);
                if (listing) text += "r:" + std::to_string(reg);
                break;
            }
            case PushType::Boolean: {
                const std::uint32_t b = fields.U8();
                if (listing) text += b ? "true" : "false";
                break;
            }
            case PushType::Double: {
                // The high word comes first, though each word is little-endian: the bytes 00 00 F0
                // 3F 00 00 00 00 are 0x3FF0000000000000, the double 1.
                const std::uint64_t high = fields.U32();
                const std::uint64_t low = fields.U32();
                if (listing) text += "double:" + Number(std::bit_cast<double>(high << 32 | low));
                break;
            }
            case PushType::Integer: {
                const auto value = static_cast<std::int32_t>(fields.U32());
                if (listing) text += "int:" + std::to_string(value);
                break;
            }
            case PushType::Constant8:
            case PushType::Constant16: {
                const std::uint32_t index =
                    static_cast<PushType>(type) == PushType::Constant8 ? fields.U8() : fields.U16();
                // Leaves the switch only; the loop then ends because of the overrun, and no fault
                // is given for an index that was never read.
                if (fields.Overrun()) break;
                const bool known = CheckPoolIndex(index, at);
                if (listing) {
                    text += "pool[" + std::to_string(index) + "]";
                    // Two bytes of a push can name a very long pool string, so its text is added
                    // only if it could still fit in the listing.
                    if (known && pool_[index].size() <= MaxListingBytes - out_.size())
                        text += ":" + Quoted(pool_[index]);
                }
                break;
            }
            default:
                if (listing) text += "type:" + std::to_string(type);
                ActionFault(at, "Push", "unknown value type " + std::to_string(type));
                if (Listing()) ActionLine(block, at, text);
                // Reading to the end also keeps ListActions from adding a second fault about bytes
                // left after the operands.
                fields.Rest(); // the values after an unknown one cannot be told apart
                return;
            }
        }
        if (Listing()) ActionLine(block, at, text);
    }

    bool CheckPoolIndex(std::uint32_t index, std::size_t at) {
        // A pool with too few strings and no pool at all both end up here; poolSeen_ only chooses
        // the wording, so an empty pool that was defined is not called missing.
        if (index < pool_.size()) return true;
        ActionFault(at, "Push",
                    poolSeen_
                        ? "pool index " + std::to_string(index) + " is not below the pool size " +
                              std::to_string(pool_.size())
                        : "pool index " + std::to_string(index) + " with no constant pool defined");
        return false;
    }

    void PoolStrings(FieldReader& fields, const Block& block, std::size_t at) {
        const std::uint32_t count = fields.U16();
        // The bodies put aside are checked with the pool in force at the end of the top level.
        poolChanged_ = true;
        // A pool defined before the first function does no harm, as the bodies are then checked
        // with it. One that comes after a body was put aside would be applied to that body too,
        // though it was not yet in force there, so the result cannot be kept.
        unsettled_ = unsettled_ || !putAside_.empty();
        // A new pool replaces the old one as a whole. The strings are views into the tag's code,
        // and those read before an overrun stay in the pool.
        pool_.clear();
        poolSeen_ = true;
        std::string text = "ConstantPool " + std::to_string(count) + ":";
        for (std::uint32_t i = 0; i < count && !fields.Overrun(); ++i) {
            const std::string_view s = fields.String();
            if (fields.Overrun()) break;
            pool_.push_back(s);
            if (Listing() && text.size() <= MaxListingBytes - out_.size()) text += " " + Quoted(s);
        }
        if (Listing()) ActionLine(block, at, text);
    }

    std::size_t DefineFunction2(FieldReader& fields, const Block& block, std::size_t at,
                                std::size_t bodyStart) {
        // The fields have to be read in this order, the body size last, after the parameters. The
        // body is not part of the payload but starts right behind it, at bodyStart.
        const std::string_view name = fields.String();
        const std::uint32_t params = fields.U16();
        const int registers = static_cast<int>(fields.U8());
        const std::uint32_t flags = fields.U16();
        std::string paramText;
        for (std::uint32_t i = 0; i < params && !fields.Overrun(); ++i) {
            const int reg = static_cast<int>(fields.U8());
            const std::string_view param = fields.String();
            if (fields.Overrun()) break;
            // Register 0 means that the parameter is not kept in a register, so it needs no check.
            if (reg != 0 && reg >= registers)
                ActionFault(at, "DefineFunction2",
                            "parameter " + Quoted(param, FaultQuote) + " in register " +
                                std::to_string(reg) + " is not below the register count " +
                                std::to_string(registers));
            if (Listing())
                paramText +=
                    (i ? ", " : "") + std::string(param) + (reg ? ":r" + std::to_string(reg) : "");
        }
        const std::uint32_t size = fields.U16();
        const int preloaded = PreloadedRegisters(flags);
        // The preloaded values fill registers 1 up to their number, so the count has to be at
        // least one more: flags 0x0005 fill r:1 and r:2 and need a count of 3 or more.
        if (!fields.Overrun() && preloaded > 0 && registers <= preloaded)
            ActionFault(at, "DefineFunction2",
                        "register count " + std::to_string(registers) + " leaves no room for the " +
                            std::to_string(preloaded) + " registers its preload flags fill");
        if (Listing())
            ActionLine(block, at,
                       "DefineFunction2 " + Quoted(name) + " (" + paramText + ") registers " +
                           std::to_string(registers) + " flags 0x" + Hex(flags) + FlagNames(flags) +
                           " size " + std::to_string(size));
        return FunctionBody(block, at, "DefineFunction2", bodyStart, size, registers,
                            fields.Overrun());
    }

    std::size_t DefineFunction(FieldReader& fields, const Block& block, std::size_t at,
                               std::size_t bodyStart) {
        // Unlike in DefineFunction2 there are no register numbers or flags here, and the body is
        // checked against GlobalRegisters.
        const std::string_view name = fields.String();
        const std::uint32_t params = fields.U16();
        std::string paramText;
        for (std::uint32_t i = 0; i < params && !fields.Overrun(); ++i) {
            const std::string_view param = fields.String();
            if (Listing()) paramText += (i ? ", " : "") + std::string(param);
        }
        const std::uint32_t size = fields.U16();
        if (Listing())
            ActionLine(block, at,
                       "DefineFunction " + Quoted(name) + " (" + paramText + ") size " +
                           std::to_string(size));
        return FunctionBody(block, at, "DefineFunction", bodyStart, size, GlobalRegisters,
                            fields.Overrun());
    }

    // Lists a function's body; answers where the code after the function continues. Bodies
    // nested deeper than MaxFunctionDepth are not examined, so the check needs no more stack
    // than that depth.
    std::size_t FunctionBody(const Block& block, std::size_t at, const char* name,
                             std::size_t bodyStart, std::uint32_t size, int registers,
                             bool headerOverrun) {
        // The size was not read, so no body can be told apart; the walk goes on right after the
        // record, and ListActions reports the overrun.
        if (headerOverrun) return bodyStart;
        std::size_t bodyEnd = bodyStart + size;
        if (bodyEnd > block.end) {
            ActionFault(at, name,
                        "body of " + std::to_string(size) + " bytes overruns its parent by " +
                            std::to_string(bodyEnd - block.end) + " bytes");
            // A body that is too long is cut to its parent's end and still walked, so that its own
            // faults are found and no offset in it leaves the parent.
            bodyEnd = block.end;
        }
        if (block.depth + 1 > MaxFunctionDepth) {
            ActionFault(at, name,
                        "functions are nested more than " + std::to_string(MaxFunctionDepth) +
                            " deep; this body is not examined");
            return bodyEnd;
        }
        // The body is only noted here, and the main code goes on behind it. The number of faults
        // is taken after the overrun fault above, which therefore stays ahead of the body's own.
        if (deferring_ && block.depth == 0) {
            PutAside& body = putAside_.emplace_back();
            body.block = {bodyStart, bodyEnd, registers, 1};
            body.faultsBefore = faults_.size() + faultsLeftOut_;
            return bodyEnd;
        }
        // Recurses through ListBlock with a depth one higher, and so with its own boundary list
        // and mark; the depth test above bounds the recursion.
        ListBlock({bodyStart, bodyEnd, registers, block.depth + 1});
        return bodyEnd;
    }

    // Try: flags, the sizes of the try, catch and finally blocks that follow it, and the
    // catch variable (a name, or a register when flag 4 is set).
    void Try(FieldReader& fields, const Block& block, std::size_t at, std::size_t next,
             std::vector<Boundary>& boundaries) {
        const std::uint32_t flags = fields.U8();
        const std::uint32_t trySize = fields.U16();
        const std::uint32_t catchSize = fields.U16();
        const std::uint32_t finallySize = fields.U16();
        std::string variable;
        // The name or register is read whether or not there is a catch block, because it is part
        // of the record either way.
        if (flags & 4) {
            const int reg = static_cast<int>(fields.U8());
            if (!fields.Overrun()) CheckRegister(block, at, "Try", reg);
            variable = "r:" + std::to_string(reg);
        } else {
            variable = Quoted(fields.String());
        }
        if (Listing())
            ActionLine(block, at,
                       "Try flags 0x" + Hex(flags, 2) + " try " + std::to_string(trySize) +
                           " catch " + std::to_string(catchSize) + " finally " +
                           std::to_string(finallySize) + " variable " + variable);
        if (fields.Overrun()) return;
        // The three blocks lie one behind the other after this action. With next at 0020, a try
        // size of 16 and a catch size of 8, the try block ends at 0030 and the catch block at
        // 0038.
        const std::int64_t tryEnd = static_cast<std::int64_t>(next) + trySize;
        const std::int64_t catchEnd = tryEnd + catchSize;
        Ends(block, at, tryEnd, Boundary::TryEnd, boundaries);
        // A catch block of no bytes ends where the try block does, so it is left out unless its
        // flag says that it is there; the finally block is treated likewise.
        if (catchSize > 0 || (flags & 1)) Ends(block, at, catchEnd, Boundary::CatchEnd, boundaries);
        if (finallySize > 0 || (flags & 2))
            Ends(block, at, catchEnd + finallySize, Boundary::FinallyEnd, boundaries);
    }

    static std::string FlagNames(std::uint32_t flags) {
        static constexpr std::pair<std::uint32_t, std::string_view> names[] = {
            {0x0001, "PreloadThis"},       {0x0002, "SuppressThis"},  {0x0004, "PreloadArguments"},
            {0x0008, "SuppressArguments"}, {0x0010, "PreloadSuper"},  {0x0020, "SuppressSuper"},
            {0x0040, "PreloadRoot"},       {0x0080, "PreloadParent"}, {0x0100, "PreloadGlobal"},
        };
        // Flags 0x0005 give PreloadThis|PreloadArguments with a space in front. Bits outside the
        // table are not named, but the number printed before the names shows them.
        std::string text;
        for (const auto& [bit, name] : names)
            if (flags & bit) text += (text.empty() ? "" : "|") + std::string(name);
        return text.empty() ? "" : " " + text;
    }

    static std::string Operands(Action action, FieldReader& fields) {
        switch (action) {
        case Action::GotoFrame: return " frame " + std::to_string(fields.U16());
        case Action::GetURL: {
            // Read in a statement of its own: the order in which the operands of + are evaluated
            // is not fixed, and the two strings could otherwise change places. WaitForFrame below
            // does the same.
            const std::string url = Quoted(fields.String());
            return " " + url + " " + Quoted(fields.String());
        }
        case Action::WaitForFrame: {
            const std::string frame = std::to_string(fields.U16());
            return " frame " + frame + " skip " + std::to_string(fields.U8());
        }
        case Action::SetTarget:
        case Action::GoToLabel: return " " + Quoted(fields.String());
        case Action::WaitForFrame2: return " skip " + std::to_string(fields.U8());
        case Action::GetURL2: return " method " + std::to_string(fields.U8());
        case Action::GotoFrame2: {
            const std::uint32_t flags = fields.U8();
            std::string text = (flags & 1) ? " play" : " stop";
            // The bias is in the record only when flag 2 is set, so reading it without the flag
            // would be an overrun.
            if (flags & 2) text += " bias " + std::to_string(fields.U16());
            return text;
        }
        default: {
            // Operands not decoded here are shown as bytes.
            std::string text;
            while (!fields.AtEnd())
                text += " " + Hex(fields.U8(), 2);
            return text;
        }
        }
    }

    // The same reads as Operands, without the text.
    static void SkipOperands(Action action, FieldReader& fields) {
        // Must be kept in step with Operands: ListActions judges overrun and leftover bytes by
        // what was read, so a difference would make a check and a listing find different faults.
        switch (action) {
        case Action::GotoFrame: fields.U16(); break;
        case Action::GetURL:
            fields.String();
            fields.String();
            break;
        case Action::WaitForFrame:
            fields.U16();
            fields.U8();
            break;
        case Action::SetTarget:
        case Action::GoToLabel: fields.String(); break;
        case Action::WaitForFrame2:
        case Action::GetURL2: fields.U8(); break;
        case Action::GotoFrame2:
            if (fields.U8() & 2) fields.U16();
            break;
        default: fields.Rest(); break;
        }
    }

    // One action's line, indented by its function depth, built in place.
    void ActionLine(const Block& block, std::size_t at, std::string_view text) {
        // snprintf answers the length it needed, and that many bytes are then taken from head. The
        // indent grows with depth, so a larger MaxFunctionDepth may need a larger buffer.
        char head[160];
        const int indent = 2 + 2 * block.depth;
        const int n = std::snprintf(head, sizeof head, "%*s%04zX ", indent, "", at);
        std::string line;
        line.reserve(static_cast<std::size_t>(n) + text.size());
        line.append(head, static_cast<std::size_t>(n));
        line += text;
        Line(line);
    }

    void ActionFault(std::size_t at, const std::string& name, const std::string& text) {
        if (Faulting()) faults_.push_back(ActionFaultText(at, name, text));
    }
    // Apart from ActionFault, so that a caller which has already asked Faulting can build the text
    // without asking again.
    std::string ActionFaultText(std::size_t at, const std::string& name, const std::string& text) {
        return where_ + ", action " + Hex(at) + " " + name + ": " + text;
    }

    bool listing_;
    std::string out_;
    std::vector<std::string> faults_;
    // Together with the size of faults_ this gives the number of faults found so far, which
    // PutAside uses as a position.
    std::size_t faultsLeftOut_ = 0;
    bool stopped_ = false;
    std::uint32_t shownFrames_ = 0;
    std::vector<bool> defined_; // character ids defined so far
    std::string_view code_;     // data of the DoAction being listed
    std::string where_;         // that tag, for fault messages
    std::vector<std::uint8_t> boundaryStore_;
    // In a dumper made by CheckPutAside this points into the parent's array, which must live until
    // the threads are joined.
    std::uint8_t* boundaryDepth_ = nullptr; // boundaryStore_'s, or a parent's (CheckPutAside)
    unsigned threads_;
    bool deferring_ = false; // top-level bodies are put aside (putAside_)
    std::vector<PutAside> putAside_;
    // Read only in the dumpers of CheckPutAside, which clear it before each body.
    bool poolChanged_ = false; // a ConstantPool was met
    bool unsettled_ = false;
    std::deque<std::vector<Boundary>> boundaryLists_; // by depth, see ListBlock
    // Views into the code being walked; a child's copy of the list shares the same bytes.
    std::vector<std::string_view> pool_;
    bool poolSeen_ = false;
    // The offset just past the end byte; npos until the main code meets one.
    std::size_t endOfActions_ = std::string_view::npos;
};

} // namespace

MovieReport DumpMovie(std::string_view file) {
    // A listing is written in code order as the walk goes, so this runs on one thread.
    return MovieDumper(true).Run(file);
}

std::vector<std::string> VerifyMovie(std::string_view file) {
    return MovieDumper(false).Run(file).faults;
}

std::vector<std::string> VerifyMovie(std::string_view file, std::string_view body,
                                     unsigned threads) {
    MovieDumper dumper(false, threads);
    MovieReport report = dumper.Run(file, body);
    // The second run uses a fresh dumper with one thread, which puts nothing aside and so cannot
    // be unsettled. The faults of the first run are dropped, so such a movie costs two checks.
    if (dumper.Unsettled()) return MovieDumper(false).Run(file, body).faults;
    return std::move(report.faults);
}

} // namespace velkaro::swf
