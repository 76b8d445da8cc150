#include "engine/Settings.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <variant>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "settings-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        file_ = folder_ / "data" / "settings.db";  // the data folder does not exist yet
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::unique_ptr<Settings> Open() { return Settings::Open(file_); }

    // Files beside the database whose name marks them as moved aside.
    std::vector<fs::path> AsideFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(file_.parent_path()))
            if (entry.path().filename().string().find(".damaged-") != std::string::npos) found.push_back(entry.path());
        return found;
    }

    fs::path folder_;
    fs::path file_;
    std::unique_ptr<LogCapture> log_ = Log::Capture();
};

using Value = std::variant<int32_t, std::string>;
struct Write {
    std::string key;
    Value value;
};

void Apply(Settings& store, const std::vector<Write>& writes) {
    for (const auto& w : writes) {
        if (const auto* n = std::get_if<int32_t>(&w.value))
            store.WriteInt(w.key, *n);
        else
            store.WriteText(w.key, std::get<std::string>(w.value));
    }
}

void ExpectHolds(const Settings& store, const std::vector<Write>& writes) {
    for (const auto& w : writes) {
        SCOPED_TRACE(w.key);
        EXPECT_TRUE(store.Contains(w.key));
        if (const auto* n = std::get_if<int32_t>(&w.value)) {
            EXPECT_EQ(store.ReadInt(w.key, -7), *n);
            EXPECT_EQ(store.ReadText(w.key, "fallback"), "fallback");
        } else {
            EXPECT_EQ(store.ReadText(w.key, "fallback"), std::get<std::string>(w.value));
            EXPECT_EQ(store.ReadInt(w.key, -7), -7);
        }
    }
}

