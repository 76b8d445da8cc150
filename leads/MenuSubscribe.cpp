/*
 * Registers the user by name and e-mail and tells a waiting caller how it went. SendConfirm takes
 * the typed values and either starts RegisterNewLetters or plays the error routine.
 * RegisterNewLetters gets credentials, looks the lead up and creates one only when none exists;
 * both ways end in Registered, which stores the user, reloads the favourites and closes the panel.
 * GetUserData is the entry for other screens: it answers at once from the settings or keeps the
 * callback until an attempt ends. Register and Request form a separate path through the legacy
 * API.
 */
#include "leads/MenuSubscribe.h"

#include <utility>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "engine/TextPattern.h"
#include "engine/ui/AnimationController.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "leads/FavoriteManager.h"
#include "leads/LeadLookup.h"
#include "net/Config.h"
#include "net/Credentials.h"
#include "net/Redact.h"
#include "net/WebAPI.h"
#include "net/WebRequest.h"
#include "shell/MenuManagment.h"
#include "shell/SettingsKeys.h"

namespace {

// Takes the first manager found in the scenes, or null when there is none, in which case
// Registered skips the reload.
FavoriteManager* SceneFavorites() {
    const auto all = engine::Runtime::Current().GetScenes().FindAll<FavoriteManager>();
    return all.empty() ? nullptr : all.front();
}

}  // namespace

MenuSubscribe::MenuSubscribe() : api(net::Config::Current().legacyApi) {}

bool MenuSubscribe::IsEmail(std::optional<std::string_view> email) {
    // No value at all is simply not an e-mail; it never reaches the pattern.
    if (!email) return false;
    // Static, so the pattern is expanded and built once, on the first call that has a value.
    static const engine::TextPattern pattern(EmailCheck::SpellOutWordClass(MatchEmailPattern, "\\p{L}\\p{Nd}\\p{Pc}"));
    return pattern.MatchesWhole(*email);
}

void MenuSubscribe::SetSendEnabled(bool on) {
    if (engine::Button* send = buttonSendConfirm.Get()) send->interactable = on;
}

void MenuSubscribe::ShowInputs() {
    if (engine::InputField* name = inputName.Get()) name->SetText(userName);
    if (engine::InputField* mail = inputEmail.Get()) mail->SetText(email);
}

void MenuSubscribe::OnEnabled() { ShowInputs(); }

// Restores the stored user and withdraws a stored login whose e-mail does not pass the check. The
// members keep the text that was read, so the inputs still show it after the keys are blanked.
engine::Routine MenuSubscribe::FirstRun() {
    engine::Log::Info("menusubscribe start");
    auto& settings = engine::Settings::Current();
    userName = settings.ReadText(SettingsKeys::kUserName);
    email = settings.ReadText(SettingsKeys::kUserEmail);
    engine::Log::Info("EMAIL USuARIO: " + email);
    if (!IsEmail(email)) {
        settings.WriteInt(SettingsKeys::kLoginOK, 0);
        settings.WriteText(SettingsKeys::kUserName, "");
        settings.WriteText(SettingsKeys::kUserEmail, "");
    }
    // Read after the reset above, so a rejected e-mail also gives 0 here, and Register then stores
    // the user's data when it succeeds.
    checkIfLogin = settings.ReadInt(SettingsKeys::kLoginOK, 0);
    co_await engine::Seconds(0.5);
    ShowInputs();
}

// Answers at once when a valid e-mail and a name are stored. Otherwise the callback waits for the
// registration: Registered calls it with the data and true, AttemptFailed with empty texts and
// false.
void MenuSubscribe::GetUserData(UserDataCallback callback) {
    auto& settings = engine::Settings::Current();
    userName = settings.ReadText(SettingsKeys::kUserName);
    email = settings.ReadText(SettingsKeys::kUserEmail);
    if (!email.empty() && IsEmail(email) && !userName.empty()) {
        if (callback) callback(userName, email, true);
        return;
    }
    // One caller can wait at a time; a newer request takes the place of an earlier one.
    GetUserDataCallback = std::move(callback);
    settings.WriteInt(SettingsKeys::kLoginOK, 0);
    settings.WriteText(SettingsKeys::kUserName, "");
    settings.WriteText(SettingsKeys::kUserEmail, "");
    if (MenuManagment* manager = MenuManagment::instance.Get()) manager->OpenSubscribe();
}

