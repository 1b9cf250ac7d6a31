#include "swf/DeflateEncoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <thread>

namespace velkaro::swf {

namespace {

// The RFC 1951 alphabets (section 3.2.5): extra bits and base values of the 29 length codes
// (base length - 3) and the 30 distance codes (base distance - 1).
constexpr std::uint8_t kLengthExtraBits[THuffmanTrees::kLengthCodes] = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint8_t kLengthBase[THuffmanTrees::kLengthCodes] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,   10,  12,  14,  16,  20, 24,
    28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 255};
constexpr std::uint8_t kDistanceExtraBits[THuffmanTrees::kDistanceCodes] = {
    0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::uint16_t kDistanceBase[THuffmanTrees::kDistanceCodes] = {
    0,   1,   2,   3,   4,   6,    8,    12,   16,   24,   32,   48,   64,    96,    128,
    192, 256, 384, 512, 768, 1024, 1536, 2048, 3072, 4096, 6144, 8192, 12288, 16384, 24576};
// Code lengths code alphabet (section 3.2.7): codes 16, 17 and 18 carry 2, 3 and 7 extra bits.
constexpr std::uint8_t kBitLengthExtraBits[THuffmanTrees::kBitLengthCodes] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
constexpr std::uint8_t kBitLengthOrder[THuffmanTrees::kBitLengthCodes] = {
    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
constexpr int kRepeatPrevious = 16; // copy the previous length 3-6 times (2 extra bits)
constexpr int kRepeatZero3 = 17;    // 3-10 zero lengths (3 extra bits)
constexpr int kRepeatZero11 = 18;   // 11-138 zero lengths (7 extra bits)

constexpr unsigned ReverseBits(unsigned code, int length) {
    unsigned result = 0;
    for (int i = 0; i < length; ++i, code >>= 1)
        result = (result << 1) | (code & 1);
    return result;
}

// Every byte with its bits in reverse order.
constexpr auto kReversedBytes = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b)
        table[b] = static_cast<std::uint8_t>(ReverseBits(b, 8));
    return table;
}();

// ReverseBits for codes of up to 16 bits, by bytes.
unsigned ReverseCode(unsigned code, int length) {
    const unsigned reversed =
        unsigned{kReversedBytes[code & 0xFF]} << 8 | kReversedBytes[code >> 8];
    return reversed >> (16 - length);
}

// Length code (0..28) of every match length - 3.
constexpr auto kLengthCode = [] {
    std::array<std::uint8_t, 256> table{};
    for (int code = 0; code < THuffmanTrees::kLengthCodes - 1; ++code)
        for (int n = 0; n < (1 << kLengthExtraBits[code]); ++n)
            table[kLengthBase[code] + n] = static_cast<std::uint8_t>(code);
    table[255] = THuffmanTrees::kLengthCodes - 1; // length 258 has a code of its own
    return table;
}();

// Distance code of distance - 1: entries 0..255 for the short distances, then one entry per
// 128 distances.
constexpr auto kDistanceCodeTable = [] {
    std::array<std::uint8_t, 512> table{};
    for (int code = 0; code < THuffmanTrees::kDistanceCodes; ++code)
        for (int d = kDistanceBase[code]; d < kDistanceBase[code] + (1 << kDistanceExtraBits[code]);
             ++d)
            table[d < 256 ? d : 256 + (d >> 7)] = static_cast<std::uint8_t>(code);
    return table;
}();

constexpr unsigned DistanceCode(unsigned distanceMinusOne) {
    return distanceMinusOne < 256 ? kDistanceCodeTable[distanceMinusOne]
                                  : kDistanceCodeTable[256 + (distanceMinusOne >> 7)];
}

// The fixed codes (section 3.2.6), bit-reversed, with their lengths.
constexpr auto kFixedLiteralTree = [] {
    std::array<TTreeNode, THuffmanTrees::kLitLenCodes + 2> tree{};
    auto set = [&](int n, unsigned code, int length) {
        tree[n] = {static_cast<std::uint16_t>(ReverseBits(code, length)),
                   static_cast<std::uint16_t>(length)};
    };
    for (int n = 0; n <= 143; ++n)
        set(n, 0x30 + n, 8);
    for (int n = 144; n <= 255; ++n)
        set(n, 0x190 + (n - 144), 9);
    for (int n = 256; n <= 279; ++n)
        set(n, n - 256, 7);
    for (int n = 280; n <= 287; ++n)
        set(n, 0xC0 + (n - 280), 8);
    return tree;
}();

constexpr auto kFixedDistanceTree = [] {
    std::array<TTreeNode, THuffmanTrees::kDistanceCodes> tree{};
    for (int n = 0; n < THuffmanTrees::kDistanceCodes; ++n)
        tree[n] = {static_cast<std::uint16_t>(ReverseBits(n, 5)), 5};
    return tree;
}();

constexpr TTreeShape kLiteralShape{kFixedLiteralTree.data(), kLengthExtraBits,
                                   THuffmanTrees::kLiteralCodes + 1, THuffmanTrees::kLitLenCodes,
                                   THuffmanTrees::kMaxBits};
constexpr TTreeShape kDistanceShape{kFixedDistanceTree.data(), kDistanceExtraBits, 0,
                                    THuffmanTrees::kDistanceCodes, THuffmanTrees::kMaxBits};
constexpr TTreeShape kBitLengthShape{nullptr, kBitLengthExtraBits, 0,
                                     THuffmanTrees::kBitLengthCodes,
                                     THuffmanTrees::kMaxBitLengthBits};

// Walks one tree's code lengths as runs and calls emit(symbol, extra value, extra bits) for every
// code-length symbol that describes them. A sentinel length that matches nothing ends the last run.
template <class Emit> void VisitRunLengths(const TTreeNode* tree, int maxCode, Emit&& emit) {
    constexpr int kSentinel = 0xFFFF;
    int previousLength = -1;
    int nextLength = tree[0].DadOrLen;
    int count = 0;
    int maxCount = nextLength == 0 ? 138 : 7;
    int minCount = nextLength == 0 ? 3 : 4;
    for (int n = 0; n <= maxCode; ++n) {
        const int length = nextLength;
        nextLength = n < maxCode ? tree[n + 1].DadOrLen : kSentinel;
        if (++count < maxCount && length == nextLength) continue;
        if (count < minCount) {
            for (; count > 0; --count)
                emit(length, 0u, 0);
        } else if (length != 0) {
            if (length != previousLength) {
                emit(length, 0u, 0);
                --count;
            }
            emit(kRepeatPrevious, static_cast<unsigned>(count - 3), 2);
        } else if (count <= 10) {
            emit(kRepeatZero3, static_cast<unsigned>(count - 3), 3);
        } else {
            emit(kRepeatZero11, static_cast<unsigned>(count - 11), 7);
        }
        count = 0;
        previousLength = length;
        if (nextLength == 0) {
            maxCount = 138, minCount = 3;
        } else if (length == nextLength) {
            maxCount = 6, minCount = 3;
        } else {
            maxCount = 7, minCount = 4;
        }
    }
}

std::uint16_t Load16(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Stores `v` at `p`, least significant byte first.
void StoreWord64(std::uint8_t* p, std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &v, sizeof v);
    } else {
        for (int i = 0; i < 8; ++i, v >>= 8)
            p[i] = static_cast<std::uint8_t>(v);
    }
}

