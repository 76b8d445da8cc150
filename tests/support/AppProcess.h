#pragma once
// const auto run = velunor_test::RunAppScript(folder, "wait 2\ndump\n", "VELUNOR_CONTENT_ORIGIN=" + url);
// EXPECT_EQ(run.status, 0) << run.output;
//
// The app itself as a tester runs it: `velunor --headless` on a script, in a fresh data folder
// under the test's folder, its standard output kept. Needs VELUNOR_BINARY.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/TestRuntime.h"

namespace velunor_test {

struct AppOutcome {
    int status = -1;
    std::string output;
};

// `env` is "NAME=value ..." (values without spaces or quotes), set for the app alone;
// `options` are more of the app's arguments.
inline AppOutcome RunAppScript(const TempFolder& folder, const std::string& script, const std::string& env = {},
                               const std::string& options = {}) {
    const auto file = folder.path() / "script.txt";
    std::ofstream(file) << script;
    const std::string command = env + " " + std::string(VELUNOR_BINARY) + " --headless " + options + " --script '" +
                                file.string() + "' --data-dir '" + (folder.path() / "data").string() + "' 2>/dev/null";
    AppOutcome out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    std::array<char, 4096> buffer{};
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) out.output.append(buffer.data(), n);
    const int raw = pclose(pipe);
    out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

}  // namespace velunor_test
