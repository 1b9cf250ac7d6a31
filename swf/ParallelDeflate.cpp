// The threaded encoder: the same stream as the single-threaded one, byte for byte, from several
// threads.
//
// At level 9 every position goes into the hash chains, so the chains a search sees, and what it
// finds, depend only on the input and the position (and on the length of the match pending,
// which the search must beat). What carries from one position to the next is only the lazy
// parse's pending match. So the input is cut into chunks, and each chunk is parsed on a thread
// of its own from a guessed start (settled, nothing pending) after the positions of the 32 KB
// before it have gone into its chains. Each thread parses a little into the next chunk. Walking
// the chunks in order, a chunk's parse is taken over from the first step, in the stretch where
// the two overlap, at which both parses are settled: from there on they are the same (see
// TChunkParse). When no such step turns up, the chunk is parsed again, on this thread, from the
// last settled step of the parse before it.
//
// Block boundaries depend only on the count of symbols, and where the window stands at a step
// depends only on the step's position (see SlideThreshold), so the blocks can be cut from the
// joined symbols and their trees built and chosen on the threads too. The bit offset of each
// block follows from the sizes before it; each block is then written on a thread into its own
// bytes, starting at that offset within its first byte, and the bytes are joined.
#include "swf/DeflateEncoder.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace velkaro::swf {

namespace {

using TSymbol = THuffmanTrees::TSymbol;

// Chunks start this far past a multiple of 32 KB: where the window's base is that multiple
// whatever the parse (the slide to it comes at most a match's length after 32 KB + 32507), with
// the 32506 bytes a search reaches back inside the window.
constexpr std::size_t kChunkOffset = 40960;
// How far each parse goes on into the next chunk, looking for the step where the two meet.
constexpr std::size_t kOverlap = 16384;

// Runs fn(i, thread) for i in [0, count) on up to `threads` threads (this one among them), and
// passes on the first exception one of them threw.
template <class Fn> void ParallelFor(std::size_t count, unsigned threads, Fn&& fn) {
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto work = [&](unsigned thread) {
        try {
            for (std::size_t i; (i = next.fetch_add(1)) < count;)
                fn(i, thread);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureLock);
            if (!failure) failure = std::current_exception();
            next = count;
        }
    };
    std::vector<std::thread> pool;
    const std::size_t extra = std::min<std::size_t>(threads, count) - (count == 0 ? 0 : 1);
    pool.reserve(extra);
    for (unsigned t = 1; t <= extra; ++t) {
        try {
            pool.emplace_back(work, t);
        } catch (const std::system_error&) {
            break; // the threads started do the work
        }
    }
    work(0);
    for (std::thread& thread : pool)
        thread.join();
    if (failure) std::rethrow_exception(failure);
}

// The first position listed by both.
std::optional<std::size_t> FirstCommon(const std::vector<std::size_t>& a,
                                       const std::vector<std::size_t>& b) {
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() && j != b.end()) {
        if (*i < *j) {
            ++i;
        } else if (*j < *i) {
            ++j;
        } else {
            return *i;
        }
    }
    return std::nullopt;
}

// The index of the symbol of `parse` that starts at input position `at`, counting from its
// nearer end.
std::size_t SymbolAt(const TChunkParse& parse, std::size_t at) {
    const std::size_t first = parse.Start;
    if (at - first <= parse.End - at) {
        std::size_t i = 0;
        for (std::size_t position = first; position < at; ++i)
            position += parse.Symbols[i].Length();
        return i;
    }
    std::size_t i = parse.Symbols.size();
    for (std::size_t position = parse.End; position > at;)
        position -= parse.Symbols[--i].Length();
    return i;
}

// Where the window's base stands at a step at `position`.
std::size_t BaseAt(std::size_t position, std::size_t size) {
    std::size_t slides = 0;
    while (SlideThreshold(slides + 1, size) <= position)
        ++slides;
    return slides * TDeflateState::kDictionarySize;
}

// A run of symbols of one parse that the stream takes.
struct TSegment {
    const TSymbol* Symbols;
    std::size_t Count;
};

// One block of the stream: its symbols (in up to a few segments), where its bytes start and how
// many there are, and how it goes out.
struct TBlock {
    std::size_t FirstSymbol = 0; // over all segments
    std::size_t Count = 0;
    bool Final = false;
    std::size_t Length = 0;  // input bytes
    unsigned LastLength = 0; // input bytes of its last symbol
    std::size_t Start = 0;   // input position
    THuffmanTrees::TBlockChoice Choice{};
    std::uint64_t BitOffset = 0; // where it starts in the stream
    std::string Bytes;
};