std::uint64_t Load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Number of equal bytes at the start of `scan` and `match`, counting from offset 2 (the first two
// are known to agree), up to 258.
unsigned MatchLength(const std::uint8_t* scan, const std::uint8_t* match) {
    for (unsigned offset = 2; offset < TDeflateState::kMaxMatch; offset += 8) {
        const std::uint64_t difference = Load64(scan + offset) ^ Load64(match + offset);
        if (difference != 0) {
            if constexpr (std::endian::native == std::endian::little)
                return offset + static_cast<unsigned>(std::countr_zero(difference)) / 8;
            else
                return offset + static_cast<unsigned>(std::countl_zero(difference)) / 8;
        }
    }
    return TDeflateState::kMaxMatch;
}

} // namespace

// ---- Streams --------------------------------------------------------------------------------

// Inside a long run of a short repeat (bytes, pixels, a period of up to one longest match) every
// match is a longest one, so parses that start at different places stay out of step to the run's
// end and the threaded encoder would parse most chunks twice. It is sampled where chunks would
// start; the one-threaded encoder is fast on such data anyway.
bool MostlyRepeats(std::string_view data, std::size_t chunks) {
    constexpr std::size_t kSample = 4096;
    std::size_t repeating = 0;
    for (std::size_t k = 1; k < chunks; ++k) {
        const std::size_t at = data.size() / chunks * k;
        if (at + TDeflateState::kMaxMatch + kSample > data.size()) continue;
        const char* p = data.data() + at;
        for (std::size_t period = 1; period <= TDeflateState::kMaxMatch; ++period)
            if (std::memcmp(p, p + period, kSample) == 0) {
                ++repeating;
                break;
            }
    }
    return 2 * repeating >= chunks - 1;
}

std::string CompressString(std::string_view data, unsigned threads) {
    return CompressAfter({}, data, threads);
}

std::string CompressAfter(std::string_view before, std::string_view data, unsigned threads) {
    // (Asking how many threads the machine runs takes longer than compressing a short input.)
    if (data.size() >= 2 * kMinChunk && threads != 1) {
        if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
        const std::size_t chunks = std::min<std::size_t>(threads, data.size() / kMinChunk);
        if (chunks >= 2 && !MostlyRepeats(data, chunks))
            return CompressInParallel(data, threads, chunks, before);
    }
    TDeflateString stream;
    return stream.Compress(data, before);
}

std::string TDeflateString::Compress(std::string_view input, std::string_view before) {
    input_ = input;
    readPosition_ = 0;
    // Room for the longest stream there can be, which costs no memory until it is written.
    output_.clear();
    output_.reserve(before.size() + input.size() + input.size() / 10 + 12);
    output_ += before;
    auto state = std::make_unique<TDeflateState>();
    state->Run(*this);
    state.reset();
    return std::move(output_);
}

std::size_t TDeflateString::Read(std::uint8_t* buffer, std::size_t count) {
    const std::size_t n = std::min(count, input_.size() - readPosition_);
    if (n != 0) std::memcpy(buffer, input_.data() + readPosition_, n);
    readPosition_ += n;
    return n;
}

void TDeflateString::Write(const std::uint8_t* buffer, std::size_t count) {
    output_.append(reinterpret_cast<const char*>(buffer), count);
}

// ---- Huffman trees and bit output -------------------------------------------------------------

THuffmanTrees::THuffmanTrees()
    : pending_(std::make_unique_for_overwrite<std::uint8_t[]>(kPendingSize)) {
    InitBlock();
}

void THuffmanTrees::InitBlock() {
    // The codes' frequencies; a tree build writes everything else before reading it.
    std::fill_n(literalTree_.begin(), kLitLenCodes, TTreeNode{});
    std::fill_n(distanceTree_.begin(), kDistanceCodes, TTreeNode{});
    std::fill_n(bitLengthTree_.begin(), kBitLengthCodes, TTreeNode{});
    literalTree_[kEndBlock].FreqOrCode = 1;
    optimalLength_ = 0;
    staticLength_ = 0;
    symbolCount_ = 0;
}

bool THuffmanTrees::RecordMatch(unsigned distance, unsigned length) {
    const unsigned lengthValue = length - TDeflateState::kMinMatch;
    symbols_[symbolCount_] = {static_cast<std::uint16_t>(lengthValue),
                              static_cast<std::uint16_t>(distance)};
    ++symbolCount_;
    ++literalTree_[kLiteralCodes + 1 + kLengthCode[lengthValue]].FreqOrCode;
    ++distanceTree_[DistanceCode(distance - 1)].FreqOrCode;
    return symbolCount_ == kBlockLimit;
}

