#include "platform/run_deflate.h"

#include <libdeflate.h>
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Input bytes coded under one Huffman code: large enough that the code's
// description costs nothing, small enough to follow a picture's changes.
constexpr std::size_t kBlock = 1 << 17;
constexpr std::size_t kStoredMost = 65535;
constexpr std::size_t kDistance = 3;  // one RGB pixel back
constexpr std::size_t kShortestRun = 4;
constexpr std::size_t kLongestRun = 258;
constexpr int kLitLenSymbols = 286;
constexpr int kEndOfBlock = 256;
constexpr int kCodeLengthSymbols = 19;
constexpr int kMaxBits = 15;
constexpr int kMaxCodeLengthBits = 7;
// The extra bits of the code-length symbols 16 (repeat), 17 and 18 (zeros).
constexpr int kRepeatExtraBits[3] = {2, 3, 7};
constexpr std::array<std::uint8_t, kCodeLengthSymbols> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                                            11, 4,  12, 3, 13, 2, 14, 1, 15};

struct LengthCode {
    std::uint16_t symbol = 0;
    std::uint8_t extraBits = 0;
    std::uint16_t extra = 0;
};

// The symbol and extra bits of each match length from 3 to 258.
constexpr std::array<LengthCode, kLongestRun + 1> MakeLengthCodes()
{
    constexpr std::uint16_t base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                        31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    constexpr std::uint8_t bits[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    std::array<LengthCode, kLongestRun + 1> codes{};
    for (int c = 0; c < 29; ++c) {
        // 258 has a code of its own, not the last of 227's range.
        const int last = c == 28 ? 258 : base[c + 1] - 1;
        for (int len = base[c]; len <= last; ++len)
            codes[std::size_t(len)] = {std::uint16_t(257 + c), bits[c], std::uint16_t(len - base[c])};
    }
    return codes;
}
constexpr std::array<LengthCode, kLongestRun + 1> kLengthCodes = MakeLengthCodes();

// Code lengths of at most `limit` bits for the symbols' counts, 0 for those
// not met; two symbols at least get a code, as decoders want complete codes.
void HuffmanLengths(const std::uint32_t* freq, int n, int limit, std::uint8_t* lengths)
{
    std::fill_n(lengths, n, 0);
    struct Sym {
        std::uint32_t key;
        int symbol;
    };
    std::vector<Sym> syms;
    syms.reserve(std::size_t(n));
    for (int s = 0; s < n; ++s)
        if (freq[s] != 0)
            syms.push_back({freq[s], s});
    if (syms.size() < 2) {
        const int only = syms.empty() ? 0 : syms[0].symbol;
        lengths[only] = 1;
        lengths[only == 0 ? 1 : 0] = 1;
        return;
    }
    std::stable_sort(syms.begin(), syms.end(), [](const Sym& a, const Sym& b) { return a.key < b.key; });
    // Moffat and Katajainen's in-place minimum-redundancy lengths.
    const int m = int(syms.size());
    std::vector<std::uint32_t> a(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i)
        a[std::size_t(i)] = syms[std::size_t(i)].key;
    a[0] += a[1];
    int root = 0, leaf = 2;
    for (int next = 1; next < m - 1; ++next) {
        if (leaf >= m || a[std::size_t(root)] < a[std::size_t(leaf)]) {
            a[std::size_t(next)] = a[std::size_t(root)];
            a[std::size_t(root++)] = std::uint32_t(next);
        } else {
            a[std::size_t(next)] = a[std::size_t(leaf++)];
        }
        if (leaf >= m || (root < next && a[std::size_t(root)] < a[std::size_t(leaf)])) {
            a[std::size_t(next)] += a[std::size_t(root)];
            a[std::size_t(root++)] = std::uint32_t(next);
        } else {
            a[std::size_t(next)] += a[std::size_t(leaf++)];
        }
    }
    a[std::size_t(m - 2)] = 0;
    for (int next = m - 3; next >= 0; --next)
        a[std::size_t(next)] = a[a[std::size_t(next)]] + 1;
    int avail = 1, used = 0, depth = 0;
    root = m - 2;
    int next = m - 1;
    while (avail > 0) {
        while (root >= 0 && int(a[std::size_t(root)]) == depth) {
            ++used;
            --root;
        }
        while (avail > used) {
            a[std::size_t(next--)] = std::uint32_t(depth);
            --avail;
        }
        avail = 2 * used;
        ++depth;
        used = 0;
    }
    // How many codes of each length, the longest folded into the limit.
    std::vector<int> count(std::size_t(m) + 1, 0);
    for (int i = 0; i < m; ++i)
        ++count[a[std::size_t(i)]];
    if (m > limit + 1 || count.size() > std::size_t(limit) + 1) {
        for (std::size_t len = std::size_t(limit) + 1; len < count.size(); ++len) {
            count[std::size_t(limit)] += count[len];
            count[len] = 0;
        }
        std::uint64_t total = 0;
        for (int len = limit; len > 0; --len)
            total += std::uint64_t(count[std::size_t(len)]) << (limit - len);
        while (total != (std::uint64_t(1) << limit)) {
            --count[std::size_t(limit)];
            for (int len = limit - 1; len > 0; --len)
                if (count[std::size_t(len)] != 0) {
                    --count[std::size_t(len)];
                    count[std::size_t(len) + 1] += 2;
                    break;
                }
            --total;
        }
    }
    // The shortest codes to the most frequent symbols.
    int j = m;
    for (int len = 1; len <= limit && len < int(count.size()); ++len)
        for (int k = count[std::size_t(len)]; k > 0; --k)
            lengths[syms[std::size_t(--j)].symbol] = std::uint8_t(len);
}

// Canonical codes for the lengths, bit-reversed as deflate sends them.
void CanonicalCodes(const std::uint8_t* lengths, int n, std::uint16_t* codes)
{
    int count[kMaxBits + 1] = {};
    for (int s = 0; s < n; ++s)
        ++count[lengths[s]];
    count[0] = 0;
    int next[kMaxBits + 1] = {};
    int code = 0;
    for (int bits = 1; bits <= kMaxBits; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    for (int s = 0; s < n; ++s) {
        const int len = lengths[s];
        codes[s] = 0;
        if (len == 0)
            continue;
        int c = next[len]++, r = 0;
        for (int b = 0; b < len; ++b, c >>= 1)
            r = (r << 1) | (c & 1);
        codes[s] = std::uint16_t(r);
    }
}

// Deflate's bits, first bit lowest, written eight bytes at a time: the output
// needs eight bytes to spare after its end.
struct BitWriter {
    explicit BitWriter(std::uint8_t* at) : out(at) {}
    // Up to 32 bits.
    void Put(std::uint32_t bits, int n)
    {
        buf |= std::uint64_t(bits) << count;
        count += n;
        Flush();
    }
    // Whole bytes out; fewer than eight bits wait.
    void Flush()
    {
        std::memcpy(out, &buf, 8);  // little-endian, as deflate's bits go
        out += count >> 3;
        buf = (count & ~7) == 64 ? 0 : buf >> (count & ~7);
        count &= 7;
    }
    // The bits so far, padded to a whole byte.
    std::uint8_t* AlignToByte()
    {
        if (count > 0) {
            *out++ = std::uint8_t(buf);
            buf = 0;
            count = 0;
        }
        return out;
    }

    std::uint8_t* out;
    std::uint64_t buf = 0;
    int count = 0;
};

struct Run {
    std::uint32_t at;  // in the block
    std::uint16_t length;
};

// Length of the repeat of the pixel before that starts at `i`, if it is one.
std::size_t RunAt(const std::uint8_t* in, std::size_t i, std::size_t end)
{
    if (i < kDistance || end - i < kShortestRun)
        return 0;
    std::uint32_t a, b;
    std::memcpy(&a, in + i, 4);
    std::memcpy(&b, in + i - kDistance, 4);
    if (a != b)
        return 0;
    std::size_t len = kShortestRun;
    const std::size_t most = std::min(kLongestRun, end - i);
    while (len < most && in[i + len] == in[i + len - kDistance])
        ++len;
    return len;
}

// One block's literals counted and its runs found.
struct Block {
    std::uint32_t freq[kLitLenSymbols] = {};
    std::vector<Run> runs;
    std::uint64_t extraBits = 0;
};

void Scan(const std::uint8_t* in, std::size_t from, std::size_t end, std::size_t size, Block& block)
{
    // Every byte counted first, in four tables so that equal bytes in a row
    // do not wait on each other; the bytes of runs are taken off after.
    std::uint32_t count[4][256] = {};
    std::size_t k = from;
    for (; k + 4 <= end; k += 4) {
        ++count[0][in[k]];
        ++count[1][in[k + 1]];
        ++count[2][in[k + 2]];
        ++count[3][in[k + 3]];
    }
    for (; k < end; ++k)
        ++count[0][in[k]];
    for (int s = 0; s < 256; ++s)
        block.freq[s] = count[0][s] + count[1][s] + count[2][s] + count[3][s];
    std::size_t i = std::max(from, kDistance);
    while (i < end) {
#if defined(__SSE2__)
        // Sixteen bytes against those a pixel before: where no four in a row
        // agree among the first thirteen, no run starts there.
        if (i + 16 <= size && i + 13 <= end) {
            const __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            const __m128i back = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i - kDistance));
            const auto eq = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(cur, back)));
            const unsigned starts = eq & (eq >> 1) & (eq >> 2) & (eq >> 3) & 0x1FFF;
            if (starts == 0) {
                i += 13;
                continue;
            }
            i += std::size_t(__builtin_ctz(starts));
        }
