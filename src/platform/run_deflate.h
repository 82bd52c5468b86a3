#pragma once
// A deflate encoder for filtered photographs: it codes literals and runs of
// the pixel before (a repeat three bytes back) with a Huffman code of each
// block's own, and looks for no other matches. On noisy pictures, where a
// match finder finds next to nothing, it writes streams a little smaller
// than igzip's level 1 at about twice its speed; on flat or patterned
// pictures a match finder does much better.

#include <cstddef>
#include <cstdint>
#include <span>

// The most a zlib stream of `size` bytes takes.
std::size_t RunDeflateBound(std::size_t size);

// The zlib stream of `in` written to `out`; its size, or 0 when `out` is too
// small (RunDeflateBound() is always enough).
std::size_t RunDeflate(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

// Whether a match finder would find repeats in these bytes, beyond runs of
// the pixel before, worth their codes: then igzip does better.
bool MatchesPay(std::span<const std::uint8_t> bytes);
