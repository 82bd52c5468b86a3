// What the machine can do for PNG pages: the filtered rows of PNG files,
// deflated again by libdeflate at level 6 on every processor this process may
// use, each written to a file of its own with fsync, the folder synced once.
//
//   bench_deflate_rows FROM_DIR TO_DIR
//
// Reading FROM_DIR's PNG files and inflating their rows is not timed; the
// seconds of the rest are printed as "seconds S", with the pages and bytes.
#include <libdeflate.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// PNG stores its numbers with the highest byte first.
std::uint32_t Get32(const std::uint8_t* p) { return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// Appends to out without clearing it, so callers pass an empty vector.
bool ReadFile(const std::string& path, std::vector<std::uint8_t>* out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::uint8_t chunk[1 << 16];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        out->insert(out->end(), chunk, chunk + n);
    std::fclose(f);
    return true;
}

// The filtered rows of an 8-bit RGB PNG file.
bool FilteredRows(const std::vector<std::uint8_t>& png, std::vector<std::uint8_t>* rows)
{
    // 33 bytes are the signature (8) and the whole IHDR chunk (25), so the width at 16 and the
    // height at 20 can be read.
    if (png.size() < 33 || std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8) != 0)
        return false;
    const std::size_t w = Get32(png.data() + 16), h = Get32(png.data() + 20);
    std::vector<std::uint8_t> z;
    // A chunk is its length, type, data and CRC, which puts 12 bytes around the data: IHDR at 8
    // with 13 bytes leads to the next chunk at 33. The CRC is not checked.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t size = Get32(png.data() + at);
        if (at + 12 + size > png.size())
            return false;
        // One zlib stream may be split over several IDAT chunks, so their data is joined before
        // inflating.
        if (std::memcmp(png.data() + at + 4, "IDAT", 4) == 0)
            z.insert(z.end(), png.data() + at + 8, png.data() + at + 8 + size);
        at += 12 + size;
    }
    // Each row has a filter byte before its pixels: 640 x 480 gives 1921 * 480 = 922 080 bytes.
    rows->resize((w * 3 + 1) * h);
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    // With no place for the actual size, libdeflate succeeds only if the output is filled exactly,
    // so a picture whose rows inflate to another size is refused.
    const bool ok = libdeflate_zlib_decompress(d, z.data(), z.size(), rows->data(), rows->size(), nullptr) ==
                    LIBDEFLATE_SUCCESS;
    libdeflate_free_decompressor(d);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_deflate_rows FROM_DIR TO_DIR\n");
        return 2;
    }
    const std::string from = argv[1], to = argv[2];
    std::vector<std::string> names;
    if (DIR* dir = opendir(from.c_str())) {
        while (dirent* e = readdir(dir))
            if (std::strstr(e->d_name, ".png"))
                names.push_back(e->d_name);
        closedir(dir);
    }
    // readdir promises no order. From here on names[i] and pages[i] belong together.
    std::sort(names.begin(), names.end());
    std::vector<std::vector<std::uint8_t>> pages(names.size());
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::vector<std::uint8_t> png;
        if (!ReadFile(from + "/" + names[i], &png) || !FilteredRows(png, &pages[i])) {
            std::fprintf(stderr, "cannot read %s\n", names[i].c_str());
            return 1;
        }
        bytes += pages[i].size();
    }

    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    // Counts the processors in the affinity mask, not those of the machine. If the call fails the
    // mask stays empty and one thread is used.
    const std::size_t threads = std::max(1, CPU_COUNT(&set));
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto start = std::chrono::steady_clock::now();
    // Run by every thread at once; fetch_add hands out each index once, so no page is done twice.
    // A compressor may not be used by two threads at a time, hence one for each.
    auto work = [&] {
        libdeflate_compressor* c = libdeflate_alloc_compressor(6);
        std::vector<std::uint8_t> out;
        for (std::size_t i; (i = next.fetch_add(1)) < pages.size();) {
            out.resize(libdeflate_zlib_compress_bound(c, pages[i].size()));
            const std::size_t n = libdeflate_zlib_compress(c, pages[i].data(), pages[i].size(), out.data(), out.size());
            // What is written is the bare zlib stream, not a PNG file, though it keeps the PNG's
            // name.
            const int fd = ::open((to + "/" + names[i]).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            // The tests stop at the first failure, so nothing is written without compressed data
            // or an open file. A failure only sets the flag; the other pages go on, and the flag
            // is read after the join.
            if (n == 0 || fd < 0 || ::write(fd, out.data(), n) != ssize_t(n) || ::fsync(fd) != 0)
                failed = true;
            if (fd >= 0)
                ::close(fd);
        }
        libdeflate_free_compressor(c);
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the main thread works too: eight processors mean seven new threads.
    for (std::size_t t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    // Syncing a file need not make its name in the folder durable. This comes after the join, when
    // every file has been created.
    const int dfd = ::open(to.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd < 0 || ::fsync(dfd) != 0)
        failed = true;
    if (dfd >= 0)
        ::close(dfd);
    // The time covers starting and joining the threads and the folder's sync as well.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (failed) {
        std::fprintf(stderr, "writing failed\n");
        return 1;
    }
    std::printf("seconds %.4f pages %zu bytes %zu threads %zu\n", seconds, pages.size(), bytes, threads);
    return 0;
}
