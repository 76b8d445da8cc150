#include "engine/Settings.h"

#include <algorithm>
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
// one commit, so a short wait is enough and never stalls a frame for long. Retries from the
// frame do not wait at all.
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

// Only these prove the file itself is bad; every other failure (full disk, I/O error,
// read-only folder, a lock held elsewhere) may pass and leaves the file alone.
bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

fs::path WithSuffix(fs::path path, std::string_view suffix) {
    path += std::string(suffix);
    return path;
}

// Committed changes not yet copied into the database file itself.
bool HasLogContent(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(WithSuffix(file, "-wal"), ec);
    return !ec && size > 0;
}

std::string ImmutableUri(const fs::path& file) {
    std::string uri = "file:";
    for (const char c : file.string()) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

int CheckIntegrity(sqlite3* db, std::string& error) {
    std::string check;
    const int rc = Query(db, "PRAGMA quick_check", error, &check);
    if (rc != SQLITE_OK) return rc;
    if (check == "ok") return SQLITE_OK;
    error = "integrity check: " + check;
    return SQLITE_CORRUPT;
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

std::string Plural(size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string Advice(int rc) {
    if (IsBusy(rc)) return "Another copy of the app may be using it.";
    return "Check that the data folder is writable and the disk has room.";
}

using Rows = std::map<std::string, std::variant<int32_t, std::string>, std::less<>>;

// Reads every row; `loaded` gets the values that are a 32-bit integer or UTF-8 text.
int LoadRows(sqlite3* db, Rows& loaded, std::string& error) {
    sqlite3_stmt* select = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &select, nullptr);
    if (rc != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return rc;
    }
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const std::string_view key(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                                   static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        const int type = sqlite3_column_type(select, 1);
        if (type == SQLITE_INTEGER) {
            const sqlite3_int64 number = sqlite3_column_int64(select, 1);
            if (number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max()) {
                loaded.emplace(key, static_cast<int32_t>(number));
                continue;
            }
        } else if (type == SQLITE_TEXT) {
            const std::string_view text(reinterpret_cast<const char*>(sqlite3_column_text(select, 1)),
                                        static_cast<size_t>(sqlite3_column_bytes(select, 1)));
            if (IsValidUtf8(text) && IsValidUtf8(key)) {
                loaded.emplace(key, std::string(text));
                continue;
            }
        }
        Log::Warning("Settings: ignored the stored value of a key that is not a 32-bit integer or UTF-8 text");
    }
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(db);
    sqlite3_finalize(select);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace

Settings::~Settings() {
    try {
        if (!file_.empty() && !pending_.empty() && !Attempt(kBusyTimeoutMs)) {
            std::string keys;
            for (const auto& p : pending_) keys += (keys.empty() ? "" : ", ") + Quoted(p.key);
            Log::Error("Settings: " + Plural(pending_.size(), "change", "changes") + " could not be saved to " +
                       file_.string() + " before the app closed and are lost: " + keys);
        }
    } catch (const std::exception& e) {
        Log::Error("Settings: could not save the pending changes before closing: " + std::string(e.what()));
    }
    Detach();
}

std::unique_ptr<Settings> Settings::Open(const fs::path& file) {
    std::unique_ptr<Settings> store(new Settings());
    store->file_ = file;
    try {
        std::string error;
        const int rc = store->Connect(kBusyTimeoutMs, error);
        if (rc == SQLITE_OK) return store;
        const std::string state =
            !store->loaded_          ? "the file is left as it is and its values could not be read"
            : store->values_.empty() ? "nothing was stored yet"
                                     : "the file is left as it is and its " +
                                           Plural(store->values_.size(), "stored value is", "stored values are") +
                                           " served from memory";
        store->ReportOutage("Settings: cannot open " + file.string() + " (" + error + "); " + state +
                            ". Changes are kept and saved once it opens (tried again about once a second). " +
                            Advice(rc));
    } catch (const std::exception& e) {
        store->Detach();
        store->ReportOutage("Settings: cannot open " + file.string() + " (" + e.what() +
                            "); changes are kept in memory and it is tried again about once a second");
    }
    return store;
}

// One go at the database, for writing. On failure, reads what it can while nothing has been
// read yet, and moves the file aside only when a reader proved it damaged.
int Settings::Connect(int busyMs, std::string& error) {
    std::error_code ec;
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    if (ec) {
        error = "cannot create its folder: " + ec.message();
        if (!loaded_ && !Exists(file_)) Adopt({});  // nothing was stored there
        return SQLITE_CANTOPEN;
    }
    Values loaded;
    int rc = Attach(busyMs, loaded, error);
    if (rc == SQLITE_OK) {
        Adopt(std::move(loaded));
        return rc;
    }
    bool damaged = IsDamage(rc);
    if (!damaged && !loaded_) {
        std::string readError;
        if (ReadWithoutWriting(loaded, readError, damaged))
            Adopt(std::move(loaded));
        else if (damaged)
            error = readError;
    }
    if (!damaged) return rc;

    fs::path aside;
    std::string moveError;
    if (!MoveAside(file_, aside, moveError)) {
        error = "the database is damaged (" + error + ") and " + moveError;
        return SQLITE_CANTOPEN;
    }
    Log::Warning("Settings: " + file_.string() + " could not be read (" + error + "); moved it to " + aside.string() +
                 (values_.empty() ? " and started a fresh store; earlier settings are not carried over."
                                  : " and started a fresh store with the " +
                                        Plural(values_.size(), "value", "values") + " held in memory."));
    CarryAll();
    loaded_ = true;  // the fresh store holds nothing to read
    loaded.clear();
    rc = Attach(busyMs, loaded, error);
    if (rc == SQLITE_OK) Adopt(std::move(loaded));
    return rc;
}

// Opens the database for writing into db_ and reads its rows into `loaded`; on failure
// closes it and returns the error.
int Settings::Attach(int busyMs, Values& loaded, std::string& error) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        error = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        return rc;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyMs);
    auto fail = [&](int rc) {
        if (error.empty()) error = sqlite3_errmsg(db);
        sqlite3_finalize(upsert_);
        sqlite3_finalize(erase_);
        upsert_ = erase_ = nullptr;
        sqlite3_close_v2(db);
        loaded.clear();
        return rc;
    };
    error.clear();
    std::string mode;
    rc = Query(db, "PRAGMA journal_mode=WAL", error, &mode);
    if (rc != SQLITE_OK) return fail(rc);
    if (mode != "wal") Log::Warning("Settings: " + file_.string() + " runs in journal mode " + mode + ", not WAL");
    // In WAL mode a commit has written its pages to the log file before it returns, so the
    // operating system holds them even if the process is killed at once; NORMAL only skips
    // the fsync per commit, which matters for power loss, where the store stays consistent
    // and at most the last commits are rolled back.
    rc = Query(db, "PRAGMA synchronous=NORMAL", error);
    if (rc != SQLITE_OK) return fail(rc);
    rc = CheckIntegrity(db, error);
    if (rc != SQLITE_OK) return fail(rc);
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
    rc = LoadRows(db, loaded, error);
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    db_ = db;
    return SQLITE_OK;
}

// Reads the stored values of a database that cannot be opened for writing. `damaged` is
// set only when a reader that honours the file's locks found it damaged.
bool Settings::ReadWithoutWriting(Values& loaded, std::string& error, bool& damaged) const {
    if (!Exists(file_)) return true;  // nothing stored yet
    struct Way {
        std::string name;
        int flags;
        bool exclusive;
    };
    std::vector<Way> ways = {
        // Beside a live copy of the app, or in a read-only folder whose WAL index exists.
        {file_.string(), SQLITE_OPEN_READONLY, false},
        // When the shared WAL index cannot be created or grown (a full disk, a file size
        // limit): exclusive locking keeps it in memory. The log file is left as it is.
        {file_.string(), SQLITE_OPEN_READWRITE, true},
    };
    // Without a log file the database file alone holds every value; reading it as an
    // unchanging file takes no lock and creates nothing.
    if (!HasLogContent(file_)) ways.push_back({ImmutableUri(file_), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, false});
    for (const Way& way : ways) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(way.name.c_str(), &db, way.flags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(db, 1);
            if (way.exclusive) {
                sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
                rc = Query(db, "PRAGMA locking_mode=EXCLUSIVE", error);
            }
            if (rc == SQLITE_OK) rc = CheckIntegrity(db, error);
            if (rc == SQLITE_OK) rc = LoadRows(db, loaded, error);
        } else {
            error = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        }
        sqlite3_close_v2(db);
        if (rc == SQLITE_OK) return true;
        loaded.clear();
        // An immutable read takes no lock, so it may see a page another process is writing.
        if (IsDamage(rc) && (way.flags & SQLITE_OPEN_URI) == 0) {
            damaged = true;
            return false;
        }
    }
    return false;
}