void THuffmanTrees::FlushPending(TCustomDeflateStream& stream) {
    if (pendingCount_ != 0) stream.Write(pending_.get(), pendingCount_);
    pendingCount_ = 0;
}

void THuffmanTrees::AlignToByte() {
    while (bitCount_ > 0) {
        PutByte(static_cast<std::uint8_t>(bitBuffer_));
        bitBuffer_ >>= 8;
        bitCount_ -= 8;
    }
    bitBuffer_ = 0;
    bitCount_ = 0;
}

// Moves the entry at `position` down the heap until both its children are larger.
void THuffmanTrees::SinkHeap(int position) {
    const THeapEntry v = heap_[position];
    const int length = heapLength_;
    for (int child = position * 2; child <= length; child *= 2) {
        // The smaller child, chosen without a branch (the entry after the last is not one, and
        // the array has room for it).
        const THeapEntry left = heap_[child];
        const THeapEntry right = heap_[child + 1];
        const bool takeRight = (child < length) & Smaller(right, left);
        const THeapEntry smaller = takeRight ? right : left;
        child += static_cast<int>(takeRight);
        if (Smaller(v, smaller)) break;
        heap_[position] = smaller;
        position = child;
    }
    heap_[position] = v;
}

void THuffmanTrees::BuildTree(TTreeNode* tree, const TTreeShape& shape, int& maxCodeOut) {
    int maxCode = -1;
    heapLength_ = 0;
    heapMax_ = kHeapSize;
    for (int n = 0; n < shape.Codes; ++n) {
        if (tree[n].FreqOrCode != 0) {
            heap_[++heapLength_] = HeapEntry(n, tree[n].FreqOrCode, 0);
            maxCode = n;
        } else {
            tree[n].DadOrLen = 0;
        }
    }
    // A code needs at least two leaves: add codes of frequency 1 (not counted in the block's size).
    while (heapLength_ < 2) {
        const int node = maxCode < 2 ? ++maxCode : 0;
        heap_[++heapLength_] = HeapEntry(node, 1, 0);
        tree[node].FreqOrCode = 1;
        --optimalLength_;
        if (shape.FixedTree != nullptr) staticLength_ -= shape.FixedTree[node].DadOrLen;
    }
    maxCodeOut = maxCode;

    for (int n = heapLength_ / 2; n >= 1; --n)
        SinkHeap(n);

    // Join the two least frequent nodes until one is left; the sorted part of the heap array,
    // filled from its end, then lists every node after its parent.
    int node = shape.Codes;
    do {
        const THeapEntry n = heap_[1];
        heap_[1] = heap_[heapLength_--];
        SinkHeap(1);
        const THeapEntry m = heap_[1];
        heap_[--heapMax_] = n;
        heap_[--heapMax_] = m;
        const unsigned freq = tree[NodeOf(n)].FreqOrCode + tree[NodeOf(m)].FreqOrCode;
        tree[node].FreqOrCode = static_cast<std::uint16_t>(freq);
        tree[NodeOf(n)].DadOrLen = tree[NodeOf(m)].DadOrLen = static_cast<std::uint16_t>(node);
        heap_[1] = HeapEntry(node, freq, std::max(DepthOf(n), DepthOf(m)) + 1);
        ++node;
        SinkHeap(1);
    } while (heapLength_ >= 2);
    heap_[--heapMax_] = heap_[1];

    GiveBitLengths(tree, shape, maxCode);
    GiveCodes(tree, maxCode);
}

void THuffmanTrees::GiveBitLengths(TTreeNode* tree, const TTreeShape& shape, int maxCode) {
    const int maxLength = shape.MaxLength;
    lengthCounts_.fill(0);
    tree[NodeOf(heap_[heapMax_])].DadOrLen = 0; // the root
    int overflow = 0;
    for (int h = heapMax_ + 1; h < kHeapSize; ++h) {
        const int n = NodeOf(heap_[h]);
        int bits = tree[tree[n].DadOrLen].DadOrLen + 1; // the parent already holds its length
        if (bits > maxLength) bits = maxLength, ++overflow;
        tree[n].DadOrLen = static_cast<std::uint16_t>(bits);
        if (n > maxCode) continue; // an inner node
        ++lengthCounts_[bits];
        const int extra = n >= shape.FirstExtraCode ? shape.ExtraBits[n - shape.FirstExtraCode] : 0;
        const std::uint64_t freq = tree[n].FreqOrCode;
        optimalLength_ += freq * static_cast<unsigned>(bits + extra);
        if (shape.FixedTree != nullptr)
            staticLength_ += freq * static_cast<unsigned>(shape.FixedTree[n].DadOrLen + extra);
    }
    if (overflow == 0) return;

    // Move leaves from the deepest level below the limit down by one until the overflow is gone:
    // each step frees one length-L code for two overflowing ones.
    do {
        int bits = maxLength - 1;
        while (lengthCounts_[bits] == 0)
            --bits;
        --lengthCounts_[bits];
        lengthCounts_[bits + 1] += 2;
        --lengthCounts_[maxLength];
        overflow -= 2;
    } while (overflow > 0);

    // Hand out the corrected lengths, longest first to the least frequent leaves.
    int h = kHeapSize;
    for (int bits = maxLength; bits != 0; --bits) {
        for (int n = lengthCounts_[bits]; n != 0;) {
            const int m = NodeOf(heap_[--h]);
            if (m > maxCode) continue;
            if (tree[m].DadOrLen != bits) {
                optimalLength_ += static_cast<std::uint64_t>(
                    static_cast<std::int64_t>(bits - tree[m].DadOrLen) * tree[m].FreqOrCode);
                tree[m].DadOrLen = static_cast<std::uint16_t>(bits);
            }
            --n;
        }
    }
}

