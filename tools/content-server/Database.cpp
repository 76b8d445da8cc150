/*
 * Opens a SQLite file and runs SQL on it; a Statement keeps the first error of prepare, bind and
 * step, so callers can check once at the end. Statements must be destroyed before their Database,
 * because sqlite3_close refuses a connection that still has some. Error texts and the last insert
 * id belong to the connection, so the lock has to span a statement and whatever is read after it.
 */
#include "Database.h"

#include <sqlite3.h>

namespace contentserver {

std::unique_ptr<Database> Database::Open(const std::filesystem::path& file, std::string& error) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        error = "cannot open " + file.string() + ": " + (raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
        // A failed open usually still yields a handle, which holds the message and must be closed
        // after it is read.
        sqlite3_close(raw);
        return nullptr;
    }
    std::unique_ptr<Database> db(new Database(raw));
    sqlite3_busy_timeout(raw, 5000);
    if (!db->ExecuteFixed("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;", error)) {
        return nullptr;
    }
    return db;
}

Database::~Database() { sqlite3_close(db_); }

bool Database::ExecuteFixed(const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        error = message != nullptr ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        return false;
    }
    return true;
}

std::int64_t Database::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

Statement::Statement(Database& db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db.Handle(), sql, -1, &stmt_, nullptr) != SQLITE_OK) Fail("prepare");
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::Fail(const char* what) {
    if (error_.empty()) error_ = std::string(what) + ": " + sqlite3_errmsg(db_.Handle());
}

void Statement::Bind(int index, std::int64_t value) {
    if (stmt_ != nullptr && sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) Fail("bind");
}

void Statement::Bind(int index, std::string_view value) {
    if (stmt_ != nullptr &&
        sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
        Fail("bind");
    }
}

// False means either no more rows or an error, so a reading loop must check Ok() afterwards.
bool Statement::Step() {
    if (!Ok()) return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) Fail("step");
    return false;
}

bool Statement::Run() {
    if (!Ok()) return false;
    const int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) Fail("step");
    return Ok();
}

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Statement::Text(int column) const {
    const auto* text = sqlite3_column_text(stmt_, column);
    if (text == nullptr) return {};
    // The length is asked for after the text, because fetching the text may convert the value;
    // using it keeps embedded zero bytes.
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

bool Statement::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

}  // namespace contentserver
