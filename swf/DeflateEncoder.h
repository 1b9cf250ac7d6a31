// The deflate encoder's insides, for swf/Deflate.cpp and the encoder's own tests; the rest of
// the system includes only swf/Deflate.h.
//
// HOW IT WORKS
//
// The stream is zlib's (RFC 1950): the header 78 DA, deflate blocks (RFC 1951), then the Adler-32
// of the input. The encoder has one parameter set, zlib's level 9, and makes every decision the
// way zlib 1.2's deflate_slow and trees.c make it; that is why its output is zlib's byte for byte,
// not merely a valid stream. The rest of this comment is how it gets there faster.
//
// Matching. The input passes through a 64 KB window; when the current position reaches
// 32768 + 32506 the upper half moves down and every stored position drops by 32768 (those that
// would go below zero become 0, the end of a chain). Every position, up to 3 bytes before the
// end, is inserted in order into the chain of the hash of its first three bytes (15 bits, each
// byte shifted in by 5). Lazy evaluation: at each position the chain is searched for a match
// longer than the one found one position earlier; when none is longer, that earlier match is
// taken and its positions are inserted; otherwise the earlier byte goes out as a literal and the
// decision waits one more position. A search visits the chain newest first, at most 4096
// candidates (1024 once the match to beat is 32 long), none further back than 32506, stops at
// the first of 258 bytes, and keeps the first of equally long matches. A 3-byte match further
// than 4096 back counts as none.
//
// Grouped chain links. zlib keeps one link per position, so a search takes one dependent memory
// access per candidate and an insertion two (the head, then the link it writes). Here each hash
// chain's head (TChainHead, one 32-byte line) keeps the chain's 8 newest positions and the first
// two bytes at each (their tags), and each window slot keeps the 8 positions that stood behind
// its position when it was inserted (TChainLinks). A chain only ever grows at its head, so those
// 8 are, and stay, exactly the positions that following single links would reach next; the slide
// clears an entry exactly when zlib's would become 0. A search therefore visits zlib's candidates
// in zlib's order, 8 per memory access, and an insertion is one read of the head (fetched a few
// positions ahead, with the hash computed ahead) and two stores.
//
// The lanes. TLanes handles 8 such 16-bit entries at once (SSE2 where there is, one by one
// elsewhere): pushing a position onto a head, sliding, and the check before a search
// (MayMatch): a candidate can match only if it has the same tag (same hash and same first two
// bytes means same three bytes), so when no entry within reach of the head's group has it, and
// the chain ends within the group, the search is skipped: it would have found nothing.
//
// Runs. Inside a long match whose bytes repeat with a period of up to 8 (zeros, a solid colour),
// each position hashes like the one a period before, so when the period's hashes differ its chain
// predecessor is that position: its links are that one's pushed by one, and no head is read or
// written until the run ends (InsertMatch). The chains come out as one insertion at a time makes
// them.
//
// Blocks. A block ends after 16383 symbols, or at the end of the input, as zlib's does with its
// default memory level. Its trees are built as zlib builds them (the heap ordered by frequency,
// then depth; the same fix of lengths over 15, resp. 7, bits), and it goes out as whichever of
// stored, fixed or dynamic zlib's size estimate picks. Bits are gathered in a 64-bit word and
// written 8 bytes at a time.
//
// Threads. The chains a search sees depend only on the input and the position, and so does
// where the window's base stands at a step (SlideThreshold); what carries from one position to
// the next is only the lazy parse's pending match, and two parses that are both settled (no
// match pending) at the same step go on alike. A long input is therefore parsed in chunks on
// threads (TChunkParse: each from a guessed settled start, after the 32 KB before it have gone
// into its chains), each chunk's parse taken over from the first step at which it and the parse
// before it are both settled, and the blocks are cut from the joined symbols by count, their
// trees built and written on the threads too (swf/ParallelDeflate.cpp). The compiler starts this
// before the movie is whole (swf/DeflatePipeline.h). Every step of each parse is the one-threaded
// encoder's, so the stream is the same on any number of threads.
#pragma once

#include "swf/Deflate.h"

#include <array>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velkaro::swf {

