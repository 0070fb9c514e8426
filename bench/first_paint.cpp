// SPDX-License-Identifier: MIT
// Starts a program and times it to its first painted window, read straight from the frame
// buffer of an Xvfb started with -fbdir (no X requests, so the program is not slowed).
//   first_paint <Xvfb_screen0 file> <rrggbb> <program> [args...]
// Prints "<pid> <ms>": ms is from exec to the first frame in which the window's signature
// colour covers 90 % of what it covers once settled (1 s after exec). The program is left
// running for the caller to measure further and end.
#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Frame
{
    const unsigned char *pixels = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bytesPerLine = 0;
};

std::uint32_t headerField(const unsigned char *file, int index)
{
    std::uint32_t value;
    std::memcpy(&value, file + 4 * index, 4);
    return ntohl(value);
}

bool mapFrame(const char *path, Frame *frame)
{
    const int fd = open(path, O_RDONLY);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    fstat(fd, &st);
    void *map = mmap(nullptr, st.st_size, PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED)
        return false;
    const auto *file = static_cast<const unsigned char *>(map);
    // The XWD header: big-endian 32-bit fields, then the colour table, then the pixels.
    const std::uint32_t headerSize = headerField(file, 0);
    const std::uint32_t bitsPerPixel = headerField(file, 11);
    const std::uint32_t colours = headerField(file, 19);
    if (bitsPerPixel != 32)
        return false;
    frame->width = headerField(file, 4);
    frame->height = headerField(file, 5);
    frame->bytesPerLine = headerField(file, 12);
    frame->pixels = file + headerSize + 12 * colours;
    return true;
}

long countColour(const Frame &frame, std::uint32_t rgb)
{
    long count = 0;
    for (std::uint32_t y = 0; y < frame.height; ++y) {
        const unsigned char *row = frame.pixels + std::size_t(y) * frame.bytesPerLine;
        for (std::uint32_t x = 0; x < frame.width; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, row + 4 * x, 4);
            count += (pixel & 0xffffff) == rgb;
        }
    }
    return count;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <Xvfb_screen0> <rrggbb> <program> [args...]\n", argv[0]);
        return 2;
    }
    Frame frame;
    if (!mapFrame(argv[1], &frame)) {
        std::fprintf(stderr, "%s: not a 32-bit XWD frame buffer\n", argv[1]);
        return 2;
    }
    const auto rgb = std::uint32_t(std::strtoul(argv[2], nullptr, 16));
    const long before = countColour(frame, rgb);

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[3], argv + 3);
        _exit(127);
    }
    std::vector<std::pair<double, long>> changes; // (ms since exec, count) when it changes
    long last = before;
    for (;;) {
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (ms > 1000)
            break;
        const long count = countColour(frame, rgb);
        if (count != last)
            changes.emplace_back(ms, last = count);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const long settled = last - before;
    for (const auto &[ms, count] : changes) {
        if (settled > 0 && 10 * (count - before) >= 9 * settled) {
            std::printf("%d %.1f\n", int(pid), ms);
            return 0;
        }
    }
    std::printf("%d -\n", int(pid));
    return 1;
}
