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
// joined symbols and their trees built, chosen and written on the threads too, each as if it
// started at a byte (but one that may go out stored, which depends on where it stands). The bit
// offset of each block follows from the sizes before it; each block's bytes are then moved to
// that offset within its first byte (or the block is written there), and put in their place in
// the stream.
//
// All of it runs on one set of workers (TWorkers), each with a parse state of its own; the thread
// that waits for them works too. The pipeline hands them chunks while the compiler still writes
// the code, and the same workers then do what is left once the movie is whole.
#include "swf/DeflateEncoder.h"

#include "swf/DeflatePipeline.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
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
// The Adler-32 of a long input is summed in pieces of this many bytes on the workers.
constexpr std::size_t kAdlerPiece = std::size_t{1} << 20;
// The pipeline's chunks are at least this long.
constexpr std::size_t kShortChunk = 32768;
// Where a stretch is cut into chunks at the end (the head before the pipeline's first chunk, the
// rest after its last), they are at least this long: that much is parsed on each of the threads
// then, beside the overlap and the chains' lead-in.
constexpr std::size_t kLastChunk = 24576;

// The Adler-32 of two pieces one after the other, from the Adler-32 of each and the length of
// the second: the second's byte sum goes on from the first's, and each of its bytes adds the
// first's sum once more to the second sum.
std::uint32_t CombineAdler32(std::uint32_t first, std::uint32_t second, std::size_t secondLength) {
    constexpr std::uint64_t kBase = 65521;
    const std::uint64_t a1 = first & 0xFFFF;
    const std::uint64_t b1 = first >> 16;
    const std::uint64_t a2 = second & 0xFFFF;
    const std::uint64_t b2 = second >> 16;
    const std::uint64_t length = secondLength % kBase;
    const std::uint64_t a = (a1 + a2 + kBase - 1) % kBase;
    const std::uint64_t b = (b1 + b2 + length * ((a1 + kBase - 1) % kBase)) % kBase;
    return static_cast<std::uint32_t>(b << 16 | a);
}

} // namespace

// Threads that each keep a parse state of their own, started as jobs come (up to `threads`, this
// one among them). A job is run by a worker, or by the thread that waits for the jobs.
class TWorkers {
  public:
    using TJob = std::function<void(TDeflateState&)>;

    // `yielding`: the workers run at a lower priority than the thread that made them, which
    // goes on with work of its own meanwhile (the compiler's front end).
    TWorkers(unsigned threads, bool yielding)
        : threads_(std::max(1u, threads)), yielding_(yielding) {}
    ~TWorkers() {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (std::thread& worker : workers_)
            worker.join();
    }
    TWorkers(const TWorkers&) = delete;
    TWorkers& operator=(const TWorkers&) = delete;

    unsigned Threads() const { return threads_; }

    // Queues a job; on one thread it waits for WaitAll.
    void Post(TJob job) {
        bool start = false;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            queue_.push_back(std::move(job));
            ++pending_;
            start = idle_ == 0 && workers_.size() + 1 < threads_;
        }
        if (start) {
            try {
                workers_.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                // the threads started, and this one, do the jobs
            }
        }
        changed_.notify_one();
    }

    // Runs fn(i, state) for i in [0, count) on the workers and this thread, then waits for
    // every job posted (see WaitAll).
    template <class Fn> void ForEach(std::size_t count, Fn&& fn) {
        auto next = std::make_shared<std::atomic<std::size_t>>(0);
        const std::size_t claimers = std::min<std::size_t>(count, threads_);
        for (std::size_t c = 0; c < claimers; ++c)
            Post([next, count, &fn](TDeflateState& state) {
                for (std::size_t i; (i = next->fetch_add(1)) < count;)
                    fn(i, state);
            });
        WaitAll();
    }

    // Returns once every job posted is done, running queued jobs on this thread meanwhile;
    // passes on the first exception a job threw.
    void WaitAll() {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            if (!queue_.empty()) {
                TJob job = std::move(queue_.front());
                queue_.pop_front();
                hold.unlock();
                Run(job, Own());
                hold.lock();
                --pending_;
                continue;
            }
            if (pending_ == 0) break;
            changed_.wait(hold);
        }
        if (failure_) {
            std::exception_ptr failure = std::exchange(failure_, nullptr);
            std::rethrow_exception(failure);
        }
    }

    // The parse state of the thread that waits.
    TDeflateState& Own() {
        if (!own_) own_ = std::make_unique<TDeflateState>();
        return *own_;
    }

  private:
    void Work() {
#if defined(__linux__)
        if (yielding_) setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5);