// Where the encoder reads its input and writes its output.
class TCustomDeflateStream {
  public:
    virtual ~TCustomDeflateStream() = default;
    // Places at most `count` bytes in `buffer` and answers how many; 0 means the input is
    // exhausted.
    virtual std::size_t Read(std::uint8_t* buffer, std::size_t count) = 0;
    // Takes all `count` bytes as output.
    virtual void Write(const std::uint8_t* buffer, std::size_t count) = 0;
};

// Compresses one byte string into another.
class TDeflateString final : public TCustomDeflateStream {
  public:
    // `before`, then the stream of `input`.
    std::string Compress(std::string_view input, std::string_view before = {});

    std::size_t Read(std::uint8_t* buffer, std::size_t count) override;
    void Write(const std::uint8_t* buffer, std::size_t count) override;

  private:
    std::string_view input_;
    std::string output_;
    std::size_t readPosition_ = 0;
};

// One node of a Huffman tree. While a tree is built the first field is the frequency and the
// second the parent's index; afterwards they hold the code (bit-reversed) and its length.
struct TTreeNode {
    std::uint16_t FreqOrCode = 0;
    std::uint16_t DadOrLen = 0;
};

// What a tree build needs to know about its alphabet.
struct TTreeShape {
    const TTreeNode* FixedTree; // the RFC 1951 fixed codes, or null when there are none
    const std::uint8_t* ExtraBits;
    int FirstExtraCode; // the code that ExtraBits[0] belongs to
    int Codes;
    int MaxLength;
};

// The symbol buffer of the current block, the Huffman trees and the bit output.
class THuffmanTrees {
  public:
    static constexpr int kLiteralCodes = 256;
    static constexpr int kLengthCodes = 29;
    static constexpr int kLitLenCodes = kLiteralCodes + 1 + kLengthCodes; // 286
    static constexpr int kDistanceCodes = 30;
    static constexpr int kBitLengthCodes = 19;
    static constexpr int kEndBlock = 256;
    static constexpr int kMaxBits = 15;
    static constexpr int kMaxBitLengthBits = 7;
    static constexpr int kHeapSize = 2 * kLitLenCodes + 1; // 573
    static constexpr int kSymbolBufferSize = 16384;
    static constexpr int kBlockLimit = kSymbolBufferSize - 1;
    // One block's complete output always fits: the block writer never chooses more than the fixed
    // code's size, at most 16383 symbols of 31 bits (about 63 KB), and a stored block holds at
    // most the 64 KB window.
    static constexpr std::size_t kPendingSize = std::size_t{1} << 17;

    // One entry of a block's symbol buffer. The byte value is kept in a 16-bit field, so that
    // storing a symbol cannot alias the encoder's other state and the hot loops keep it in
    // registers.
    struct TSymbol {
        std::uint16_t Value;    // literal, or match length - 3
        std::uint16_t Distance; // 0 marks a literal
        // How many input bytes the symbol stands for.
        unsigned Length() const { return Distance == 0 ? 1u : Value + 3u; }
    };
    // How a block goes out, and how many bits that takes when it is not stored.
    struct TBlockChoice {
        bool Stored;     // as stored bytes
        bool Fixed;      // else with the fixed codes (else its own)
        bool StoredWins; // stored would be cheapest, were its bytes at hand
        std::uint64_t CodedBits;
    };

    THuffmanTrees();

    // Block by block, for the threaded encoder (swf/ParallelDeflate.cpp): appends symbols to
    // the current block; builds its trees and chooses how it goes out (stored only when
    // `storedAvailable`); writes it so chosen. ChooseBlock leaves the trees built, and EmitBlock
    // then starts a new block; to choose only, call DropBlock after.
    void AddSymbols(const TSymbol* symbols, std::size_t count);
    TBlockChoice ChooseBlock(std::size_t storedLength, bool storedAvailable);
    void EmitBlock(const TBlockChoice& choice, const std::uint8_t* storedBytes,
                   std::size_t storedLength, bool final);
    void DropBlock() { InitBlock(); }
    // Starts the output `bits` (0..7) into a byte whose lower bits another writer fills.
    void StartOutputAt(unsigned bits) {
        bitBuffer_ = 0;
        bitCount_ = static_cast<int>(bits);
        pendingCount_ = 0;
    }
    // The bytes written since StartOutputAt, the last one completed with zero bits.
    std::string TakeOutput();