// The database's values with the pending changes on top become what reads see.
void Settings::Adopt(Values loaded) {
    for (const auto& p : pending_) {
        if (p.value)
            loaded.insert_or_assign(p.key, *p.value);
        else if (const auto it = loaded.find(p.key); it != loaded.end())
            loaded.erase(it);
    }
    values_ = std::move(loaded);
    loaded_ = true;
}

// A fresh database in place of the one held before gets every value held.
void Settings::CarryAll() {
    for (const auto& entry : values_) {
        const bool queued =
            std::any_of(pending_.begin(), pending_.end(), [&](const auto& p) { return p.key == entry.first; });
        if (!queued) pending_.push_back({entry.first, entry.second});
    }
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
        Store(key, &it->second);
    } catch (const std::exception& e) {
        Log::Error("Settings: could not store " + Quoted(key) + ": " + e.what());
    }
}

void Settings::Erase(std::string_view key) {
    try {
        if (const auto it = values_.find(key); it != values_.end()) values_.erase(it);
        Store(key, nullptr);
    } catch (const std::exception& e) {
        Log::Error("Settings: could not delete " + Quoted(key) + ": " + e.what());
    }
}

void Settings::Store(std::string_view key, const Value* value) {
    if (file_.empty()) return;  // the stand-in keeps values in memory only
    // Behind pending changes a write waits its turn, so the database takes them in order.
    if (db_ != nullptr && pending_.empty() && StillOnDisk()) {
        const int rc = Save(key, value);
        if (rc == SQLITE_OK) return;
        const std::string error = sqlite3_errmsg(db_);
        Queue(key, value);
        ReportOutage("Settings: could not " + std::string(value != nullptr ? "save " : "delete ") + Quoted(key) +
                     " in " + file_.string() + " (" + error +
                     "); the change is kept and saved again about once a second until the database takes it. " +
                     Advice(rc));
        if (!IsBusy(rc)) Detach();  // reopened on retry, which also checks the file again
        return;
    }
    Queue(key, value);
}

