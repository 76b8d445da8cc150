#pragma once
// net::BlogData blog;
// net::BlogData::FromPostList(net::RepairJsonText(answer), blog);
//
// Answers from the network are repaired before they are read, so that neither the stored
// copies nor the screen ever get text that is not valid UTF-8 and one bad character does not
// lose a whole feed: each ill-formed UTF-8 sequence becomes U+FFFD, and so does a JSON escape
// of half a surrogate pair ("\ud83d" without its trail, as a caption cut mid-emoji has), which
// the JSON reader would refuse. Text that needs no repair comes back as it is.
#include <string>
#include <string_view>

namespace net {

std::string RepairJsonText(std::string_view text);

}  // namespace net
