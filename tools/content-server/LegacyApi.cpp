/*
 * Answers the older account routes by turning form fields into LegacyAccountStore calls and their
 * outcomes into HTTP replies. SignUp and Login check presence and length first, so bad input costs
 * neither a digest nor a query. Failed outcomes leave the switch and end in Failure, while the
 * trip route just returns the demo content.
 */
#include "LegacyApi.h"

#include "RequestParams.h"
#include "Secrets.h"
#include "ServerLog.h"
#include "WallClock.h"

#include <boost/json.hpp>

namespace contentserver {
namespace json = boost::json;
namespace {

Reply Success(int status, const LegacyAccount& account) {
    return Reply::Json(status, json::object{{"success", true},
                                            {"user", json::object{{"id", account.id},
                                                                  {"name", account.name},
                                                                  {"email", account.email}}}});
}

// The cause goes to the server log only; the client gets a general message.
Reply Failure(const std::string& error) {
    ServerLog::Line("error: legacy accounts: " + error);
    return Reply::PlainError(500, "the account could not be read or saved");
}

}  // namespace

// The handlers capture this, so the LegacyApi object must live as long as the router can call
// them.
void LegacyApi::Register(Router& router) {
    router.Post(R"(/legacy/auth/register/?)", [this](const auto& req, const auto&) { return SignUp(req); });
    router.Post(R"(/legacy/auth/login/?)", [this](const auto& req, const auto&) { return Login(req); });
    router.Get(R"(/legacy/trip/?)", [this](const auto&, const auto&) { return Reply::Json(200, demo_.legacyTrips); });
}

Reply LegacyApi::SignUp(const httplib::Request& req) const {
    const auto form = RequestParams::Form(req);
    const std::string name = RequestParams::Value(form, "name").value_or("");
    const std::string email = RequestParams::Value(form, "email").value_or("");
    // Stays optional, because an absent password means a newsletter sign-up, while one sent empty
    // is refused.
    const auto password = RequestParams::Value(form, "password");
    if (name.empty() || email.empty()) return Reply::PlainError(400, "name and email are required");
    if (password && password->empty()) return Reply::PlainError(400, "password cannot be empty");
    // size() counts bytes, not characters, so accented letters in UTF-8 use up the limit faster.
    if (name.size() > 200 || email.size() > 254 || (password && password->size() > 1024)) {
        return Reply::PlainError(400, "name, email or password is too long");
    }
    const RegisterResult result = accounts_.Register(name, email, password, WallClock::Now());
    switch (result.outcome) {
        case RegisterOutcome::Created: return Success(201, result.account);
        case RegisterOutcome::AlreadyRegistered:
            // A repeated newsletter sign-up is no error; a second account for one e-mail is.
            if (!password) return Success(200, result.account);
            // Also reached when the first sign-up was for the newsletter: sending a password later
            // does not add one to that account.
            return Reply::PlainError(409, "this email is already registered");
        case RegisterOutcome::Failed: break;
    }
    return Failure(result.error);
}

Reply LegacyApi::Login(const httplib::Request& req) const {
    const auto form = RequestParams::Form(req);
    // A missing field becomes an empty string, so missing and empty get the same 400 answer.
    const std::string email = RequestParams::Value(form, "email").value_or("");
    const std::string password = RequestParams::Value(form, "password").value_or("");
    if (email.empty() || password.empty()) return Reply::PlainError(400, "email and password are required");
    if (email.size() > 254 || password.size() > 1024) return Reply::PlainError(400, "email or password is too long");
    const LoginResult result = accounts_.Login(email, password);
    switch (result.outcome) {
        case LoginOutcome::Accepted: {
            // The legacy API answers a login with a session token, as {"success":true,"token":…}.
            Reply reply = Success(200, result.account);
            // Success has already serialised its object into the body, so it is parsed back to put
            // the token beside "success" and "user".
            auto answer = json::parse(reply.body).as_object();
            answer["token"] = Secrets::RandomText(24);
            return Reply::Json(200, answer);
        }
        // Unknown e-mail, wrong password and an account without a password share this answer, so
        // it does not reveal which one applied.
        case LoginOutcome::Refused: return Reply::PlainError(401, "invalid email or password");
        case LoginOutcome::Failed: break;
    }
    return Failure(result.error);
}

}  // namespace contentserver
