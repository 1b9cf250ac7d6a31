// Sound files turned into the movie's DefineSound definitions: MP3 files (MPEG-1, 2 and 2.5
// Layer III) are embedded as their frames, WAV files (PCM) as their samples.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace velkaro {

// A sound file that cannot be embedded. The compile error is `before`, the file name as the
// user wrote it, then `after`.
class SoundError : public std::runtime_error {
  public:
    explicit SoundError(const std::string& before, std::string after = {})
        : std::runtime_error(before), after_(std::move(after)) {}
    std::string Message(const std::string& fileName) const { return what() + fileName + after_; }

  private:
    std::string after_;
};

// The complete definition tag (long header included) of the sound file `file` for the
// character `id`. Reads only inside `file`; throws SoundError when it is not an MP3 or WAV
// file that the tag can hold.
std::string SoundDefinitionTag(std::uint16_t id, std::string_view file);

} // namespace velkaro
