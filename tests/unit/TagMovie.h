// Movies made around given tags or program code, for the tests that feed the verifier, the
// dump or the player a movie of their own: the product's framing (frame header, DoAction,
// compression), which the movie tests pin byte for byte.
#pragma once

#include "swf/Movie.h"

#include <array>
#include <string>
#include <string_view>

namespace velkaro::test {

// A movie of the default settings whose body is the frame header and then `tags`.
inline std::string TagMovie(std::string_view tags, std::uint16_t frameCount = 1) {
    const swf::MovieSettings settings;
    return swf::CompressMovieBody(settings,
                                  swf::FrameHeader(settings, frameCount) + std::string(tags));
}

// The single-frame movie the compiler would make of the program code and the pool.
inline std::string ProgramMovie(swf::ConstantPool& pool, std::string_view code,
                                const swf::MovieSettings& settings = {},
                                std::string_view definitionTags = {}, int exportCount = 0,
                                std::string_view exportEntries = {}) {
    const std::array<std::string_view, 1> pieces{code};
    return swf::CompressMovieBody(settings, swf::MovieBody(settings, definitionTags, exportCount,
                                                           exportEntries, pool, pieces));
}

} // namespace velkaro::test