  protected:
    // Appends a literal to the symbol buffer; answers whether the block is now full.
    bool RecordLiteral(std::uint8_t literal) {
        symbols_[symbolCount_] = {literal, 0};
        ++symbolCount_;
        ++literalTree_[literal].FreqOrCode;
        return symbolCount_ == kBlockLimit;
    }
    // Appends a match of `length` bytes (3..258) reaching back `distance` bytes (1..32768).
    bool RecordMatch(unsigned distance, unsigned length);

    // Writes the current block: as stored bytes (when `storedBytes` is not null and that is
    // cheapest), with the fixed codes or with its own dynamic codes; then starts a new block.
    void WriteBlock(const std::uint8_t* storedBytes, std::size_t storedLength, bool final);

    // Moves the current block's symbols to the end of `into` and starts a new block.
    void MoveSymbols(std::vector<TSymbol>& into);

    void PutByte(std::uint8_t value) { pending_[pendingCount_++] = value; }
    // Hands the pending output to the stream's write slot.
    void FlushPending(TCustomDeflateStream& stream);

  private:
    void InitBlock();
    void BuildTree(TTreeNode* tree, const TTreeShape& shape, int& maxCode);
    void SinkHeap(int position);
    // A heap entry carries its node's order key (frequency, then depth) above the node index:
    // node a comes before node b when its frequency is lower, or equal with a depth that is not
    // greater, which is exactly when a's key is not greater than b's.
    using THeapEntry = std::uint64_t;
    static THeapEntry HeapEntry(int node, unsigned freq, unsigned depth) {
        return (static_cast<THeapEntry>(freq) << 8 | depth) << 16 | static_cast<unsigned>(node);
    }
    static int NodeOf(THeapEntry e) { return static_cast<int>(e & 0xFFFF); }
    static unsigned DepthOf(THeapEntry e) { return static_cast<unsigned>(e >> 16) & 0xFF; }
    static bool Smaller(THeapEntry a, THeapEntry b) { return a >> 16 <= b >> 16; }
    void GiveBitLengths(TTreeNode* tree, const TTreeShape& shape, int maxCode);
    void GiveCodes(TTreeNode* tree, int maxCode) const;
    void CountRunLengths(const TTreeNode* tree, int maxCode);
    void SendRunLengths(const TTreeNode* tree, int maxCode);
    int BuildBitLengthTree();
    void SendTreeDescription(int literalCodes, int distanceCodes, int bitLengthCodes);
    void SendSymbols(const TTreeNode* literalTree, const TTreeNode* distanceTree);
    void WriteStoredBlock(const std::uint8_t* bytes, std::size_t length, bool final);

    // Bits go out least significant first. The accumulator holds fewer than 32 bits between
    // calls, so one call may add up to 32 bits.
    void SendBits(std::uint32_t value, int length) {
        bitBuffer_ |= static_cast<std::uint64_t>(value) << bitCount_;
        bitCount_ += length;
        if (bitCount_ >= 32) {
            std::uint8_t* out = &pending_[pendingCount_];
            out[0] = static_cast<std::uint8_t>(bitBuffer_);
            out[1] = static_cast<std::uint8_t>(bitBuffer_ >> 8);
            out[2] = static_cast<std::uint8_t>(bitBuffer_ >> 16);
            out[3] = static_cast<std::uint8_t>(bitBuffer_ >> 24);
            pendingCount_ += 4;
            bitBuffer_ >>= 32;
            bitCount_ -= 32;
        }
    }
    void SendCode(int code, const TTreeNode* tree) {
        SendBits(tree[code].FreqOrCode, tree[code].DadOrLen);
    }
    // Writes the waiting bits, the last byte padded with zeros, and empties the accumulator.
    void AlignToByte();

    std::unique_ptr<std::uint8_t[]> pending_;
    std::size_t pendingCount_ = 0;

    std::array<TSymbol, kSymbolBufferSize> symbols_; // the first symbolCount_ are the block's
    int symbolCount_ = 0;

    std::uint64_t bitBuffer_ = 0;
    int bitCount_ = 0;

