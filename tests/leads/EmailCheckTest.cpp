// The one table of addresses for the registration's check and the contact form's, which
// differ only in whether a combining mark is a word character.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "contact/ChatControllerFake.h"
#include "leads/MenuSubscribe.h"

namespace {

// One address with the answer expected from each check. An absent address is kept apart from an
// empty one, as both checks take an optional text.
struct Case {
    std::optional<std::string> address;
    bool registration;  // MenuSubscribe::IsEmail
    bool contact;       // ChatControllerFake::IsEmail
    const char* why;
};

// The rows come in near pairs that mark the edge of a rule. A one-character local part must be an
// ASCII letter, so "a" passes while "1" and "é" fail, but "42" passes. Domain labels have at least
// two characters and begin with an ASCII letter; the last has two to four letters, so "info"
// passes and "museu" fails. A domain of four numbers passes only while each is at most 255. The
// joiner row splits its literal because the "a" after \x8d would otherwise be read as another hex
// digit.
const Case kCases[] = {
    {"ana.souza@exemplo.com.br", true, true, "dotted local part"},
    {"ana.maria.souza@exemplo.com", true, true, "three runs in the local part"},
    {"9ana@exemplo.com", true, true, "two or more word characters, beginning with a digit"},
    {"42@exemplo.com", true, true, "two digits"},
    {"a@exemplo.com", true, true, "one letter"},
    {"ana@minha-agencia.com.br", true, true, "hyphen in a label"},
    {"ana_lu@minha_agencia.com", true, true, "underscores"},
    {"ANA@EXEMPLO.COM", true, true, "upper case"},
    {"ana@viagens.exemplo.com.br", true, true, "four labels"},
    {"ana@192.168.0.1", true, true, "IPv4"},
    {"ana@255.255.255.255", true, true, "IPv4 at its top"},
    {"ana@0.0.0.0", true, true, "IPv4 at its bottom"},
    {"ana@exemplo.info", true, true, "four-letter last label"},
    {"1@exemplo.com", false, false, "one digit"},
    {"-@exemplo.com", false, false, "one hyphen"},
    {"ana+viagens@exemplo.com", false, false, "plus sign in the local part"},
    {"ana@exemplo+.com", false, false, "plus sign in the domain"},
    {"ana@e.com", false, false, "one-character label"},
    {"ana@1exemplo.com", false, false, "label beginning with a digit"},
    {"ana@exemplo.c", false, false, "one-letter last label"},
    {"ana@exemplo.museu", false, false, "five-letter last label"},
    {"ana@exemplo.c0m", false, false, "digit in the last label"},
    {"ana@256.1.1.1", false, false, "IPv4 part above 255"},
    {"ana@1.2.3.999", false, false, "IPv4 part of three digits above 255"},
    {"ana@exemplo.com ", false, false, "trailing space"},
    {"ana@exemplo.com\n", false, false, "trailing line end: the whole text must match"},
    {".ana@exemplo.com", false, false, "leading dot"},
    {"ana.@exemplo.com", false, false, "trailing dot in the local part"},
    {"ana..souza@exemplo.com", false, false, "two dots in a row"},
    {"ana@exemplo..com", false, false, "two dots in the domain"},
    {"", false, false, "empty text"},
    {std::nullopt, false, false, "absent text"},
    {"joão@exemplo.com.br", true, true, "a precomposed letter"},
    {"ana@пример.com", false, false, "a label must begin with an ASCII letter"},
    {"иван@exemplo.com", true, true, "Cyrillic local part"},
    {"ana@açaí.com.br", true, true, "letters of any script after a label's first ASCII letter"},
    {"٣٤@exemplo.com", true, true, "decimal digits of another script"},
    {"é@exemplo.com", false, false, "one non-ASCII letter alone"},
    {"jose\xcc\x81@exemplo.com", false, true, "a combining accent: a word character for the contact form only"},
    {"an\xe2\x80\x8d" "a@exemplo.com", false, false, "a zero-width joiner, which ICU's own \\w takes"},
    {"ana\xe2\x85\xab@exemplo.com", false, false, "a letter number, which ICU's own \\w takes"},
    {"\xe0\xa4\x95\xe0\xa4\xbf@exemplo.com", false, false, "a spacing mark, which ICU's own \\w takes"},
};

}  // namespace

// Puts every row through both checks, so a change to either one is measured against the same
// addresses, and their single intended difference, the combining accent, stays visible.
TEST(EmailCheckTest, AcceptedAndRejectedAddresses) {
    for (const Case& c : kCases) {
        // Names the row in a failure message, since the comparisons below show only true or false.
        SCOPED_TRACE(std::string(c.why) + ": " + c.address.value_or("(absent)"));
        // Absent stays absent instead of becoming empty text. The explicit type gives both
        // branches a common type, and the view points into the table, which outlives the calls.
        const std::optional<std::string_view> text = c.address ? std::optional<std::string_view>(*c.address) : std::nullopt;
        EXPECT_EQ(MenuSubscribe::IsEmail(text), c.registration);
        EXPECT_EQ(ChatControllerFake::IsEmail(text), c.contact);
    }
}