#endif
        std::unique_ptr<TDeflateState> state;
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            ++idle_;
            changed_.wait(hold, [&] { return stopping_ || !queue_.empty(); });
            --idle_;
            if (stopping_) return;
            TJob job = std::move(queue_.front());
            queue_.pop_front();
            hold.unlock();
            if (!state) state = MadeState();
            if (state) Run(job, *state);
            hold.lock();
            --pending_;
            changed_.notify_all();
        }
    }

    std::unique_ptr<TDeflateState> MadeState() {
        try {
            return std::make_unique<TDeflateState>();
        } catch (...) {
            Failed();
            return nullptr;
        }
    }

    void Run(TJob& job, TDeflateState& state) {
        try {
            job(state);
        } catch (...) {
            Failed();
        }
    }

    void Failed() {
        const std::lock_guard<std::mutex> hold(failureLock_);
        if (!failure_) failure_ = std::current_exception();
    }

    const unsigned threads_;
    const bool yielding_;
    std::unique_ptr<TDeflateState> own_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<TJob> queue_;
    std::size_t pending_ = 0; // queued or running
    unsigned idle_ = 0;       // workers waiting for a job
    bool stopping_ = false;
    std::mutex failureLock_;
    std::exception_ptr failure_;
    std::vector<std::thread> workers_;
};

namespace {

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

// Starts of up to `chunks` chunks of about equal size over [from, to), none shorter than
// `shortest` (nor than kOverlap): the first at `from`.
void AddStarts(std::vector<std::size_t>& starts, std::size_t from, std::size_t to,
               std::size_t chunks, std::size_t shortest = 0) {
    starts.push_back(from);
    if (shortest != 0) chunks = std::min(chunks, std::max<std::size_t>(1, (to - from) / shortest));
    for (std::size_t k = 1; k < chunks; ++k) {
        const std::size_t start = from + (to - from) / chunks * k;
        if (start > starts.back() + kOverlap && start + kOverlap < to) starts.push_back(start);
    }
}

// The Adler-32 of an input, summed in pieces on the workers.
class TAdlerPieces {
  public:
    void Post(TWorkers& workers, std::string_view input) {
        input_ = input;
        adlers_.assign((input.size() + kAdlerPiece - 1) / kAdlerPiece, 1);
        for (std::size_t i = 0; i < adlers_.size(); ++i)
            workers.Post([this, i](TDeflateState&) {
                const std::string_view piece = input_.substr(i * kAdlerPiece, kAdlerPiece);
                adlers_[i] =
                    UpdateAdler32(1, reinterpret_cast<const std::uint8_t*>(piece.data()),
                                  piece.size());
            });
    }
    // Once the jobs are done.
    std::uint32_t Whole() const {
        std::uint32_t adler = 1;
        for (std::size_t i = 0; i < adlers_.size(); ++i)
            adler = CombineAdler32(adler, adlers_[i],
                                   std::min(kAdlerPiece, input_.size() - i * kAdlerPiece));
        return adler;
    }

  private:
    std::string_view input_;
    std::vector<std::uint32_t> adlers_;
};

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
    std::uint64_t BitOffset = 0; // where it starts in the stream, from the zlib header on
    bool Written = false;        // its Bytes are written already, from the start of a byte
    std::string Bytes;
    // The bits it takes, up to the padding of the last block to a byte.
    std::uint64_t Bits() const {
        std::uint64_t bits = 0;
        if (Choice.Stored)
            bits = (BitOffset + 3 + 7) / 8 * 8 + 32 + 8 * std::uint64_t{Length} - BitOffset;
        else
            bits = Choice.CodedBits;
        if (Final) bits = (BitOffset + bits + 7) / 8 * 8 - BitOffset;
        return bits;
    }
};

// The stream from parses of the chunks of an input (see PlanChunks).
class TParallelDeflate {
  public:
    TParallelDeflate(std::string_view input, TWorkers& workers, std::vector<TChunkParse>& parses)
        : input_(input), workers_(workers), parses_(parses) {}