#endif
        if (const std::size_t len = RunAt(in, i, end)) {
            block.runs.push_back({std::uint32_t(i - from), std::uint16_t(len)});
            const LengthCode& c = kLengthCodes[len];
            ++block.freq[c.symbol];
            block.extraBits += c.extraBits;
            for (std::size_t b = i; b < i + len; ++b)
                --block.freq[in[b]];
            i += len;
        } else {
            ++i;
        }
    }
    block.freq[kEndOfBlock] = 1;
}

struct Header {
    std::uint8_t litLen[kLitLenSymbols] = {};
    std::uint16_t litLenCodes[kLitLenSymbols] = {};
    int hlit = 257;
    // The code lengths of both codes, as code-length symbols with their extra bits.
    std::vector<std::pair<std::uint8_t, std::uint8_t>> tokens;
    std::uint8_t clLen[kCodeLengthSymbols] = {};
    std::uint16_t clCodes[kCodeLengthSymbols] = {};
    int hclen = 4;
    std::uint64_t bits = 0;
};

// The distance code: two codes of one bit, 0 unused and 2 (distance 3).
constexpr int kDistanceCodes = 3;
constexpr std::uint8_t kDistanceLengths[kDistanceCodes] = {1, 0, 1};
constexpr std::uint32_t kDistanceThree = 1;

