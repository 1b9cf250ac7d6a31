// The two encodings a source may be in: UTF-8, checked strictly, and Windows-1252.
#include "compiler/Compile.h"

namespace velkaro {

namespace {

// Windows-1252 characters of the bytes 0x80 to 0x9F; 0 where the code page has none (the byte
// then stands for the control character of its value).
constexpr char16_t High1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                   0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The longest form written here is three bytes, so c must not exceed U+FFFF. The characters of
// Windows-1252 end at 0x2122, well inside that. 0x20AC, for example, becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

// The state lives in the object, so a character may be split between two calls: pending_ counts
// the continuation bytes still due, and low_ and high_ bound the next one. After a bad byte all
// further input is ignored.
void Utf8Check::Feed(std::string_view bytes) {
    for (char ch : bytes) {
        if (!valid_) return;
        const auto c = static_cast<unsigned char>(ch);
        if (pending_ > 0) {
            if (c < low_ || c > high_) {
                valid_ = false;
                return;
            }
            // Only the byte right after the lead can have a narrowed range; the later ones may be
            // anything from 0x80 to 0xBF.
            --pending_;
            low_ = 0x80;
            high_ = 0xBF;
            continue;
        }
        if (c < 0x80) continue;
        low_ = 0x80;
        high_ = 0xBF;
        // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so they fall through to the
        // refusal below, as does a stray continuation byte.
        if (c >= 0xC2 && c <= 0xDF) {
            pending_ = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            pending_ = 2;
            if (c == 0xE0) low_ = 0xA0;  // no overlong form
            if (c == 0xED) high_ = 0x9F; // no surrogate
        } else if (c >= 0xF0 && c <= 0xF4) {
            pending_ = 3;
            if (c == 0xF0) low_ = 0x90;  // no overlong form
            if (c == 0xF4) high_ = 0x8F; // nothing above U+10FFFF
        } else {
            valid_ = false;
        }
    }
}

bool IsUtf8(std::string_view text) {
    Utf8Check check;
    check.Feed(text);
    return check.Valid();
}

char32_t Windows1252Character(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0 && High1252[byte - 0x80] != 0) return High1252[byte - 0x80];
    return byte;
}

std::optional<unsigned char> Windows1252Byte(char32_t c) {
    // Here the character's number is its byte. U+0080 to U+009F must go through the search
    // instead: U+0081 is found at byte 0x81, which has no table entry, but U+0080 has no byte,
    // since 0x80 is taken by 0x20AC.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
    for (int byte = 0x80; byte < 0xA0; ++byte)
        if (Windows1252Character(static_cast<unsigned char>(byte)) == c)
            return static_cast<unsigned char>(byte);
    return std::nullopt;
}

std::optional<std::string> Utf8ToWindows1252(std::string_view text) {
    // The loop reads continuation bytes without testing for the end of the text, so it depends on
    // malformed input being refused first.
    if (!IsUtf8(text)) return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i++]);
        const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        // The shift leaves the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three
        // further bytes. E2 82 AC gives 2, then 0x82, then 0x20AC, which is byte 0x80.
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 0; k < extra; ++k)
            c = c << 6 | (static_cast<unsigned char>(text[i++]) & 0x3F);
        const std::optional<unsigned char> byte = Windows1252Byte(c);
        if (!byte) return std::nullopt;
        bytes += static_cast<char>(*byte);
    }
    return bytes;
}

std::string Windows1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        AppendUtf8(out, Windows1252Character(static_cast<unsigned char>(c)));
    return out;
}

} // namespace velkaro