    // Posts the parses not done yet to the workers.
    void PostParses() {
        for (TChunkParse& parse : parses_)
            if (!parse.Parsed)
                workers_.Post([this, &parse](TDeflateState& state) {
                    state.ParseChunk(input_, parse);
                });
    }

    // Once every parse is done: `before`, then the stream, whose input has Adler-32 `adler`.
    std::string Encode(std::string_view before, std::uint32_t adler) {
        Join();
        CutBlocks();
        workers_.ForEach(blocks_.size(), [this](std::size_t i, TDeflateState& coder) {
            CodeBlock(coder, blocks_[i]);
        });
        PlaceBlocks();
        std::string out = StreamFrame(before, adler);
        workers_.ForEach(blocks_.size(), [&](std::size_t i, TDeflateState& coder) {
            PlaceBlock(coder, blocks_[i], out);
        });
        JoinBlocks(out);
        return out;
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
        workers_.Own().ParseChunk(input_, parse);
        return parse;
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

    // The block's trees and how it would go out, were its bytes at hand; unless it might go
    // out stored (which depends on where it stands), it is written, as if it started at a byte.
    void CodeBlock(THuffmanTrees& coder, TBlock& block) const {
        EachRun(block, [&](const TSymbol* symbols, std::size_t count) {
            coder.AddSymbols(symbols, count);
            for (std::size_t i = 0; i < count; ++i)
                block.Length += symbols[i].Length();
            block.LastLength = symbols[count - 1].Length();
        });
        block.Choice = coder.ChooseBlock(block.Length, true);
        if (block.Choice.StoredWins) {
            coder.DropBlock();
            return;
        }
        coder.StartOutputAt(0);
        coder.EmitBlock(block.Choice, nullptr, block.Length, block.Final);
        block.Bytes = coder.TakeOutput();
        block.Written = true;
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
            bits += block.Bits();
        }
    }

    // The stream's bytes around the blocks: `before`, the zlib header, room for the blocks
    // (which PlaceBlock fills) and the Adler-32.
    std::string StreamFrame(std::string_view before, std::uint32_t adler) {
        const TBlock& last = blocks_.back();
        const std::uint64_t bits = last.BitOffset + last.Bits();
        blocksAt_ = before.size();
        std::string out(blocksAt_ + (bits + 7) / 8 + 4, '\0');
        if (!before.empty()) std::memcpy(out.data(), before.data(), before.size());
        out[blocksAt_] = '\x78';
        out[blocksAt_ + 1] = '\xDA';
        for (int k = 0; k < 4; ++k)
            out[out.size() - 4 + k] = static_cast<char>(adler >> (24 - 8 * k));
        return out;
    }

    // Puts the block's bytes in their place in `out`, but for a first byte shared with the
    // block before (JoinBlocks adds it): the block written already, moved to its bit offset; or
    // else written now, stored or coded as where it stands decides.
    void PlaceBlock(THuffmanTrees& coder, TBlock& block, std::string& out) const {
        const unsigned shift = static_cast<unsigned>(block.BitOffset % 8);
        if (block.Written) {
            if (shift != 0) block.Bytes = ShiftedBits(block.Bytes, shift, block.Bits());
        } else {
            coder.StartOutputAt(shift);
            EachRun(block, [&](const TSymbol* symbols, std::size_t count) {
                coder.AddSymbols(symbols, count);
            });
            const THuffmanTrees::TBlockChoice choice =
                coder.ChooseBlock(block.Length, block.Choice.Stored);
            coder.EmitBlock(choice,
                            reinterpret_cast<const std::uint8_t*>(input_.data()) + block.Start,
                            block.Length, block.Final);
            block.Bytes = coder.TakeOutput();
        }
        const std::size_t skip = shift != 0 ? 1 : 0;
        std::memcpy(out.data() + blocksAt_ + block.BitOffset / 8 + skip, block.Bytes.data() + skip,
                    block.Bytes.size() - skip);
        if (skip == 0) std::string().swap(block.Bytes);
    }

