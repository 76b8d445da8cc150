/*
 * Runs three lead and trip actions against the site's REST interface, each along the same path.
 * Begin counts the action as waiting, the credentials are obtained, the request is sent with the
 * bearer header, and the answer is read into a field. Every end that still finds the component
 * alive goes through Answered, which lowers the count and sets the error text. The callbacks hold
 * a Handle, since the component can go while a token or an answer is on its way.
 */
#include "net/TripController.h"

#include "engine/Log.h"
#include "net/Config.h"
#include "net/Credentials.h"
#include "net/Redact.h"
#include "net/WebAPI.h"

namespace BlogAPI {
namespace {

// Reads an answer into `target`; a bad answer leaves it unchanged and gives the reason.
template <class T>
std::string ReadList(const std::string& answer, std::optional<std::vector<T>>& target, const char* what) {
    // The answer is read into a list of its own, so a failure halfway cannot leave `target` with
    // part of the new entries or without the old ones.
    std::vector<T> list;
    engine::Result<> read = engine::Result<>::Ok();
    // The reader is chosen at compile time: leads go through ReadLeadAnswer, every other type
    // through the general FromJson.
    if constexpr (std::is_same_v<T, net::LeedData>) read = net::ReadLeadAnswer(answer, list);
    else read = net::FromJson(answer, list);
    if (read) {
        target = std::move(list);
        return {};
    }
    const std::string error = std::string("The ") + what + " answer cannot be read: " + read.Error();
    engine::Log::Error(error);
    return error;
}

}  // namespace

// The lead address starts as the configured test address and can be changed before an action runs.
// The actions are registered under fixed names, so they can also be started by name.
TripController::TripController() : email(net::Config::Current().testLeadEmail) {
    RegisterMethod("Get Leeds", [this](const engine::MethodArg&) { GetLeeds(); });
    RegisterMethod("Get Trips", [this](const engine::MethodArg&) { GetTrips(); });
    RegisterMethod("Post Leeds", [this](const engine::MethodArg&) { PostLeeds(); });
}

// Actions may overlap, so they are counted rather than flagged. Starting one also clears the error
// left by an earlier one.
void TripController::Begin() {
    ++waiting_;
    lastError_.clear();
}

void TripController::Answered(std::string error) {
    // The test keeps the count from falling below zero, which would make a later action look
    // finished while it still runs.
    if (waiting_ > 0) --waiting_;
    // An empty text means success, so with overlapping actions the error of one is wiped by a
    // later success of another.
    lastError_ = std::move(error);
}

void TripController::GetLeeds() {
    Begin();
    engine::Handle<TripController> self = this;
    auto failed = [self](const std::string& error) { if (self) self->Answered(error); };
    Credentials::GetCredentials([self](const Credentials& credentials) {
        // Checked again after the wait for the token: without the component there is no e-mail to
        // ask for and no field to fill.
        if (!self) return;
        net::WebAPI* api = net::WebAPI::Instance();
        if (!api) return self->Answered("the web service cannot be created");
        api->RequestJsonGET(net::Config::Current().contentOrigin + "/wp-json/wp/v2/leeds", credentials.BearerHeader(),
                            {{"email", self->email}}, [self](net::RequestResult result) {
                                if (!result.success) {
                                    // Logged before the handle is tested, so a failure is on
                                    // record even when the component is gone.
                                    engine::Log::Error(net::RedactSecrets(result.Text()));
                                    if (self) self->Answered(net::RedactSecrets(result.Text()));
                                    return;
                                }
                                engine::Log::Info(net::RedactSecrets(result.Text()));
                                // ReadList gets the answer as it came; only the logged copy is
                                // redacted. Its return value, empty on success, becomes the last
                                // error.
                                if (self) self->Answered(ReadList(result.Text(), self->leeds, "lead list"));
                            });
    }, failed);
}

void TripController::GetTrips() {
    Begin();
    engine::Handle<TripController> self = this;
    auto failed = [self](const std::string& error) { if (self) self->Answered(error); };
    Credentials::GetCredentials([self](const Credentials& credentials) {
        if (!self) return;
        net::WebAPI* api = net::WebAPI::Instance();
        if (!api) return self->Answered("the web service cannot be created");
        api->RequestJsonGET(net::Config::Current().contentOrigin + "/wp-json/wp/v2/viagens", credentials.BearerHeader(),
                            {}, [self](net::RequestResult result) {
                                if (!result.success) {
                                    engine::Log::Error(net::RedactSecrets(result.Text()));
                                    if (self) self->Answered(net::RedactSecrets(result.Text()));
                                    return;
                                }
                                if (self) self->Answered(ReadList(result.Text(), self->trips, "trip list"));
                            });
    }, failed);
}

void TripController::PostLeeds() {
    Begin();
    engine::Handle<TripController> self = this;
    auto failed = [self](const std::string& error) { if (self) self->Answered(error); };
    Credentials::GetCredentials([self](const Credentials& credentials) {
        if (!self) return;
        net::WebAPI* api = net::WebAPI::Instance();
        if (!api) return self->Answered("the web service cannot be created");
        // The fields are read when the credentials arrive, not when PostLeeds is called, so a
        // change made in between is sent.
        net::Pairs form{{"title", self->title},
                        {"fields[email]", self->email},
                        {"fields[viagens_de_interesse]", net::JoinTripIds(self->viagens)},
                        {"fields[receber_novidades]", "true"},
                        {"status", "publish"}};
        api->RequestJsonPOST(net::Config::Current().contentOrigin + "/wp-json/wp/v2/leeds", credentials.BearerHeader(),
                             form, [self](net::RequestResult result) {
                                 if (!result.success) {
                                     engine::Log::Error(net::RedactSecrets(result.Text()));
                                     if (self) self->Answered(net::RedactSecrets(result.Text()));
                                     return;
                                 }
                                 engine::Log::Info(net::RedactSecrets(result.Text()));
                                 // The answer to the POST replaces `leeds`, including a list that
                                 // GetLeeds read before.
                                 if (self) self->Answered(ReadList(result.Text(), self->leeds, "lead"));
                             });
    }, failed);
}

}  // namespace BlogAPI
