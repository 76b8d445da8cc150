/*
 * Runs a chat-like panel whose rows are built under one content object. Opening asks the
 * registration panel for the user, and the answer fills the two user fields before the greeting
 * rows are added and the panel's children activated. Closing destroys the rows and deactivates
 * those children, leaving the panel's own object as it is.
 */
#include "contact/ChatController.h"

#include "engine/Object.h"
#include "engine/Runtime.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "leads/MenuSubscribe.h"

void ChatController::OpenChat() {
    MenuSubscribe* subscribe = menuSubscribe.Get();
    if (subscribe == nullptr) return;
    // The answer may arrive later, so the callback keeps a handle and resolves it when called; an
    // unsuccessful answer leaves the panel unchanged.
    engine::Handle<ChatController> self = this;
    subscribe->GetUserData([self](const std::string& name, const std::string& email, bool success) {
        ChatController* chat = self.Get();
        if (chat == nullptr || !success) return;
        chat->userName = name;
        chat->userEmail = email;
        chat->Initialize();
    });
}

void ChatController::Initialize() {
    AddMsg("Olá " + userName + "!", true);
    AddMsg("Não há nenhum atendente disponível no momento.", true);
    AddMsg("Envie sua mensagem que entraremos em contato quando possível!", true);
    engine::Object& panel = GetObject();
    // The counter stays one above the index, so it stops at 0 without wrapping below it: three
    // children are visited as 2, 1, 0.
    for (size_t i = panel.ChildCount(); i > 0; --i) panel.Child(i - 1)->Activate();
}

void ChatController::AddMsg(const std::string& msg, bool isServer) {
    engine::Object* content = chatContent.Get();
    const auto& build = isServer ? labelTemplate_SERVER : labelTemplate;
    if (content == nullptr || !build) return;
    engine::Object* row = GetRuntime().Instantiate(build, content, isServer ? "Attendant" : "User");
    if (row == nullptr) return;
    if (engine::Text* text = row->FindInChildren<engine::Text>(true)) text->text = msg;
}

void ChatController::SendChatMessage() {
    engine::InputField* field = inputField.Get();
    if (field == nullptr) return;
    AddMsg(" -> " + field->GetText(), false);
    field->SetText("");
}

void ChatController::CloseChat() {
    CleanChat();
    engine::Object& panel = GetObject();
    for (size_t i = panel.ChildCount(); i > 0; --i) panel.Child(i - 1)->Deactivate();
}

void ChatController::CleanChat() {
    engine::Object* content = chatContent.Get();
    if (content == nullptr) return;
    // Going from the last row down keeps the lower indexes valid, even if a destroyed row leaves
    // the list at once.
    for (size_t i = content->ChildCount(); i > 0; --i) GetRuntime().Destroy(content->Child(i - 1));
}
