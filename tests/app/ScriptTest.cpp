#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/TestRuntime.h"

namespace {

struct Outcome {
    int status = -1;
    std::string output;
};

// Runs the app headless on a script in a fresh data folder.
Outcome RunScript(const velunor_test::TempFolder& folder, const std::string& script) {
    const auto file = folder.path() / "script.txt";
    std::ofstream(file) << script;
    const std::string command = std::string(VELUNOR_BINARY) + " --headless --script '" + file.string() +
                                "' --data-dir '" + (folder.path() / "data").string() + "' 2>/dev/null";
    Outcome out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    std::array<char, 4096> buffer{};
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) out.output.append(buffer.data(), n);
    const int raw = pclose(pipe);
    out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

}  // namespace

TEST(ScriptTest, AScriptDrivesTheMenuAndReadsItsState) {
    velunor_test::TempFolder folder;
    const Outcome run = RunScript(folder,
                                  "# the options menu peeks in and slides away\n"
                                  "wait 2\n"
                                  "dump Menu/Canvas/Header\n"
                                  "tap Menu/Canvas/Header/MenuButton\n"
                                  "wait 1\n"
                                  "tap Menu/Canvas/OptionsMenu/Scroll/List/Viagens/Header\n"
                                  "tap Menu/Canvas/OptionsMenu/Scroll/List/Viagens/Maldivas\n"
                                  "frames 60\n"
                                  "dump Menu/Canvas/TripView/MediaButton\n"
                                  "back\n"
                                  "settings\n"
                                  "events\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("MenuButton  [sprite=icons/menu.png]"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Bell  [sprite=icons/bell-alert.png]"), std::string::npos) << "first start: unread alert";
    EXPECT_NE(run.output.find("Caption  [text=\"VIDEO\"]"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("RemoveLogin (int) = 1"), std::string::npos);
    EXPECT_NE(run.output.find("PLATAFORMA_ANDROID_DEVICE_"), std::string::npos);
}

TEST(ScriptTest, BadLinesStopTheScriptWithTheirLineAndANonZeroExit) {
    struct Case { const char* script; const char* message; };
    const Case cases[] = {
        {"wait 0.1\ntap Menu/Canvas/Nowhere\nevents\n", ":2: no object at \"Menu/Canvas/Nowhere\""},
        {"jump 3\n", ":1: unknown command \"jump\""},
        {"wait soon\n", ":1: wait needs a number of seconds"},
        {"wait 0.1\ntap Menu/Canvas/Globe\n", "holds no button or toggle"},
    };
    for (const Case& c : cases) {
        velunor_test::TempFolder folder;
        const Outcome run = RunScript(folder, c.script);
        EXPECT_EQ(run.status, 1) << c.script;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.script << "\n" << run.output;
    }
}
