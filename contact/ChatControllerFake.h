#pragma once
// contactButton->onClick.Add([c = Handle<ChatControllerFake>(chat)] { if (c) c->OpenChat(); });
//
// The contact panel: name, e-mail and message, checked on the device and posted to the
// content server's contact endpoint as a form. The component sits on the panel's object,
// which stays active; opening and closing shows and hides that object's children. Field
// errors are shown only by the three marks, and the answer by one of two panels.
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "leads/EmailCheck.h"

namespace engine {
class InputField;
class Object;
}  // namespace engine

class ChatControllerFake : public engine::Component {
public:
    engine::Handle<engine::InputField> emailInput;
    engine::Handle<engine::InputField> nameInput;
    engine::Handle<engine::InputField> msgInput;
    engine::Handle<engine::Object> bgName;   // error mark of the name
    engine::Handle<engine::Object> bgEmail;  // error mark of the e-mail
    engine::Handle<engine::Object> bgMsg;    // error mark of the message
    engine::Handle<engine::Object> panelConfirm;
    engine::Handle<engine::Object> panelFailed;
    static constexpr const char* MatchEmailPattern = EmailCheck::kPattern;

    void OpenChat();
    void Initialize();
    void CloseChat();
    void CleanChat();
    // Decides all three marks from one tap and sends only when none is shown.
    void SendChatMessage();
    // False for no text; else whether the whole text matches MatchEmailPattern, a word
    // character being a letter, a combining mark, a decimal digit or connector punctuation.
    static bool IsEmail(std::optional<std::string_view> email);
    // Posts the form; the request goes when the routine ends, also when it is stopped.
    engine::Routine SendRequest();

private:
    uint32_t closings_ = 0;  // an answer that comes after a close belongs to the closed form
};
