// Reading compiled movies in the tests, with zlib as the inflater and a header walk of our own
// (apart from the product's): little-endian fields, the body of a "CWS" file, its tags and its
// DoAction tag's data.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velkaro::test {

inline unsigned U16At(std::string_view bytes, std::size_t at) {
    const unsigned low = static_cast<unsigned char>(bytes.at(at));
    const unsigned high = static_cast<unsigned char>(bytes.at(at + 1));
    return low | high << 8;
}

inline std::uint32_t U32At(std::string_view bytes, std::size_t at) {
    return U16At(bytes, at) | static_cast<std::uint32_t>(U16At(bytes, at + 2)) << 16;
}

// A zlib stream uncompressed (up to 1 MiB).
inline std::string Uncompressed(std::string_view stream) {
    std::string out(1 << 20, '\0');
    uLongf size = out.size();
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                         reinterpret_cast<const Bytef*>(stream.data()), stream.size()),
              Z_OK);
    out.resize(size);
    return out;
}

// The body of a "CWS" file (all after its 8-byte header), inflated by zlib; fails the test when
// the signature, the stream or the file length field is wrong.
inline std::string InflatedBody(std::string_view file) {
    if (file.size() < 8) {
        ADD_FAILURE() << "a movie of " << file.size() << " bytes";
        return {};
    }
    EXPECT_EQ(file.substr(0, 3), "CWS");
    const std::uint32_t length = U32At(file, 4);
    std::string body(length < 8 ? 16 : length - 8 + 16, '\0'); // room for a body too long
    uLongf size = body.size();
    const int status = uncompress(reinterpret_cast<Bytef*>(body.data()), &size,
                                  reinterpret_cast<const Bytef*>(file.data() + 8), file.size() - 8);
    EXPECT_EQ(status, Z_OK) << "the movie's body does not inflate";
    body.resize(size);
    EXPECT_EQ(body.size() + 8, length) << "file length field";
    return body;
}

struct Tag {
    int code;
    std::string data;
};

// The tags of a movie's body, by a header walk of our own.
inline std::vector<Tag> TagsOfBody(std::string_view body) {
    std::vector<Tag> tags;
    if (body.empty()) return tags;
    // after the frame RECT (5 bits of field width, four fields), the frame rate and count
    std::size_t at = (5 + 4 * (static_cast<unsigned char>(body[0]) >> 3) + 7) / 8 + 4;
    while (at + 2 <= body.size()) {
        const unsigned header = U16At(body, at);
        std::size_t length = header & 0x3F;
        at += 2;
        if (length == 0x3F) {
            length = U32At(body, at);
            at += 4;
        }
        tags.push_back({static_cast<int>(header >> 6), std::string(body.substr(at, length))});
        at += length;
    }
    return tags;
}

// The tags of a compiled movie.
inline std::vector<Tag> TagsOf(std::string_view movie) {
    return TagsOfBody(InflatedBody(movie));
}

// The data of the body's first DoAction tag (code 12); fails the test when there is none.
inline std::string DoActionData(std::string_view body) {
    for (const Tag& tag : TagsOfBody(body))
        if (tag.code == 12) return tag.data;
    ADD_FAILURE() << "no DoAction";
    return {};
}

} // namespace velkaro::test
