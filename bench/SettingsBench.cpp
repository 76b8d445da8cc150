// Settings writes against a bare SQLite commit of the same row, and settings reads.
// The databases live in a fresh folder under the temporary folder; the context lines
// "settings_folder" and "settings_folder_fs" say where and on what kind of file system
// (a tmpfs folder would make the commits look cheaper than on a phone's disk).
#include <cstdio>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/vfs.h>

#include "engine/Settings.h"
#include "shell/SettingsKeys.h"

namespace {

namespace fs = std::filesystem;

struct BenchFolder {
    fs::path path;
    BenchFolder() {
        std::string pattern = (fs::temp_directory_path() / "settings-bench-XXXXXX").string();
        // mkdtemp writes the unique ending over the six X in place, so it needs the string's own
        // writable buffer.
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
        struct statfs info {};
        // If statfs fails, the folder is reported as disk.
        const bool tmpfs = statfs(path.c_str(), &info) == 0 && info.f_type == 0x01021994;  // TMPFS_MAGIC
        benchmark::AddCustomContext("settings_folder", path.string());
        benchmark::AddCustomContext("settings_folder_fs", tmpfs ? "tmpfs" : "disk");
    }
    ~BenchFolder() {
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};
// As a global it is made before main, so both context lines are registered before a benchmark
// runs. It is destroyed at exit, after the benchmarks' local stores have closed their files.
BenchFolder g_folder;

// Same length for every iteration, so both sides write rows of one size.
std::string_view Email(char (&buffer)[64], int64_t i) {
    // Eight padded digits give 24 characters whatever the count: 7 becomes 00000007, and
    // 100,000,000 wraps to 00000000. The view points into the caller's buffer, so the next call
    // with that buffer changes it.
    const int n = std::snprintf(buffer, sizeof buffer, "ana+%08lld@example.com", static_cast<long long>(i % 100000000));
    return {buffer, static_cast<size_t>(n)};
}

void BM_SettingsWriteInt(benchmark::State& state) {
    // Opening the store is left out of the timing. The value changes each round, so no round
    // repeats the one before.
    auto store = engine::Settings::Open(g_folder.path / "write-int.db");
    int32_t i = 0;
    for (auto _ : state) store->WriteInt(SettingsKeys::kFirstAlert, ++i);
}
BENCHMARK(BM_SettingsWriteInt);

void BM_SettingsWriteText(benchmark::State& state) {
    auto store = engine::Settings::Open(g_folder.path / "write-text.db");
    char buffer[64];
    int64_t i = 0;
    for (auto _ : state) store->WriteText(SettingsKeys::kUserEmail, Email(buffer, ++i));
}
BENCHMARK(BM_SettingsWriteText);

// The floor: one prepared UPSERT in autocommit, WAL, synchronous=NORMAL, same table and flags.
class BareSqlite {
public:
    // Preparing the upsert needs both an open database and the table, so a null upsert_ stands for
    // a failure of either, and Ready reports it.
    explicit BareSqlite(const fs::path& file) {
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        // With WAL and NORMAL a commit appends to the log without flushing it each time; flushes
        // come with checkpoints. The value column has no type, so one table layout serves the
        // integer and the text benchmark.
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                     "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v3(db_,
                           "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                           "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                           -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    }
    ~BareSqlite() {
        // The statement goes before the connection it belongs to. Both calls accept null, so a
        // failed open needs no case of its own.
        sqlite3_finalize(upsert_);
        sqlite3_close_v2(db_);
    }
    bool Ready() const { return upsert_ != nullptr; }
    // Runs the prepared statement once; with no explicit transaction, reaching SQLITE_DONE commits
    // the row. bind must fill parameter 2 on each call, because bindings survive a reset and the
    // last value would be written again.
    template <typename Bind>
    bool Commit(std::string_view key, Bind bind) {
        // SQLITE_STATIC makes SQLite keep the pointer rather than copy the text, so the key must
        // stay valid until the step is over.
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        bind(upsert_);
        const bool done = sqlite3_step(upsert_) == SQLITE_DONE;
        // Readies the statement for the next call: binding to one that has been stepped but not
        // reset fails.
        sqlite3_reset(upsert_);
        return done;
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
};

void BM_SqliteCommitInt(benchmark::State& state) {
    BareSqlite db(g_folder.path / "bare-int.db");
    if (!db.Ready()) return state.SkipWithError("cannot open the database");
    int32_t i = 0;
    for (auto _ : state) {
        ++i;
        // After the first round the key exists, so commits take the DO UPDATE branch and the table
        // stays at one row.
        if (!db.Commit(SettingsKeys::kFirstAlert, [i](sqlite3_stmt* s) { sqlite3_bind_int(s, 2, i); }))
            return state.SkipWithError("commit failed");
    }
}
BENCHMARK(BM_SqliteCommitInt);

void BM_SqliteCommitText(benchmark::State& state) {
    BareSqlite db(g_folder.path / "bare-text.db");
    if (!db.Ready()) return state.SkipWithError("cannot open the database");
    char buffer[64];
    int64_t i = 0;
    for (auto _ : state) {
        const std::string_view email = Email(buffer, ++i);
        if (!db.Commit(SettingsKeys::kUserEmail, [email](sqlite3_stmt* s) {
                // Not copied either: email points into buffer, which is not written again until
                // the next round.
                sqlite3_bind_text(s, 2, email.data(), static_cast<int>(email.size()), SQLITE_STATIC);
            }))
            return state.SkipWithError("commit failed");
    }
}
BENCHMARK(BM_SqliteCommitText);

// A store shaped like the app's: its fixed keys plus a cached record per news picture.
std::unique_ptr<engine::Settings> FilledStore(const char* name) {
    auto store = engine::Settings::Open(g_folder.path / name);
    using namespace SettingsKeys;
    for (const SettingsKey& key : {kLoginOK, kRemoveLogin, kFirstAlert, kToFavorite, kIsLogged}) store->WriteInt(key, 1);
    store->WriteText(kUserName, "Ana Souza");
    store->WriteText(kUserEmail, "ana@example.com");
    store->WriteText(kObjName, "Globo");
    store->WriteText(kVideoToLoad, "/home/ana/.local/share/velunor/paris.mp4");
    store->WriteText(kBlogData, std::string(40000, 'b'));
    store->WriteText(kInstagramData, std::string(60000, 'i'));
    // 100 records of 800 bytes, ids 1000 to 1099, make 80,000 bytes. With the 100,000 of the two
    // texts above, the small values being read share the store with about 180 KB.
    for (int i = 0; i < 100; ++i) store->WriteText(MediaFeatureKey(1000 + i), std::string(800, 'm'));
    return store;
}

void BM_SettingsReadInt(benchmark::State& state) {
    // The store is filled before the loop, so only the lookup is timed; DoNotOptimize keeps the
    // compiler from dropping the unused result.
    auto store = FilledStore("read-int.db");
    for (auto _ : state) benchmark::DoNotOptimize(store->ReadInt(SettingsKeys::kLoginOK));
}
BENCHMARK(BM_SettingsReadInt);

void BM_SettingsReadText(benchmark::State& state) {
    auto store = FilledStore("read-text.db");
    for (auto _ : state) benchmark::DoNotOptimize(store->ReadText(SettingsKeys::kUserName));
}
BENCHMARK(BM_SettingsReadText);

}  // namespace
