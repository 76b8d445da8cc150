/*
 * Keeps a bounded list of received requests and gives it back as JSON. Record decodes and redacts
 * the query and form before anything is stored, so Entries can copy out what it finds. One mutex
 * guards the list in Record, Entries and Clear.
 */
#include "RequestJournal.h"

#include <boost/json.hpp>

namespace contentserver {
namespace json = boost::json;
namespace {

bool IsSecretName(const std::string& name) {
    return name == "password" || name == "token" || name == "access_token";
}

json::array PairsJson(const RequestJournal::Pairs& pairs) {
    json::array out;
    for (const auto& [name, value] : pairs) out.push_back(json::array{json::string(name), json::string(value)});
    return out;
}

}  // namespace

RequestJournal::Pairs RequestJournal::ReadPairs(const std::string& text) {
    Pairs pairs;
    std::size_t at = 0;
    // at moves one past each '&', so it reaches size() + 1 after the last piece and ends the loop.
    // Empty pieces are skipped: "a=1&&b=2" gives two pairs.
    while (at <= text.size() && !text.empty()) {
        std::size_t end = text.find('&', at);
        if (end == std::string::npos) end = text.size();
        const std::string piece = text.substr(at, end - at);
        if (!piece.empty()) {
            // Only the first '=' splits, so "a=b=c" has the value "b=c"; a piece without one is a
            // name with an empty value.
            const std::size_t eq = piece.find('=');
            std::string name = httplib::detail::decode_url(piece.substr(0, eq), true);
            std::string value = eq == std::string::npos ? std::string() : httplib::detail::decode_url(piece.substr(eq + 1), true);
            // The name is checked after decoding, so a percent-encoded spelling of "password" is
            // redacted too.
            if (IsSecretName(name)) value = "[redacted]";
            pairs.emplace_back(std::move(name), std::move(value));
        }
        at = end + 1;
    }
    return pairs;
}

void RequestJournal::Record(const httplib::Request& req) {
    Entry entry;
    entry.method = req.method;
    entry.path = req.path;
    const auto mark = req.target.find('?');
    if (mark != std::string::npos) entry.query = ReadPairs(req.target.substr(mark + 1));
    if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) {
        entry.form = ReadPairs(req.body);
    }
    // Parsing is done before the lock is taken, so a large body does not hold up other threads.
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
    if (entries_.size() > kKept) entries_.pop_front();
}

json::array RequestJournal::Entries() const {
    std::lock_guard lock(mutex_);
    json::array out;
    for (const Entry& e : entries_) {
        out.push_back(json::object{
            {"method", e.method}, {"path", e.path}, {"query", PairsJson(e.query)}, {"form", PairsJson(e.form)}});
    }
    return out;
}

std::size_t RequestJournal::Clear() {
    std::lock_guard lock(mutex_);
    const std::size_t count = entries_.size();
    entries_.clear();
    return count;
}

}  // namespace contentserver
