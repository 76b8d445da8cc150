/*
 * Asks the content server for leads with the given e-mail and reduces the answer to one of three
 * results: a failure, the user's lead, or no lead. Callers treat these differently, since only a
 * clear "no lead" lets a new record be created. The server's filter is not relied on: the answer
 * is filtered again here by e-mail before a lead is handed out.
 */
#include "leads/LeadLookup.h"

#include "engine/Log.h"
#include "net/Config.h"
#include "net/Credentials.h"
#include "net/Redact.h"
#include "net/WebAPI.h"

void LeadLookup::Find(const BlogAPI::Credentials& credentials, const std::string& email,
                      std::function<void(const LeadLookup&)> done) {
    net::WebAPI* api = net::WebAPI::Instance();
    if (api == nullptr) {
        engine::Log::Error("The lead lookup cannot be sent: there is no web service");
        done(LeadLookup{.failed = true});
        return;
    }
    api->RequestJsonGET(net::Config::Current().contentOrigin + "/wp-json/wp/v2/leeds", credentials.BearerHeader(),
                        {{"filter[meta_key]", "email"}, {"filter[meta_value]", email}},
                        [email, done = std::move(done)](net::RequestResult result) {
                            LeadLookup found;
                            if (!result.success) {
                                engine::Log::Error(result.Text());
                                // `failed` is set on every path that could not read a lead list,
                                // so an empty `lead` with `failed` unset means that the server
                                // answered and had no match.
                                found.failed = true;
                                return done(found);
                            }
                            engine::Log::Info(net::RedactSecrets(result.Text()));
                            std::vector<net::LeedData> leads;
                            // Reading an unreadable answer as "no lead" would create a second lead.
                            if (auto read = net::FromJson(result.Text(), leads); !read) {
                                engine::Log::Error("The lead lookup's answer is not a lead list: " + read.Error());
                                found.failed = true;
                                return done(found);
                            }
                            // Counts the whole answer before the e-mail check, so a caller can
                            // tell an empty answer from one that held only other people's leads.
                            found.answered = leads.size();
                            auto mine = net::LeadsWithEmail(leads, email);
                            if (!mine.empty()) {
                                // With several matching leads the first one is taken, in the order
                                // LeadsWithEmail returns them.
                                found.lead = std::move(mine.front());
                            } else if (!leads.empty()) {
                                // Example: 10 leads come back and none matches, so `answered` is
                                // 10, `lead` stays empty and `failed` stays false; the caller sees
                                // a user without a lead.
                                engine::Log::Error("The lead lookup answered " + std::to_string(leads.size()) +
                                                   " lead(s), none with the user's e-mail: the content server's "
                                                   "e-mail filter is off, so no lead is taken as the user's");
                            }
                            done(found);
                        });
}