    std::array<TTreeNode, kHeapSize> literalTree_{};
    std::array<TTreeNode, 2 * kDistanceCodes + 1> distanceTree_{};
    std::array<TTreeNode, 2 * kBitLengthCodes + 1> bitLengthTree_{};
    int literalMaxCode_ = 0;
    int distanceMaxCode_ = 0;
    int bitLengthMaxCode_ = 0;
    int bitLengthIndex_ = 0; // of the last code-length code sent, in the sending order

    std::array<std::uint16_t, kMaxBits + 1> lengthCounts_{};
    std::array<THeapEntry, kHeapSize> heap_{};
    int heapLength_ = 0;
    int heapMax_ = 0;

    std::uint64_t optimalLength_ = 0;
    std::uint64_t staticLength_ = 0;
};

// Eight 16-bit entries handled at once (with SSE2 where there is, else one by one). Masks of
// lanes have two bits per lane: bits 2i and 2i + 1 for entry i.
class TLanes {
  public:
    static constexpr unsigned kFirstLane = 0x0003;
    static constexpr unsigned kLastLane = 0xC000;

    static TLanes Load(const std::uint16_t* entries) {
        TLanes lanes;
#if defined(__SSE2__)
        lanes.v_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entries));
#else
        std::memcpy(lanes.v_, entries, sizeof lanes.v_);
#endif
        return lanes;
    }
    void Store(std::uint16_t* entries) const {
#if defined(__SSE2__)
        // Stored as eight 16-bit entries rather than through __m128i, which may alias anything:
        // the compiler then keeps the encoder's other state in registers across a push.
        typedef std::uint16_t TEntries __attribute__((vector_size(16), aligned(2)));
        *reinterpret_cast<TEntries*>(entries) = reinterpret_cast<TEntries>(v_);
#else
        std::memcpy(entries, v_, sizeof v_);
#endif
    }
    // The entries moved one place up, the last dropped, `first` put in front.
    TLanes Pushed(unsigned first) const {
        TLanes lanes;
#if defined(__SSE2__)
        lanes.v_ = _mm_insert_epi16(_mm_slli_si128(v_, 2), static_cast<int>(first), 0);
#else
        lanes.v_[0] = static_cast<std::uint16_t>(first);
        for (unsigned i = 1; i < 8; ++i)
            lanes.v_[i] = v_[i - 1];
#endif
        return lanes;
    }
    // Each entry plus `n` (modulo 65536).
    TLanes Plus(unsigned n) const {
        TLanes lanes;
#if defined(__SSE2__)
        lanes.v_ = _mm_add_epi16(v_, _mm_set1_epi16(static_cast<short>(n)));
#else
        for (unsigned i = 0; i < 8; ++i)
            lanes.v_[i] = static_cast<std::uint16_t>(v_[i] + n);
#endif
        return lanes;
    }
    // The entries less 32768, or 0 where they are below it (positions after the window slides).
    TLanes Slid() const {
        TLanes lanes;
#if defined(__SSE2__)
        lanes.v_ = _mm_subs_epu16(v_, _mm_set1_epi16(static_cast<short>(0x8000)));
#else
        for (unsigned i = 0; i < 8; ++i)
            lanes.v_[i] = static_cast<std::uint16_t>(v_[i] & 0x7FFF & (0 - (v_[i] >> 15)));
#endif
        return lanes;
    }
    unsigned First() const {
#if defined(__SSE2__)
        return static_cast<unsigned>(_mm_extract_epi16(v_, 0));
#else
        return v_[0];
#endif
    }
    // The lanes whose entry is `value`.
    unsigned Equal(unsigned value) const {
#if defined(__SSE2__)
        const __m128i spread = _mm_set1_epi16(static_cast<short>(value));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(v_, spread)));
#else
        unsigned mask = 0;
        for (unsigned i = 0; i < 8; ++i)
            if (v_[i] == value) mask |= 3u << (2 * i);
        return mask;