class TParallelDeflate {
  public:
    TParallelDeflate(std::string_view input, unsigned threads, std::size_t chunks)
        : input_(input), threads_(threads), chunks_(chunks) {}

    std::string Compress() {
        Plan();
        std::uint32_t adler = 1;
        states_.resize(threads_);
        ParallelFor(parses_.size() + 1, threads_, [&](std::size_t i, unsigned thread) {
            if (i == parses_.size()) {
                adler = UpdateAdler32(1, reinterpret_cast<const std::uint8_t*>(input_.data()),
                                      input_.size());
            } else {
                State(thread).ParseChunk(input_, parses_[i]);
            }
        });
        Join();
        CutBlocks();
        std::vector<std::unique_ptr<THuffmanTrees>> coders(threads_);
        ParallelFor(blocks_.size(), threads_, [&](std::size_t i, unsigned thread) {
            ChooseBlock(Coder(coders, thread), blocks_[i]);
        });
        PlaceBlocks();
        ParallelFor(blocks_.size(), threads_, [&](std::size_t i, unsigned thread) {
            WriteBlock(Coder(coders, thread), blocks_[i]);
        });
        return Stream(adler);
    }

  private:
    // The chunks: the first from 0, the others from kChunkOffset past a multiple of 32 KB, each
    // parse going on kOverlap into the next chunk.
    void Plan() {
        const std::size_t size = input_.size();
        std::vector<std::size_t> starts{0};
        for (std::size_t k = 1; k < chunks_; ++k) {
            const std::size_t at = std::max(size / chunks_ * k, kChunkOffset);
            const std::size_t start = (at - kChunkOffset) / TDeflateState::kDictionarySize *
                                          TDeflateState::kDictionarySize +
                                      kChunkOffset;
            if (start > starts.back() + kOverlap && start + kOverlap < size)
                starts.push_back(start);
        }
        parses_.resize(starts.size());
        for (std::size_t k = 0; k < starts.size(); ++k) {
            TChunkParse& parse = parses_[k];
            parse.Start = starts[k];
            parse.Base = k == 0 ? 0 : starts[k] - kChunkOffset;
            parse.HeadEnd = starts[k] + kOverlap;
            const bool last = k + 1 == starts.size();
            parse.TailStart = last ? size + 1 : starts[k + 1];
            parse.Stop = last ? SIZE_MAX : starts[k + 1] + kOverlap;
        }
    }

    // Joins the parses into the stream's symbols: each from where it meets the one before.
    void Join() {
        TChunkParse* current = &parses_[0];
        std::size_t from = 0;    // the first of its symbols the stream takes
        std::size_t settled = 0; // a settled step from which on it is the stream's
        for (std::size_t k = 1; k < parses_.size(); ++k) {
            TChunkParse* next = &parses_[k];
            std::size_t meet = 0;
            std::size_t nextFrom = 0;
            if (const std::optional<std::size_t> common = FirstCommon(current->Tail, next->Head)) {
                meet = *common;
                nextFrom = SymbolAt(*next, meet);
            } else {
                // Parse the next chunk again from the last settled step known to be the stream's.
                meet = current->Tail.empty() ? settled : current->Tail.back();
                next = &Reparse(meet, *next);
            }
            const std::size_t to = SymbolAt(*current, meet);
            segments_.push_back({current->Symbols.data() + from, to - from});
            current = next;
            from = nextFrom;
            settled = meet;
        }
        segments_.push_back({current->Symbols.data() + from, current->Symbols.size() - from});
        finalLiteral_ = current->FinalLiteral;
    }

    // A parse from the settled step `step` that stops where `instead` does.
    TChunkParse& Reparse(std::size_t step, const TChunkParse& instead) {
        reparses_.push_back(std::make_unique<TChunkParse>());
        TChunkParse& parse = *reparses_.back();
        parse.Start = step;
        parse.Base = BaseAt(parse.Start, input_.size());
        parse.HeadEnd = parse.Start;
        parse.TailStart = instead.TailStart;
        parse.Stop = instead.Stop;
        State(0).ParseChunk(input_, parse);
        return parse;
    }

    // The thread's parse state, made once and used for chunk after chunk.
    TDeflateState& State(unsigned thread) {
        if (!states_[thread]) states_[thread] = std::make_unique<TDeflateState>();
        return *states_[thread];
    }

    // Blocks of kBlockLimit symbols, as the single-threaded loop flushes them; the input's last
    // literal, recorded after the loop, never ends a block but the last.
    void CutBlocks() {
        std::size_t total = 0;
        for (const TSegment& segment : segments_)
            total += segment.Count;
        const std::size_t inLoop = total - (finalLiteral_ ? 1 : 0);
        const std::size_t full = inLoop / THuffmanTrees::kBlockLimit;
        blocks_.resize(full + 1);
        for (std::size_t b = 0; b <= full; ++b) {
            blocks_[b].FirstSymbol = b * THuffmanTrees::kBlockLimit;
            blocks_[b].Count =
                b < full ? THuffmanTrees::kBlockLimit : total - b * THuffmanTrees::kBlockLimit;
            blocks_[b].Final = b == full;
        }
    }

