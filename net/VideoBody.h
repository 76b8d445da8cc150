#pragma once
// auto request = WebRequest::Download(url, {}, path, net::CheckVideoBody);
//
// Whether a downloaded body is a video at all. A captive portal or a server's error page
// answers 200 with HTML; such a body, anything served as text, or a body whose first bytes
// are no known video container fails the download, so nothing is cached. The container
// tells, not the Content-Type: a real MP4 served as application/octet-stream passes.
#include <string_view>

#include "engine/Result.h"

namespace net {

// MP4/QuickTime/3GP boxes (ftyp, moov, mdat, free, skip, wide), Matroska/WebM, AVI, FLV,
// Ogg.
bool IsVideoContainer(std::string_view head);
engine::Result<> CheckVideoBody(std::string_view head, std::string_view contentType);

}  // namespace net