void MakeHeader(const Block& block, Header& h)
{
    HuffmanLengths(block.freq, kLitLenSymbols, kMaxBits, h.litLen);
    CanonicalCodes(h.litLen, kLitLenSymbols, h.litLenCodes);
    h.hlit = kLitLenSymbols;
    while (h.hlit > 257 && h.litLen[h.hlit - 1] == 0)
        --h.hlit;
    std::vector<std::uint8_t> all(h.litLen, h.litLen + h.hlit);
    all.insert(all.end(), kDistanceLengths, kDistanceLengths + kDistanceCodes);
    h.tokens.clear();
    std::uint32_t clFreq[kCodeLengthSymbols] = {};
    auto token = [&](int sym, int extra) {
        h.tokens.emplace_back(std::uint8_t(sym), std::uint8_t(extra));
        ++clFreq[sym];
    };
    for (std::size_t i = 0; i < all.size();) {
        const std::uint8_t v = all[i];
        std::size_t run = 1;
        while (i + run < all.size() && all[i + run] == v)
            ++run;
        i += run;
        if (v == 0) {
            while (run >= 11) {
                const std::size_t r = std::min<std::size_t>(run, 138);
                token(18, int(r - 11));
                run -= r;
            }
            if (run >= 3) {
                token(17, int(run - 3));
                run = 0;
            }
        } else {
            token(v, 0);
            --run;
            while (run >= 3) {
                const std::size_t r = std::min<std::size_t>(run, 6);
                token(16, int(r - 3));
                run -= r;
            }
        }
        for (; run > 0; --run)
            token(v, 0);
    }
    HuffmanLengths(clFreq, kCodeLengthSymbols, kMaxCodeLengthBits, h.clLen);
    CanonicalCodes(h.clLen, kCodeLengthSymbols, h.clCodes);
    h.hclen = kCodeLengthSymbols;
    while (h.hclen > 4 && h.clLen[kCodeLengthOrder[std::size_t(h.hclen - 1)]] == 0)
        --h.hclen;
    std::uint64_t bits = 3 + 5 + 5 + 4 + 3 * std::uint64_t(h.hclen);
    for (const auto& [sym, extra] : h.tokens)
        bits += h.clLen[sym] + (sym >= 16 ? kRepeatExtraBits[sym - 16] : 0);
    for (int s = 0; s < kLitLenSymbols; ++s)
        bits += std::uint64_t(block.freq[s]) * h.litLen[s];
    bits += block.extraBits + block.runs.size() * kDistanceLengths[2];
    h.bits = bits;
}

