#pragma once
// auto* account = loginRoot->Add<AccountSystem>();
// account->debug = false;          // stay in the login scene until a login succeeds
// account->Login();                // on success: "isLogged" = 1 and the next scene loads
//
// The older account login against the legacy account API. It sends the configured test
// account values, not what the user types, and only logs the answers.
#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "net/WebRequest.h"

namespace engine {
class InputField;
}

class AccountSystem : public engine::Component {
public:
    AccountSystem();

    std::string api;
    bool debug = true;
    bool resetLogin = false;
    engine::Handle<engine::InputField> login, password, register_Name, register_email, register_password;

    void Login();
    void Register();
    // Asks the legacy API to mail a new password to the test account's address.
    void forgotPassword();
    // Waits until `call` is done; on success logs the answer and runs `action`.
    engine::Routine Request(std::shared_ptr<net::WebRequest> call, std::function<void()> action);
    // The editor's reset switch: when `resetLogin` is set, clears it and forgets the login.
    void ApplyResetSwitch();

protected:
    void OnStarted() override;

private:
    void LoadNextScene();
};
