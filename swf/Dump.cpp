#include "swf/Dump.h"

#include "swf/Actions.h"
#include "swf/Inflate.h"
#include "swf/Movie.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <set>
#include <utility>

namespace velkaro::swf {

namespace {

// Registers a function without its own register count (the main code, DefineFunction) can use.
constexpr int GlobalRegisters = 4;

std::string_view TagName(int code) {
    static constexpr std::pair<int, std::string_view> names[] = {
        {0, "End"},
        {1, "ShowFrame"},
        {2, "DefineShape"},
        {4, "PlaceObject"},
        {5, "RemoveObject"},
        {6, "DefineBits"},
        {7, "DefineButton"},
        {8, "JPEGTables"},
        {9, "SetBackgroundColor"},
        {10, "DefineFont"},
        {11, "DefineText"},
        {12, "DoAction"},
        {13, "DefineFontInfo"},
        {14, "DefineSound"},
        {15, "StartSound"},
        {17, "DefineButtonSound"},
        {18, "SoundStreamHead"},
        {19, "SoundStreamBlock"},
        {20, "DefineBitsLossless"},
        {21, "DefineBitsJPEG2"},
        {22, "DefineShape2"},
        {23, "DefineButtonCxform"},
        {24, "Protect"},
        {26, "PlaceObject2"},
        {28, "RemoveObject2"},
        {32, "DefineShape3"},
        {33, "DefineText2"},
        {34, "DefineButton2"},
        {35, "DefineBitsJPEG3"},
        {36, "DefineBitsLossless2"},
        {37, "DefineEditText"},
        {39, "DefineSprite"},
        {43, "FrameLabel"},
        {45, "SoundStreamHead2"},
        {46, "DefineMorphShape"},
        {48, "DefineFont2"},
        {56, "ExportAssets"},
        {57, "ImportAssets"},
        {58, "EnableDebugger"},
        {59, "DoInitAction"},
        {60, "DefineVideoStream"},
        {61, "VideoFrame"},
        {62, "DefineFontInfo2"},
        {64, "EnableDebugger2"},
        {65, "ScriptLimits"},
        {66, "SetTabIndex"},
        {69, "FileAttributes"},
        {70, "PlaceObject3"},
        {71, "ImportAssets2"},
        {73, "DefineFontAlignZones"},
        {74, "CSMTextSettings"},
        {75, "DefineFont3"},
        {76, "SymbolClass"},
        {77, "Metadata"},
        {78, "DefineScalingGrid"},
        {82, "DoABC"},
        {83, "DefineShape4"},
        {84, "DefineMorphShape2"},
        {86, "DefineSceneAndFrameLabelData"},
        {87, "DefineBinaryData"},
        {88, "DefineFontName"},
        {89, "StartSound2"},
        {90, "DefineBitsJPEG4"},
        {91, "DefineFont4"},
    };
    for (const auto& [c, name] : names)
        if (c == code) return name;
    return "Unknown";
}

std::string Hex(std::size_t value, int digits = 4) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*zX", digits, value);
    return buffer;
}

std::string Quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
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
    return out + '"';
}