void WriteHeader(BitWriter& w, const Header& h, bool last)
{
    w.Put(last ? 1 : 0, 1);
    w.Put(2, 2);  // dynamic Huffman codes
    w.Put(std::uint32_t(h.hlit - 257), 5);
    w.Put(kDistanceCodes - 1, 5);
    w.Put(std::uint32_t(h.hclen - 4), 4);
    for (int i = 0; i < h.hclen; ++i)
        w.Put(h.clLen[kCodeLengthOrder[std::size_t(i)]], 3);
    for (const auto& [sym, extra] : h.tokens) {
        w.Put(h.clCodes[sym], h.clLen[sym]);
        if (sym >= 16)
            w.Put(extra, kRepeatExtraBits[sym - 16]);
    }
}

// The literals' codes, a group between flushes: four where no code is longer
// than 14 bits (7 waiting and 56 more fit in 64), else three.
void WriteLiterals(BitWriter& w, const std::uint8_t* p, const std::uint8_t* end, const std::uint32_t* table,
                   int longest)
{
    // Kept apart from the writer: its bytes could be taken as written through.
    std::uint8_t* out = w.out;
    std::uint64_t buf = w.buf;
    int count = w.count;
    auto put = [&](std::uint8_t byte) {
        const std::uint32_t c = table[byte];
        buf |= std::uint64_t(c & 0xFFFF) << count;
        count += int(c >> 16);
    };
    auto flush = [&] {
        std::memcpy(out, &buf, 8);
        out += count >> 3;
        buf >>= count & ~7;
        count &= 7;
    };
    if (longest <= 14) {
        for (; end - p >= 4; p += 4) {
            put(p[0]);
            put(p[1]);
            put(p[2]);
            put(p[3]);
            flush();
        }
    } else {
        for (; end - p >= 3; p += 3) {
            put(p[0]);
            put(p[1]);
            put(p[2]);
            flush();
        }
    }
    for (; p < end; ++p) {
        put(*p);
        flush();
    }
    w.out = out;
    w.buf = buf;
    w.count = count;
}

std::size_t StoredBytes(std::size_t size)
{
    return size + 5 * std::max<std::size_t>(1, (size + kStoredMost - 1) / kStoredMost) + 1;
}

void WriteStored(BitWriter& w, const std::uint8_t* in, std::size_t size, bool last)
{
    do {
        const std::size_t n = std::min(size, kStoredMost);
        w.Put(last && n == size ? 1 : 0, 1);
        w.Put(0, 2);
        std::uint8_t* at = w.AlignToByte();
        at[0] = std::uint8_t(n);
        at[1] = std::uint8_t(n >> 8);
        at[2] = std::uint8_t(~n);
        at[3] = std::uint8_t(~n >> 8);
        if (n > 0)  // nothing at all may come without a place
            std::memcpy(at + 4, in, n);
        w.out = at + 4 + n;
        in += n;
        size -= n;
    } while (size > 0);
}

}  // namespace