TEST_F(SettingsTest, FreshStoreReadsDefaults) {
    auto store = Open();
    EXPECT_EQ(store->ReadInt("LoginOK"), 0);
    EXPECT_EQ(store->ReadInt("FirstAlert", 5), 5);
    EXPECT_EQ(store->ReadText("UserEmail"), "");
    EXPECT_EQ(store->ReadText("UserEmail", "none"), "none");
    EXPECT_FALSE(store->Contains("RemoveLogin"));
    EXPECT_TRUE(store->Entries().empty());
    EXPECT_TRUE(fs::exists(file_));
    EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(SettingsTest, ValuesRoundTripAndSurviveReopening) {
    const std::vector<Write> writes = {
        {"LoginOK", 1},
        {"ToFavorite", INT32_MIN},
        {"isLogged", INT32_MAX},
        {"UserEmail", std::string("ana@example.com")},
        {"UserDestiny", std::string()},
        {"Obj Name", std::string("Globo")},     // key with a space
        {"obj name", std::string("lower")},     // keys differ by case only
        {"ObjName", 3},
        {"media_feature_7", std::string(5000, 'x')},
        {"VideoToLoad", std::string("/dados/São Paulo 😀.mp4")},
        {"blog_data", std::string("a\0b", 3)},
    };
    {
        auto store = Open();
        Apply(*store, writes);
        ExpectHolds(*store, writes);
    }
    auto reopened = Open();
    ExpectHolds(*reopened, writes);

    const auto entries = reopened->Entries();
    ASSERT_EQ(entries.size(), writes.size());
    for (size_t i = 1; i < entries.size(); ++i) EXPECT_LT(entries[i - 1].key, entries[i].key);
    std::map<std::string, std::string> shown;
    for (const auto& e : entries) shown[e.key] = e.type + "=" + e.value;
    EXPECT_EQ(shown["ToFavorite"], "int=-2147483648");
    EXPECT_EQ(shown["Obj Name"], "text=Globo");
    EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(SettingsTest, OverwriteWithTheOtherTypeAndEraseLast) {
    {
        auto store = Open();
        store->WriteInt("ToFavorite", 12);
        store->WriteText("ToFavorite", "twelve");
        store->WriteText("Obj Name", "Globo");
        store->WriteInt("Obj Name", 4);
        store->WriteInt("isLogged", 1);
        store->Erase("isLogged");
        store->Erase("never written");
        ExpectHolds(*store, {{"ToFavorite", std::string("twelve")}, {"Obj Name", 4}});
        EXPECT_FALSE(store->Contains("isLogged"));
        EXPECT_EQ(store->ReadInt("isLogged", 9), 9);
    }
    auto reopened = Open();
    ExpectHolds(*reopened, {{"ToFavorite", std::string("twelve")}, {"Obj Name", 4}});
    EXPECT_FALSE(reopened->Contains("isLogged"));
    EXPECT_EQ(reopened->Entries().size(), 2u);
    EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(SettingsTest, WritesSurviveAProcessKilledRightAfter) {
    Open()->WriteInt("ToFavorite", 12);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto store = Open();
        store->Erase("ToFavorite");
        store->WriteInt("LoginOK", 1);
        store->WriteText("UserEmail", "ana@example.com");
        store->WriteText("UserEmail", "bia@example.com");
        kill(getpid(), SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // The child never closed the store, so its writes are still only in the log file.
    EXPECT_TRUE(fs::exists(fs::path(file_) += "-wal"));

    auto store = Open();
    EXPECT_FALSE(store->Contains("ToFavorite"));
    ExpectHolds(*store, {{"LoginOK", 1}, {"UserEmail", std::string("bia@example.com")}});
    EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(SettingsTest, DamagedDatabaseIsMovedAsideAndReplaced) {
    const auto garbage = [](const fs::path& file) {
        std::ofstream(file, std::ios::binary) << std::string(3000, '\x5A') << "not a database";
    };
    const auto truncated = [](size_t keep) {
        return [keep](const fs::path& file) {
            {
                auto store = Settings::Open(file);
                for (int i = 0; i < 300; ++i) store->WriteText("media_feature_" + std::to_string(i), std::string(200, 'x'));
            }
            ASSERT_GT(fs::file_size(file), 3 * keep);
            fs::resize_file(file, keep);
        };
    };
    const struct {
        const char* name;
        std::function<void(const fs::path&)> damage;
    } cases[] = {
        {"garbage bytes", garbage},
        {"truncated to a few pages", truncated(3 * 4096)},
        {"truncated inside the header", truncated(60)},
    };
    const std::regex asideName(R"(settings\.db\.damaged-\d{8}T\d{6})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file_.parent_path());
        fs::create_directories(file_.parent_path());
        c.damage(file_);
        const auto damagedSize = fs::file_size(file_);
        log_->Clear();
        {
            auto store = Open();
            EXPECT_EQ(log_->Count(LogLevel::Warning), 1u);
            EXPECT_EQ(log_->Count(LogLevel::Error), 0u);
            const auto aside = AsideFiles();
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_TRUE(std::regex_match(aside[0].filename().string(), asideName)) << aside[0];
            EXPECT_EQ(fs::file_size(aside[0]), damagedSize);
            EXPECT_TRUE(log_->Contains(LogLevel::Warning, aside[0].string()));
            EXPECT_TRUE(store->Entries().empty());
            store->WriteText("UserName", "Ana");
        }
        log_->Clear();
        auto reopened = Open();
        EXPECT_EQ(reopened->ReadText("UserName"), "Ana");
        EXPECT_TRUE(log_->Lines().empty());
    }
}

// A lock held elsewhere is no damage: the file must stay where it is, untouched.
TEST_F(SettingsTest, LockedDatabaseIsLeftAloneAndTheRunUsesMemory) {
    Open()->WriteText("UserEmail", "ana@example.com");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        auto store = Open();
        EXPECT_EQ(log_->Count(LogLevel::Error), 1u);
        EXPECT_TRUE(AsideFiles().empty());
        store->WriteText("UserEmail", "bia@example.com");
        EXPECT_EQ(store->ReadText("UserEmail"), "bia@example.com");
    }
    sqlite3_close(other);
    EXPECT_EQ(Open()->ReadText("UserEmail"), "ana@example.com");
}

TEST_F(SettingsTest, InvalidUtf8IsRefused) {
    {
        auto store = Open();
        store->WriteText("UserName", "Ana");
        store->WriteText("UserName", "An\xC3");
        store->WriteText("Obj Name", "\xFF");
        store->WriteInt("bad\xC0\xAFkey", 1);
        EXPECT_EQ(log_->Count(LogLevel::Warning), 3u);
        EXPECT_EQ(store->ReadText("UserName"), "Ana");
        EXPECT_EQ(store->Entries().size(), 1u);
    }
    EXPECT_EQ(Open()->Entries().size(), 1u);
}

TEST_F(SettingsTest, UnusableFolderRunsFromMemoryWithAnError) {
    std::ofstream(folder_ / "plain-file") << "x";
    file_ = folder_ / "plain-file" / "settings.db";
    {
        auto store = Open();
        EXPECT_EQ(log_->Count(LogLevel::Error), 1u);
        EXPECT_TRUE(log_->Contains(LogLevel::Error, "memory"));
        store->WriteInt("FirstAlert", 1);
        store->WriteText("UserEmail", "ana@example.com");
        ExpectHolds(*store, {{"FirstAlert", 1}, {"UserEmail", std::string("ana@example.com")}});
        EXPECT_EQ(log_->Count(LogLevel::Error), 1u);  // the writes themselves add nothing
    }
    EXPECT_FALSE(Open()->Contains("FirstAlert"));
}

TEST_F(SettingsTest, RemovedDatabaseIsReportedOnceAndValuesKeptForTheRun) {
    auto store = Open();
    store->WriteInt("FirstAlert", 1);
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(fs::path(file_) += suffix);
    store->WriteInt("FirstAlert", 2);
    store->WriteText("UserEmail", "ana@example.com");
    store->Erase("FirstAlert");
    EXPECT_EQ(log_->Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log_->Contains(LogLevel::Error, "removed"));
    ExpectHolds(*store, {{"UserEmail", std::string("ana@example.com")}});
    EXPECT_FALSE(store->Contains("FirstAlert"));
}

using SettingsDeathTest = SettingsTest;

// A full disk, made by a file size limit of zero in a child process.
TEST_F(SettingsDeathTest, WriteOnAFullDiskIsLoggedAndKeptForTheRun) {
    const auto run = [this] {
        auto store = Open();
        store->WriteInt("FirstAlert", 1);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit full{0, limit.rlim_max};
        setrlimit(RLIMIT_FSIZE, &full);
        store->WriteText("UserEmail", "ana@example.com");
        setrlimit(RLIMIT_FSIZE, &limit);  // the report below goes to a file too
        const bool logged = log_->Count(LogLevel::Error) == 1 && log_->Contains(LogLevel::Error, "\"UserEmail\"");
        const bool kept = store->ReadText("UserEmail") == "ana@example.com" && store->ReadInt("FirstAlert") == 1;
        std::fprintf(stderr, "logged=%d kept=%d\n", logged, kept);
        std::_Exit(0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "logged=1 kept=1");
}

TEST_F(SettingsTest, CurrentFallsBackToAMemoryStore) {
    auto store = Open();
    Settings::SetCurrent(store.get());
    EXPECT_EQ(&Settings::Current(), store.get());
    Settings::SetCurrent(nullptr);
    Settings::Current().WriteInt("FirstAlert", 1);
    EXPECT_EQ(Settings::Current().ReadInt("FirstAlert"), 1);
    EXPECT_FALSE(store->Contains("FirstAlert"));
}

}  // namespace
}  // namespace engine