// Canonical codes from the counts per length, bit-reversed.
void THuffmanTrees::GiveCodes(TTreeNode* tree, int maxCode) const {
    std::array<unsigned, kMaxBits + 1> nextCode{};
    unsigned code = 0;
    for (int bits = 1; bits <= kMaxBits; ++bits) {
        code = (code + lengthCounts_[bits - 1]) << 1;
        nextCode[bits] = code;
    }
    for (int n = 0; n <= maxCode; ++n) {
        const int length = tree[n].DadOrLen;
        if (length == 0) continue;
        tree[n].FreqOrCode = static_cast<std::uint16_t>(ReverseCode(nextCode[length]++, length));
    }
}

void THuffmanTrees::CountRunLengths(const TTreeNode* tree, int maxCode) {
    VisitRunLengths(tree, maxCode,
                    [this](int symbol, unsigned, int) { ++bitLengthTree_[symbol].FreqOrCode; });
}

void THuffmanTrees::SendRunLengths(const TTreeNode* tree, int maxCode) {
    VisitRunLengths(tree, maxCode, [this](int symbol, unsigned extra, int extraBits) {
        SendCode(symbol, bitLengthTree_.data());
        if (extraBits != 0) SendBits(extra, extraBits);
    });
}

// Builds the tree for the code lengths of both trees; answers the index, in the sending order,
// of the last code-length code that has to be sent.
int THuffmanTrees::BuildBitLengthTree() {
    CountRunLengths(literalTree_.data(), literalMaxCode_);
    CountRunLengths(distanceTree_.data(), distanceMaxCode_);
    BuildTree(bitLengthTree_.data(), kBitLengthShape, bitLengthMaxCode_);
    int maxIndex = kBitLengthCodes - 1;
    for (; maxIndex >= 3; --maxIndex)
        if (bitLengthTree_[kBitLengthOrder[maxIndex]].DadOrLen != 0) break;
    // The three counts of the header and 3 bits per code-length code sent.
    optimalLength_ += 3 * (static_cast<unsigned>(maxIndex) + 1) + 5 + 5 + 4;
    return maxIndex;
}

void THuffmanTrees::SendTreeDescription(int literalCodes, int distanceCodes, int bitLengthCodes) {
    SendBits(static_cast<unsigned>(literalCodes - 257), 5);
    SendBits(static_cast<unsigned>(distanceCodes - 1), 5);
    SendBits(static_cast<unsigned>(bitLengthCodes - 4), 4);
    for (int rank = 0; rank < bitLengthCodes; ++rank)
        SendBits(bitLengthTree_[kBitLengthOrder[rank]].DadOrLen, 3);
    SendRunLengths(literalTree_.data(), literalCodes - 1);
    SendRunLengths(distanceTree_.data(), distanceCodes - 1);
}

void THuffmanTrees::SendSymbols(const TTreeNode* literalTree, const TTreeNode* distanceTree) {
    // The symbols' bits gather in a local word that goes out, 8 bytes at a time, after each
    // symbol, and keeps fewer than 8 bits: a match's up to 48 bits always fit. The bytes past
    // the whole ones written are written again by the next store. A length's code and extra
    // bits come from one table per block, and a literal and a match take the same steps (a
    // literal's distance bits are none), so that where literals and matches mix no branch
    // guesses which comes next.
    struct TCode {
        std::uint32_t Bits;
        std::uint32_t Count;
    };
    std::array<TCode, 256> literals;
    std::array<TCode, 256> lengths;
    for (unsigned v = 0; v < 256; ++v) {
        literals[v] = {literalTree[v].FreqOrCode, literalTree[v].DadOrLen};
        const unsigned code = kLengthCode[v];
        const TTreeNode& node = literalTree[kLiteralCodes + 1 + code];
        lengths[v] = {node.FreqOrCode | ((v - kLengthBase[code]) << node.DadOrLen),
                      static_cast<std::uint32_t>(node.DadOrLen + kLengthExtraBits[code])};
    }
    std::uint64_t bits = bitBuffer_;
    unsigned count = static_cast<unsigned>(bitCount_);
    std::uint8_t* out = &pending_[pendingCount_];
    for (; count >= 8; count -= 8, bits >>= 8)
        *out++ = static_cast<std::uint8_t>(bits);
    for (int i = 0; i < symbolCount_; ++i) {
        const unsigned distance = symbols_[i].Distance;
        const unsigned value = symbols_[i].Value;
        const bool match = distance != 0;
        const TCode first = match ? lengths[value] : literals[value];
        bits |= std::uint64_t{first.Bits} << count;
        count += first.Count;
        const unsigned distanceValue = (distance - 1) & 0x7FFF;
        const unsigned distanceCode = DistanceCode(distanceValue);
        const TTreeNode& distanceNode = distanceTree[distanceCode];
        const std::uint64_t distanceBits =
            distanceNode.FreqOrCode |
            ((distanceValue - kDistanceBase[distanceCode]) << distanceNode.DadOrLen);
        const unsigned distanceCount = distanceNode.DadOrLen + kDistanceExtraBits[distanceCode];
        bits |= (match ? distanceBits : 0) << count;
        count += match ? distanceCount : 0;
        StoreWord64(out, bits);
        out += count >> 3;
        bits >>= count & ~7u;
        count &= 7;
    }
    pendingCount_ = static_cast<std::size_t>(out - pending_.get());
    bitBuffer_ = bits;
    bitCount_ = static_cast<int>(count);
    SendCode(kEndBlock, literalTree);
}

void THuffmanTrees::WriteStoredBlock(const std::uint8_t* bytes, std::size_t length, bool final) {
    SendBits(final ? 1 : 0, 3);
    AlignToByte();
    const auto len = static_cast<std::uint16_t>(length);
    const auto nlen = static_cast<std::uint16_t>(~len);
    PutByte(static_cast<std::uint8_t>(len));
    PutByte(static_cast<std::uint8_t>(len >> 8));
    PutByte(static_cast<std::uint8_t>(nlen));
    PutByte(static_cast<std::uint8_t>(nlen >> 8));
    std::memcpy(&pending_[pendingCount_], bytes, length);
    pendingCount_ += length;
}