std::size_t RunDeflateBound(std::size_t size)
{
    const std::size_t blocks = size / kBlock + 1;
    // The zlib header and checksum, and each block stored at worst; a block
    // coded with Huffman codes is only taken when it is smaller.
    return 2 + 4 + StoredBytes(size) + 6 * blocks + 8 + 8;
}

std::size_t RunDeflate(std::span<const std::uint8_t> in, std::span<std::uint8_t> out)
{
    if (out.size() < RunDeflateBound(in.size()))
        return 0;
    std::uint8_t* const start = out.data();
    start[0] = 0x78;  // deflate, 32 K window
    start[1] = 0x01;  // fastest; the check bits make 0x7801 a multiple of 31
    BitWriter w(start + 2);
    const std::uint8_t* data = in.data();
    const std::size_t size = in.size();
    Block block;
    Header header;
    std::uint32_t table[256];
    std::size_t from = 0;
    do {
        const std::size_t end = std::min(size, from + kBlock);
        const bool last = end == size;
        block = Block{};
        Scan(data, from, end, size, block);
        MakeHeader(block, header);
        if ((header.bits + 7) / 8 >= StoredBytes(end - from)) {
            WriteStored(w, data + from, end - from, last);
        } else {
            WriteHeader(w, header, last);
            int longest = 0;
            for (int s = 0; s < 256; ++s) {
                table[s] = std::uint32_t(header.litLenCodes[s]) | std::uint32_t(header.litLen[s]) << 16;
                longest = std::max<int>(longest, header.litLen[s]);
            }
            std::size_t at = from;
            for (const Run& run : block.runs) {
                WriteLiterals(w, data + at, data + from + run.at, table, longest);
                const LengthCode& c = kLengthCodes[run.length];
                w.Put(header.litLenCodes[c.symbol], header.litLen[c.symbol]);
                w.Put(c.extra, c.extraBits);
                w.Put(kDistanceThree, kDistanceLengths[2]);
                at = from + run.at + run.length;
            }
            WriteLiterals(w, data + at, data + end, table, longest);
            w.Put(header.litLenCodes[kEndOfBlock], header.litLen[kEndOfBlock]);
        }
        from = end;
    } while (from < size);
    std::uint8_t* at = w.AlignToByte();
    const std::uint32_t adler = libdeflate_adler32(1, data, size);
    at[0] = std::uint8_t(adler >> 24);
    at[1] = std::uint8_t(adler >> 16);
    at[2] = std::uint8_t(adler >> 8);
    at[3] = std::uint8_t(adler);
    return std::size_t(at + 4 - start);
}

bool MatchesPay(std::span<const std::uint8_t> bytes)
{
    // The last place of each hash of four bytes, as the fastest finders keep,
    // looked up at every fourth place: a match of eight bytes or more is met
    // all the same. Such matches count, on more than 3 % of the bytes.
    constexpr int kHashBits = 12;
    constexpr std::size_t kLongEnough = 8;
    constexpr std::uint32_t kNone = UINT32_MAX;
    std::uint32_t head[1 << kHashBits];
    std::fill(std::begin(head), std::end(head), kNone);
    const std::uint8_t* s = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t matched = 0;
    for (std::size_t i = 0; i + 4 <= n;) {
        // Runs are the runs coder's own.
        if (const std::size_t run = RunAt(s, i, n)) {
            i += run;
            continue;
        }
        std::uint32_t v;
        std::memcpy(&v, s + i, 4);
        const std::uint32_t h = (v * 2654435761u) >> (32 - kHashBits);
        const std::uint32_t at = head[h];
        head[h] = std::uint32_t(i);
        if ((i & 3) == 0 && at != kNone) {
            std::uint32_t w;
            std::memcpy(&w, s + at, 4);
            if (w == v) {
                const std::size_t most = std::min(kLongestRun, n - i);
                std::size_t len = 4;
                while (len < most && s[at + len] == s[i + len])
                    ++len;
                if (len >= kLongEnough) {
                    matched += len;
                    i += len;
                    continue;
                }
            }
        }
        ++i;
    }
    return matched * 100 > n * 3;
}
