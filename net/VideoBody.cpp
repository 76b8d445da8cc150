/*
 * Judges a downloaded body by its declared type first and its opening bytes second. CheckVideoBody
 * refuses textual types at once, then asks IsVideoContainer about the head; either refusal carries
 * a message for the user.
 */
#include "net/VideoBody.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace net {

bool IsVideoContainer(std::string_view head) {
    if (head.size() >= 8) {
        // A box starts with a four-byte size, so its type stands at offset 4: 00 00 00 18 "ftyp"
        // matches.
        const std::string_view box = head.substr(4, 4);
        for (std::string_view type : {"ftyp", "moov", "mdat", "free", "skip", "wide", "pnot"})
            if (box == type) return true;
    }
    if (head.size() >= 4 && head.substr(0, 4) == "\x1A\x45\xDF\xA3") return true;  // Matroska, WebM
    // RIFF is shared with other formats; the form type at offset 8 tells AVI from WAV.
    if (head.size() >= 12 && head.substr(0, 4) == "RIFF" && head.substr(8, 4) == "AVI ") return true;
    if (head.size() >= 3 && head.substr(0, 3) == "FLV") return true;
    if (head.size() >= 4 && head.substr(0, 4) == "OggS") return true;
    return false;
}

engine::Result<> CheckVideoBody(std::string_view head, std::string_view contentType) {
    // Parameters are cut off, so "Text/HTML; charset=utf-8" is compared as "text/html". A missing
    // type passes here and is left to the bytes.
    std::string type(contentType.substr(0, contentType.find(';')));
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (type.rfind("text/", 0) == 0 || type.find("html") != std::string::npos || type.find("json") != std::string::npos)
        return engine::Failure("the server sent " + type + " instead of a video (a login page of the network?); "
                               "nothing was saved");
    if (!IsVideoContainer(head))
        return engine::Failure("the answer is not a video (its first bytes are no known video container); "
                               "nothing was saved");
    return engine::Result<>::Ok();
}

}  // namespace net
