// Compression that starts before the input is whole: the movie's code is handed over as the
// compiler writes it, and threads parse it in chunks meanwhile; once the movie's body is built
// around it, the rest is parsed and the blocks are written (see swf/ParallelDeflate.cpp). The
// stream is CompressString's, byte for byte.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace velkaro::swf {

class TDeflatePipeline {
  public:
    // Up to `threads` threads (0: as many as the machine runs at once; 1: nothing is done
    // before Finish).
    explicit TDeflatePipeline(unsigned threads);
    ~TDeflatePipeline();
    TDeflatePipeline(const TDeflatePipeline&) = delete;
    TDeflatePipeline& operator=(const TDeflatePipeline&) = delete;

    // About how long the middle part will be (0, as at first: not known), told again as the
    // guess gets better. Towards there the chunks get shorter, so that little is left to parse
    // once the input is whole.
    void Expect(std::size_t size);
    // The next bytes of the middle part of the input; they are not changed after.
    void Append(std::string_view bytes);
    // `before`, then the zlib stream of `input`, which holds every byte appended from `middleAt`
    // on (when it does not, the chunks parsed are not used).
    std::string Finish(std::string_view input, std::size_t middleAt, std::string_view before = {});

  private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};

} // namespace velkaro::swf
