/*
 * Checks that picture files are replaced as a whole or not at all. Real files in a temporary
 * folder are compared before and after a write that fails, a write that succeeds and a body that
 * is no picture.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "net/PictureCache.h"
#include "tests/support/TestRuntime.h"

namespace fs = std::filesystem;

namespace {

bool HasTemporaryFiles(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".part-") != std::string::npos) return true;
    return false;
}

}  // namespace

// A write cut short (here by a file-size limit, as a full disk or a crash would cut it)
// leaves the picture that was there whole, and no half file in its place.
TEST(PictureCacheTest, AWriteCutShortLeavesTheOldFileWhole) {
    velunor_test::TempFolder folder;
    const fs::path file = folder.path() / "7.jpg";
    std::ofstream(file, std::ios::binary) << "the old picture";
    // The limit is set in a child process because it holds for a whole process and a lowered hard
    // limit cannot normally be raised again.
    const pid_t child = fork();
    if (child == 0) {
        // Ignoring the signal makes the oversized write return an error instead of killing the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        // 64 KiB against a limit of 4096 bytes, so the write must fail partway.
        const auto written = net::ReplaceFile(file, std::string(64 * 1024, 'x'));
        // _exit skips the exit handlers and buffers inherited from the test process.
        _exit(written ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the cut write is reported";
    EXPECT_EQ(velunor_test::ReadFile(file), "the old picture");
    EXPECT_FALSE(HasTemporaryFiles(folder.path()));

    ASSERT_TRUE(net::ReplaceFile(file, "the new picture"));
    EXPECT_EQ(velunor_test::ReadFile(file), "the new picture");
    EXPECT_FALSE(HasTemporaryFiles(folder.path()));
}

TEST(PictureCacheTest, BytesThatAreNoPictureWriteNothing) {
    velunor_test::TempFolder folder;
    const auto stored = net::DecodeAndStore("<html>captive portal</html>", folder.path() / "8.jpg");
    EXPECT_FALSE(stored);
    EXPECT_FALSE(fs::exists(folder.path() / "8.jpg"));
    EXPECT_FALSE(net::LoadPictureFile(folder.path() / "8.jpg"));
}
