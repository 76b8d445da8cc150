#pragma once
// LeadLookup::Find(credentials, email, [](const LeadLookup& found) {
//     if (found.failed) return;          // already logged
//     if (found.lead) Use(found.lead->id); else CreateOne();
// });
//
// The one way the app finds the user's lead record: a GET of the lead list with the bearer
// header and the e-mail filter pairs ("filter[meta_key]" = "email", "filter[meta_value]" =
// the e-mail, escaped in the address). The user's lead is the first one whose `acf.email`
// equals the e-mail without regard to ASCII case, as the site's database compares: a site
// whose filter is missing or ignored answers every lead, and a stranger's record must never
// be taken for the user's. The answer is logged (secrets redacted), a failure as an error.
#include <functional>
#include <optional>
#include <string>

#include "net/LeadRecords.h"

namespace BlogAPI {
struct Credentials;
}

struct LeadLookup {
    bool failed = false;               // no answer, an error status, or an answer that is not a lead list
    std::optional<net::LeedData> lead;  // the user's lead; none when the e-mail has no lead
    size_t answered = 0;               // how many leads the answer held

    // Calls `done` once, on a later frame; never when the web service goes away first.
    static void Find(const BlogAPI::Credentials& credentials, const std::string& email,
                     std::function<void(const LeadLookup&)> done);
};