#endif
    }
    // The lanes whose entry is above `limit` (below 65536).
    unsigned Above(unsigned limit) const {
#if defined(__SSE2__)
        // Saturated at zero, what is left above the limit.
        const __m128i spread = _mm_set1_epi16(static_cast<short>(limit));
        const __m128i left = _mm_subs_epu16(v_, spread);
        return ~static_cast<unsigned>(
                   _mm_movemask_epi8(_mm_cmpeq_epi16(left, _mm_setzero_si128()))) &
               0xFFFF;
#else
        unsigned mask = 0;
        for (unsigned i = 0; i < 8; ++i)
            if (v_[i] > limit) mask |= 3u << (2 * i);
        return mask;
#endif
    }

  private:
#if defined(__SSE2__)
    __m128i v_;
#else
    std::uint16_t v_[8];
#endif
};

// A part of an input held whole, parsed on its own by a thread of the threaded encoder (see
// swf/ParallelDeflate.cpp), and what came of it. A step is a visit of the parse loop to a
// position; a settled step is one with no match pending (taking a match, or a search finding
// none, leaves the parse settled). Two parses settled at the same step go on alike: a byte
// waiting before it can only go out as a literal there, and whether one waits changes nothing
// after.
struct TChunkParse {
    // What the parse is given: its first step, settled with no byte waiting; the window's base
    // there (a multiple of 32768: the input position at window position 0); where it stops (at
    // its first step at or after Stop, or at the input's end); and the two stretches whose
    // settled steps it lists, [Start, HeadEnd) and [TailStart, Stop).
    std::size_t Start = 0;
    std::size_t Base = 0;
    std::size_t Stop = 0;
    std::size_t HeadEnd = 0;
    std::size_t TailStart = 0;

    // What it gives: the symbols of the bytes from Start to End (the byte before a last step
    // that stopped the parse may be waiting still); the positions of the settled steps listed;
    // and whether the input's last byte went out after the last step.
    std::vector<THuffmanTrees::TSymbol> Symbols;
    std::vector<std::size_t> Head;
    std::vector<std::size_t> Tail;
    std::size_t End = 0;
    bool FinalLiteral = false;
    bool Parsed = false; // what it gives is there already
};

// The position from which on the window has slid `number` times (from 1), in an input of `size`
// bytes: it slides at the first step at or after it, once the current position is 65274 or more
// past the window's base and fewer than 262 bytes are ahead in the window. So at any step, the
// window's base follows from the step's position alone.
std::size_t SlideThreshold(std::size_t number, std::size_t size);

// Adler-32 of `count` more bytes, going on from `adler` (1 for none yet).
std::uint32_t UpdateAdler32(std::uint32_t adler, const std::uint8_t* bytes, std::size_t count);

// `before`, then CompressString's stream of `data` (it spares copying the stream behind a
// header).
std::string CompressAfter(std::string_view before, std::string_view data, unsigned threads);
// The threaded encoder: `before`, then CompressString's stream of `input`, parsed in `chunks`
// parts on up to `threads` threads (swf/ParallelDeflate.cpp).
std::string CompressInParallel(std::string_view input, unsigned threads, std::size_t chunks,
                               std::string_view before = {});
// Each part is at least this long; a shorter input is compressed on one thread, where starting
// threads would cost more than they save.
inline constexpr std::size_t kMinChunk = std::size_t{1} << 20;
// Whether `data` looks like long runs of a short repeat where the threaded encoder would be cut
// into chunks (see CompressString).
bool MostlyRepeats(std::string_view data, std::size_t chunks);

// The sliding window, the hash chains and the lazy match finder.
class TDeflateState final : public THuffmanTrees {
  public:
    static constexpr unsigned kMinMatch = 3;
    static constexpr unsigned kMaxMatch = 258;
    static constexpr unsigned kMinLookahead = kMaxMatch + kMinMatch + 1; // 262
    static constexpr unsigned kDictionarySize = 32768;
    static constexpr unsigned kWindowMask = kDictionarySize - 1;
    static constexpr unsigned kWindowSize = 2 * kDictionarySize;
    static constexpr unsigned kMaxDistance = kDictionarySize - kMinLookahead; // 32506
    static constexpr unsigned kHashSize = 1u << 15;
    static constexpr unsigned kHashMask = kHashSize - 1;
    static constexpr unsigned kHashShift = 5;
    static constexpr unsigned kGoodLength = 32;
    static constexpr unsigned kMaxChain = 4096;
    static constexpr unsigned kNiceLength = 258;
    static constexpr unsigned kMaxLazy = 258;
    static constexpr unsigned kTooFar = 4096;
    // Reads near the end of the data (match checks, look-ahead for the next hashes) may go a
    // little past it; the window has room for them.
    static constexpr unsigned kWindowSlack = kMaxMatch + 16;