void MenuSubscribe::SendConfirm() {
    // A missing input field leaves the member at its earlier value, and that value is what gets
    // checked and sent.
    if (engine::InputField* name = inputName.Get()) userName = name->GetText();
    if (engine::InputField* mail = inputEmail.Get()) email = mail->GetText();
    if (IsEmail(email) && !userName.empty()) RegisterNewLetters();
    else StartRoutine(IE_ERROR());
    // Disabled on both paths to stop a second send. The error routine enables the button again
    // only after its half-second wait, so this later line does not undo it.
    SetSendEnabled(false);
}

// Marks the rejected inputs, clears the login flag and puts everything back after half a second.
// Index 0 of `bgInputs` is the name and 1 the e-mail; in `colorsBGInput`, 0 is the normal colour
// and 1 the error colour. With a good name and a bad address only background 1 changes.
engine::Routine MenuSubscribe::IE_ERROR() {
    if (engine::AnimationController* animation = animaHud.Get()) animation->Play("Erro_InputField");
    auto& settings = engine::Settings::Current();
    if (!IsEmail(email)) {
        // The rejected text stays in "UserEmail", as it always has: the heart and the
        // favourites' load read that key, and a non-empty one means "write for this user".
        // Their lookup of a rejected address finds no lead and writes nothing, whereas an
        // empty key would make the next heart tap open the registration instead.
        settings.WriteText(SettingsKeys::kUserEmail, email);
        if (engine::Image* background = bgInputs[1].Get()) background->color = colorsBGInput[1];
    }
    if (userName.empty()) {
        if (engine::Image* background = bgInputs[0].Get()) background->color = colorsBGInput[1];
        settings.WriteText(SettingsKeys::kUserName, "");
    }
    settings.WriteInt(SettingsKeys::kLoginOK, 0);
    co_await engine::Seconds(0.5);
    // Resets both backgrounds without asking which was marked, because `userName` and `email` may
    // have changed during the wait.
    for (const auto& input : bgInputs)
        if (engine::Image* background = input.Get()) background->color = colorsBGInput[0];
    SetSendEnabled(true);
}

// The common end for a lead that was found and one just created. It uses the name and e-mail
// captured at the send, not the members, which may hold newer text.
void MenuSubscribe::Registered(const std::string& name, const std::string& mail) {
    auto& settings = engine::Settings::Current();
    settings.WriteText(SettingsKeys::kUserName, name);
    settings.WriteText(SettingsKeys::kUserEmail, mail);
    settings.WriteInt(SettingsKeys::kLoginOK, 1);
    // Must follow the writes above, since LoadFromBackend reads the e-mail from the settings. For
    // a lead that already existed it also takes over the waiting trip, whose key is still there.
    if (FavoriteManager* favorites = SceneFavorites()) favorites->LoadFromBackend();
    if (MenuManagment* manager = MenuManagment::instance.Get()) manager->CloseSubscribe();
    SetSendEnabled(true);
    // Emptying the member before the call makes each callback run once and lets the caller ask for
    // user data again from inside it.
    if (auto caller = std::exchange(GetUserDataCallback, {})) caller(name, mail, true);
}

void MenuSubscribe::AttemptFailed() {
    if (auto caller = std::exchange(GetUserDataCallback, {})) caller("", "", false);
}

