#pragma once
// auto db = Database::Open(dataDir / "content.db", error);
// auto lock = db->Lock();
// Statement st(*db, "SELECT id FROM leads WHERE email = ?1");
// st.Bind(1, email);
// while (st.Step()) ids.push_back(st.Int(0));
//
// One SQLite connection in WAL mode, shared by the request threads under one mutex.
// Every value from outside reaches SQL only through Statement's bind calls.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace contentserver {

class Database {
public:
    static std::unique_ptr<Database> Open(const std::filesystem::path& file, std::string& error);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Hold this for the whole of one operation, statements included.
    [[nodiscard]] std::unique_lock<std::mutex> Lock() { return std::unique_lock(mutex_); }

    // Runs fixed SQL text (schema, transactions) that carries no outside value.
    bool ExecuteFixed(const char* sql, std::string& error);
    std::int64_t LastInsertId() const;
    sqlite3* Handle() const { return db_; }

private:
    explicit Database(sqlite3* db) : db_(db) {}
    sqlite3* db_;
    std::mutex mutex_;
};

class Statement {
public:
    Statement(Database& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return stmt_ != nullptr && error_.empty(); }
    const std::string& Error() const { return error_; }

    void Bind(int index, std::int64_t value);
    void Bind(int index, std::string_view value);

    // True while a row is available; false when done or on an error (see Ok).
    bool Step();
    // Runs a statement that returns no rows.
    bool Run();

    std::int64_t Int(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;

private:
    void Fail(const char* what);

    Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
    std::string error_;
};

}  // namespace contentserver
