/*
 * Drives UsageEvents against a real file in a temporary folder and reads the file back as one JSON
 * object per line. The fixture gives it a clock that moves in fixed steps, so times can be
 * compared exactly, and keeps a log capture in which tests count warnings. Events are kept in
 * memory and appended to the file; several tests break the file side, by a bad path, a full
 * device, a size limit or a removed folder, and check what remains.
 */
#include "engine/UsageEvents.h"

#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "engine/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

class UsageEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "usage-events-test-XXXXXX").string();
        // mkdtemp writes the generated name over the X's in place, so the string has to be mutable
        // and is only usable as the folder afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        // The "data" folder is not made here; creating it is left to UsageEvents.
        file_ = folder_ / "data" / "events.jsonl";
    }
    void TearDown() override { fs::remove_all(folder_); }

    // 2024-05-01T09:30:00Z, then 1.25 s later at every call.
    std::unique_ptr<UsageEvents> Open() {
        auto events = UsageEvents::Open(file_);
        // The lambda owns its time, so each Open() starts again at 09:30:00.000 and the third
        // event gets 09:30:02.500.
        events->SetWallClock([t = system_clock::time_point{sys_days{2024y / May / 1} + 9h + 30min}]() mutable {
            const auto now = t;
            t += 1250ms;
            return now;
        });
        return events;
    }

    // Each line of the file, parsed.
    std::vector<boost::json::object> FileLines() const {
        std::vector<boost::json::object> lines;
        std::ifstream in(file_);
        // This parse throws on a broken line and so fails the test; tests that expect broken lines
        // use ReadableEvents().
        for (std::string line; std::getline(in, line);) lines.push_back(boost::json::parse(line).as_object());
        return lines;
    }

    // The event names of the lines that read as JSON, and how many lines do not.
    std::pair<std::vector<std::string>, int> ReadableEvents() const {
        std::pair<std::vector<std::string>, int> out;
        std::ifstream in(file_);
        for (std::string line; std::getline(in, line);) {
            boost::system::error_code ec;
            const auto value = boost::json::parse(line, ec);
            if (!ec && value.is_object()) out.first.emplace_back(value.at("event").as_string());
            else ++out.second;
        }
        return out;
    }

    fs::path folder_;
    fs::path file_;
    // Starts with the fixture, before SetUp, so messages logged while opening are caught too.
    std::unique_ptr<LogCapture> log_ = Log::Capture();
};

TEST_F(UsageEventsTest, RecordedInOrderAndAppendedAsJsonLines) {
    const std::vector<UsageEvent> expected = {
        {"Open_NewsMenu", "2024-05-01T09:30:00.000Z"},
        {"Trip_Paris", "2024-05-01T09:30:01.250Z"},
        {"Video_paris.mp4", "2024-05-01T09:30:02.500Z"},
    };
    {
        auto events = Open();
        for (const auto& e : expected) events->Send(e.name);
        ASSERT_EQ(events->Recorded().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(events->Recorded()[i].name, expected[i].name);
            EXPECT_EQ(events->Recorded()[i].time, expected[i].time);
        }
        // Clear empties the list in memory only; the three lines must still be in the file below.
        events->Clear();
        EXPECT_TRUE(events->Recorded().empty());
    }
    Open()->Send("Open_AR");  // a later run appends to the same file

    const auto lines = FileLines();
    ASSERT_EQ(lines.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines[i].size(), 2u);
        EXPECT_EQ(lines[i].at("event").as_string(), expected[i].name);
        EXPECT_EQ(lines[i].at("time").as_string(), expected[i].time);
    }
    EXPECT_EQ(lines.back().at("event").as_string(), "Open_AR");
    EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(UsageEventsTest, AwkwardNamesSurviveTheFile) {
    const struct {
        std::string sent;
        std::string kept;
    } cases[] = {
        {"Trip_\"Côte d'Azur\"", "Trip_\"Côte d'Azur\""},
        {"Add_Trip_FavoriteSão Tomé 😀", "Add_Trip_FavoriteSão Tomé 😀"},
        {"back\\slash\nnew line\ttab", "back\\slash\nnew line\ttab"},
        {"PLATAFORMA_ANDROID_DEVICE_\xFF", "PLATAFORMA_ANDROID_DEVICE_\xEF\xBF\xBD"},  // U+FFFD
    };
    auto events = Open();
    // The file is read while events is still open, so each Send has to have reached it by the time
    // it returns.
    for (const auto& c : cases) events->Send(c.sent);
    const auto lines = FileLines();  // a raw newline in a name would break a line in two
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].at("event").as_string(), cases[i].kept);
        EXPECT_EQ(events->Recorded()[i].name, cases[i].kept);
    }
}