THuffmanTrees::TBlockChoice THuffmanTrees::ChooseBlock(std::size_t storedLength,
                                                       bool storedAvailable) {
    BuildTree(literalTree_.data(), kLiteralShape, literalMaxCode_);
    BuildTree(distanceTree_.data(), kDistanceShape, distanceMaxCode_);
    bitLengthIndex_ = BuildBitLengthTree();

    // Sizes in bytes, the 3 block-type bits included.
    std::uint64_t optimalBytes = (optimalLength_ + 3 + 7) >> 3;
    const std::uint64_t staticBytes = (staticLength_ + 3 + 7) >> 3;
    if (staticBytes <= optimalBytes) optimalBytes = staticBytes;

    TBlockChoice choice{};
    choice.StoredWins = storedLength + 4 <= optimalBytes;
    choice.Stored = choice.StoredWins && storedAvailable;
    choice.Fixed = staticBytes == optimalBytes;
    choice.CodedBits = 3 + (choice.Fixed ? staticLength_ : optimalLength_);
    return choice;
}

void THuffmanTrees::EmitBlock(const TBlockChoice& choice, const std::uint8_t* storedBytes,
                              std::size_t storedLength, bool final) {
    const unsigned finalBit = final ? 1 : 0;
    if (choice.Stored) {
        WriteStoredBlock(storedBytes, storedLength, final);
    } else if (choice.Fixed) {
        SendBits((1 << 1) + finalBit, 3);
        SendSymbols(kFixedLiteralTree.data(), kFixedDistanceTree.data());
    } else {
        SendBits((2 << 1) + finalBit, 3);
        SendTreeDescription(literalMaxCode_ + 1, distanceMaxCode_ + 1, bitLengthIndex_ + 1);
        SendSymbols(literalTree_.data(), distanceTree_.data());
    }
    InitBlock();
    if (final) AlignToByte();
}

void THuffmanTrees::WriteBlock(const std::uint8_t* storedBytes, std::size_t storedLength,
                               bool final) {
    EmitBlock(ChooseBlock(storedLength, storedBytes != nullptr), storedBytes, storedLength, final);
}

void THuffmanTrees::AddSymbols(const TSymbol* symbols, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const TSymbol symbol = symbols[i];
        symbols_[symbolCount_++] = symbol;
        if (symbol.Distance == 0) {
            ++literalTree_[symbol.Value].FreqOrCode;
        } else {
            ++literalTree_[kLiteralCodes + 1 + kLengthCode[symbol.Value]].FreqOrCode;
            ++distanceTree_[DistanceCode(symbol.Distance - 1u)].FreqOrCode;
        }
    }
}

void THuffmanTrees::MoveSymbols(std::vector<TSymbol>& into) {
    into.insert(into.end(), symbols_.begin(), symbols_.begin() + symbolCount_);
    InitBlock();
}

std::string THuffmanTrees::TakeOutput() {
    for (; bitCount_ > 0; bitCount_ -= 8, bitBuffer_ >>= 8)
        PutByte(static_cast<std::uint8_t>(bitBuffer_));
    bitCount_ = 0;
    bitBuffer_ = 0;
    std::string out(reinterpret_cast<const char*>(pending_.get()), pendingCount_);
    pendingCount_ = 0;
    return out;
}

// ---- Window, hash chains and match finder ---------------------------------------------------

// Only the window's slack is cleared here, and the chain heads once the first input is in
// (PrepareHeads). The links of a slot are written before anything reads them: a search reads
// those of positions inserted, and the first slide comes after every slot has had a position.
TDeflateState::TDeflateState()
    : window_(std::make_unique_for_overwrite<std::uint8_t[]>(kWindowSize + kWindowSlack)),
      heads_(std::make_unique_for_overwrite<TChainHead[]>(kHashSize)),
      links_(std::make_unique_for_overwrite<std::uint16_t[]>(kDictionarySize * kLinksPerPosition)) {
    std::memset(&window_[kWindowSize], 0, kWindowSlack);
}

bool TDeflateState::FillFirst() {
    while (lookahead_ < kWindowSize) {
        std::uint8_t* end = &window_[lookahead_];
        const std::size_t count = stream_->Read(end, kWindowSize - lookahead_);
        if (count == 0) {
            // What the reads past the data see.
            std::memset(end, 0, std::min<std::size_t>(kWindowSlack, kWindowSize - lookahead_));
            inputEnded_ = true;
            return true;
        }
        if (checksum_) UpdateAdler(end, count);
        lookahead_ += static_cast<unsigned>(count);
    }
    return false;
}

void TDeflateState::PrepareHeads(bool wholeInput) {
    if (wholeInput && lookahead_ < kClearHeadsOneByOne) {
        // Only the chains of the positions there are can be read.
        // A chain is empty when its positions are 0 (position 0 is never searched): the
        // tags beside them are not read then.
        for (unsigned p = 0; p + kMinMatch <= lookahead_; ++p)
            std::memset(heads_[HashAt(&window_[p])].Position, 0, sizeof(TChainHead::Position));
    } else {
        std::fill_n(heads_.get(), kHashSize, TChainHead{});
    }
}

