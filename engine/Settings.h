#pragma once
// auto store = Settings::Open(dataFolder / "settings.db");
// store->WriteInt("Volume", 8);
// std::string place = store->ReadText("LastPlace");
// store->Retry(clock.Time());   // once a frame: commits what the database refused before
//
// The app's small persistent key-value store: 32-bit integers and UTF-8 texts under
// case-sensitive keys, kept in one SQLite database in the data folder. Reads come from a
// copy in memory; a write is committed to the database before it returns, so values
// survive a restart and a killed process. A write the database cannot take (a full disk,
// a lock held by another process, a read-only folder) stays pending, in order, and Retry()
// commits it later without waiting on a lock; a database that cannot be opened is left as
// it is, its values are read without writing to it when that works, and Retry() opens it
// again. Only a file proven damaged (not a database, corrupt, a failed check) is moved
// aside. Nothing here throws or crashes. Main thread only, like the rest of the runtime.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

struct SettingsEntry {
    std::string key;
    std::string type;   // "int" or "text"
    std::string value;  // an integer in decimal
};

class Settings {
public:
    // Opens or creates the store at `file`, creating its parent folders. Never fails: a
    // damaged database is renamed "<name>.damaged-<UTC yyyymmddThhmmss>" (with "-2",
    // "-3"... appended if that name is taken) with a warning saying where it went, and a
    // fresh one is started. Any other failure leaves the file alone, serves what could be
    // read from it, logs why, and leaves the rest to Retry().
    static std::unique_ptr<Settings> Open(const std::filesystem::path& file);

    // The store the app uses; set by the runtime at start (tests set their own). Until one
    // is set, a memory-only store stands in, with a warning.
    static Settings& Current();
    static void SetCurrent(Settings* store);

    // Closing tries the pending writes once more, waiting briefly for a lock, and logs as an
    // error the keys it could not save.
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // A write replaces the key's value whatever its type and is read back at once. Keys and
    // text values must be valid UTF-8; anything else is refused with a warning and nothing
    // changes. A write the database refuses is logged (once per outage) and kept pending; a
    // later write or erase of the same key replaces the pending one. If the database file is
    // removed or replaced while the app runs, every value held is written to it again.
    void WriteInt(std::string_view key, int32_t value);
    void WriteText(std::string_view key, std::string_view value);

    // Absent keys, and keys holding the other type, give the fallback.
    int32_t ReadInt(std::string_view key, int32_t fallback = 0) const;
    std::string ReadText(std::string_view key, std::string_view fallback = {}) const;
    bool Contains(std::string_view key) const;
    void Erase(std::string_view key);

    // Once a frame with a steady clock in seconds (the runtime passes its frame clock). While
    // writes are pending or the database is not open, tries again after a short delay that
    // backs off to about once a second; never waits for another process's lock. When the
    // database takes the pending writes, the log says so.
    void Retry(double now);
    // False while the store serves its values from memory only.
    bool IsOnDisk() const { return db_ != nullptr; }
    // Writes and erases the database has not taken yet.
    size_t PendingCount() const { return pending_.size(); }

    // Every entry, sorted by key, for the automation script's "settings" command.
    std::vector<SettingsEntry> Entries() const;

private:
    using Value = std::variant<int32_t, std::string>;
    // Transparent comparison: lookups by string_view allocate nothing.
    using Values = std::map<std::string, Value, std::less<>>;
    struct PendingWrite {
        std::string key;
        std::optional<Value> value;  // none: an erase
    };

    Settings() = default;
    void Write(std::string_view key, Value value);
    // Commits one write (`value` set) or erase at once, or queues it behind pending ones.
    void Store(std::string_view key, const Value* value);
    void Queue(std::string_view key, const Value* value);
    int Save(std::string_view key, const Value* value);
    int Flush(std::string& error);
    bool Attempt(int busyMs);
    int Connect(int busyMs, std::string& error);
    int Attach(int busyMs, Values& loaded, std::string& error);
    bool ReadWithoutWriting(Values& loaded, std::string& error, bool& damaged) const;
    void Adopt(Values loaded);
    void CarryAll();
    bool StillOnDisk();
    void ReportOutage(const std::string& message);
    void Detach();

    Values values_;
    std::filesystem::path file_;  // empty: the memory-only stand-in
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;

    // Changes the database has not taken, oldest first, one per key.
    std::vector<PendingWrite> pending_;
    bool loaded_ = false;    // values_ hold what the database held (a missing file holds nothing)
    bool reported_ = false;  // this outage is in the log already
    // The first retry comes soon; each failure doubles the wait up to about a second.
    static constexpr double kFirstRetryDelay = 0.125;
    static constexpr double kLongestRetryDelay = 1.0;
    std::optional<double> nextRetry_;
    double retryDelay_ = kFirstRetryDelay;
};

}  // namespace engine