    // Calls fn(symbols, count) for each run of the block's symbols.
    template <class Fn> void EachRun(const TBlock& block, Fn&& fn) const {
        std::size_t skip = block.FirstSymbol;
        std::size_t left = block.Count;
        for (const TSegment& segment : segments_) {
            if (left == 0) break;
            if (skip >= segment.Count) {
                skip -= segment.Count;
                continue;
            }
            const std::size_t n = std::min(segment.Count - skip, left);
            fn(segment.Symbols + skip, n);
            left -= n;
            skip = 0;
        }
    }

    static THuffmanTrees& Coder(std::vector<std::unique_ptr<THuffmanTrees>>& coders,
                                unsigned thread) {
        if (!coders[thread]) coders[thread] = std::make_unique<THuffmanTrees>();
        return *coders[thread];
    }

    // The block's trees and how it would go out, were its bytes at hand.
    void ChooseBlock(THuffmanTrees& coder, TBlock& block) const {
        EachRun(block, [&](const TSymbol* symbols, std::size_t count) {
            coder.AddSymbols(symbols, count);
            for (std::size_t i = 0; i < count; ++i)
                block.Length += symbols[i].Length();
            block.LastLength = symbols[count - 1].Length();
        });
        block.Choice = coder.ChooseBlock(block.Length, true);
        coder.DropBlock();
    }

    // Where each block's bytes start, whether a block that would be stored has its bytes in the
    // window when it is flushed, and where each block starts in the stream.
    void PlaceBlocks() {
        const std::size_t size = input_.size();
        std::size_t position = 0;
        std::uint64_t bits = 16; // after the two header bytes
        for (TBlock& block : blocks_) {
            block.Start = position;
            position += block.Length;
            if (block.Choice.StoredWins) {
                // The block is flushed at the step that recorded its last symbol (one past the
                // start of that symbol), or, the last block, at the step at the input's end.
                const std::size_t flush = block.Final ? size : position - block.LastLength + 1;
                block.Choice.Stored = block.Start >= BaseAt(flush, size);
            }
            block.BitOffset = bits;
            if (block.Choice.Stored) {
                bits = (bits + 3 + 7) / 8 * 8 + 32 + 8 * std::uint64_t{block.Length};
            } else {
                bits += block.Choice.CodedBits;
            }
            if (block.Final) bits = (bits + 7) / 8 * 8;
        }
    }

    void WriteBlock(THuffmanTrees& coder, TBlock& block) const {
        coder.StartOutputAt(static_cast<unsigned>(block.BitOffset % 8));
        EachRun(block, [&](const TSymbol* symbols, std::size_t count) {
            coder.AddSymbols(symbols, count);
        });
        THuffmanTrees::TBlockChoice choice = coder.ChooseBlock(block.Length, block.Choice.Stored);
        coder.EmitBlock(choice, reinterpret_cast<const std::uint8_t*>(input_.data()) + block.Start,
                        block.Length, block.Final);
        block.Bytes = coder.TakeOutput();
    }

    std::string Stream(std::uint32_t adler) {
        std::size_t size = 2 + 4;
        for (const TBlock& block : blocks_)
            size += block.Bytes.size();
        std::string out;
        out.reserve(size);
        out += '\x78';
        out += '\xDA';
        for (TBlock& block : blocks_) {
            std::string_view bytes = block.Bytes;
            // A block starting within a byte shares it with the block before.
            if (block.BitOffset % 8 != 0) {
                out.back() = static_cast<char>(out.back() | bytes.front());
                bytes.remove_prefix(1);
            }
            out += bytes;
            std::string().swap(block.Bytes);
        }
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>(adler >> shift);
        return out;
    }

    std::string_view input_;
    unsigned threads_;
    std::size_t chunks_;
    std::vector<std::unique_ptr<TDeflateState>> states_;
    std::vector<TChunkParse> parses_;
    std::vector<std::unique_ptr<TChunkParse>> reparses_;
    std::vector<TSegment> segments_;
    bool finalLiteral_ = false;
    std::vector<TBlock> blocks_;
};

} // namespace

std::string CompressInParallel(std::string_view input, unsigned threads, std::size_t chunks) {
    TParallelDeflate deflate(input, threads, chunks);
    return deflate.Compress();
}

} // namespace velkaro::swf