TEST_F(UsageEventsTest, FileFailuresAreWarningsAndEventsStayInMemory) {
    // A regular file standing where a folder is needed makes the path below impossible to open or
    // create.
    std::ofstream(folder_ / "plain-file") << "x";
    const fs::path unopenable = folder_ / "plain-file" / "events.jsonl";
    const struct {
        const char* name;
        fs::path file;
        size_t warnings;
    } cases[] = {
        {"cannot open", unopenable, 1},  // said once, at opening
        {"cannot append", "/dev/full", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!fs::exists(c.file.parent_path())) GTEST_SKIP() << "no " << c.file.parent_path();
        // Drops the previous case's warnings, so each count stands alone.
        log_->Clear();
        auto events = UsageEvents::Open(c.file);
        events->Send("Open_AR");
        events->Send("Open_Favorites");
        ASSERT_EQ(events->Recorded().size(), 2u);
        EXPECT_EQ(events->Recorded()[1].name, "Open_Favorites");
        EXPECT_EQ(log_->Count(LogLevel::Warning), c.warnings);
        EXPECT_EQ(log_->Count(LogLevel::Error), 0u);
    }
}

TEST(UsageEventsTimeTest, FormatsIsoUtcWithMilliseconds) {
    // Fractions are cut, not rounded: 1us past midnight still prints .000. Times before 1970 must
    // round down, so -500ms falls on the previous day at 23:59:59.500, not on a negative fraction
    // of 1970-01-01.
    const struct {
        system_clock::time_point time;
        const char* text;
    } cases[] = {
        {system_clock::time_point{}, "1970-01-01T00:00:00.000Z"},
        {sys_days{2024y / February / 29} + 23h + 59min + 59s + 999ms, "2024-02-29T23:59:59.999Z"},
        {sys_days{2024y / March / 1} + 1us, "2024-03-01T00:00:00.000Z"},
        {system_clock::time_point{} - 500ms, "1969-12-31T23:59:59.500Z"},
    };
    for (const auto& c : cases) EXPECT_EQ(UsageEvents::FormatTime(c.time), c.text);
}


// A line cut short by a full disk, a file size limit or a crash stays a broken line of its
// own; the events after it, in this run or the next, are whole lines.
TEST_F(UsageEventsTest, ALineCutShortNeverSwallowsTheNextEvent) {
    {
        auto events = Open();
        events->Send("Open_NewsMenu");
        // By default, writing past the size limit kills the process with this signal; ignored, the
        // write just comes up short or fails.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        // Measured from the current size, so the first event must already be on disk. Only the
        // soft limit drops; keeping the hard one is what lets the limit be raised again.
        const rlimit tight{static_cast<rlim_t>(fs::file_size(file_) + 10), saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &tight);
        events->Send("Open_AR");  // ten bytes of it reach the file
        // The limit covers the whole process, so it is lifted before the next event is sent.
        setrlimit(RLIMIT_FSIZE, &saved);
        events->Send("Open_Favorites");
    }
    // Open_AR is the one unreadable line, and Open_Favorites starts on a fresh line after it.
    EXPECT_EQ(ReadableEvents(), std::make_pair(std::vector<std::string>{"Open_NewsMenu", "Open_Favorites"}, 1));

    // There is no newline at the end, so the next run has to end this line before it adds its own;
    // the unreadable count then goes from 1 to 2.
    std::ofstream(file_, std::ios::app) << R"({"event":"Trip_)";  // a run that ended mid-line
    Open()->Send("Trip_Paris");
    EXPECT_EQ(ReadableEvents(),
              std::make_pair(std::vector<std::string>{"Open_NewsMenu", "Open_Favorites", "Trip_Paris"}, 2));
}

// The events after the data folder was removed go to a new file there, not to the removed one.
TEST_F(UsageEventsTest, AFileRemovedWhileTheAppRunsIsMadeAgain) {
    auto events = Open();
    events->Send("Open_NewsMenu");
    // On POSIX systems a removed file that is still open goes on accepting writes, so a failed
    // write alone would not reveal the loss.
    fs::remove_all(file_.parent_path());
    events->Send("Open_AR");
    events->Send("Open_Favorites");
    // Open_NewsMenu went with the old folder and is not written again.
    EXPECT_EQ(ReadableEvents(), std::make_pair(std::vector<std::string>{"Open_AR", "Open_Favorites"}, 0));
    EXPECT_EQ(log_->Count(LogLevel::Warning), 1u) << "said once";
}

}  // namespace
}  // namespace engine
