#pragma once
// Settings::Current().WriteInt("FirstAlert", 1);
// std::string email = Settings::Current().ReadText("UserEmail");
//
// The app's small persistent key-value store: 32-bit integers and UTF-8 texts under
// case-sensitive keys, kept in one SQLite database in the data folder. Reads come from a
// copy in memory; every write is committed to the database before it returns, so values
// survive a restart and a killed process. Nothing here throws or crashes on a bad file:
// a damaged database is moved aside and replaced, and if no database can be used at all
// the store keeps its values in memory for the run and says so in the log.
// Main thread only, like the rest of the runtime.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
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
    // damaged or unreadable database is renamed "<name>.damaged-<UTC yyyymmddThhmmss>"
    // (with "-2", "-3"... appended if that name is taken) with a warning saying where it
    // went, and a fresh one is started; if even that cannot be opened, the store runs from
    // memory only and logs an error.
    static std::unique_ptr<Settings> Open(const std::filesystem::path& file);

    // The store the app uses; set by the runtime at start (tests set their own). Until one
    // is set, a memory-only store stands in, with a warning.
    static Settings& Current();
    static void SetCurrent(Settings* store);

    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // A write replaces the key's value whatever its type. Keys and text values must be
    // valid UTF-8; anything else is refused with a warning and nothing changes. A write the
    // database refuses (disk full) is logged as an error and the value is still kept in
    // memory for this run; once the database file has been removed or replaced, the store
    // says so once and stays in memory for the rest of the run.
    void WriteInt(std::string_view key, int32_t value);
    void WriteText(std::string_view key, std::string_view value);

    // Absent keys, and keys holding the other type, give the fallback.
    int32_t ReadInt(std::string_view key, int32_t fallback = 0) const;
    std::string ReadText(std::string_view key, std::string_view fallback = {}) const;
    bool Contains(std::string_view key) const;
    void Erase(std::string_view key);

    // Every entry, sorted by key, for the automation script's "settings" command.
    std::vector<SettingsEntry> Entries() const;

private:
    using Value = std::variant<int32_t, std::string>;

    Settings() = default;
    void Write(std::string_view key, Value value);
    int Attach(sqlite3* db, std::string& error);
    void Save(std::string_view key, const Value& value);
    bool StillOnDisk();
    void Detach();

    // Transparent comparison: lookups by string_view allocate nothing.
    std::map<std::string, Value, std::less<>> values_;
    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
};

}  // namespace engine