void Settings::Queue(std::string_view key, const Value* value) {
    const auto it = std::find_if(pending_.begin(), pending_.end(), [&](const auto& p) { return p.key == key; });
    if (it != pending_.end()) pending_.erase(it);
    pending_.push_back({std::string(key), value != nullptr ? std::optional<Value>(*value) : std::nullopt});
}

int Settings::Save(std::string_view key, const Value* value) {
    sqlite3_stmt* stmt = value != nullptr ? upsert_ : erase_;
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const auto* number = value != nullptr ? std::get_if<int32_t>(value) : nullptr)
        sqlite3_bind_int(stmt, 2, *number);
    else if (const auto* text = value != nullptr ? std::get_if<std::string>(value) : nullptr)
        sqlite3_bind_text(stmt, 2, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Commits every pending change in one transaction, so the database never holds only part
// of them.
int Settings::Flush(std::string& error) {
    if (pending_.empty()) return SQLITE_OK;
    if (!StillOnDisk()) {
        error = "the file was removed or replaced";
        return SQLITE_CANTOPEN;
    }
    const bool batch = pending_.size() > 1;
    int rc = batch ? Query(db_, "BEGIN IMMEDIATE", error) : SQLITE_OK;
    for (size_t i = 0; rc == SQLITE_OK && i < pending_.size(); ++i) {
        const auto& p = pending_[i];
        rc = Save(p.key, p.value ? &*p.value : nullptr);
    }
    if (rc == SQLITE_OK && batch) rc = Query(db_, "COMMIT", error);
    if (rc != SQLITE_OK) {
        if (error.empty()) error = sqlite3_errmsg(db_);
        if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return rc;
    }
    pending_.clear();
    return SQLITE_OK;
}

void Settings::Retry(double now) {
    if (file_.empty() || (db_ != nullptr && pending_.empty())) return;
    if (!nextRetry_) {
        nextRetry_ = now + retryDelay_;
        return;
    }
    if (now < *nextRetry_) return;
    bool done = false;
    try {
        done = Attempt(0);
    } catch (const std::exception& e) {
        Log::Error("Settings: retrying " + file_.string() + " failed: " + e.what());
    }
    if (done) return;
    retryDelay_ = std::min(retryDelay_ * 2, kLongestRetryDelay);
    nextRetry_ = now + retryDelay_;
}

// Opens the database if needed and commits the pending changes; true when all are in.
bool Settings::Attempt(int busyMs) {
    std::string error;
    if (db_ == nullptr) {
        const int rc = Connect(busyMs, error);
        if (rc != SQLITE_OK) {
            ReportOutage("Settings: cannot open " + file_.string() + " (" + error +
                         "); changes are kept and it is tried again about once a second. " + Advice(rc));
            return false;
        }
    }
    const size_t count = pending_.size();
    sqlite3_busy_timeout(db_, busyMs);
    const int rc = Flush(error);
    if (db_ != nullptr) sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    if (rc != SQLITE_OK) {
        ReportOutage("Settings: could not save " + Plural(count, "pending change", "pending changes") + " in " +
                     file_.string() + " (" + error + "); they are kept and saved again about once a second. " +
                     Advice(rc));
        if (db_ != nullptr && !IsBusy(rc)) Detach();
        return false;
    }
    if (reported_)
        Log::Info("Settings: " + file_.string() + " is usable again" +
                  (count > 0 ? "; saved " + Plural(count, "pending change", "pending changes") + "." : "."));
    reported_ = false;
    nextRetry_.reset();
    retryDelay_ = kFirstRetryDelay;
    return true;
}

bool Settings::StillOnDisk() {
    // A removed database takes writes into the unlinked file without an error in WAL mode
    // and they are lost at exit, so removal is checked for and the values go to a new file.
    int moved = 0;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved == 0) return true;
    Log::Warning("Settings: " + file_.string() + " was removed or replaced while the app ran; the " +
                 Plural(values_.size(), "value", "values") + " held in memory are written to it again.");
    reported_ = true;
    Detach();
    CarryAll();
    return false;
}

void Settings::ReportOutage(const std::string& message) {
    if (reported_) return;
    reported_ = true;
    Log::Warning(message);
}

void Settings::Detach() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(erase_);
    sqlite3_close_v2(db_);
    upsert_ = erase_ = nullptr;
    db_ = nullptr;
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
