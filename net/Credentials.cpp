#include "net/Credentials.h"

#include "engine/Log.h"
#include "net/Config.h"
#include "net/WebAPI.h"

namespace BlogAPI {

std::optional<Credentials> Credentials::_credentials;

void Credentials::GetCredentials(std::function<void(const Credentials&)> callback) {
    if (_credentials) {
        callback(*_credentials);
        return;
    }
    net::WebAPI* api = net::WebAPI::Instance();
    if (!api) return;
    const net::Config& config = net::Config::Current();
    api->RequestJsonPOST(config.contentOrigin + "/wp-json/jwt-auth/v1/token", {},
                         {{"username", config.serviceUser}, {"password", config.servicePassword}},
                         [callback = std::move(callback)](net::RequestResult result) {
                             if (!result.success) {
                                 engine::Log::Error("Could not get the service token: " + result.Text());
                                 return;
                             }
                             Credentials credentials;
                             std::string error;
                             if (!net::FromJson(result.Text(), credentials, &error) || credentials.token.empty()) {
                                 engine::Log::Error("The service token answer cannot be read: " +
                                                    (error.empty() ? std::string("it has no token") : error));
                                 return;
                             }
                             _credentials = credentials;
                             callback(credentials);
                         });
}

}  // namespace BlogAPI
