#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

TEST(MainTest, AFailureAtStartUpEndsTheAppWithAMessageAndAnExitCode) {
    // With no data folder configured and no usable temporary folder, finding the data
    // folder throws; the app must say so and exit, not be killed by an uncaught exception.
    const std::string command = "env -i TMPDIR=/nonexistent-velunor-tmp '" + std::string(VELUNOR_BINARY) +
                                "' --headless --seconds 0 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 4096> buffer{};
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
    const int raw = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(raw)) << "ended by a signal:\n" << output;
    EXPECT_EQ(WEXITSTATUS(raw), 1) << output;
    EXPECT_NE(output.find("temp_directory_path"), std::string::npos) << "says what failed:\n" << output;
}
