// The coder of literals and runs: whatever the bytes, its stream inflates to
// them and stays within its bound. The input is coded as it is and with each
// three bytes repeated as often as its first byte says, so that runs of every
// length and blocks of them come up; the match finder's guess only must not
// read outside the bytes.

#include <libdeflate.h>
#include <cstdio>
#include <vector>

#include "fuzz_input.h"
#include "platform/run_deflate.h"

namespace {

void RoundTrip(std::span<const std::uint8_t> bytes)
{
    std::vector<std::uint8_t> z(RunDeflateBound(bytes.size()));
    const std::size_t size = RunDeflate(bytes, z);
    FUZZ_CHECK(size > 0 && size <= z.size());
    static libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    std::vector<std::uint8_t> back(bytes.size() + 1);
    std::size_t got = 0;
    FUZZ_CHECK(libdeflate_zlib_decompress(inflater, z.data(), size, back.data(), back.size(), &got) ==
               LIBDEFLATE_SUCCESS);
    FUZZ_CHECK(got == bytes.size() && std::equal(bytes.begin(), bytes.end(), back.begin()));
    MatchesPay(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    RoundTrip(bytes);
    std::vector<std::uint8_t> stretched;
    for (std::size_t i = 0; i + 3 <= size; i += 3)
        for (int k = 0; k <= data[i] % 200; ++k)
            stretched.insert(stretched.end(), data + i, data + i + 3);
    RoundTrip(stretched);
    return 0;
}
