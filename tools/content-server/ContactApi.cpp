/*
 * Accepts contact form posts under /apiv2/, checks the three fields for presence and then length,
 * and passes the message to the store. A missing field shows only in the reply's text, while an
 * unknown action, an overlong field or a failed write shows in the status.
 */
#include "ContactApi.h"

#include "RequestParams.h"
#include "ServerLog.h"
#include "WallClock.h"

namespace contentserver {

void ContactApi::Register(Router& router) {
    router.Post(R"(/apiv2/?)", [this](const auto& req, const auto&) { return Contact(req); });
}

Reply ContactApi::Contact(const httplib::Request& req) const {
    if (!RequestParams::Value(RequestParams::Query(req), "contato")) {
        return Reply::PlainError(404, "unknown action; the contact form posts to /apiv2/?contato");
    }
    const auto form = RequestParams::Form(req);
    ContactMessage message{RequestParams::Value(form, "name").value_or(""),
                           RequestParams::Value(form, "email").value_or(""),
                           RequestParams::Value(form, "msg").value_or("")};
    // The site's endpoint answers 200 either way; only the body tells.
    if (message.name.empty() || message.email.empty() || message.msg.empty()) return Reply::Text(200, "erro");
    // Sizes count bytes, not characters, so accented UTF-8 text reaches a limit sooner: 100
    // two-byte letters already fill the 200 of a name.
    if (message.name.size() > 200 || message.email.size() > 254 || message.msg.size() > 20000) {
        return Reply::PlainError(400, "name, email or msg is too long");
    }
    std::string error;
    if (!store_.Save(message, WallClock::Now(), error)) {
        ServerLog::Line("error: contact store: " + error);
        return Reply::PlainError(500, "the message could not be stored");
    }
    return Reply::Text(200, "enviado");
}

}  // namespace contentserver
