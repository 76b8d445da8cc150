#include "net/TripController.h"

#include "engine/Log.h"
#include "net/Config.h"
#include "net/Credentials.h"
#include "net/WebAPI.h"

namespace BlogAPI {
namespace {

// Reads a list answer into `target`; a bad answer leaves it unchanged.
template <class T>
void ReadList(const std::string& answer, std::optional<std::vector<T>>& target, const char* what) {
    std::vector<T> list;
    std::string error;
    if (net::FromJson(answer, list, &error)) target = std::move(list);
    else engine::Log::Error(std::string("The ") + what + " answer cannot be read: " + error);
}

}  // namespace

TripController::TripController() : email(net::Config::Current().testLeadEmail) {
    RegisterMethod("Get Leeds", [this](const engine::MethodArg&) { GetLeeds(); });
    RegisterMethod("Get Trips", [this](const engine::MethodArg&) { GetTrips(); });
    RegisterMethod("Post Leeds", [this](const engine::MethodArg&) { PostLeeds(); });
}

void TripController::GetLeeds() {
    engine::Handle<TripController> self = this;
    Credentials::GetCredentials([self](const Credentials& credentials) {
        if (!self) return;
        net::WebAPI* api = net::WebAPI::Instance();
        if (!api) return;
        api->RequestJsonGET(net::Config::Current().contentOrigin + "/wp-json/wp/v2/leeds", credentials.BearerHeader(),
                            {{"email", self->email}}, [self](net::RequestResult result) {
                                if (!result.success) return engine::Log::Error(result.Text());
                                engine::Log::Info(result.Text());
                                if (self) ReadList(result.Text(), self->leeds, "lead list");
                            });
    });
}

void TripController::GetTrips() {
    engine::Handle<TripController> self = this;
    Credentials::GetCredentials([self](const Credentials& credentials) {
        if (!self) return;
        net::WebAPI* api = net::WebAPI::Instance();
        if (!api) return;
        api->RequestJsonGET(net::Config::Current().contentOrigin + "/wp-json/wp/v2/viagens", credentials.BearerHeader(),
                            {}, [self](net::RequestResult result) {
                                if (!result.success) return engine::Log::Error(result.Text());
                                if (self) ReadList(result.Text(), self->trips, "trip list");
                            });
    });
}

void TripController::PostLeeds() {
    engine::Handle<TripController> self = this;
    Credentials::GetCredentials([self](const Credentials& credentials) {
        if (!self) return;
        net::WebAPI* api = net::WebAPI::Instance();
        if (!api) return;
        const net::Config& config = net::Config::Current();
        net::Pairs form{{"username", config.serviceUser},
                        {"password", config.servicePassword},
                        {"title", self->title},
                        {"fields[email]", self->email},
                        {"fields[viagens_de_interesse]", net::JoinTripIds(self->viagens)},
                        {"fields[receber_novidades]", "true"},
                        {"status", "publish"}};
        api->RequestJsonPOST(config.contentOrigin + "/wp-json/wp/v2/leeds", credentials.BearerHeader(), form,
                             [self](net::RequestResult result) {
                                 if (!result.success) return engine::Log::Error(result.Text());
                                 engine::Log::Info(result.Text());
                                 if (self) ReadList(result.Text(), self->leeds, "lead list");
                             });
    });
}

}  // namespace BlogAPI