std::uint32_t UpdateAdler32(std::uint32_t adler, const std::uint8_t* bytes, std::size_t count) {
    // Both sums stay below 2^32 over 5552 bytes, so they are reduced once per piece. Within a
    // piece the bytes go 16 at a time: over a block x[0..15], a grows by the sum of the x[i] and
    // b by 16 a + the sum of (16 - i) x[i], which the compiler works out with vectors.
    constexpr std::uint32_t kBase = 65521;
    constexpr std::size_t kPiece = 5552;
    constexpr std::size_t kBlock = 16;
    std::uint32_t a = adler & 0xFFFF;
    std::uint32_t b = adler >> 16;
    while (count > 0) {
        std::size_t n = std::min(count, kPiece);
        bytes += n;
        count -= n;
        const std::uint8_t* p = bytes - n;
        for (; n >= kBlock; n -= kBlock, p += kBlock) {
            std::uint32_t sum = 0;
            std::uint32_t weighted = 0;
            for (std::size_t i = 0; i < kBlock; ++i) {
                sum += p[i];
                weighted += static_cast<std::uint32_t>(kBlock - i) * p[i];
            }
            b += kBlock * a + weighted;
            a += sum;
        }
        for (; n > 0; --n, ++p) {
            a += *p;
            b += a;
        }
        a %= kBase;
        b %= kBase;
    }
    return (b << 16) | a;
}

void TDeflateState::UpdateAdler(const std::uint8_t* bytes, std::size_t count) {
    adler_ = UpdateAdler32(adler_, bytes, count);
}

void TDeflateState::SlideWindow() {
    std::memcpy(&window_[0], &window_[kDictionarySize], kDictionarySize);
    matchStart_ -= kDictionarySize;
    position_ -= kDictionarySize;
    base_ += kDictionarySize;
    blockStart_ -= static_cast<long>(kDictionarySize);
    // Eight entries at a time, two groups per step over the links.
    static_assert(kDictionarySize == 0x8000 && kLinksPerPosition == 8);
    for (unsigned i = 0; i < kHashSize; ++i)
        TLanes::Load(heads_[i].Position).Slid().Store(heads_[i].Position);
    for (unsigned i = 0; i < kDictionarySize * kLinksPerPosition; i += 2 * kLinksPerPosition) {
        TLanes::Load(&links_[i]).Slid().Store(&links_[i]);
        TLanes::Load(&links_[i + kLinksPerPosition]).Slid().Store(&links_[i + kLinksPerPosition]);
    }
}

bool TDeflateState::FillWindow() {
    bool more = false;
    do {
        unsigned room = kWindowSize - lookahead_ - position_;
        // The window slides when it is far enough on, whether input is left or not: where the
        // current block's bytes are then decides whether it can be stored.
        if (position_ >= kDictionarySize + kMaxDistance) {
            SlideWindow();
            room += kDictionarySize;
        }
        if (inputEnded_) break;
        std::uint8_t* end = &window_[position_ + lookahead_];
        const std::size_t count = stream_->Read(end, room);
        if (count == 0) {
            inputEnded_ = true;
            break;
        }
        if (checksum_) UpdateAdler(end, count);
        lookahead_ += static_cast<unsigned>(count);
        more = true;
    } while (lookahead_ < kMinLookahead);
    return more;
}

unsigned TDeflateState::LongestMatch(unsigned chainHead) {
    unsigned chain = previousLength_ >= kGoodLength ? kMaxChain / 4 : kMaxChain;
    const std::uint8_t* window = window_.get();
    const std::uint8_t* scan = window + position_;
    unsigned bestLength = previousLength_;
    const unsigned nice = std::min(kNiceLength, lookahead_);
    const unsigned limit = position_ > kMaxDistance ? position_ - kMaxDistance : 0;
    const std::uint16_t scanStart = Load16(scan);
    std::uint16_t scanEnd = Load16(scan + bestLength - 1);

    // Answers true when the search can stop: the match is as long as it is useful to look for.
    auto tryCandidate = [&](unsigned candidate) {
        const std::uint8_t* match = window + candidate;
        // Only a candidate that agrees at the end of the best match so far can beat it. Both
        // pairs are read and compared at once: one branch per candidate.
        if (((Load16(match + bestLength - 1) ^ scanEnd) | (Load16(match) ^ scanStart)) != 0)
            return false;
        const unsigned length = MatchLength(scan, match);
        if (length <= bestLength) return false;
        matchStart_ = candidate;
        bestLength = length;
        if (length >= nice) return true;
        scanEnd = Load16(scan + bestLength - 1);
        return false;
    };
    // Candidates in chain order: the head, then each previous one while it lies within reach
    // and the chain budget lasts.
    auto goOn = [&](unsigned candidate) { return candidate > limit && --chain != 0; };

    constexpr unsigned kLast = kLinksPerPosition - 1;
    unsigned candidate = chainHead;
    for (;;) {
        const TChainLinks next = LinksOf(candidate & kWindowMask);
        // The group after this one, fetched while this one's candidates are tried.
        Prefetch(Links(next.Back[kLinksPerPosition - 1] & kWindowMask));
        if (tryCandidate(candidate)) break;
        // Positions go down along a chain, so when the group's last one is within reach all
        // are; when the budget outlasts the group too, its candidates need no checks between.
        if (next.Back[kLast] > limit && chain > kLinksPerPosition) {
            chain -= kLinksPerPosition;
            unsigned i = 0;
#pragma GCC unroll 8
            for (; i < kLast; ++i)
                if (tryCandidate(next.Back[i])) break;
            if (i < kLast) break;
            candidate = next.Back[kLast];
            continue;
        }
        unsigned i = 0;
        for (; i + 1 < kLinksPerPosition; ++i)
            if (!goOn(next.Back[i]) || tryCandidate(next.Back[i])) break;
        if (i + 1 < kLinksPerPosition) break;
        candidate = next.Back[kLinksPerPosition - 1];
        if (!goOn(candidate)) break;
    }
    return std::min(bestLength, lookahead_);
}

void TDeflateState::FlushBlock(bool final) {
    WriteBlock(blockStart_ >= 0 ? &window_[static_cast<std::size_t>(blockStart_)] : nullptr,
               static_cast<std::size_t>(static_cast<long>(position_) - blockStart_), final);
    blockStart_ = position_;
    FlushPending(*stream_);
}