    // `bytes`, a block of `bits` bits written from the start of a byte, as written from bit
    // `shift` (1..7) of its first byte: the bits below it are zero.
    static std::string ShiftedBits(std::string_view bytes, unsigned shift, std::uint64_t bits) {
        std::string out((shift + bits + 7) / 8, '\0');
        unsigned carry = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const unsigned byte = i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : 0;
            out[i] = static_cast<char>((byte << shift | carry) & 0xFF);
            carry = byte >> (8 - shift);
        }
        return out;
    }

    // The first bytes that blocks share with the block before.
    void JoinBlocks(std::string& out) {
        for (TBlock& block : blocks_) {
            if (block.BitOffset % 8 == 0) continue;
            char& shared = out[blocksAt_ + block.BitOffset / 8];
            shared = static_cast<char>(shared | block.Bytes.front());
            std::string().swap(block.Bytes);
        }
    }

    std::string_view input_;
    TWorkers& workers_;
    std::vector<TChunkParse>& parses_;
    std::vector<std::unique_ptr<TChunkParse>> reparses_;
    std::vector<TSegment> segments_;
    bool finalLiteral_ = false;
    std::vector<TBlock> blocks_;
    std::size_t blocksAt_ = 0; // where the stream starts in the output (after `before`)
};

} // namespace

std::string CompressInParallel(std::string_view input, unsigned threads, std::size_t chunks,
                               std::string_view before) {
    std::vector<std::size_t> starts;
    AddStarts(starts, 0, input.size(), chunks);
    std::vector<TChunkParse> parses = PlanChunks(starts, input.size());
    TWorkers workers(threads, false);
    TParallelDeflate deflate(input, workers, parses);
    deflate.PostParses();
    TAdlerPieces adler;
    adler.Post(workers, input);
    workers.WaitAll();
    return deflate.Encode(before, adler.Whole());
}

// ---- The pipeline ----------------------------------------------------------------------------

// The middle's chunks are up to kPipelineChunk long, from kPipelineStart on; what comes before
// goes with the head, which is parsed once the stream is whole, as is what is left after the
// last chunk taken. Towards the length the middle is expected to reach, the chunks get shorter
// (down to kShortChunk), so that little is being parsed still when it is whole.
constexpr std::size_t kPipelineStart = 65536;
constexpr std::size_t kPipelineChunk = 512 * 1024;

struct TDeflatePipeline::TImpl {
    explicit TImpl(unsigned threadCount) : threads(threadCount), workers(threadCount, true) {}

    unsigned threads;
    std::size_t expected = 0; // how long the middle is expected to be (0: unknown)
    // The middle's bytes from `kept` on (those a chunk not taken yet needs), and how many have
    // come.
    std::string middle;
    std::size_t kept = 0;
    std::size_t size = 0;
    std::size_t next = kPipelineStart; // where the next chunk starts in the middle
    // Each chunk taken: its start in the middle, its bytes (from kLeadIn before its start) and
    // their Adler-32, by which Finish knows the input holds them, and its parse on them.
    struct TTaken {
        std::size_t At;
        std::size_t CopyAt;
        std::size_t CopyLength;
        std::uint32_t CopyAdler = 1;
        TChunkParse Parse;
    };
    std::deque<TTaken> taken;
    std::mutex spareLock;
    std::vector<std::string> spare; // the memory of copies parsed, for the next ones
    TWorkers workers;               // last: the first to go, before what its jobs use

    // How long the chunk at `at` is.
    std::size_t ChunkAt(std::size_t at) const {
        if (expected == 0) return kPipelineChunk;
        // What is left to come, guessed at an eighth more once past what was expected; the
        // chunk is short enough to be parsed by the time the rest has come (the compiler
        // writes the code several times faster than a thread parses it).
        const std::size_t left = expected > at ? expected - at : at / 8;
        const std::size_t chunk = left / 6 / kShortChunk * kShortChunk;
        return std::clamp(chunk, kShortChunk, kPipelineChunk);
    }

