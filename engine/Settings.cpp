#include "engine/Settings.h"

#include <chrono>
#include <cstdio>
#include <limits>
#include <system_error>

#include <sqlite3.h>

#include "engine/Log.h"
#include "engine/Utf16.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

Settings* g_current = nullptr;

// Other processes (a second copy of the desktop shell) hold the lock only for the length of
// one commit, so a short wait is enough and never stalls a frame for long.
constexpr int kBusyTimeoutMs = 250;

std::string UtcStamp() {
    using namespace std::chrono;
    const auto now = floor<seconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day date{day};
    const hh_mm_ss<seconds> time{now - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02u%02uT%02d%02d%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

std::string Quoted(std::string_view key) {
    std::string out = "\"";
    out.append(key);
    out += '"';
    return out;
}

// Runs one statement and keeps the first column of its first row, if any.
int Query(sqlite3* db, const char* sql, std::string& error, std::string* firstRow = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return rc;
    }
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW && firstRow != nullptr) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        firstRow->assign(text != nullptr ? text : "");
    }
    while (rc == SQLITE_ROW) rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool IsBusy(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

fs::path WithSuffix(fs::path path, std::string_view suffix) {
    path += std::string(suffix);
    return path;
}

// Renames the database and its companions out of the way. A journal left behind would be
// replayed into the fresh database, so one that cannot be moved is deleted instead.
bool MoveAside(const fs::path& file, fs::path& aside, std::string& error) {
    const fs::path base = WithSuffix(file, ".damaged-" + UtcStamp());
    aside = base;
    for (int n = 2; Exists(aside) && n < 1000; ++n) aside = WithSuffix(base, "-" + std::to_string(n));
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        error = "cannot rename it: " + ec.message();
        return false;
    }
    for (std::string_view companion : {"-wal", "-shm", "-journal"}) {
        const fs::path from = WithSuffix(file, companion);
        if (!Exists(from)) continue;
        fs::rename(from, WithSuffix(aside, companion), ec);
        if (ec) fs::remove(from, ec);
        if (ec) {
            error = "cannot remove " + from.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

void LogMemoryOnly(const fs::path& file, std::string_view reason) {
    Log::Error("Settings: cannot use " + file.string() + " (" + std::string(reason) +
               "); settings are kept in memory for this run only and will be lost when the app closes. "
               "Check that the data folder exists and is writable.");
}

}  // namespace

Settings::~Settings() { Detach(); }

std::unique_ptr<Settings> Settings::Open(const fs::path& file) {
    std::unique_ptr<Settings> store(new Settings());
    try {
        store->file_ = file;
        std::error_code ec;
        if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
        if (ec) {
            LogMemoryOnly(file, "cannot create its folder: " + ec.message());
            return store;
        }
        const bool existed = Exists(file);
        std::string error;
        auto connect = [&] {
            sqlite3* db = nullptr;
            const int rc = sqlite3_open_v2(file.c_str(), &db,
                                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
            if (rc != SQLITE_OK) {
                error = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
                sqlite3_close_v2(db);
                return rc;
            }
            return store->Attach(db, error);
        };
        int rc = connect();
        if (rc == SQLITE_OK) return store;
        if (IsBusy(rc)) {
            LogMemoryOnly(file, error + "; another copy of the app may be using it");
            return store;
        }
        if (!existed) {
            LogMemoryOnly(file, error);
            return store;
        }
        fs::path aside;
        std::string moveError;
        if (!MoveAside(file, aside, moveError)) {
            LogMemoryOnly(file, "the database is damaged (" + error + ") and " + moveError);
            return store;
        }
        Log::Warning("Settings: " + file.string() + " could not be read (" + error + "); moved it to " +
                     aside.string() + " and started a fresh store; earlier settings are not carried over.");
        rc = connect();
        if (rc != SQLITE_OK) LogMemoryOnly(file, error);
    } catch (const std::exception& e) {
        store->Detach();
        store->values_.clear();
        LogMemoryOnly(file, e.what());
    }
    return store;
}

// Takes ownership of `db`; on failure closes it, leaves the store empty and returns the error.
int Settings::Attach(sqlite3* db, std::string& error) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    auto fail = [&](int rc) {
        if (error.empty()) error = sqlite3_errmsg(db);
        sqlite3_finalize(upsert_);
        sqlite3_finalize(erase_);
        upsert_ = erase_ = nullptr;
        sqlite3_close_v2(db);
        values_.clear();
        return rc;
    };
    error.clear();
    std::string mode;
    int rc = Query(db, "PRAGMA journal_mode=WAL", error, &mode);
    if (rc != SQLITE_OK) return fail(rc);
    if (mode != "wal") Log::Warning("Settings: " + file_.string() + " runs in journal mode " + mode + ", not WAL");
    // In WAL mode a commit has written its pages to the log file before it returns, so the
    // operating system holds them even if the process is killed at once; NORMAL only skips
    // the fsync per commit, which matters for power loss, where the store stays consistent
    // and at most the last commits are rolled back.
    rc = Query(db, "PRAGMA synchronous=NORMAL", error);
    if (rc != SQLITE_OK) return fail(rc);
    std::string check;
    rc = Query(db, "PRAGMA quick_check", error, &check);
    if (rc != SQLITE_OK) return fail(rc);
    if (check != "ok") {
        error = "integrity check: " + check;
        return fail(SQLITE_CORRUPT);
    }
    // `value` has no declared type, so each row keeps the storage class it was written with.
    rc = Query(db, "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID",
               error);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_prepare_v3(db,
                            "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                            "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                            -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_prepare_v3(db, "DELETE FROM settings WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &erase_, nullptr);
    if (rc != SQLITE_OK) return fail(rc);

    sqlite3_stmt* select = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &select, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const std::string_view key(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                                   static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        const int type = sqlite3_column_type(select, 1);
        if (type == SQLITE_INTEGER) {
            const sqlite3_int64 number = sqlite3_column_int64(select, 1);
            if (number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max()) {
                values_.emplace(key, static_cast<int32_t>(number));
                continue;
            }
        } else if (type == SQLITE_TEXT) {
            const std::string_view text(reinterpret_cast<const char*>(sqlite3_column_text(select, 1)),
                                        static_cast<size_t>(sqlite3_column_bytes(select, 1)));
            if (IsValidUtf8(text) && IsValidUtf8(key)) {
                values_.emplace(key, std::string(text));
                continue;
            }
        }
        Log::Warning("Settings: ignored the stored value of a key that is not a 32-bit integer or UTF-8 text");
    }
    sqlite3_finalize(select);
    if (rc != SQLITE_DONE) return fail(rc);
    db_ = db;
    return SQLITE_OK;
}

Settings& Settings::Current() {
    if (g_current != nullptr) return *g_current;
    static Settings standIn;
    static bool warned = false;
    if (!warned) {
        warned = true;
        Log::Warning("Settings: no store was set up; settings are kept in memory for this run only");
    }
    return standIn;
}

void Settings::SetCurrent(Settings* store) { g_current = store; }

void Settings::WriteInt(std::string_view key, int32_t value) { Write(key, value); }

void Settings::WriteText(std::string_view key, std::string_view value) {
    if (!IsValidUtf8(value)) {
        Log::Warning("Settings: refused to store " + Quoted(key) + ": the text is not valid UTF-8");
        return;
    }
    try {
        Write(key, std::string(value));
    } catch (const std::exception& e) {
        Log::Error("Settings: could not store " + Quoted(key) + ": " + e.what());
    }
}

void Settings::Write(std::string_view key, Value value) {
    if (!IsValidUtf8(key)) {
        Log::Warning("Settings: refused a key that is not valid UTF-8");
        return;
    }
    try {
        auto it = values_.find(key);
        if (it == values_.end())
            it = values_.emplace(std::string(key), std::move(value)).first;
        else
            it->second = std::move(value);
        Save(key, it->second);
    } catch (const std::exception& e) {
        Log::Error("Settings: could not store " + Quoted(key) + ": " + e.what());
    }
}

bool Settings::StillOnDisk() {
    // A removed database takes writes into the unlinked file without an error in WAL mode
    // and they are lost at exit, so removal is checked for and the store turns memory-only.
    int moved = 0;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved == 0) return true;
    Log::Error("Settings: " + file_.string() +
               " was removed or replaced while the app ran; settings are kept in memory for the rest of this "
               "run only. Restart the app to store them again.");
    Detach();
    return false;
}

void Settings::Detach() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(erase_);
    sqlite3_close_v2(db_);
    upsert_ = erase_ = nullptr;
    db_ = nullptr;
}

void Settings::Save(std::string_view key, const Value& value) {
    if (upsert_ == nullptr || !StillOnDisk()) return;  // memory only; said so already
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const auto* number = std::get_if<int32_t>(&value))
        sqlite3_bind_int(upsert_, 2, *number);
    else {
        const std::string& text = std::get<std::string>(value);
        sqlite3_bind_text(upsert_, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    const int rc = sqlite3_step(upsert_);
    if (rc != SQLITE_DONE)
        Log::Error("Settings: could not save " + Quoted(key) + " to " + file_.string() + " (" + sqlite3_errmsg(db_) +
                   "); the value is kept for this run only");
    sqlite3_reset(upsert_);
}

int32_t Settings::ReadInt(std::string_view key, int32_t fallback) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const auto* number = std::get_if<int32_t>(&it->second);
    return number != nullptr ? *number : fallback;
}

std::string Settings::ReadText(std::string_view key, std::string_view fallback) const {
    const auto it = values_.find(key);
    const std::string* text = it != values_.end() ? std::get_if<std::string>(&it->second) : nullptr;
    return text != nullptr ? *text : std::string(fallback);
}

bool Settings::Contains(std::string_view key) const { return values_.find(key) != values_.end(); }

void Settings::Erase(std::string_view key) {
    if (const auto it = values_.find(key); it != values_.end()) values_.erase(it);
    if (erase_ == nullptr || !StillOnDisk()) return;
    sqlite3_bind_text(erase_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(erase_);
    if (rc != SQLITE_DONE)
        Log::Error("Settings: could not delete " + Quoted(key) + " from " + file_.string() + " (" +
                   sqlite3_errmsg(db_) + "); it stays deleted for this run only");
    sqlite3_reset(erase_);
}

std::vector<SettingsEntry> Settings::Entries() const {
    std::vector<SettingsEntry> entries;
    entries.reserve(values_.size());
    for (const auto& [key, value] : values_) {
        if (const auto* number = std::get_if<int32_t>(&value))
            entries.push_back({key, "int", std::to_string(*number)});
        else
            entries.push_back({key, "text", std::get<std::string>(value)});
    }
    return entries;
}

}  // namespace engine