std::string Number(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Reads the operands of one record; an attempt to read past its end marks it overrun.
class FieldReader {
  public:
    explicit FieldReader(std::string_view data) : data_(data) {}

    std::uint32_t U8() { return Take(1) ? Byte(pos_ - 1) : 0; }
    std::uint32_t U16() { return Take(2) ? Byte(pos_ - 2) | Byte(pos_ - 1) << 8 : 0; }
    std::uint32_t U32() {
        if (!Take(4)) return 0;
        return Byte(pos_ - 4) | Byte(pos_ - 3) << 8 | Byte(pos_ - 2) << 16 | Byte(pos_ - 1) << 24;
    }
    // A zero-terminated string.
    std::string_view String() {
        const std::size_t zero = overrun_ ? std::string_view::npos : data_.find('\0', pos_);
        if (zero == std::string_view::npos) {
            overrun_ = true;
            return {};
        }
        const std::string_view s = data_.substr(pos_, zero - pos_);
        pos_ = zero + 1;
        return s;
    }

    bool Overrun() const { return overrun_; }
    bool AtEnd() const { return pos_ >= data_.size(); }
    std::size_t Position() const { return pos_; }
    std::size_t Left() const { return data_.size() - pos_; }

  private:
    bool Take(std::size_t n) {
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
        if (bits == 0) return 0;
        const std::uint32_t sign = 1u << (bits - 1);
        return static_cast<std::int32_t>((value ^ sign) - sign);
    }
    std::size_t BytesUsed() const { return (bit_ + 7) / 8; }
    bool Overrun() const { return overrun_; }

  private:
    std::string_view data_;
    std::size_t bit_ = 0;
    bool overrun_ = false;
};

// One code block being listed: the main code of a DoAction or a function body.
struct Block {
    std::size_t start;
    std::size_t end;
    int registers; // registers the code may use: 0 .. registers - 1
    int depth;     // nesting depth of function bodies
};

struct Branch {
    std::size_t at;     // offset of the branch action
    std::size_t target; // offset it goes to, or npos when before the data
    std::string_view name;
};

class MovieDumper {
  public:
    MovieReport Run(std::string_view file) {
        const std::string body = Header(file);
        if (!stopped_) Body(body);
        return {std::move(out_), std::move(faults_)};
    }

  private:
    void Line(std::string_view text) {
        out_ += text;
        out_ += '\n';
    }
    void Fault(std::string text) { faults_.push_back(std::move(text)); }

    // The header; answers the uncompressed body (everything after the 8 header bytes).
    std::string Header(std::string_view file) {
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
        const std::string_view stream = file.substr(8);
        InflateResult inflated = ZlibInflate(stream);
        Line("zlib stream of " + std::to_string(stream.size()) + " bytes, body of " +
             std::to_string(inflated.data.size()) + " bytes");
        if (!inflated.Ok())
            Fault("zlib stream: " + inflated.error);
        else if (inflated.consumed != stream.size())
            Fault(std::to_string(stream.size() - inflated.consumed) +
                  " bytes follow the zlib stream");
        if (inflated.Ok() && declared != inflated.data.size() + 8)
            Fault("file length field says " + std::to_string(declared) +
                  " but the uncompressed body gives " + std::to_string(inflated.data.size() + 8));
        return std::move(inflated.data);
    }

    void Body(std::string_view body) {
        BitFieldReader bits(body);
        const int nbits = static_cast<int>(bits.Unsigned(5));
        const std::int32_t xmin = bits.Signed(nbits), xmax = bits.Signed(nbits);
        const std::int32_t ymin = bits.Signed(nbits), ymax = bits.Signed(nbits);
        FieldReader fields(body.substr(std::min(bits.BytesUsed(), body.size())));
        const std::uint32_t rate = fields.U16();
        const std::uint32_t frames = fields.U16();
        if (bits.Overrun() || fields.Overrun()) {
            Fault("body of " + std::to_string(body.size()) + " bytes ends inside the movie header");
            return;
        }
        Line("frame " + std::to_string(xmin) + ".." + std::to_string(xmax) + " x " +
             std::to_string(ymin) + ".." + std::to_string(ymax) + " twips (" +
             Number((xmax - xmin) / 20.0) + " x " + Number((ymax - ymin) / 20.0) + " px, " +
             std::to_string(nbits) + "-bit fields)");
        Line("frame rate " + Number((rate >> 8) + (rate & 0xFF) / 256.0) + ", frame count " +
             std::to_string(frames));
        Tags(body, bits.BytesUsed() + fields.Position());
    }

    void Tags(std::string_view body, std::size_t pos) {
        bool ended = false;
        while (pos < body.size() && !ended) {
            const std::size_t at = pos;
            FieldReader header(body.substr(pos));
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
        auto expectLength = [&](std::size_t n) {
            if (data.size() != n)
                Fault(where + ": length " + std::to_string(data.size()) + " where " +
                      std::to_string(n) + " is expected");
        };
        switch (code) {
        case tag::End:
        case tag::ShowFrame: expectLength(0); break;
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
        case tag::DefineBitsLossless:
        case tag::DefineBitsLossless2: LosslessBitmap(code, data, where); break;
        case tag::DefineBitsJPEG2: JpegImage(data, where); break;
        case tag::DefineFont3: DeviceFont(data, where); break;
        default: break;
        }
    }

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
            if (fields.Overrun()) break;
            Line("  id " + std::to_string(id) + " " + Quoted(name));
            if (!characters_.contains(id))
                Fault(where + ": export " + Quoted(name) + " names character " +
                      std::to_string(id) + ", which no tag before it defines");
        }
        if (fields.Overrun())
            Fault(where + ": the export entries overrun the tag");
        else if (!fields.AtEnd())
            Fault(where + ": " + std::to_string(fields.Left()) + " bytes follow the exports");
    }

    // A character definition's id: listed with the rest of its fields; each id is defined once.
    void Character(std::uint32_t id, const std::string& where) {
        if (!characters_.insert(id).second)
            Fault(where + ": character " + std::to_string(id) + " is already defined");
    }

    // DefineBitsLossless(2): id, format, width, height, the colour count of a colour-mapped
    // bitmap, then a zlib stream that must inflate to exactly the pixels the fields announce.
    void LosslessBitmap(int code, std::string_view data, const std::string& where) {
        FieldReader fields(data);
        const std::uint32_t id = fields.U16();
        const std::uint32_t format = fields.U8();
        const std::uint64_t width = fields.U16();
        const std::uint64_t height = fields.U16();
        const std::uint64_t colours = format == 3 ? fields.U8() + 1 : 0;
        if (fields.Overrun()) {
            Fault(where + ": the bitmap's fields overrun the tag");
            return;
        }
        const std::uint64_t colourBytes = code == tag::DefineBitsLossless2 ? 4 : 3;
        std::uint64_t expected = 0;
        std::string kind;
        if (format == 3) {
            expected = colours * colourBytes + ((width + 3) & ~std::uint64_t{3}) * height;
            kind = "8-bit colour-mapped, " + std::to_string(colours) + " colours";
        } else if (format == 4) {
            expected = ((width * 2 + 3) & ~std::uint64_t{3}) * height;
            kind = "15-bit";
        } else if (format == 5) {
            expected = width * height * 4;
            kind = "32-bit";
        }
        Line("  id " + std::to_string(id) + ", " + std::to_string(width) + " x " +
             std::to_string(height) + ", format " + std::to_string(format) +
             (kind.empty() ? "" : " (" + kind + ")"));
        Character(id, where);
        if (kind.empty()) {
            Fault(where + ": unknown bitmap format " + std::to_string(format));
            return;
        }
        const std::string_view stream = data.substr(fields.Position());
        // One byte beyond the announced size tells a stream that gives too much.
        const auto limit =
            static_cast<std::size_t>(std::min<std::uint64_t>(expected + 1, std::uint64_t{1} << 28));
        const InflateResult pixels = ZlibInflate(stream, limit);
        Line("  zlib stream of " + std::to_string(stream.size()) + " bytes, " +
             std::to_string(pixels.data.size()) + " bytes of pixels");
        if (!pixels.Ok() && pixels.data.size() < limit)
            Fault(where + ": bitmap zlib stream: " + pixels.error);
        else if (!pixels.Ok())
            Fault(where + ": the bitmap's zlib stream gives more than " +
                  std::to_string(limit - 1) + " bytes where its fields announce " +
                  std::to_string(expected));
        else if (pixels.data.size() != expected)
            Fault(where + ": the bitmap's zlib stream gives " + std::to_string(pixels.data.size()) +
                  " bytes where its fields announce " + std::to_string(expected));
        else if (pixels.consumed != stream.size())
            Fault(where + ": " + std::to_string(stream.size() - pixels.consumed) +
                  " bytes follow the bitmap's zlib stream");
    }

    // DefineBitsJPEG2: id, then a JPEG (PNG and GIF files are accepted there too).
    void JpegImage(std::string_view data, const std::string& where) {
        FieldReader fields(data);
        const std::uint32_t id = fields.U16();
        if (fields.Overrun()) {
            Fault(where + ": the image's id overruns the tag");
            return;
        }
        const std::string_view image = data.substr(2);
        const bool jpeg = image.starts_with("\xFF\xD8") || image.starts_with("\xFF\xD9\xFF\xD8");
        const bool png = image.starts_with("\x89PNG\r\n\x1A\n");
        const bool gif = image.starts_with("GIF87a") || image.starts_with("GIF89a");
        Line("  id " + std::to_string(id) + ", " + std::to_string(image.size()) + " bytes of " +
             (jpeg  ? "JPEG"
              : png ? "PNG"
              : gif ? "GIF"
                    : "unknown data"));
        Character(id, where);
        if (!jpeg && !png && !gif) Fault(where + ": the image is neither JPEG, PNG nor GIF");
    }

    // DefineFont3: id, flags, language, the name with its length byte, the glyph count; a font
    // without glyphs and without layout ends there.
    void DeviceFont(std::string_view data, const std::string& where) {
        FieldReader fields(data);
        const std::uint32_t id = fields.U16();
        const std::uint32_t flags = fields.U8();
        const std::uint32_t language = fields.U8();
        const std::uint32_t nameLength = fields.U8();
        const std::size_t nameAt = fields.Position();
        for (std::uint32_t i = 0; i < nameLength; ++i)
            fields.U8();
        const std::uint32_t glyphs = fields.U16();
        if (fields.Overrun()) {
            Fault(where + ": the font's fields overrun the tag");
            return;
        }
        Line("  id " + std::to_string(id) + ", font " + Quoted(data.substr(nameAt, nameLength)) +
             ", flags 0x" + Hex(flags, 2) + ", language " + std::to_string(language) + ", " +
             std::to_string(glyphs) + " glyphs");
        Character(id, where);
        if (glyphs == 0 && !(flags & 0x80) && !fields.AtEnd())
            Fault(where + ": " + std::to_string(fields.Left()) +
                  " bytes follow the font's glyph count of 0");
    }

    void DoAction(std::string_view data, const std::string& where) {
        code_ = data;
        where_ = where;
        pool_.clear();
        poolSeen_ = false;
        endOfActions_ = std::string_view::npos;
        if (!ListBlock({0, data.size(), GlobalRegisters, 0})) return;
        if (endOfActions_ == std::string_view::npos) {
            Fault(where + ": the actions do not end with the end-of-actions byte 00");
        } else if (endOfActions_ < data.size()) {
            Fault(where + ": " + std::to_string(data.size() - endOfActions_) +
                  " bytes follow the end-of-actions byte");
        }
    }

    // Lists the actions of a block and checks them; false when an action overran the block.
    // The main code (depth 0) ends at its end-of-actions byte, whose end goes to endOfActions_.
    bool ListBlock(const Block& block) {
        std::vector<std::size_t> boundaries;
        std::vector<Branch> branches;
        std::size_t p = block.start;
        while (p < block.end) {
            boundaries.push_back(p);
            const std::size_t at = p;
            const auto c = static_cast<std::uint8_t>(code_[p]);
            const std::string name = NameOf(c);
            if (c < 0x80) {
                ActionLine(block, at, name);
                if (ActionName(c).empty()) ActionFault(at, name, "unknown action code");
                ++p;
                if (c == 0 && block.depth == 0) {
                    endOfActions_ = p;
                    break;
                }
                continue;
            }
            if (block.end - p < 3) {
                ActionLine(block, at, name);
                ActionFault(at, name, "the length field is cut off by the end of the block");
                return false;
            }
            const std::size_t n = static_cast<std::uint8_t>(code_[p + 1]) |
                                  static_cast<std::size_t>(static_cast<std::uint8_t>(code_[p + 2]))
                                      << 8;
            if (n > block.end - p - 3) {
                ActionLine(block, at, name + " (length " + std::to_string(n) + ")");
                ActionFault(at, name,
                            "payload length " + std::to_string(n) + " overruns its block by " +
                                std::to_string(n - (block.end - p - 3)) + " bytes");
                return false;
            }
            p += 3 + n;
            FieldReader fields(code_.substr(at + 3, n));
            switch (static_cast<Action>(c)) {
            case Action::Jump:
            case Action::If: {
                const auto offset = static_cast<std::int16_t>(fields.U16());
                const std::int64_t target = static_cast<std::int64_t>(p) + offset;
                const std::size_t t =
                    target < 0 ? std::string_view::npos : static_cast<std::size_t>(target);
                branches.push_back({at, t, ActionName(c)});
                ActionLine(block, at,
                           name + " -> " + TargetText(t) + " (offset " + std::to_string(offset) +
                               ")");
                break;
            }
            case Action::Push: ActionLine(block, at, name + PushValues(fields, block, at)); break;
            case Action::StoreRegister: {
                const int reg = static_cast<int>(fields.U8());
                CheckRegister(block, at, name, reg);
                ActionLine(block, at, name + " r:" + std::to_string(reg));
                break;
            }
            case Action::ConstantPool: ActionLine(block, at, name + PoolStrings(fields)); break;
            case Action::DefineFunction2: p = DefineFunction2(fields, block, at, p); break;
            case Action::DefineFunction: p = DefineFunction(fields, block, at, p); break;
            default: ActionLine(block, at, name + Operands(static_cast<Action>(c), fields)); break;
            }
            if (fields.Overrun()) {
                ActionFault(at, name,
                            "the operands overrun the payload of " + std::to_string(n) + " bytes");
            } else if (!fields.AtEnd()) {
                ActionFault(at, name,
                            std::to_string(fields.Left()) +
                                " payload bytes are left after the operands");
            }
        }
        CheckBranches(block, boundaries, branches);
        return true;
    }

    static std::string TargetText(std::size_t target) {
        return target == std::string_view::npos ? "before the code" : Hex(target);
    }

    static std::string NameOf(std::uint8_t c) {
        const std::string_view name = ActionName(c);
        return name.empty() ? "Unknown_0x" + Hex(c, 2) : std::string(name);
    }

    void CheckBranches(const Block& block, const std::vector<std::size_t>& boundaries,
                       const std::vector<Branch>& branches) {
        for (const Branch& b : branches) {
            const std::string target = TargetText(b.target);
            if (b.target == std::string_view::npos || b.target < block.start ||
                b.target > block.end) {
                ActionFault(b.at, std::string(b.name),
                            "target " + target + " lies outside its code block " +
                                Hex(block.start) + ".." + Hex(block.end));
            } else if (b.target != block.end &&
                       !std::binary_search(boundaries.begin(), boundaries.end(), b.target)) {
                ActionFault(b.at, std::string(b.name),
                            "target " + target + " is not an action boundary");
            }
        }
    }

    void CheckRegister(const Block& block, std::size_t at, const std::string& name, int reg) {
        if (reg >= block.registers)
            ActionFault(at, name,
                        "register " + std::to_string(reg) + " is not below the register count " +
                            std::to_string(block.registers));
    }

    std::string PushValues(FieldReader& fields, const Block& block, std::size_t at) {
        std::string text;
        while (!fields.AtEnd() && !fields.Overrun()) {
            const std::uint32_t type = fields.U8();
            text += ' ';
            switch (static_cast<PushType>(type)) {
            case PushType::String: text += "str:" + Quoted(fields.String()); break;
            case PushType::Float:
                text += "float:" + Number(std::bit_cast<float>(fields.U32()));
                break;
            case PushType::Null: text += "null"; break;
            case PushType::Undefined: text += "undefined"; break;
            case PushType::Register: {
                const int reg = static_cast<int>(fields.U8());
                CheckRegister(block, at, "Push", reg);
                text += "r:" + std::to_string(reg);
                break;
            }
            case PushType::Boolean: text += fields.U8() ? "true" : "false"; break;
            case PushType::Double: {
                const std::uint64_t high = fields.U32();
                const std::uint64_t low = fields.U32();
                text += "double:" + Number(std::bit_cast<double>(high << 32 | low));
                break;
            }
            case PushType::Integer:
                text += "int:" + std::to_string(static_cast<std::int32_t>(fields.U32()));
                break;
            case PushType::Constant8: text += PoolValue(fields.U8(), at); break;
            case PushType::Constant16: text += PoolValue(fields.U16(), at); break;
            default:
                text += "type:" + std::to_string(type);
                ActionFault(at, "Push", "unknown value type " + std::to_string(type));
                return text;
            }
        }
        return text;
    }

    std::string PoolValue(std::uint32_t index, std::size_t at) {
        const std::string text = "pool[" + std::to_string(index) + "]";
        if (index < pool_.size()) return text + ":" + Quoted(pool_[index]);
        ActionFault(at, "Push",
                    poolSeen_
                        ? "pool index " + std::to_string(index) + " is not below the pool size " +
                              std::to_string(pool_.size())
                        : "pool index " + std::to_string(index) + " with no constant pool defined");
        return text;
    }

    std::string PoolStrings(FieldReader& fields) {
        const std::uint32_t count = fields.U16();
        pool_.clear();
        poolSeen_ = true;
        std::string text = " " + std::to_string(count) + ":";
        for (std::uint32_t i = 0; i < count && !fields.Overrun(); ++i) {
            const std::string_view s = fields.String();
            if (fields.Overrun()) break;
            pool_.emplace_back(s);
            text += " " + Quoted(s);
        }
        return text;
    }

    std::size_t DefineFunction2(FieldReader& fields, const Block& block, std::size_t at,
                                std::size_t bodyStart) {
        const std::string_view name = fields.String();
        const std::uint32_t params = fields.U16();
        const int registers = static_cast<int>(fields.U8());
        const std::uint32_t flags = fields.U16();
        std::string paramText;
        for (std::uint32_t i = 0; i < params && !fields.Overrun(); ++i) {
            const int reg = static_cast<int>(fields.U8());
            const std::string_view param = fields.String();
            if (fields.Overrun()) break;
            if (reg != 0 && reg >= registers)
                ActionFault(at, "DefineFunction2",
                            "parameter " + Quoted(param) + " in register " + std::to_string(reg) +
                                " is not below the register count " + std::to_string(registers));
            paramText +=
                (i ? ", " : "") + std::string(param) + (reg ? ":r" + std::to_string(reg) : "");
        }
        const std::uint32_t size = fields.U16();
        ActionLine(block, at,
                   "DefineFunction2 " + Quoted(name) + " (" + paramText + ") registers " +
                       std::to_string(registers) + " flags 0x" + Hex(flags) + FlagNames(flags) +
                       " size " + std::to_string(size));
        return FunctionBody(block, at, "DefineFunction2", bodyStart, size, registers,
                            fields.Overrun());
    }

    std::size_t DefineFunction(FieldReader& fields, const Block& block, std::size_t at,
                               std::size_t bodyStart) {
        const std::string_view name = fields.String();
        const std::uint32_t params = fields.U16();
        std::string paramText;
        for (std::uint32_t i = 0; i < params && !fields.Overrun(); ++i) {
            const std::string_view param = fields.String();
            paramText += (i ? ", " : "") + std::string(param);
        }
        const std::uint32_t size = fields.U16();
        ActionLine(block, at,
                   "DefineFunction " + Quoted(name) + " (" + paramText + ") size " +
                       std::to_string(size));
        return FunctionBody(block, at, "DefineFunction", bodyStart, size, GlobalRegisters,
                            fields.Overrun());
    }

    // Lists a function's body; answers where the code after the function continues.
    std::size_t FunctionBody(const Block& block, std::size_t at, const char* name,
                             std::size_t bodyStart, std::uint32_t size, int registers,
                             bool headerOverrun) {
        if (headerOverrun) return bodyStart;
        std::size_t bodyEnd = bodyStart + size;
        if (bodyEnd > block.end) {
            ActionFault(at, name,
                        "body of " + std::to_string(size) + " bytes overruns its parent by " +
                            std::to_string(bodyEnd - block.end) + " bytes");
            bodyEnd = block.end;
        }
        ListBlock({bodyStart, bodyEnd, registers, block.depth + 1});
        return bodyEnd;
    }

    static std::string FlagNames(std::uint32_t flags) {
        static constexpr std::pair<std::uint32_t, std::string_view> names[] = {
            {0x0001, "PreloadThis"},       {0x0002, "SuppressThis"},  {0x0004, "PreloadArguments"},
            {0x0008, "SuppressArguments"}, {0x0010, "PreloadSuper"},  {0x0020, "SuppressSuper"},
            {0x0040, "PreloadRoot"},       {0x0080, "PreloadParent"}, {0x0100, "PreloadGlobal"},
        };
        std::string text;
        for (const auto& [bit, name] : names)
            if (flags & bit) text += (text.empty() ? "" : "|") + std::string(name);
        return text.empty() ? "" : " " + text;
    }

    static std::string Operands(Action action, FieldReader& fields) {
        switch (action) {
        case Action::GotoFrame: return " frame " + std::to_string(fields.U16());
        case Action::GetURL: {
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
        case Action::With: return " size " + std::to_string(fields.U16());
        case Action::GetURL2: return " method " + std::to_string(fields.U8());
        case Action::GotoFrame2: {
            const std::uint32_t flags = fields.U8();
            std::string text = (flags & 1) ? " play" : " stop";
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

    void ActionLine(const Block& block, std::size_t at, const std::string& text) {
        Line(std::string(2 + 2 * static_cast<std::size_t>(block.depth), ' ') + Hex(at) + " " +
             text);
    }

    void ActionFault(std::size_t at, const std::string& name, const std::string& text) {
        Fault(where_ + ", action " + Hex(at) + " " + name + ": " + text);
    }

    std::string out_;
    std::vector<std::string> faults_;
    bool stopped_ = false;
    std::set<std::uint32_t> characters_; // ids defined by the tags read so far
    std::string_view code_;              // data of the DoAction being listed
    std::string where_;                  // that tag, for fault messages
    std::vector<std::string> pool_;
    bool poolSeen_ = false;
    std::size_t endOfActions_ = std::string_view::npos;
};

} // namespace

MovieReport DumpMovie(std::string_view file) {
    return MovieDumper().Run(file);
}

} // namespace velkaro::swf
