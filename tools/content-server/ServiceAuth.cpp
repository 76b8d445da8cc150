/*
 * Trades the service account's name and password for a signed bearer token, and judges that token
 * on later requests. Token checks the form fields and has signer_ issue a token for one fixed user
 * id; BadToken has the same signer verify it and compares the id. Refusal adds the demand that a
 * token be present. No session is kept: the signature, the times and the id inside the token
 * decide.
 */
#include "ServiceAuth.h"

#include "RequestParams.h"
#include "Secrets.h"
#include "WallClock.h"

#include <boost/json.hpp>

namespace contentserver {
namespace json = boost::json;
namespace {

// Written into each issued token and compared again in BadToken, so changing it turns away tokens
// that have not yet expired.
constexpr const char* kServiceUserId = "1";

Reply Unauthorized(std::string_view code, std::string_view message) {
    Reply reply = Reply::WpError(401, code, message);
    reply.headers.emplace_back("WWW-Authenticate", "Bearer realm=\"velunor-content\"");
    return reply;
}

Reply Forbidden(std::string_view message) { return Reply::WpError(403, "jwt_auth_invalid_token", message); }

}  // namespace

// signer_ is a reference, so the signer must outlive this object.
ServiceAuth::ServiceAuth(ServiceAccount account, const TokenSigner& signer)
    : account_(std::move(account)), signer_(signer) {}

void ServiceAuth::Register(Router& router) {
    // The handler captures this, so the object must stay in place for as long as the router can
    // call it.
    router.Post(R"(/wp-json/jwt-auth/v1/token/?)", [this](const auto& req, const auto& ctx) { return Token(req, ctx); });
}

Reply ServiceAuth::Token(const httplib::Request& req, const RequestContext& ctx) const {
    const auto form = RequestParams::Form(req);
    // A missing field and an empty one both become "" and get the same 403.
    const std::string user = RequestParams::Value(form, "username").value_or("");
    const std::string password = RequestParams::Value(form, "password").value_or("");
    if (user.empty()) return Reply::WpError(403, "[jwt_auth] empty_username", "The username field is empty.");
    if (password.empty()) return Reply::WpError(403, "[jwt_auth] empty_password", "The password field is empty.");
    // Both compared every time, and one answer for either mistake: a caller learns nothing
    // about which accounts exist.
    const bool userOk = Secrets::ConstantTimeEquals(user, account_.user);
    const bool passwordOk = Secrets::ConstantTimeEquals(password, account_.password);
    if (!(userOk && passwordOk)) {
        return Reply::WpError(403, "[jwt_auth] invalid_credentials", "Unknown username or incorrect password.");
    }
    const std::string token = signer_.Issue(ctx.origin, kServiceUserId, WallClock::Now());
    if (token.empty()) return Reply::WpError(500, "[jwt_auth] token_error", "The token could not be signed.");
    return Reply::Json(200, json::object{
                                {"token", token},
                                {"user_email", account_.user + "@calvora.example"},
                                {"user_nicename", account_.user},
                                {"user_display_name", account_.user},
                            });
}

std::optional<Reply> ServiceAuth::Refusal(const httplib::Request& req) const {
    // The bad-token test comes first: an expired token gets its 403 here, and a request with no
    // bearer goes on to the 401.
    if (auto bad = BadToken(req)) return bad;
    if (!RequestParams::BearerToken(req)) return Unauthorized("rest_forbidden", "Sorry, you are not allowed to do that.");
    return std::nullopt;
}

std::optional<Reply> ServiceAuth::BadToken(const httplib::Request& req) const {
    // The token route is exempt, so a client still sending an expired bearer can fetch a new one.
    if (req.path.rfind("/wp-json/jwt-auth/", 0) == 0) return std::nullopt;
    const auto token = RequestParams::BearerToken(req);
    if (!token) {
        // Another scheme is no token at all; a "Bearer" with nothing after it is a bad one.
        const std::string header = req.get_header_value("Authorization");
        if (header.size() >= 6 && (header.compare(0, 6, "Bearer") == 0 || header.compare(0, 6, "bearer") == 0))
            return Forbidden("Malformed token");
        return std::nullopt;
    }
    const TokenCheck check = signer_.Verify(*token, WallClock::Now());
    switch (check.verdict) {
        case TokenVerdict::Valid:
            // A correctly signed token without an id arrives here as Valid with an empty userId;
            // this comparison refuses it.
            if (check.userId == kServiceUserId) return std::nullopt;
            return Forbidden("The token names no known user.");
        case TokenVerdict::Expired: return Forbidden("Expired token");
        case TokenVerdict::BadSignature: return Forbidden("Signature verification failed");
        case TokenVerdict::Malformed: break;
    }
    return Forbidden("Malformed token");
}

}  // namespace contentserver
