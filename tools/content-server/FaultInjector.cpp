/*
 * Turns the JSON text of a fault request into a checked FaultRule and keeps the active rules until
 * they are used up, replaced or cleared. ParseRule is static and touches no shared state; its
 * result goes to Add, which stores it in rules_, and Take picks one rule for a request and hands
 * out a copy. Add, Clear and Take each hold mutex_ for their whole body, so parallel requests
 * cannot use a counted rule more often than it allows. The copy only describes the fault: no
 * delay, cut or body is carried out here.
 */
#include "FaultInjector.h"

#include <boost/json.hpp>

namespace contentserver {
namespace json = boost::json;
namespace {

// An absent key counts as success and leaves `out` alone, so the caller's starting value is the
// default. Only JSON integers pass: 1.0 and "5" are refused, and so is a number too large for a
// signed 64-bit integer.
bool ReadInt(const json::object& object, const char* key, std::int64_t min, std::int64_t max, std::int64_t& out,
             std::string& error) {
    const auto* value = object.if_contains(key);
    if (value == nullptr) return true;
    if (!value->is_int64() || value->as_int64() < min || value->as_int64() > max) {
        error = std::string("\"") + key + "\" must be an integer from " + std::to_string(min) + " to " +
                std::to_string(max);
        return false;
    }
    out = value->as_int64();
    return true;
}

// Reads two digits per byte, in either case: "4f6B" gives 4*16+15 = 79 and 6*16+11 = 107, the text
// "Ok". An odd length or any other character, a space included, gives nullopt; empty input gives
// an empty string, which is a valid result.
std::optional<std::string> HexBytes(std::string_view hex) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]), low = digit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
    }
    return out;
}

// Removes one slash at most, so "/a//" becomes "/a/", and leaves "/" itself as it is. The result
// is a view into the caller's text.
std::string_view WithoutTrailingSlash(std::string_view path) {
    return path.size() > 1 && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
}

bool Matches(const FaultRule& rule, std::string_view method, std::string_view path) {
    if (!rule.method.empty() && rule.method != method) return false;
    if (rule.exact) return WithoutTrailingSlash(path) == WithoutTrailingSlash(rule.route);
    // substr stops at the end of a path shorter than the route, which then cannot be equal. The
    // prefix is plain text, not whole path parts: "/media" matches "/media/photos/a.jpg" and
    // "/media2" alike.
    return path.substr(0, rule.route.size()) == rule.route;
}

bool SameTarget(const FaultRule& a, const FaultRule& b) {
    return a.route == b.route && a.method == b.method && a.exact == b.exact;
}

// Which of two matching rules applies: the longer route, then the one naming the method.
bool Narrower(const FaultRule& a, const FaultRule& b) {
    // When length and method decide nothing, neither rule is narrower, and Take keeps the one
    // stored earlier.
    if (a.route.size() != b.route.size()) return a.route.size() > b.route.size();
    return !a.method.empty() && b.method.empty();
}

}  // namespace

