#pragma once
// ServiceAuth auth({"velunor-app", password}, signer);
// auth.Register(server);                                // POST /wp-json/jwt-auth/v1/token
// if (auto refusal = auth.Refusal(req)) return *refusal;  // in a route that needs the bearer
//
// The one service account that may read and write leads, and its bearer tokens.
#include "Router.h"
#include "TokenSigner.h"

#include <optional>
#include <string>

namespace contentserver {

struct ServiceAccount {
    std::string user;
    std::string password;
};

class ServiceAuth {
public:
    ServiceAuth(ServiceAccount account, const TokenSigner& signer);
    void Register(Router& router);

    // Empty when the request carries a valid, unexpired bearer token; else the answer: 401
    // without a token, 403 for a bad or expired one.
    std::optional<Reply> Refusal(const httplib::Request& req) const;
    // For every route of the REST interface but the token's own: a request that carries a
    // bad or expired token is refused with 403, public posts included, as the site's token
    // plug-in does. Requests without a token pass.
    std::optional<Reply> BadToken(const httplib::Request& req) const;

private:
    Reply Token(const httplib::Request& req, const RequestContext& ctx) const;

    ServiceAccount account_;
    const TokenSigner& signer_;
};

}  // namespace contentserver
