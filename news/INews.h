#pragma once
// for (const auto& item : items) Show(item->GetTitle(), item->GetDescription(), item->GetDate());
//
// One item of the news feed, whatever its source: a blog post (net::PostData) or a photo post
// (net::InstagramPostData). Dates are wall-clock values with no time zone attached: a blog
// post gives its UTC time, a photo post its time on the device's clock, and the feed compares
// them as they stand.
#include <chrono>
#include <cstdint>
#include <string>

#include "engine/Handle.h"

namespace engine {
class RawImage;
}

enum class NewsType : int32_t { INSTAGRAM_POST = 0, BLOG_POST = 1 };

class INews {
public:
    virtual ~INews() = default;

    virtual std::chrono::local_seconds GetDate() const = 0;
    // Shows the item's picture in the view (the image loader of WebAPI).
    virtual void SetTexture(engine::Handle<engine::RawImage> rawImage) const = 0;
    virtual std::string GetTitle() const = 0;
    // The item's text, plain.
    virtual std::string GetDescription() const = 0;
    virtual NewsType GetNewsType() const = 0;
    // The item's link; may be empty or not a web address.
    virtual std::string GetURL() const = 0;

protected:
    INews() = default;
    INews(const INews&) = default;
    INews& operator=(const INews&) = default;
};
