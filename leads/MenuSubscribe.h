#pragma once
// subscribe->GetUserData([](const std::string& name, const std::string& email, bool ok) { ... });
// bool valid = MenuSubscribe::IsEmail(typed);   // the app's one e-mail check
//
// The newsletter registration panel. It takes a name and an e-mail, checks both, and finds
// or creates the user's lead record on the content server; once that succeeds the user's
// identity is in the stored settings ("UserName", "UserEmail", "LoginOK" = 1) and the user
// counts as registered everywhere in the app. It also tells other components who the user
// is (GetUserData), opening itself when nobody is registered yet.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Color.h"
#include "leads/EmailCheck.h"

namespace engine {
class AnimationController;
class Button;
class Image;
class InputField;
}  // namespace engine
namespace net {
class WebRequest;
}

class MenuSubscribe : public engine::Component {
public:
    using UserDataCallback = std::function<void(const std::string& name, const std::string& email, bool success)>;

    MenuSubscribe();

    std::string api;  // the legacy account API, with a trailing slash; only Register uses it
    engine::Handle<engine::InputField> inputName;
    engine::Handle<engine::InputField> inputEmail;
    engine::Handle<engine::AnimationController> animaHud;  // may be absent
    std::array<engine::Color, 2> colorsBGInput;             // 0 normal, 1 error
    std::array<engine::Handle<engine::Image>, 2> bgInputs;  // 0 the name's background, 1 the e-mail's

private:
    std::string userName;
    std::string email;
    std::string destiny;  // nothing fills it; only the legacy Register stores it

public:
    int32_t checkIfLogin = 0;  // "LoginOK" when the panel first ran
    engine::Handle<engine::Button> buttonSendConfirm;
    static constexpr const char* MatchEmailPattern = EmailCheck::kPattern;

    // False for no text. Otherwise whether the whole text matches MatchEmailPattern, a word
    // character being a letter, a decimal digit or connector punctuation of any script.
    static bool IsEmail(std::optional<std::string_view> email);

    // Calls `callback` at once when a user is registered; otherwise keeps it (replacing one
    // kept before), forgets the stored identity and opens the panel. A kept callback is called
    // exactly once, when the next find-or-create attempt ends, and then dropped.
    void GetUserData(UserDataCallback callback);
    bool HasPendingCaller() const { return static_cast<bool>(GetUserDataCallback); }

    void SendConfirm();          // the send button
    void RegisterNewLetters();   // find or create the lead record
    void Register();             // the older registration against the legacy account API
    void SkipRegister();         // loads "Menu" in place of this scene
    engine::Routine IE_ERROR();  // shows the rejected input for 0.5 s
    engine::Routine Request(std::shared_ptr<net::WebRequest> call, std::function<void()> action);

protected:
    void OnEnabled() override;
    void OnStarted() override { StartRoutine(FirstRun()); }

private:
    engine::Routine FirstRun();
    void SetSendEnabled(bool on);
    void ShowInputs();
    void Registered(const std::string& name, const std::string& mail);
    void AttemptFailed();

    UserDataCallback GetUserDataCallback;
};
