// SPDX-License-Identifier: MIT
#include "compname_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class CompnameFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "compname-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        first = root / "program";
        second = root / "config";
        fs::create_directories(first);
        fs::create_directories(second);
    }
    void TearDown() override { fs::remove_all(root); }

    static void write(const fs::path &folder, const std::string &bytes)
    {
        std::ofstream(folder / "Compname.DAT", std::ios::binary) << bytes;
    }
    std::optional<Lines> read() const
    {
        return ReadCompnameFile({first.string(), second.string()});
    }

    fs::path root, first, second;
};

TEST_F(CompnameFile, LineSplitting)
{
    struct Case
    {
        const char *name;
        std::string bytes;
        Lines lines;
    };
    const Case cases[] = {
        {"empty file", "", {}},
        {"CR LF", "ALPHA\r\nBRAVO\r\n", {"ALPHA", "BRAVO"}},
        {"LF", "ALPHA\nBRAVO\n", {"ALPHA", "BRAVO"}},
        {"no final line end", "ALPHA\r\nBRAVO", {"ALPHA", "BRAVO"}},
        {"mixed ends", "ALPHA\nBRAVO\r\nCHARLIE", {"ALPHA", "BRAVO", "CHARLIE"}},
        {"blank lines kept", "ALPHA\r\n\r\n\nBRAVO\r\n", {"ALPHA", "", "", "BRAVO"}},
        {"one line end only", "\r\n", {""}},
        {"spaces kept", " ALPHA \r\n\tBRAVO\r\n", {" ALPHA ", "\tBRAVO"}},
        {"duplicates kept", "ALPHA\r\nALPHA\r\n", {"ALPHA", "ALPHA"}},
        {"a lone CR is part of the name", "ALPHA\rBRAVO\r", {"ALPHA\rBRAVO\r"}},
        {"bytes as read", "\x83\x65\x83\x62\r\n\xe3\x83\x86\n",
            {"\x83\x65\x83\x62", "\xe3\x83\x86"}},
        {"NUL inside a line", std::string("AL\0PHA\n", 7), {std::string("AL\0PHA", 6)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write(first, c.bytes);
        const std::optional<Lines> lines = read();
        ASSERT_TRUE(lines.has_value());
        EXPECT_EQ(*lines, c.lines);
    }
}

TEST_F(CompnameFile, AbsentEverywhere)
{
    EXPECT_EQ(read(), std::nullopt);
    EXPECT_EQ(ReadCompnameFile({}), std::nullopt);
}

TEST_F(CompnameFile, FoldersAreTriedInOrder)
{
    write(second, "SECOND\n");
    EXPECT_EQ(read(), Lines {"SECOND"});
    write(first, "FIRST\n");
    EXPECT_EQ(read(), Lines {"FIRST"});
    write(first, "");
    EXPECT_EQ(read(), Lines {}) << "an empty file is present: the second is not looked at";
}

TEST_F(CompnameFile, PresentButUnreadableIsNotSkipped)
{
    write(second, "SECOND\n");
    // Tests may run as root, where a file without permissions is still readable; a folder of
    // that name cannot be read by anyone.
    fs::create_directory(first / "Compname.DAT");
    EXPECT_EQ(read(), std::nullopt);
}

// Runs `body` in a child process and reports whether it ended within `seconds`; a child that is
// still running then (blocked for good) is killed. Nothing in the test can hang.
bool EndsWithin(int seconds, const std::function<void()> &body)
{
    const pid_t child = fork();
    if (child == 0) {
        body();
        _exit(0);
    }
    if (child < 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(CompnameFile, PipeIsNotOpened)
{
    // Opening a pipe without a writer would block the window.
    ASSERT_EQ(mkfifo((first / "Compname.DAT").c_str(), 0600), 0);
    write(second, "SECOND\n");
    EXPECT_TRUE(EndsWithin(20, [this] {
        if (read() != std::nullopt)
            _exit(1);
    }));
}

TEST_F(CompnameFile, PipeSwappedInWhileReadingNeverBlocks)
{
    // Another process keeps replacing the file by a pipe and back. Every read must end, with
    // the names or as unreadable, whichever it finds when it opens the path.
    const fs::path path = first / "Compname.DAT";
    write(first, "ALPHA\n");
    EXPECT_TRUE(EndsWithin(30, [&] {
        std::atomic<bool> stop = false;
        std::thread swapper([&] {
            const fs::path file = first / "file.tmp", pipe = first / "pipe.tmp";
            // Never opens the path itself: only renames over it.
            while (!stop) {
                if (mkfifo(pipe.c_str(), 0600) == 0)
                    ::rename(pipe.c_str(), path.c_str());
                std::ofstream(file, std::ios::binary) << "ALPHA\n";
                ::rename(file.c_str(), path.c_str());
            }
        });
        int names = 0, unreadable = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < until) {
            const std::optional<Lines> lines = read();
            if (!lines)
                ++unreadable;
            else if (*lines == Lines {"ALPHA"})
                ++names;
        }
        stop = true;
        swapper.join();
        // Both cases met: the race was run.
        if (names == 0 || unreadable == 0)
            _exit(2);
    }));
}

TEST_F(CompnameFile, DeviceIsUnreadable)
{
    // /dev/zero would never end; a symlink to it is not a list of names.
    fs::create_symlink("/dev/zero", first / "Compname.DAT");
    EXPECT_TRUE(EndsWithin(20, [this] {
        if (read() != std::nullopt)
            _exit(1);
    }));
}

TEST_F(CompnameFile, SymlinkToAFileIsFollowed)
{
    write(second, "ALPHA\n");
    fs::create_symlink(second / "Compname.DAT", first / "Compname.DAT");
    EXPECT_EQ(read(), Lines {"ALPHA"});
}

TEST_F(CompnameFile, AtMostOneRunOfNames)
{
    std::string bytes;
    for (int i = 0; i < 32770; ++i)
        bytes += "H" + std::to_string(i) + "\n";
    write(first, bytes);
    const std::optional<Lines> lines = read();
    ASSERT_TRUE(lines.has_value());
    ASSERT_EQ(lines->size(), 32767u);
    EXPECT_EQ(lines->back(), "H32766");
}

TEST_F(CompnameFile, OversizedFileIsUnreadable)
{
    write(first, std::string(5 * 1024 * 1024, 'A'));
    EXPECT_EQ(read(), std::nullopt);
}

} // namespace
