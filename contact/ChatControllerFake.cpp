/*
 * Checks a three-field contact form, posts it and shows the outcome. A tap on send sets the error
 * marks first and starts the request routine only when all three fields pass. The routine then
 * waits for the server and picks a result panel, unless the form was closed in the meantime, which
 * it learns from a counter that each close raises.
 */
#include "contact/ChatControllerFake.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/TextPattern.h"
#include "engine/ui/InputField.h"
#include "net/Config.h"
#include "net/WebRequest.h"

namespace {

void SetShown(const engine::Handle<engine::Object>& o, bool on) {
    if (engine::Object* object = o.Get()) object->SetActiveFlag(on);
}

std::string TextOf(const engine::Handle<engine::InputField>& field) {
    const engine::InputField* f = field.Get();
    return f != nullptr ? f->GetText() : std::string();
}

// From the last child to the first, as the panel's author expects.
void SetChildrenActive(engine::Object& panel, bool on) {
    for (size_t i = panel.ChildCount(); i > 0; --i) panel.Child(i - 1)->SetActiveFlag(on);
}

}  // namespace

bool ChatControllerFake::IsEmail(std::optional<std::string_view> email) {
    if (!email) return false;
    // Built on the first call and kept, since the pattern text never changes.
    static const engine::TextPattern pattern(
        EmailCheck::SpellOutWordClass(MatchEmailPattern, "\\p{L}\\p{Mn}\\p{Nd}\\p{Pc}"));
    return pattern.MatchesWhole(*email);
}

void ChatControllerFake::OpenChat() { Initialize(); }

void ChatControllerFake::Initialize() { SetChildrenActive(GetObject(), true); }

void ChatControllerFake::CloseChat() {
    // Counted before the clean-up, so a request still waiting can tell that its form is gone.
    ++closings_;
    CleanChat();
    SetChildrenActive(GetObject(), false);
}

void ChatControllerFake::CleanChat() {
    for (const auto* field : {&emailInput, &nameInput, &msgInput})
        if (engine::InputField* f = field->Get()) f->SetText("");
    // The result panels are hidden along with the marks, so the form opens next time without an
    // old answer on it.
    for (const auto* mark : {&bgMsg, &bgName, &bgEmail, &panelConfirm, &panelFailed}) SetShown(*mark, false);
}

void ChatControllerFake::SendChatMessage() {
    const std::string mail = TextOf(emailInput), name = TextOf(nameInput), msg = TextOf(msgInput);
    // Both field marks are set before the message is looked at, so one tap reports every error.
    // With no name, a valid address and the message "Oi", only the name mark shows and nothing is
    // sent.
    const bool emailOk = !mail.empty() && IsEmail(mail);
    SetShown(bgEmail, !emailOk);
    SetShown(bgName, name.empty());
    if (msg.empty()) {
        SetShown(bgMsg, true);
        return;
    }
    SetShown(bgMsg, false);
    if (!name.empty() && emailOk) StartRoutine(SendRequest());
}

engine::Routine ChatControllerFake::SendRequest() {
    auto request = net::WebRequest::PostForm(net::Config::Current().contentOrigin + "/apiv2/?contato", {},
                                             {{"name", TextOf(nameInput)},
                                              {"email", TextOf(emailInput)},
                                              {"msg", TextOf(msgInput)}});
    // Compared after the wait. A form sent at count 2, closed and opened again stands at 3, so the
    // late answer is logged but shows no panel.
    const uint32_t sentAt = closings_;
    co_await engine::WaitFor(request);
    // Its notice would wait in the closed form and cover the next one when it opens.
    const bool closed = closings_ != sentAt;
    // Success takes both a completed request and a body of exactly "enviado"; any other body ends
    // in the failure panel.
    if (!request->Succeeded()) {
        engine::Log::Info("Erro: " + request->Error());
        if (!closed) SetShown(panelFailed, true);
    } else if (request->Body() == "enviado") {
        engine::Log::Info("Envio com sucesso!!");
        if (!closed) SetShown(panelConfirm, true);
    } else {
        engine::Log::Info("Erro: " + request->Error());
        if (!closed) SetShown(panelFailed, true);
    }
}
