#pragma once
// chat->OpenChat();   // greets the registered user, registering first when nobody is
//
// The older contact panel, shaped like a chat: it greets the registered user, says that no
// attendant is available, and lists what the user types. Nothing is sent anywhere.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class InputField;
class Object;
}  // namespace engine
class MenuSubscribe;

class ChatController : public engine::Component {
public:
    engine::Handle<MenuSubscribe> menuSubscribe;
    engine::Handle<engine::Object> chatContent;  // holds the rows
    engine::Handle<engine::InputField> inputField;
    // Build one row with a plain text component: the user's, and the attendant's.
    std::function<void(engine::Object&)> labelTemplate;
    std::function<void(engine::Object&)> labelTemplate_SERVER;

    // Asks the registration panel who the user is; on success greets and shows the panel.
    void OpenChat();
    void Initialize();
    void AddMsg(const std::string& msg, bool isServer);
    void SendChatMessage();
    void CloseChat();
    void CleanChat();

private:
    std::string userName;
    std::string userEmail;
};