std::optional<FaultRule> FaultInjector::ParseRule(std::string_view text, std::string& error) {
    std::error_code ec;
    const json::value parsed = json::parse(text, ec);
    if (ec || !parsed.is_object()) {
        error = "the body must be a JSON object";
        return std::nullopt;
    }
    const auto& object = parsed.as_object();
    static const char* const kKeys[] = {"route", "status",  "delay_ms", "cut_after", "trickle_bps", "not_json",
                                        "framing", "times", "method",   "exact",     "body",        "body_hex"};
    // Refusing unknown keys makes a misspelt one, such as "delay" for "delay_ms", an error instead
    // of a rule that silently does less than asked.
    for (const auto& entry : object) {
        bool known = false;
        for (const char* key : kKeys) known = known || entry.key() == key;
        if (!known) {
            error = "unknown key \"" + std::string(entry.key()) + "\"";
            return std::nullopt;
        }
    }
    FaultRule rule;
    const auto* route = object.if_contains("route");
    if (route == nullptr || !route->is_string() || route->as_string().empty() || route->as_string().front() != '/') {
        error = "\"route\" must be a path that begins with /";
        return std::nullopt;
    }
    rule.route = std::string(route->as_string());
    if (const auto* method = object.if_contains("method")) {
        if (!method->is_string() ||
            (method->as_string() != "GET" && method->as_string() != "POST" && method->as_string() != "DELETE")) {
            error = "\"method\" must be \"GET\", \"POST\" or \"DELETE\"";
            return std::nullopt;
        }
        rule.method = std::string(method->as_string());
    }
    if (const auto* exact = object.if_contains("exact")) {
        if (!exact->is_bool()) {
            error = "\"exact\" must be true or false";
            return std::nullopt;
        }
        rule.exact = exact->as_bool();
    }

    // These starting values equal FaultRule's defaults, so a key left out changes nothing when
    // they are copied into the rule at the end.
    std::int64_t status = 0, delay = 0, cut = -1, trickle = 0, times = -1;
    if (!ReadInt(object, "status", 0, 599, status, error) || !ReadInt(object, "delay_ms", 0, 60000, delay, error) ||
        !ReadInt(object, "cut_after", -1, INT64_MAX, cut, error) ||
        !ReadInt(object, "trickle_bps", 0, 1LL << 30, trickle, error) ||
        !ReadInt(object, "times", -1, 1000000, times, error)) {
        return std::nullopt;
    }
    if (status != 0 && status < 100) {
        error = "\"status\" must be 0 (no change) or an HTTP status from 100 to 599";
        return std::nullopt;
    }
    // Take counts down only positive values, so a stored 0 would never run out and would act like
    // -1.
    if (times == 0) {
        error = "\"times\" must be -1 (until cleared) or at least 1";
        return std::nullopt;
    }
    if (const auto* notJson = object.if_contains("not_json")) {
        if (!notJson->is_bool()) {
            error = "\"not_json\" must be true or false";
            return std::nullopt;
        }
        rule.notJson = notJson->as_bool();
    }
    if (const auto* framing = object.if_contains("framing")) {
        if (!framing->is_string() || (framing->as_string() != "length" && framing->as_string() != "chunked" &&
                                      framing->as_string() != "close")) {
            error = "\"framing\" must be \"length\", \"chunked\" or \"close\"";
            return std::nullopt;
        }
        rule.framing = std::string(framing->as_string());
    }
    if (object.contains("body") && object.contains("body_hex")) {
        error = "give \"body\" or \"body_hex\", not both";
        return std::nullopt;
    }
    if (const auto* body = object.if_contains("body")) {
        if (!body->is_string()) {
            error = "\"body\" must be a text";
            return std::nullopt;
        }
        rule.body = std::string(body->as_string());
    }
    if (const auto* hex = object.if_contains("body_hex")) {
        auto bytes = hex->is_string() ? HexBytes(hex->as_string()) : std::nullopt;
        if (!bytes) {
            error = "\"body_hex\" must be pairs of hexadecimal digits";
            return std::nullopt;
        }
        rule.body = std::move(*bytes);
    }
    // The ranges checked above keep these three values within an int; the two byte counts stay
    // 64-bit.
    rule.status = static_cast<int>(status);
    rule.delayMs = static_cast<int>(delay);
    rule.cutAfter = cut;
    rule.trickleBps = trickle;
    rule.times = static_cast<int>(times);
    return rule;
}

void FaultInjector::Add(FaultRule rule) {
    std::lock_guard lock(mutex_);
    // Replacing drops the old rule together with its remaining count, and the new one goes to the
    // end of the list.
    std::erase_if(rules_, [&](const FaultRule& r) { return SameTarget(r, rule); });
    rules_.push_back(std::move(rule));
}

std::size_t FaultInjector::Clear() {
    std::lock_guard lock(mutex_);
    const std::size_t count = rules_.size();
    rules_.clear();
    return count;
}

std::optional<FaultRule> FaultInjector::Take(std::string_view method, std::string_view path) {
    std::lock_guard lock(mutex_);
    auto best = rules_.end();
    for (auto it = rules_.begin(); it != rules_.end(); ++it) {
        if (Matches(*it, method, path) && (best == rules_.end() || Narrower(*it, *best))) best = it;
    }
    if (best == rules_.end()) return std::nullopt;
    // Copied before the countdown, because erase destroys the stored rule. With times = 2 the
    // first call leaves 1 and the second reaches 0 and removes the rule; the copies handed out say
    // 2 and then 1. A rule with -1 skips the countdown and stays.
    FaultRule taken = *best;
    if (best->times > 0 && --best->times == 0) rules_.erase(best);
    return taken;
}

}  // namespace contentserver
