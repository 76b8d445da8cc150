#pragma once
// static const engine::TextPattern check(EmailCheck::SpellOutWordClass(EmailCheck::kPattern, "\\p{L}\\p{Nd}\\p{Pc}"));
// bool ok = check.MatchesWhole("ana@exemplo.com.br");
//
// The app's one e-mail pattern, and the way its `\w` is made exact. The pattern was written
// for a dialect whose word character is a set of Unicode general categories; ICU's own `\w`
// takes more (joiners, letter numbers, spacing marks), so each check spells its set out.
#include <string>
#include <string_view>

namespace EmailCheck {

inline constexpr const char* kPattern =
    "^(([\\w-]+\\.)+[\\w-]+|([a-zA-Z]{1}|[\\w-]{2,}))@((([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])\\.([0-1]?[0-9]{1,2}|25[0-5]|"
    "2[0-4][0-9])\\.([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])\\.([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])){1}|([a-zA-Z]+[\\w-]+"
    "\\.)+[a-zA-Z]{2,4})$";

// `pattern` with each `\w` replaced by `categories` (e.g. "\\p{L}\\p{Nd}\\p{Pc}"): inside a
// set as they are, elsewhere as a set of their own. Other escapes are kept as written.
std::string SpellOutWordClass(std::string_view pattern, std::string_view categories);

}  // namespace EmailCheck