    // Gives the workers the chunks whose bytes, lead-out included, have all come.
    void Take() {
        for (;;) {
            const std::size_t chunk = ChunkAt(next);
            if (size < next + chunk + kOverlap + kLeadOut) break;
            std::string bytes;
            {
                const std::lock_guard<std::mutex> hold(spareLock);
                if (!spare.empty()) {
                    bytes = std::move(spare.back());
                    spare.pop_back();
                }
            }
            const std::size_t from = next - kLeadIn;
            bytes.assign(middle, from - kept, kLeadIn + chunk + kOverlap + kLeadOut);
            TTaken& t = taken.emplace_back(TTaken{next, from, bytes.size(), 1, {}});
            t.Parse.Start = kLeadIn;
            t.Parse.Base = 0;
            t.Parse.HeadEnd = kLeadIn + kOverlap;
            t.Parse.TailStart = kLeadIn + chunk;
            t.Parse.Stop = kLeadIn + chunk + kOverlap;
            workers.Post([this, &t, copy = std::move(bytes)](TDeflateState& state) mutable {
                state.ParseChunk(copy, t.Parse);
                t.CopyAdler = UpdateAdler32(1, reinterpret_cast<const std::uint8_t*>(copy.data()),
                                            copy.size());
                const std::lock_guard<std::mutex> hold(spareLock);
                spare.push_back(std::move(copy));
            });
            next += chunk;
        }
        // What no chunk needs any more goes, a few chunks at a time.
        if (next - kLeadIn - kept >= 4 * kPipelineChunk) {
            middle.erase(0, next - kLeadIn - kept);
            kept = next - kLeadIn;
        }
    }
};

TDeflatePipeline::TDeflatePipeline(unsigned threads)
    : impl_(std::make_unique<TImpl>(
          threads != 0 ? threads : std::max(1u, std::thread::hardware_concurrency()))) {}

TDeflatePipeline::~TDeflatePipeline() = default;

void TDeflatePipeline::Expect(std::size_t size) {
    impl_->expected = size;
}

void TDeflatePipeline::Append(std::string_view bytes) {
    if (impl_->threads <= 1) return; // nothing is done before Finish
    impl_->middle += bytes;
    impl_->size += bytes.size();
    impl_->Take();
}

std::string TDeflatePipeline::Finish(std::string_view stream, std::size_t middleAt,
                                     std::string_view before) {
    TImpl& p = *impl_;
    TWorkers& workers = p.workers;
    const std::size_t size = stream.size();
    if (p.taken.empty() || middleAt + p.size > size) {
        workers.WaitAll();
        return CompressAfter(before, stream, p.threads);
    }
    // The head up to the first chunk taken, the chunks, then what is left; the chunks taken
    // are parsed still, or waiting to be. The head and the rest are cut again where they are
    // long.
    std::vector<std::size_t> starts;
    AddStarts(starts, 0, middleAt + p.taken.front().At, p.threads, kLastChunk);
    const std::size_t firstTaken = starts.size();
    for (const TImpl::TTaken& chunk : p.taken)
        starts.push_back(middleAt + chunk.At);
    AddStarts(starts, middleAt + p.next, size, p.threads, kLastChunk);
    std::vector<TChunkParse> parses = PlanChunks(starts, size);
    for (std::size_t k = 0; k < p.taken.size(); ++k)
        parses[firstTaken + k].Parsed = true;
    TParallelDeflate deflate(stream, workers, parses);
    deflate.PostParses();
    TAdlerPieces adler;
    adler.Post(workers, stream);
    // Whether the input holds each chunk's bytes where it was taken from (a check that the code
    // handed over was not changed after).
    std::vector<std::uint32_t> found(p.taken.size(), 1);
    for (std::size_t k = 0; k < p.taken.size(); ++k)
        workers.Post([&, k](TDeflateState&) {
            const TImpl::TTaken& t = p.taken[k];
            found[k] = UpdateAdler32(
                1, reinterpret_cast<const std::uint8_t*>(stream.data()) + middleAt + t.CopyAt,
                t.CopyLength);
        });
    workers.WaitAll();
    for (std::size_t k = 0; k < p.taken.size(); ++k)
        if (found[k] != p.taken[k].CopyAdler) return CompressAfter(before, stream, p.threads);
    for (std::size_t k = 0; k < p.taken.size(); ++k) {
        // From the copy's positions to the stream's: the stops and stretches are those the
        // plan gives, as the copy's were.
        TChunkParse& parse = parses[firstTaken + k];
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
    }
    return deflate.Encode(before, adler.Whole());
}

} // namespace velkaro::swf