unsigned TDeflateState::PrimeHashes(unsigned from) {
    static_assert(kDictionarySize % kHashesAhead == 0 && kPrefetchHeads < kHashesAhead);
    unsigned hash = 0;
    for (unsigned p = from; p < from + kPrefetchHeads; ++p) {
        hash = HashAt(&window_[p]);
        hashes_[p & kHashesMask] = static_cast<std::uint16_t>(hash);
    }
    return hash;
}

namespace {

// The smallest period, up to TDeflateState::kMaxRunPeriod, of the `length` bytes at `p` (at
// least 16): the least e with p[i] = p[i + e] for every i; 0 when there is none that small.
unsigned SmallPeriod(const std::uint8_t* p, unsigned length) {
    const std::uint64_t head = Load64(p);
    for (unsigned e = 1; e <= TDeflateState::kMaxRunPeriod; ++e)
        if (Load64(p + e) == head && std::memcmp(p, p + e, length - e) == 0) return e;
    return 0;
}

} // namespace

// Inside a taken match, the positions up to 3 bytes before its end hash like the position one
// period earlier. When the match's bytes repeat with a small period whose chains have distinct
// hashes, each such position's chain predecessor is therefore the position one period before it,
// and its links are that one's pushed by one: no chain head has to be read or written until the
// stretch ends. The last two positions depend on the bytes after the match and go in as usual.
void TDeflateState::InsertMatch(unsigned start, unsigned length, unsigned maxInsert,
                                unsigned& ahead) {
    unsigned q = start + 2;
    const unsigned last = std::min(start + length - 1, maxInsert);
    if (length >= kMinRunLength) {
        if (const unsigned period = SmallPeriod(&window_[start], length); period != 0) {
            const unsigned first = start + std::max(2u, period);
            unsigned hashes[kMaxRunPeriod];
            bool distinct = true;
            for (unsigned r = 0; r < period; ++r) {
                hashes[r] = HashAt(&window_[first + r]);
                for (unsigned k = 0; k < r; ++k)
                    distinct = distinct && hashes[k] != hashes[r];
            }
            if (distinct) {
                for (; q < first; ++q)
                    InsertString(q, ahead);
                const unsigned stretchEnd = start + length - 3;
                InsertPeriodic(start, first, stretchEnd, period, hashes);
                q = stretchEnd + 1;
                ahead = PrimeHashes(q);
            }
        }
    }
    for (; q <= last; ++q)
        InsertString(q, ahead);
}

void TDeflateState::InsertPeriodic(unsigned start, unsigned first, unsigned last, unsigned period,
                                   const unsigned* hashes) {
    // Until the links reach back before the stretch, each is its predecessor's pushed.
    const unsigned ramp = std::min(last + 1, start + kLinksPerPosition * period);
    unsigned q = first;
    for (; q < ramp; ++q)
        TLanes::Load(Links((q - period) & kWindowMask))
            .Pushed(q - period)
            .Store(Links(q & kWindowMask));
    // From there on the links of q are q - period, q - 2 period, ...: one more than those of
    // the position before.
    if (q <= last) {
        std::uint16_t back[kLinksPerPosition];
        for (unsigned i = 0; i < kLinksPerPosition; ++i)
            back[i] = static_cast<std::uint16_t>(q - (i + 1) * period);
        TLanes links = TLanes::Load(back);
        for (; q <= last; ++q, links = links.Plus(1))
            links.Store(Links(q & kWindowMask));
    }
    // Each chain's head: its last position in front of that one's links, with their tags.
    for (unsigned x = last + 1 - period; x <= last; ++x) {
        TChainHead& chain = heads_[hashes[(x - first) % period]];
        TLanes::Load(Links(x & kWindowMask)).Pushed(x).Store(chain.Position);
        for (unsigned i = 0; i < kLinksPerPosition; ++i)
            chain.Tag[i] = static_cast<std::uint16_t>(TagAt(&window_[chain.Position[i]]));
    }
}

// The whole stream: blocks are written as they fill.
class TDeflateState::TBlockSink {
  public:
    explicit TBlockSink(TDeflateState& state) : state_(state) {}
    bool Step(unsigned, bool) { return true; }
    void Full() { state_.FlushBlock(false); }

  private:
    TDeflateState& state_;
};

template <class TSink> bool TDeflateState::Parse(TSink& sink, unsigned& ahead) {
    unsigned matchLength = kMinMatch - 1;
    unsigned previousMatch = 0;
    bool matchAvailable = false;
    for (;;) {
        // Once the input has ended, filling the window only slides it, when it is due.
        if (lookahead_ < kMinLookahead &&
            (!inputEnded_ || position_ >= kDictionarySize + kMaxDistance)) {
            // The hashes computed ahead may have taken bytes that had not come yet.
            if (FillWindow()) ahead = PrimeHashes(position_);
        }
        if (!sink.Step(position_, matchLength < kMinMatch)) break;
        if (lookahead_ == 0) break;
        // With fewer than 3 bytes left nothing is inserted and no match can start here, so
        // there is no chain to search.
        TInsertion insertion{};
        if (lookahead_ >= kMinMatch) insertion = Insert(position_, ahead);
        const unsigned hashHead = insertion.Positions.First();

        previousLength_ = matchLength;
        previousMatch = matchStart_;
        matchLength = kMinMatch - 1;
        // With a match pending, a search that cannot find one leaves it to be taken, as one that
        // finds none better does.
        if (hashHead != 0 && previousLength_ < kMaxLazy && position_ - hashHead <= kMaxDistance &&
            MayMatch(insertion)) {
            matchLength = LongestMatch(hashHead);
            // A 3-byte match far away costs more than three literals.
            if (matchLength == kMinMatch && position_ - matchStart_ > kTooFar)
                matchLength = kMinMatch - 1;
        }

        if (previousLength_ >= kMinMatch && matchLength <= previousLength_) {
            // The match found one byte earlier is at least as good: take it.
            const unsigned maxInsert = position_ + lookahead_ - kMinMatch;
            const bool full = RecordMatch(position_ - 1 - previousMatch, previousLength_);
            lookahead_ -= previousLength_ - 1;
            // The match's other positions go into the chains (its first one and this one are in).
            const unsigned end = position_ + previousLength_ - 1;
            InsertMatch(position_ - 1, previousLength_, maxInsert, ahead);
            matchAvailable = false;
            matchLength = kMinMatch - 1;
            position_ = end;
            if (full) sink.Full();
        } else if (matchAvailable) {
            // No better match here: the byte before goes out as a literal.
            if (RecordLiteral(window_[position_ - 1])) sink.Full();
            ++position_;
            --lookahead_;
        } else {
            // Wait one byte to see whether a better match starts there.
            matchAvailable = true;
            ++position_;
            --lookahead_;
        }
    }
    return matchAvailable;
}

