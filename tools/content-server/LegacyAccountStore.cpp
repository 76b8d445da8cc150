/*
 * Stores accounts by e-mail and checks their passwords. Register and Login both look the account
 * up through FindLocked, which needs the database lock held by its caller. The slow password
 * digests run outside that lock, so other database work does not wait for them.
 */
#include "LegacyAccountStore.h"

#include "PasswordHasher.h"

namespace contentserver {

bool LegacyAccountStore::CreateSchema(std::string& error) {
    auto lock = db_.Lock();
    return db_.ExecuteFixed(
        "CREATE TABLE IF NOT EXISTS legacy_accounts ("
        "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
        "  name TEXT NOT NULL,"
        "  email TEXT NOT NULL UNIQUE COLLATE NOCASE,"
        "  password_hash TEXT,"
        "  created_gmt INTEGER NOT NULL);",
        error);
}

// No account with an empty error means the e-mail is unknown; a set error means the query failed.
// Case is ignored through the column's NOCASE collation. A NULL digest comes back as an empty
// hash, the mark of an account without a password.
std::optional<LegacyAccount> LegacyAccountStore::FindLocked(const std::string& email, std::string& hash,
                                                            std::string& error) {
    Statement st(db_, "SELECT id, name, email, password_hash FROM legacy_accounts WHERE email = ?1");
    st.Bind(1, email);
    if (!st.Step()) {
        if (!st.Ok()) error = st.Error();
        return std::nullopt;
    }
    hash = st.IsNull(3) ? std::string() : st.Text(3);
    return LegacyAccount{st.Int(0), st.Text(1), st.Text(2)};
}

RegisterResult LegacyAccountStore::Register(const std::string& name, const std::string& email,
                                            const std::optional<std::string>& password, std::int64_t now) {
    RegisterResult result;
    // The digest is slow on purpose; make it before taking the lock.
    std::string hash;
    if (password) {
        hash = PasswordHasher::Hash(*password);
        if (hash.empty()) {
            result.error = "cannot hash the password";
            return result;
        }
    }
    // Held from the lookup through the insert and LastInsertId, so no other holder of this lock
    // can add the same e-mail in between or change the id read back.
    auto lock = db_.Lock();
    std::string existingHash;
    // The stored account is returned unchanged: a password sent with a repeated sign-up is not
    // saved.
    if (auto existing = FindLocked(email, existingHash, result.error)) {
        result.account = *existing;
        result.outcome = RegisterOutcome::AlreadyRegistered;
        return result;
    }
    if (!result.error.empty()) return result;
    Statement st(db_, "INSERT INTO legacy_accounts (name, email, password_hash, created_gmt) VALUES (?1, ?2, ?3, ?4)");
    st.Bind(1, name);
    st.Bind(2, email);
    // Left unbound, the parameter stores NULL, and Login then refuses the account.
    if (password) st.Bind(3, hash);
    st.Bind(4, now);
    if (!st.Run()) {
        result.error = st.Error();
        return result;
    }
    result.account = LegacyAccount{db_.LastInsertId(), name, email};
    result.outcome = RegisterOutcome::Created;
    return result;
}

LoginResult LegacyAccountStore::Login(const std::string& email, const std::string& password) {
    LoginResult result;
    std::string hash;
    std::optional<LegacyAccount> account;
    {
        auto lock = db_.Lock();
        account = FindLocked(email, hash, result.error);
    }
    if (!result.error.empty()) return result;
    // An unknown e-mail still costs one digest, so timing does not tell which accounts exist.
    static const std::string kDecoy = PasswordHasher::Hash("decoy");
    const bool matches = PasswordHasher::Verify(password, hash.empty() ? kDecoy : hash);
    // The hash test matters for accounts without a password: they were compared with the decoy,
    // whose own text would otherwise log them in.
    if (account && !hash.empty() && matches) {
        result.account = *account;
        result.outcome = LoginOutcome::Accepted;
    } else {
        result.outcome = LoginOutcome::Refused;
    }
    return result;
}

}  // namespace contentserver