    // Each position keeps, beside its previous-in-chain link, the positions further back in its
    // chain, so a search takes several steps per memory access while visiting exactly the
    // candidates that following the single links would.
    static constexpr unsigned kLinksPerPosition = 8;
    // How many positions ahead an insertion starts fetching the links, and the hash head, that
    // a later insertion will read.
    static constexpr unsigned kPrefetchLinks = 3;
    static constexpr unsigned kPrefetchHeads = 6;
    // Hashes are computed kPrefetchHeads positions ahead and kept for the insertions to come.
    static constexpr unsigned kHashesAhead = 8;
    static constexpr unsigned kHashesMask = kHashesAhead - 1;
    // A taken match at least this long whose bytes repeat with a period of at most
    // kMaxRunPeriod has its positions inserted by InsertPeriodic.
    static constexpr unsigned kMinRunLength = 32;
    static constexpr unsigned kMaxRunPeriod = 8;
    // Below this many bytes of input the chain heads of its positions are cleared one by one,
    // not all of them.
    static constexpr unsigned kClearHeadsOneByOne = 16384;
    // The links of a position, as searches take them.
    struct TChainLinks {
        std::uint16_t Back[kLinksPerPosition]; // Back[0]: previous in chain; Back[i]: i + 1 back
    };

    TDeflateState();

    // Produces the whole zlib stream through the stream's write slot, reading all its input.
    void Run(TCustomDeflateStream& stream);
    // Parses the part of `input` that `chunk` asks for, without writing anything.
    void ParseChunk(std::string_view input, TChunkParse& chunk);

