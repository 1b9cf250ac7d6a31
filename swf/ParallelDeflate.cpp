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

#include "swf/DeflatePipeline.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace velkaro::swf {

namespace {

using TSymbol = THuffmanTrees::TSymbol;

// How far each parse goes on into the next chunk, looking for the step where the two meet.
constexpr std::size_t kOverlap = 16384;
// A chunk parsed on a copy of its bytes (see TDeflatePipeline) has this many before it, for the
// chains (32506 bytes back), and 64 KB after where it stops, so that the window never meets the
// copy's end.
constexpr std::size_t kLeadIn = 40960;
constexpr std::size_t kLeadOut = 65536;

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

// The parses of chunks from each of `starts` (the first 0, each past the one before by more
// than kOverlap), each going on kOverlap into the next; the window's base at each start is the
// one the input's parse has there (BaseAt), so that a parse that has met the input's goes on
// sliding with it, to the end of the input.
std::vector<TChunkParse> PlanChunks(const std::vector<std::size_t>& starts, std::size_t size) {
    std::vector<TChunkParse> parses(starts.size());
    for (std::size_t k = 0; k < starts.size(); ++k) {
        TChunkParse& parse = parses[k];
        parse.Start = starts[k];
        parse.Base = BaseAt(starts[k], size);
        parse.HeadEnd = starts[k] + kOverlap;
        const bool last = k + 1 == starts.size();
        parse.TailStart = last ? size + 1 : starts[k + 1];
        parse.Stop = last ? SIZE_MAX : starts[k + 1] + kOverlap;
    }
    return parses;
}

// Starts of up to `chunks` chunks of about equal size over [from, to): the first at `from`.
void AddStarts(std::vector<std::size_t>& starts, std::size_t from, std::size_t to,
               std::size_t chunks) {
    starts.push_back(from);
    for (std::size_t k = 1; k < chunks; ++k) {
        const std::size_t start = from + (to - from) / chunks * k;
        if (start > starts.back() + kOverlap && start + kOverlap < to) starts.push_back(start);
    }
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
    // `parses` cut the input into chunks (see PlanChunks); those marked Parsed are done.
    TParallelDeflate(std::string_view input, unsigned threads, std::vector<TChunkParse> parses)
        : input_(input), threads_(threads), parses_(std::move(parses)) {}

    std::string Compress() {
        std::uint32_t adler = 1;
        states_.resize(threads_);
        std::vector<std::size_t> left;
        for (std::size_t k = 0; k < parses_.size(); ++k)
            if (!parses_[k].Parsed) left.push_back(k);
        ParallelFor(left.size() + 1, threads_, [&](std::size_t i, unsigned thread) {
            if (i == left.size()) {
                adler = UpdateAdler32(1, reinterpret_cast<const std::uint8_t*>(input_.data()),
                                      input_.size());
            } else {
                State(thread).ParseChunk(input_, parses_[left[i]]);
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
    std::vector<std::unique_ptr<TDeflateState>> states_;
    std::vector<TChunkParse> parses_;
    std::vector<std::unique_ptr<TChunkParse>> reparses_;
    std::vector<TSegment> segments_;
    bool finalLiteral_ = false;
    std::vector<TBlock> blocks_;
};

} // namespace

std::string CompressInParallel(std::string_view input, unsigned threads, std::size_t chunks) {
    std::vector<std::size_t> starts;
    AddStarts(starts, 0, input.size(), chunks);
    TParallelDeflate deflate(input, threads, PlanChunks(starts, input.size()));
    return deflate.Compress();
}

// ---- The pipeline ----------------------------------------------------------------------------

// The middle's chunks are kPipelineChunk long, from kPipelineStart on; what comes before goes
// with the head, which is parsed once the stream is whole, as is what is left after the last
// chunk taken.
constexpr std::size_t kPipelineStart = 65536;
constexpr std::size_t kPipelineChunk = 512 * 1024;

struct TDeflatePipeline::TImpl {
    unsigned threads;
    // The middle's bytes from `kept` on (those a chunk not taken yet needs), how many have
    // come, and their Adler-32, by which Finish knows the input holds them.
    std::string middle;
    std::size_t kept = 0;
    std::size_t size = 0;
    std::uint32_t adler = 1;
    std::size_t next = kPipelineStart; // where the next chunk starts in the middle
    // Each chunk taken: its start in the middle, and its parse on its copy (positions from the
    // copy's start, kLeadIn before the chunk's).
    struct TTaken {
        std::size_t At;
        TChunkParse Parse;
    };
    std::deque<TTaken> taken;
    std::deque<std::string> copies; // the bytes of the chunks not parsed yet
    std::mutex lock;
    std::condition_variable changed;
    std::size_t waiting = 0; // chunks given to the threads and not parsed yet
    std::vector<std::thread> workers;
    std::vector<std::size_t> queue; // indexes into taken of the chunks to parse
    bool stopping = false;
    std::exception_ptr failure;

    void Work() {
        // The thread that hands the code over (the compiler) comes first where cores are short.
#if defined(__linux__)
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5);
#endif
        TDeflateState state;
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            changed.wait(hold, [&] { return stopping || !queue.empty(); });
            if (stopping) return;
            const std::size_t k = queue.back();
            queue.pop_back();
            TTaken& chunk = taken[k];
            const std::string& bytes = copies[k];
            hold.unlock();
            try {
                state.ParseChunk(bytes, chunk.Parse);
            } catch (...) {
                const std::lock_guard<std::mutex> again(lock);
                if (!failure) failure = std::current_exception();
            }
            hold.lock();
            std::string().swap(copies[k]);
            --waiting;
            changed.notify_all();
        }
    }

    // Gives a thread the chunks whose bytes, lead-out included, have all come.
    void Take() {
        while (size >= next + kPipelineChunk + kOverlap + kLeadOut) {
            const std::size_t from = next - kLeadIn;
            std::string bytes =
                middle.substr(from - kept, kLeadIn + kPipelineChunk + kOverlap + kLeadOut);
            TTaken chunk{next, {}};
            chunk.Parse.Start = kLeadIn;
            chunk.Parse.Base = 0;
            chunk.Parse.HeadEnd = kLeadIn + kOverlap;
            chunk.Parse.TailStart = kLeadIn + kPipelineChunk;
            chunk.Parse.Stop = kLeadIn + kPipelineChunk + kOverlap;
            {
                const std::lock_guard<std::mutex> hold(lock);
                taken.push_back(std::move(chunk));
                copies.push_back(std::move(bytes));
                queue.push_back(taken.size() - 1);
                ++waiting;
            }
            changed.notify_one();
            if (workers.size() + 1 < threads) {
                try {
                    workers.emplace_back([this] { Work(); });
                } catch (const std::system_error&) {
                    // the threads started parse the chunks
                }
            }
            next += kPipelineChunk;
        }
        // What no chunk needs any more goes, a few chunks at a time.
        if (next - kLeadIn - kept >= 4 * kPipelineChunk) {
            middle.erase(0, next - kLeadIn - kept);
            kept = next - kLeadIn;
        }
        if (workers.empty() && !queue.empty()) {
            // No thread could be started: this one parses them.
            TDeflateState state;
            for (const std::size_t k : queue)
                state.ParseChunk(copies[k], taken[k].Parse);
            queue.clear();
            waiting = 0;
        }
    }

    void Stop() {
        {
            const std::lock_guard<std::mutex> hold(lock);
            stopping = true;
        }
        changed.notify_all();
        for (std::thread& worker : workers)
            worker.join();
        workers.clear();
    }
};

TDeflatePipeline::TDeflatePipeline(unsigned threads) : impl_(std::make_unique<TImpl>()) {
    impl_->threads = threads != 0 ? threads : std::max(1u, std::thread::hardware_concurrency());
}

TDeflatePipeline::~TDeflatePipeline() {
    impl_->Stop();
}

void TDeflatePipeline::Append(std::string_view bytes) {
    if (impl_->threads <= 1) return; // nothing is done before Finish
    impl_->middle += bytes;
    impl_->size += bytes.size();
    impl_->adler = UpdateAdler32(impl_->adler, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                 bytes.size());
    impl_->Take();
}

std::string TDeflatePipeline::Finish(std::string_view stream, std::size_t middleAt) {
    TImpl& p = *impl_;
    {
        std::unique_lock<std::mutex> hold(p.lock);
        p.changed.wait(hold, [&] { return p.waiting == 0; });
    }
    p.Stop();
    if (p.failure) std::rethrow_exception(p.failure);
    const std::size_t size = stream.size();
    // The chunks stand for bytes of the input only if it holds the middle where it was said to
    // (by their Adler-32: a check that the code handed over was not changed after).
    if (p.taken.empty() || middleAt + p.size > size ||
        UpdateAdler32(1, reinterpret_cast<const std::uint8_t*>(stream.data()) + middleAt, p.size) !=
            p.adler)
        return CompressString(stream, p.threads);
    // The head up to the first chunk taken, the chunks, then what is left, in chunks again.
    std::vector<std::size_t> starts{0};
    for (const TImpl::TTaken& chunk : p.taken)
        starts.push_back(middleAt + chunk.At);
    const std::size_t rest = middleAt + p.next;
    AddStarts(starts, rest, size, p.threads);
    std::vector<TChunkParse> parses = PlanChunks(starts, size);
    for (std::size_t k = 0; k < p.taken.size(); ++k) {
        // From the copy's positions to the stream's: the stops and stretches are those the
        // plan gives, as the copy's were.
        TChunkParse& parse = parses[k + 1];
        TChunkParse& done = p.taken[k].Parse;
        const std::size_t shift = parse.Start - done.Start;
        parse.Symbols = std::move(done.Symbols);
        parse.Head = std::move(done.Head);
        parse.Tail = std::move(done.Tail);
        for (std::size_t& at : parse.Head)
            at += shift;
        for (std::size_t& at : parse.Tail)
            at += shift;
        parse.End = done.End + shift;
        parse.Parsed = true;
    }
    TParallelDeflate deflate(stream, p.threads, std::move(parses));
    return deflate.Compress();
}

} // namespace velkaro::swf
