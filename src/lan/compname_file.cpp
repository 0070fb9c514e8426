// SPDX-License-Identifier: MIT
#include "compname_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace {

constexpr const char *kFileName = "Compname.DAT";
// One discovery run counts its names in 16 bits; a larger file is no list of computers.
constexpr std::size_t kMaxNames = 32767;
constexpr std::uintmax_t kMaxFileSize = 4 * 1024 * 1024;

std::vector<std::string> SplitLines(const std::string &bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size() && lines.size() < kMaxNames) {
        std::size_t end = bytes.find('\n', start);
        const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
        if (end == std::string::npos) {
            end = bytes.size();
        } else if (end > start && bytes[end - 1] == '\r') {
            --end;
        }
        lines.emplace_back(bytes, start, end - start);
        start = next;
    }
    return lines;
}

// The contents of an open plain file of at most kMaxFileSize bytes; nullopt for anything else
// (a folder, a pipe, a device) and on a read error.
std::optional<std::string> ReadRegularFile(int fd)
{
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || static_cast<std::uintmax_t>(info.st_size) > kMaxFileSize) {
        return std::nullopt;
    }
    std::string bytes;
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            return bytes;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
        // It grew past the limit since it was checked.
        if (bytes.size() > kMaxFileSize) {
            return std::nullopt;
        }
    }
}

} // namespace

std::optional<std::vector<std::string>> ReadCompnameFile(const std::vector<std::string> &folders)
{
    for (const std::string &folder : folders) {
        if (folder.empty()) {
            continue;
        }
        const std::filesystem::path path = std::filesystem::path(folder) / kFileName;
        // Opened before it is looked at, and without blocking: whatever is at the path when it
        // is opened is what gets checked, so a pipe swapped in cannot hold the window.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT || errno == ENOTDIR) {
                continue;
            }
            return std::nullopt;
        }
        const std::optional<std::string> bytes = ReadRegularFile(fd);
        ::close(fd);
        if (!bytes) {
            return std::nullopt;
        }
        return SplitLines(*bytes);
    }
    return std::nullopt;
}