  private:
    class TBlockSink;
    class TChunkSink;
    // The parse loop, from the current position, settled: each step is shown to `sink`, which
    // may stop it, and a full symbol buffer is handed to it. Answers whether the byte before the
    // last step is waiting still.
    template <class TSink> bool Parse(TSink& sink, unsigned& ahead);
    static void Prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
        __builtin_prefetch(address);
#else
        (void)address;
#endif
    }
    // Reads more input once the lookahead is short, sliding the window first when it is far
    // enough on; answers whether bytes came.
    bool FillWindow();
    // Reads the first input, until the window is full or the input ends; answers whether it
    // ended.
    bool FillFirst();
    // Clears the chain heads that the input can reach: those of its positions' hashes when
    // `wholeInput` says the window holds all of a short input, else all.
    void PrepareHeads(bool wholeInput);
    // The hashes of the first positions, before the first insertion; answers the last of them,
    // from which the insertions go on (see Insert).
    unsigned PrimeHashes(unsigned from);
    // Inserts the positions of a match of `length` bytes that starts at `start` and has just
    // been taken, from start + 2 (the first two are in) to its last, but none past `maxInsert`.
    void InsertMatch(unsigned start, unsigned length, unsigned maxInsert, unsigned& ahead);
    // Inserts the positions `first` to `last` of a stretch of bytes with period `period` that
    // starts at `start` (first >= start + period), whose `period` chains are told apart by their
    // hashes `hashes`; see InsertMatch.
    void InsertPeriodic(unsigned start, unsigned first, unsigned last, unsigned period,
                        const unsigned* hashes);
    void SlideWindow();
    unsigned LongestMatch(unsigned chainHead);
    // The first two bytes at `p`, as a chain head keeps them.
    static unsigned TagAt(const std::uint8_t* p) {
        std::uint16_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    // The hash of the three bytes at `p`: each byte in turn shifted in by kHashShift bits, so
    // the bytes before them have left the kHashMask bits (and the next position's hash is this
    // one shifted once more with the next byte).
    static unsigned HashAt(const std::uint8_t* p) {
        return ((unsigned{p[0]} << 2 * kHashShift) ^ (unsigned{p[1]} << kHashShift) ^ p[2]) &
               kHashMask;
    }
    // What an insertion found in the chain head before it: the newest positions (the first is
    // the previous head) and their tags, and the new position's tag.
    struct TInsertion {
        TLanes Positions;
        TLanes Tags;
        unsigned Tag;
    };
    // Puts `position` at the head of its hash chain. Every position is inserted, in order, from
    // 0 until 3 bytes before the end of the data; so the hash of each was computed when the
    // position kPrefetchHeads before it was inserted (or when the first were, by PrimeHashes),
    // at a time the data already held its three bytes. `ahead` holds the hash of the position
    // kPrefetchHeads - 1 after this one and moves on by one.
    TInsertion Insert(unsigned position, unsigned& ahead) {
        static_assert(kLinksPerPosition == 8);
        TChainHead& chain = heads_[hashes_[position & kHashesMask]];
        const TInsertion found{TLanes::Load(chain.Position), TLanes::Load(chain.Tag),
                               TagAt(&window_[position])};
        // The chain's newest positions become this position's links; it goes in front.
        found.Positions.Store(Links(position & kWindowMask));
        found.Positions.Pushed(position).Store(chain.Position);
        found.Tags.Pushed(found.Tag).Store(chain.Tag);
        // Start fetching the chain head that the insertion a few positions on will read.
        ahead = ((ahead << kHashShift) ^ window_[position + kPrefetchHeads + kMinMatch - 1]) &
                kHashMask;
        hashes_[(position + kPrefetchHeads) & kHashesMask] = static_cast<std::uint16_t>(ahead);
        Prefetch(&heads_[ahead]);
        return found;
    }
    // Inserts `position` and answers the previous head of its chain.
    unsigned InsertString(unsigned position, unsigned& ahead) {
        return Insert(position, ahead).Positions.First();
    }
    // With no match pending, whether a search from the current position can find one: false
    // when the chain ends within the position's own links before any candidate that starts
    // with the same three bytes (by what the insertion found). It spares the search where
    // matches are rare. The head must be one a search takes (within the longest distance).
    bool MayMatch(const TInsertion& insertion) const {
        // A candidate in the same chain with the same first two bytes has the same third byte too.
        const unsigned same = insertion.Tags.Equal(insertion.Tag);
        const unsigned limit = position_ > kMaxDistance ? position_ - kMaxDistance : 0;
        const unsigned reach = insertion.Positions.Above(limit);
        // The head is a candidate even at the longest distance, those after it only within reach;
        // beyond the head's last entry the chain may go on within reach.
        return ((same & (reach | TLanes::kFirstLane)) | (reach & TLanes::kLastLane)) != 0;
    }
    void FlushBlock(bool final);
    void UpdateAdler(const std::uint8_t* bytes, std::size_t count);

    TCustomDeflateStream* stream_ = nullptr;
    std::unique_ptr<std::uint8_t[]> window_;
    // Each hash chain's newest positions, and the first two bytes at each, newest first.
    struct alignas(32) TChainHead {
        std::uint16_t Position[kLinksPerPosition];
        std::uint16_t Tag[kLinksPerPosition];
    };
    std::unique_ptr<TChainHead[]> heads_;
    // The links of each window slot, kLinksPerPosition entries each.
    std::unique_ptr<std::uint16_t[]> links_;
    std::uint16_t* Links(unsigned slot) {
        return &links_[slot * kLinksPerPosition];
    }
    const std::uint16_t* Links(unsigned slot) const {
        return &links_[slot * kLinksPerPosition];
    }
    TChainLinks LinksOf(unsigned slot) const {
        TChainLinks links;
        std::memcpy(&links, Links(slot), sizeof links);
        return links;
    }
    std::uint32_t adler_ = 1;
    bool checksum_ = true; // the input read goes into adler_
    std::size_t base_ = 0; // the input position at window position 0
    // The hashes of the positions to be inserted next, by position modulo kHashesAhead (the
    // window slides by a multiple of it).
    std::array<std::uint16_t, kHashesAhead> hashes_{};

    unsigned position_ = 0; // current position in the window
    unsigned matchStart_ = 0;
    unsigned lookahead_ = 0;
    unsigned previousLength_ = 0;
    bool inputEnded_ = false; // the read slot has answered 0
    long blockStart_ = 0;     // negative once the block's first bytes have left the window
};

} // namespace velkaro::swf
