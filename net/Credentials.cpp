/*
 * Fetches the service account's bearer token and keeps it for the run. GetCredentials answers from
 * the stored token when there is one; otherwise it posts the configured user and password, reads
 * the JSON answer and stores the result before handing it on.
 */
#include "net/Credentials.h"

#include "engine/Log.h"
#include "net/Config.h"
#include "net/WebAPI.h"

namespace BlogAPI {

std::optional<Credentials> Credentials::_credentials;

void Credentials::GetCredentials(std::function<void(const Credentials&)> callback,
                                 std::function<void(const std::string& error)> failed) {
    if (_credentials) {
        // Runs inside the caller's own call, whereas a first fetch answers from the request's
        // handler.
        callback(*_credentials);
        return;
    }
    net::WebAPI* api = net::WebAPI::Instance();
    if (!api) {
        if (failed) failed("no scene is loaded, so no request can be sent");
        return;
    }
    const net::Config& config = net::Config::Current();
    api->RequestJsonPOST(config.contentOrigin + "/wp-json/jwt-auth/v1/token", {},
                         {{"username", config.serviceUser}, {"password", config.servicePassword}},
                         [callback = std::move(callback), failed = std::move(failed)](net::RequestResult result) {
                             auto fail = [&](const std::string& error) {
                                 engine::Log::Error(error);
                                 // An empty std::function throws when called, hence the test.
                                 if (failed) failed(error);
                             };
                             if (!result.success) return fail("Could not get the service token: " + result.Text());
                             Credentials credentials;
                             const auto read = net::FromJson(result.Text(), credentials);
                             // A missing key is no read error, so an answer of {} reads well and
                             // leaves the token empty; only this test catches it.
                             if (!read || credentials.token.empty()) {
                                 return fail("The service token answer cannot be read: " +
                                             (read ? std::string("it has no token") : read.Error()));
                             }
                             // Stored before the callback, so a GetCredentials made inside it is
                             // answered at once.
                             _credentials = credentials;
                             callback(credentials);
                         });
}

}  // namespace BlogAPI
