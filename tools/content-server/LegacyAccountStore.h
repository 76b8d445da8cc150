#pragma once
// LegacyAccountStore accounts(db);
// accounts.Register("Ana", "ana@exemplo.com.br", "segredo", now);
// accounts.Login("ana@exemplo.com.br", "segredo").outcome == LoginOutcome::Accepted
//
// Accounts of the older login. A password is kept only as its PBKDF2 digest; an account
// made by the newsletter form has no password and cannot log in.
#include "Database.h"

#include <cstdint>
#include <optional>
#include <string>

namespace contentserver {

struct LegacyAccount {
    std::int64_t id = 0;
    std::string name;
    std::string email;
};

enum class RegisterOutcome { Created, AlreadyRegistered, Failed };
enum class LoginOutcome { Accepted, Refused, Failed };

struct RegisterResult {
    RegisterOutcome outcome = RegisterOutcome::Failed;
    LegacyAccount account;
    std::string error;
};

struct LoginResult {
    LoginOutcome outcome = LoginOutcome::Failed;
    LegacyAccount account;
    std::string error;
};

class LegacyAccountStore {
public:
    explicit LegacyAccountStore(Database& db) : db_(db) {}

    bool CreateSchema(std::string& error);
    // `password` absent: a newsletter sign-up, which a repeated sign-up leaves as it is.
    RegisterResult Register(const std::string& name, const std::string& email,
                            const std::optional<std::string>& password, std::int64_t now);
    LoginResult Login(const std::string& email, const std::string& password);

private:
    std::optional<LegacyAccount> FindLocked(const std::string& email, std::string& hash, std::string& error);

    Database& db_;
};

}  // namespace contentserver