void TDeflateState::Run(TCustomDeflateStream& stream) {
    stream_ = &stream;
    previousLength_ = kMinMatch - 1;
    PutByte(0x78); // deflate with a 32 KB window
    PutByte(0xDA); // maximum compression; the check bits make 0x78DA a multiple of 31
    adler_ = 1;
    FlushPending(stream);

    PrepareHeads(FillFirst());
    unsigned ahead = PrimeHashes(position_);
    TBlockSink sink(*this);
    if (Parse(sink, ahead)) RecordLiteral(window_[position_ - 1]);
    FlushBlock(true);

    for (int shift = 24; shift >= 0; shift -= 8)
        PutByte(static_cast<std::uint8_t>(adler_ >> shift));
    FlushPending(stream);
}

std::size_t SlideThreshold(std::size_t number, std::size_t size) {
    constexpr std::size_t kWindow = TDeflateState::kWindowSize;
    constexpr std::size_t kSlideAt = TDeflateState::kDictionarySize + TDeflateState::kMaxDistance;
    const std::size_t base = (number - 1) * TDeflateState::kDictionarySize;
    // The window holds the input up to base + its size; a step finds fewer than 262 bytes
    // ahead from 261 before the window's last byte on.
    const std::size_t top = std::min(size, base + kWindow);
    return std::max(base + kSlideAt, top + 1 - TDeflateState::kMinLookahead);
}

namespace {

// The input from `from` on, through the read slot.
class TInputFrom final : public TCustomDeflateStream {
  public:
    TInputFrom(std::string_view input, std::size_t from) : input_(input), next_(from) {}
    std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
        const std::size_t n = std::min(count, input_.size() - next_);
        if (n != 0) std::memcpy(buffer, input_.data() + next_, n);
        next_ += n;
        return n;
    }
    void Write(const std::uint8_t*, std::size_t) override {}

  private:
    std::string_view input_;
    std::size_t next_;
};

} // namespace

// A part of the input: symbols are collected as the buffer fills, steps are checked against the
// next thing to note (a listed stretch, the stop).
class TDeflateState::TChunkSink {
  public:
    TChunkSink(TDeflateState& state, TChunkParse& chunk) : state_(state), chunk_(chunk) {
        Plan(chunk_.Start);
    }
    bool Step(unsigned position, bool settled) {
        const std::size_t at = state_.base_ + position;
        if (at < next_) return true;
        return Note(at, settled);
    }
    void Full() { Collect(); }
    void Collect() { state_.MoveSymbols(chunk_.Symbols); }
    bool Stopped() const { return stopped_; }

  private:
    bool Note(std::size_t at, bool settled) {
        if (at >= chunk_.Stop) {
            stopped_ = true;
            return false;
        }
        const bool head = at < chunk_.HeadEnd;
        const bool tail = at >= chunk_.TailStart;
        if (settled && (head || tail)) (head ? chunk_.Head : chunk_.Tail).push_back(at);
        Plan(at + 1);
        return true;
    }
    // The first position at or after `from` where a step has to be noted.
    void Plan(std::size_t from) {
        if (from < chunk_.HeadEnd || from >= chunk_.TailStart)
            next_ = from;
        else
            next_ = std::min(chunk_.TailStart, chunk_.Stop);
    }

    TDeflateState& state_;
    TChunkParse& chunk_;
    std::size_t next_ = 0;
    bool stopped_ = false;
};

void TDeflateState::ParseChunk(std::string_view input, TChunkParse& chunk) {
    // A state may parse one chunk after another: all that a parse reads is set anew here (the
    // symbol buffer was emptied at the end of the last one).
    TInputFrom stream(input, chunk.Base);
    stream_ = &stream;
    checksum_ = false;
    base_ = chunk.Base;
    position_ = 0;
    lookahead_ = 0;
    matchStart_ = 0;
    inputEnded_ = false;
    previousLength_ = kMinMatch - 1;
    PrepareHeads(FillFirst());
    // The chains hold every position a search from Start on can reach.
    const auto start = static_cast<unsigned>(chunk.Start - chunk.Base);
    lookahead_ -= start;
    const unsigned from = start > kMaxDistance ? start - kMaxDistance : 0;
    unsigned ahead = PrimeHashes(from);
    for (unsigned p = from; p < start && p + kMinMatch <= start + lookahead_; ++p)
        InsertString(p, ahead);
    position_ = start;

    // At most a symbol a byte: reserved at once, the pages are only taken as they fill.
    chunk.Symbols.reserve(std::min(chunk.Stop, input.size()) - chunk.Start + 1);
    TChunkSink sink(*this, chunk);
    const bool pending = Parse(sink, ahead);
    if (!sink.Stopped()) {
        chunk.FinalLiteral = pending;
        if (pending) RecordLiteral(window_[position_ - 1]);
    }
    sink.Collect();
    chunk.End = base_ + position_ - (sink.Stopped() && pending ? 1 : 0);
    stream_ = nullptr;
}

} // namespace velkaro::swf