void MenuSubscribe::RegisterNewLetters() {
    engine::Handle<MenuSubscribe> self = this;
    // What was typed now; a later send must not change what this attempt stores.
    const std::string name = userName, mail = email;
    // A failed token request is logged by GetCredentials and ends nothing: the send button
    // stays disabled until the panel closes, and a pending caller stays pending.
    BlogAPI::Credentials::GetCredentials([self, name, mail](const BlogAPI::Credentials& credentials) {
        if (!self) return;
        LeadLookup::Find(credentials, mail, [self, name, mail, credentials](const LeadLookup& found) {
            MenuSubscribe* panel = self.Get();
            if (panel == nullptr) return;
            // A failed lookup must not fall through to the creation, because the user may already
            // have a lead.
            if (found.failed) return panel->AttemptFailed();
            if (found.lead) return panel->Registered(name, mail);

            auto& settings = engine::Settings::Current();
            // The waiting trip is kept until the lead that carries it exists, so that a failed
            // creation does not lose it; the next attempt sends it again.
            const bool waiting = settings.Contains(SettingsKeys::kToFavorite);
            // Meaningful only together with `waiting`; without the key the request sends an empty
            // "viagens".
            const int32_t trip = settings.ReadInt(SettingsKeys::kToFavorite);
            net::WebAPI* api = net::WebAPI::Instance();
            if (api == nullptr) return panel->AttemptFailed();
            api->RequestJsonPOST(net::Config::Current().contentOrigin + "/wp-json/wp/v2/leeds",
                                 credentials.BearerHeader(),
                                 {{"title", name},
                                  {"fields[email]", mail},
                                  {"fields[receber_novidades]", "true"},
                                  {"status", "publish"},
                                  {"viagens", waiting ? std::to_string(trip) : std::string()}},
                                 [self, name, mail, waiting, trip](net::RequestResult result) {
                                     MenuSubscribe* panel = self.Get();
                                     if (!result.success) {
                                         engine::Log::Error(result.Text());
                                         if (panel != nullptr) panel->AttemptFailed();
                                         return;
                                     }
                                     // Runs even if the panel is gone, because the new lead
                                     // already holds the trip and a key left behind would add it a
                                     // second time at the next load. Example: 7 was sent and the
                                     // user has since parked 9, so the key stays for 9.
                                     auto& store = engine::Settings::Current();
                                     // Taken over by the new lead; a later tap may have replaced it.
                                     if (waiting && store.ReadInt(SettingsKeys::kToFavorite) == trip)
                                         store.Erase(SettingsKeys::kToFavorite);
                                     if (panel != nullptr) panel->Registered(name, mail);
                                 });
        });
    });
}

// The action runs only when the request ends without an error, and reads the panel's members at
// that moment, not the values that were sent.
void MenuSubscribe::Register() {
    auto call = net::WebRequest::PostForm(api + "auth/register", {}, {{"name", userName}, {"email", email}});
    engine::Handle<MenuSubscribe> self = this;
    StartRoutine(Request(call, [self] {
        MenuSubscribe* panel = self.Get();
        if (panel == nullptr) return;
        // Stores the user only if FirstRun found no login; the panel closes either way.
        if (panel->checkIfLogin == 0) {
            auto& settings = engine::Settings::Current();
            settings.WriteText(SettingsKeys::kUserName, panel->userName);
            settings.WriteText(SettingsKeys::kUserEmail, panel->email);
            settings.WriteText(SettingsKeys::kUserDestiny, panel->destiny);
            settings.WriteInt(SettingsKeys::kLoginOK, 1);
        }
        if (MenuManagment* manager = MenuManagment::instance.Get()) manager->CloseSubscribe();
    }));
}

// An error shows the connection error panel, enables the send button again and skips the action; a
// normal answer leaves the button to the action.
engine::Routine MenuSubscribe::Request(std::shared_ptr<net::WebRequest> call, std::function<void()> action) {
    co_await engine::WaitFor(call);
    if (call->Error().empty()) {
        engine::Log::Info(net::RedactSecrets(call->Body()));
        if (action) action();
    } else {
        if (MenuManagment* manager = MenuManagment::instance.Get()) manager->OpenErrorConection();
        SetSendEnabled(true);
        engine::Log::Error(call->Error());
    }
}

void MenuSubscribe::SkipRegister() { GetRuntime().GetScenes().LoadNow("Menu"); }
