#include "engine/Settings.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <variant>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "tests/support/TestRuntime.h"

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

    // Frames of a fixed 1/60 s clock that call Retry, as the runtime does.
    void RunFrames(Settings& store, double seconds) {
        for (const double until = now_ + seconds; now_ < until; now_ += 1.0 / 60) store.Retry(now_);
    }

    bool HasLogFile() const {
        std::error_code ec;
        return fs::file_size(fs::path(file_) += "-wal", ec) > 0 && !ec;
    }

    // Files beside the database whose name marks them as moved aside.
    std::vector<fs::path> AsideFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(file_.parent_path()))
            if (entry.path().filename().string().find(".damaged-") != std::string::npos) found.push_back(entry.path());
        return found;
    }

    fs::path folder_;
    fs::path file_;
    double now_ = 0;
    std::unique_ptr<LogCapture> log_ = Log::Capture();
};

// A second connection that holds the write lock, as another copy of the app would.
class Locker {
public:
    explicit Locker(const fs::path& file, const char* sql = "BEGIN EXCLUSIVE") {
        if (sqlite3_open(file.c_str(), &db_) == SQLITE_OK) rc_ = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    }
    ~Locker() { sqlite3_close(db_); }
    bool IsHolding() const { return rc_ == SQLITE_OK; }
    void Release() {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
    int rc_ = SQLITE_ERROR;
};

// Checks made in a forked child (a death test), where gtest's own do not reach the parent:
// each failed one is printed when the child exits, and the exit code says whether all held.
class ChildChecks {
public:
    void operator()(bool ok, const std::string& what) {
        if (!ok) failed_ += "failed: " + what + "\n";
    }
    [[noreturn]] void Exit() const {
        std::fprintf(stderr, "%s", failed_.empty() ? "child checks held\n" : failed_.c_str());
        std::_Exit(failed_.empty() ? 0 : 1);
    }

private:
    std::string failed_;
};

// A file size limit of zero, the way `ulimit -f 0` fails every write that grows a file.
class FileSizeLimit {
public:
    FileSizeLimit() {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        const rlimit none{0, saved_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~FileSizeLimit() { Lift(); }
    void Lift() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

// Keys like those of a store in use, each written in a commit of its own.
std::vector<std::string> FeatureKeys(int count) {
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i) keys.push_back("media_feature_" + std::to_string(i));
    return keys;
}

std::string FeatureRecord(size_t i) { return "{\"id\":" + std::to_string(i) + "}"; }

void Fill(Settings& store, const std::vector<std::string>& keys) {
    for (size_t i = 0; i < keys.size(); ++i) store.WriteText(keys[i], FeatureRecord(i));
}

bool HoldsFilled(const Settings& store, const std::vector<std::string>& keys) {
    for (size_t i = 0; i < keys.size(); ++i)
        if (store.ReadText(keys[i]) != FeatureRecord(i)) return false;
    return true;
}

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
    // A b-tree page whose header is overwritten: the file opens, the integrity check fails.
    const auto brokenPage = [](const fs::path& file) {
        {
            auto store = Settings::Open(file);
            for (int i = 0; i < 300; ++i) store->WriteText("media_feature_" + std::to_string(i), std::string(200, 'x'));
        }
        std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(3 * 4096);
        f << std::string(16, '\xFF');
    };
    const struct {
        const char* name;
        std::function<void(const fs::path&)> damage;
    } cases[] = {
        {"garbage bytes", garbage},
        {"truncated to a few pages", truncated(3 * 4096)},
        {"truncated inside the header", truncated(60)},
        {"a page that fails the integrity check", brokenPage},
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

// A lock held elsewhere is no damage: the file stays where it is, and the store opens it
// once the lock is gone, with the changes made meanwhile on top of what it holds.
TEST_F(SettingsTest, BusyOpenIsLeftAloneAndRetriedUntilTheStoreIsOnTheDatabase) {
    const struct {
        const char* name;
        bool existing;  // else the other connection is creating the file
    } cases[] = {{"existing store", true}, {"fresh file", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file_.parent_path());
        fs::create_directories(file_.parent_path());
        if (c.existing) {
            auto store = Open();
            store->WriteText("UserEmail", "ana@example.com");
            store->WriteInt("LoginOK", 1);
        }
        Locker other(file_, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; CREATE TABLE IF NOT EXISTS held (x)");
        ASSERT_TRUE(other.IsHolding());
        log_->Clear();
        auto store = Open();
        EXPECT_FALSE(store->IsOnDisk());
        EXPECT_EQ(log_->Count(LogLevel::Warning), 1u);
        EXPECT_TRUE(log_->Contains(LogLevel::Warning, "Another copy of the app"));
        EXPECT_TRUE(AsideFiles().empty());
        store->WriteText("UserEmail", "bia@example.com");
        EXPECT_EQ(store->ReadText("UserEmail"), "bia@example.com");
        RunFrames(*store, 2);
        EXPECT_FALSE(store->IsOnDisk());

        other.Release();
        RunFrames(*store, 1.1);
        EXPECT_TRUE(store->IsOnDisk());
        EXPECT_EQ(store->PendingCount(), 0u);
        EXPECT_TRUE(log_->Contains(LogLevel::Info, "saved 1 pending change"));
        EXPECT_EQ(store->ReadInt("LoginOK"), c.existing ? 1 : 0);  // read from the file once it opened
        store.reset();
        auto reopened = Open();
        EXPECT_EQ(reopened->ReadText("UserEmail"), "bia@example.com");
        EXPECT_EQ(reopened->ReadInt("LoginOK"), c.existing ? 1 : 0);
        EXPECT_EQ(log_->Count(LogLevel::Error), 0u);
    }
}

// A write that meets a lock held longer than the busy time-out stays pending behind later
// changes, which wait their turn without touching the database, and all are committed in
// order once the lock goes. A trigger records the order in which the database takes them.
TEST_F(SettingsTest, BusyWritesStayPendingInOrderAndAreCommittedWhenTheLockGoes) {
    {
        auto store = Open();
        store->WriteInt("isLogged", 1);
        store->WriteInt("ToFavorite", 3);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    const char* recordOrder =
        "CREATE TABLE taken (n INTEGER PRIMARY KEY, key TEXT);"
        "CREATE TRIGGER on_insert AFTER INSERT ON settings BEGIN INSERT INTO taken (key) VALUES (new.key); END;"
        "CREATE TRIGGER on_update AFTER UPDATE ON settings BEGIN INSERT INTO taken (key) VALUES (new.key); END;"
        "CREATE TRIGGER on_delete AFTER DELETE ON settings BEGIN INSERT INTO taken (key) VALUES (old.key); END;";
    ASSERT_EQ(sqlite3_exec(db, recordOrder, nullptr, nullptr, nullptr), SQLITE_OK);
    auto store = Open();
    Locker other(file_);
    ASSERT_TRUE(other.IsHolding());

    store->WriteText("UserEmail", "ana@example.com");  // waits out the busy time-out, then stays pending
    EXPECT_EQ(log_->Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log_->Contains(LogLevel::Warning, "\"UserEmail\""));
    store->WriteText("UserName", "Ana");
    store->WriteInt("LoginOK", 1);
    store->Erase("isLogged");
    store->WriteText("UserEmail", "bia@example.com");  // replaces the pending one, and moves behind the others
    store->WriteInt("isLogged", 2);                      // replaces the pending erase
    store->Erase("ToFavorite");
    EXPECT_EQ(store->PendingCount(), 5u);
    ExpectHolds(*store, {{"UserEmail", std::string("bia@example.com")}, {"UserName", std::string("Ana")},
                         {"LoginOK", 1}, {"isLogged", 2}});
    EXPECT_FALSE(store->Contains("ToFavorite"));
    RunFrames(*store, 3);
    EXPECT_EQ(store->PendingCount(), 5u);
    EXPECT_EQ(log_->Count(LogLevel::Warning), 1u);  // once per outage

    other.Release();
    RunFrames(*store, 1.0 + 1.0 / 60);  // the back-off never grows past about a second
    EXPECT_EQ(store->PendingCount(), 0u);
    EXPECT_TRUE(log_->Contains(LogLevel::Info, "saved 5 pending changes"));

    std::vector<std::string> taken;
    sqlite3_stmt* select = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT key FROM taken ORDER BY n", -1, &select, nullptr), SQLITE_OK);
    while (sqlite3_step(select) == SQLITE_ROW)
        taken.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)));
    sqlite3_finalize(select);
    sqlite3_close(db);
    EXPECT_EQ(taken, (std::vector<std::string>{"UserName", "LoginOK", "UserEmail", "isLogged", "ToFavorite"}));

    // A short outage: the store does not retry on every frame, and is back soon after.
    Locker again(file_);
    ASSERT_TRUE(again.IsHolding());
    store->WriteInt("FirstAlert", 1);
    again.Release();
    store->Retry(now_);
    store->Retry(now_ + 1.0 / 60);
    EXPECT_EQ(store->PendingCount(), 1u);
    RunFrames(*store, 0.25);
    EXPECT_EQ(store->PendingCount(), 0u);

    store.reset();
    auto reopened = Open();
    ExpectHolds(*reopened, {{"UserEmail", std::string("bia@example.com")}, {"UserName", std::string("Ana")},
                            {"LoginOK", 1}, {"isLogged", 2}, {"FirstAlert", 1}});
    EXPECT_FALSE(reopened->Contains("ToFavorite"));
    EXPECT_EQ(log_->Count(LogLevel::Error), 0u);
}

// Two copies of the app started at once on a fresh data folder both end on the database:
// the one whose open meets the other's lock opens it on a later retry.
TEST_F(SettingsTest, TwoCopiesStartingOnAFreshFolderBothEndOnTheDatabase) {
    // The race is between the copies' locks, not the disk: on a memory file system, when
    // there is one, the rounds wait for no disk flush.
    std::string pattern = ((fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : folder_) / "copies-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const struct Removed {
        fs::path path;
        ~Removed() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } shared{pattern};
    file_ = shared.path / "data" / "settings.db";
    const auto copy = [this](int ready, const char* key) {
        char go;
        if (read(ready, &go, 1) != 0) _exit(4);
        auto store = Open();
        store->WriteInt(key, 1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (double now = 0; !store->IsOnDisk() || store->PendingCount() > 0; now += 1) {
            if (std::chrono::steady_clock::now() > deadline) _exit(3);
            store->Retry(now);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the other copy holds the lock
        }
        store.reset();
        _exit(0);
    };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove_all(file_.parent_path());
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        pid_t copies[2];
        for (int i = 0; i < 2; ++i) {
            copies[i] = fork();
            ASSERT_GE(copies[i], 0);
            if (copies[i] == 0) {
                close(gate[1]);
                copy(gate[0], i == 0 ? "FirstAlert" : "RemoveLogin");
            }
        }
        close(gate[0]);
        close(gate[1]);  // both start
        for (pid_t child : copies) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        }
        auto store = Open();
        ASSERT_EQ(store->ReadInt("FirstAlert"), 1);
        ASSERT_EQ(store->ReadInt("RemoveLogin"), 1);
    }
    EXPECT_EQ(log_->Count(LogLevel::Warning), 0u);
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

TEST_F(SettingsTest, UnusableFolderKeepsChangesUntilItCanBeMade) {
    std::ofstream(folder_ / "plain-file") << "x";
    file_ = folder_ / "plain-file" / "settings.db";
    auto store = Open();
    EXPECT_FALSE(store->IsOnDisk());
    EXPECT_EQ(log_->Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log_->Contains(LogLevel::Warning, "cannot create its folder"));
    store->WriteInt("FirstAlert", 1);
    store->WriteText("UserEmail", "ana@example.com");
    RunFrames(*store, 3);
    ExpectHolds(*store, {{"FirstAlert", 1}, {"UserEmail", std::string("ana@example.com")}});
    EXPECT_EQ(store->PendingCount(), 2u);
    EXPECT_EQ(log_->Lines().size(), 1u);  // the writes and the retries add nothing

    fs::remove(folder_ / "plain-file");
    RunFrames(*store, 1.1);
    EXPECT_TRUE(store->IsOnDisk());
    store.reset();
    ExpectHolds(*Open(), {{"FirstAlert", 1}, {"UserEmail", std::string("ana@example.com")}});
    EXPECT_EQ(log_->Count(LogLevel::Error), 0u);
}

// Removing the file while the app runs would lose every later write with the unlinked file;
// instead the store writes all it holds to a new one.
TEST_F(SettingsTest, RemovedDatabaseIsWrittenAgainFromMemory) {
    auto store = Open();
    store->WriteInt("FirstAlert", 1);
    store->WriteInt("LoginOK", 1);
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(fs::path(file_) += suffix);
    store->WriteInt("FirstAlert", 2);
    store->WriteText("UserEmail", "ana@example.com");
    store->Erase("FirstAlert");
    EXPECT_EQ(log_->Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log_->Contains(LogLevel::Warning, "removed"));
    ExpectHolds(*store, {{"UserEmail", std::string("ana@example.com")}, {"LoginOK", 1}});
    EXPECT_FALSE(store->Contains("FirstAlert"));
    RunFrames(*store, 1);
    EXPECT_TRUE(store->IsOnDisk());
    EXPECT_EQ(store->PendingCount(), 0u);
    store.reset();
    auto reopened = Open();
    ExpectHolds(*reopened, {{"UserEmail", std::string("ana@example.com")}, {"LoginOK", 1}});
    EXPECT_FALSE(reopened->Contains("FirstAlert"));
    EXPECT_EQ(log_->Count(LogLevel::Error), 0u);
}

// The runtime retries from its frame: no component has to.
TEST(SettingsRuntimeTest, TheFrameCommitsWritesTheDatabaseRefused) {
    velunor_test::TempFolder folder;
    auto log = Log::Capture();
    RuntimeOptions options;
    options.dataFolder = folder.path();
    options.fixedStep = 1.0 / 60;
    const fs::path file = folder.path() / "settings.db";
    {
        Runtime runtime(options);
        Locker other(file);
        ASSERT_TRUE(other.IsHolding());
        runtime.GetSettings().WriteInt("FirstAlert", 1);
        EXPECT_EQ(runtime.GetSettings().PendingCount(), 1u);
        runtime.RunFor(0.5);
        other.Release();
        runtime.RunFor(1.1);
        EXPECT_EQ(runtime.GetSettings().PendingCount(), 0u);
    }
    EXPECT_EQ(Settings::Open(file)->ReadInt("FirstAlert"), 1);
}

using SettingsDeathTest = SettingsTest;

// A full disk, made by a file size limit of zero in a child process: the write stays
// pending and is committed once there is room.
TEST_F(SettingsDeathTest, WriteOnAFullDiskIsKeptAndCommittedOnceThereIsRoom) {
    const auto run = [this] {
        ChildChecks check;
        {
            auto store = Open();
            store->WriteInt("FirstAlert", 1);
            FileSizeLimit full;
            store->WriteText("UserEmail", "ana@example.com");
            RunFrames(*store, 3);
            check(store->PendingCount() == 1, "the refused write is pending");
            check(log_->Count(LogLevel::Warning) == 1 && log_->Contains(LogLevel::Warning, "\"UserEmail\""),
                  "one warning names the key");
            check(store->ReadText("UserEmail") == "ana@example.com" && store->ReadInt("FirstAlert") == 1,
                  "reads see the write");
            full.Lift();
            RunFrames(*store, 1.1);
            check(store->PendingCount() == 0, "committed once there is room");
            check(log_->Contains(LogLevel::Info, "saved 1 pending change"), "the log says it was saved");
        }
        check(log_->Count(LogLevel::Error) == 0, "no error");
        check.Exit();
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "child checks held");
    EXPECT_EQ(Open()->ReadText("UserEmail"), "ana@example.com");
}

// `ulimit -f 0` at start-up: the store can neither write nor build its shared index, which
// is no damage. Its values are served, the file is left alone, and once the limit is lifted
// the store is back on it with the change made meanwhile.
TEST_F(SettingsDeathTest, FullDiskAtStartUpServesTheStoredValuesAndLeavesTheFile) {
    const struct {
        const char* name;
        bool killed;  // the last run was killed, so its writes are still in the log file
    } cases[] = {{"closed cleanly", false}, {"left by a killed process", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file_.parent_path());
        const std::vector<std::string> keys = FeatureKeys(200);
        const auto fill = [&] {
            auto store = Open();
            Fill(*store, keys);  // never closed: every value is still only in the log file
            kill(getpid(), SIGKILL);
        };
        if (c.killed) {
            EXPECT_EXIT(fill(), ::testing::KilledBySignal(SIGKILL), "");
            ASSERT_TRUE(HasLogFile());
        } else {
            Fill(*Open(), keys);
            ASSERT_FALSE(HasLogFile());
        }
        const auto run = [&] {
            ChildChecks check;
            {
                FileSizeLimit full;
                auto store = Open();
                check(!store->IsOnDisk(), "the database cannot be opened for writing");
                check(AsideFiles().empty(), "nothing is moved aside");
                check(store->Entries().size() == 200 && HoldsFilled(*store, keys), "the 200 stored values are served");
                check(log_->Count(LogLevel::Warning) == 1 && log_->Contains(LogLevel::Warning, "left as it is"),
                      "one warning says why");
                store->WriteInt("FirstAlert", 1);
                RunFrames(*store, 3);
                check(store->PendingCount() == 1, "the write waits");
                full.Lift();
                RunFrames(*store, 1.1);
                check(store->IsOnDisk() && store->PendingCount() == 0, "on the database once there is room");
                check(log_->Contains(LogLevel::Info, "saved 1 pending change"), "the log says it was saved");
            }
            check.Exit();
        };
        EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "child checks held");
        auto store = Open();
        EXPECT_TRUE(AsideFiles().empty());
        EXPECT_EQ(store->Entries().size(), 201u);
        EXPECT_TRUE(HoldsFilled(*store, keys));
        EXPECT_EQ(store->ReadInt("FirstAlert"), 1);
    }
}

// A data folder the app may not write to. Root ignores permissions, so as root the child
// takes the identity of "nobody", which owns the folder and can make it writable again.
TEST_F(SettingsDeathTest, ReadOnlyFolderServesTheStoredValuesUntilItIsWritable) {
    const std::vector<std::string> keys = FeatureKeys(20);
    Fill(*Open(), keys);
    const fs::path data = file_.parent_path();
    const bool root = geteuid() == 0;
    constexpr uid_t kNobody = 65534;
    if (root) {
        ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
        for (const fs::path& p : {data, file_}) ASSERT_EQ(chown(p.c_str(), kNobody, kNobody), 0) << p;
    }
    ASSERT_EQ(chmod(data.c_str(), 0555), 0);
    const auto run = [&] {
        ChildChecks check;
        if (root) check(setgid(kNobody) == 0 && setuid(kNobody) == 0, "runs as nobody");
        {
            auto store = Open();
            check(!store->IsOnDisk(), "the database cannot be opened for writing");
            check(AsideFiles().empty(), "nothing is moved aside");
            check(store->Entries().size() == 20 && HoldsFilled(*store, keys), "the stored values are served");
            check(log_->Count(LogLevel::Warning) == 1 && log_->Contains(LogLevel::Warning, "writable"),
                  "one warning says what to do");
            store->WriteText("UserEmail", "ana@example.com");
            store->Erase(keys[0]);
            RunFrames(*store, 3);
            check(store->PendingCount() == 2, "the changes wait");
            check(chmod(data.c_str(), 0755) == 0, "the folder is made writable");
            RunFrames(*store, 1.1);
            check(store->IsOnDisk() && store->PendingCount() == 0, "on the database once it is writable");
        }
        check.Exit();
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "child checks held");
    chmod(data.c_str(), 0755);
    auto store = Open();
    EXPECT_TRUE(AsideFiles().empty());
    EXPECT_EQ(store->Entries().size(), 20u);
    EXPECT_FALSE(store->Contains(keys[0]));
    EXPECT_EQ(store->ReadText(keys[1]), FeatureRecord(1));
    EXPECT_EQ(store->ReadText("UserEmail"), "ana@example.com");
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
