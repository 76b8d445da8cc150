// The news feed of WebAPI: the blog's posts and the photo feed, fetched one after the
// other, each replaced by its stored copy when its fetch fails, merged and sorted.
#include <algorithm>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "net/BlogRecords.h"
#include "net/InstagramRecords.h"
#include "net/NewsFeed.h"
#include "net/Redact.h"
#include "net/TextRepair.h"
#include "net/WebAPI.h"
#include "shell/SettingsKeys.h"

namespace net {
// Takes both feeds by value so their posts can be moved into shared items. Dates are paired with
// the items, sorted newest first, then dropped; two empty feeds give an empty list.
std::vector<std::shared_ptr<INews>> MergeNews(BlogData blog, InstagramData photos) {
    // Each date is worked out once: a photo post's needs the device's time zone.
    std::vector<std::pair<std::chrono::local_seconds, std::shared_ptr<INews>>> dated;
    dated.reserve(blog.data.size() + photos.data.size());
    for (auto& post : blog.data) {
        auto item = std::make_shared<PostData>(std::move(post));
        // std::move is only a cast here: the pointer leaves item when the pair is built inside
        // emplace_back, after GetDate has returned, whichever argument is evaluated first.
        dated.emplace_back(item->GetDate(), std::move(item));
    }
    for (auto& post : photos.data) {
        auto item = std::make_shared<InstagramPostData>(std::move(post));
        dated.emplace_back(item->GetDate(), std::move(item));
    }
    // The sort is stable, so posts of equal date keep their order of insertion, blog before
    // photos. Blog dates 10:00 and 08:00 with a photo of 10:00 come out as blog, photo, blog.
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::shared_ptr<INews>> items;
    items.reserve(dated.size());
    for (auto& entry : dated) items.push_back(std::move(entry.second));
    return items;
}

// The callback gets a pointer to a local of the lambda below, null on failure, so it must copy the
// posts if they are to outlive the call.
void WebAPI::GetBlogPosts(BlogCallback callback) {
    RequestJsonGET(blogUrl + blogPostsEndPoint, {}, {}, [callback = std::move(callback)](RequestResult result) {
        engine::Log::Info(RedactSecrets(result.Text()));
        BlogData blog;
        engine::Result<> read = engine::Failure("the request failed");
        if (result.success) read = BlogData::FromPostList(RepairJsonText(result.Text()), blog);
        if (result.success && !read) engine::Log::Warning("The blog's answer is not a list of posts: " + read.Error());
        if (callback) callback(read.IsOk(), read ? &blog : nullptr);
    });
}

void WebAPI::GetINews(NewsCallback callback) {
    engine::Handle<WebAPI> self = this;
    // The lambda is mutable so that the callback can be moved on into the second request; in a
    // const lambda std::move would copy it.
    GetBlogPosts([self, callback = std::move(callback)](bool blogOk, const BlogData* fetched) mutable {
        auto& settings = engine::Settings::Current();
        // Shared, because the posts must last until the photo answer arrives, after this lambda
        // has returned.
        auto blog = std::make_shared<BlogData>();
        if (blogOk && fetched != nullptr) {
            *blog = *fetched;
            // A successful fetch always replaces the copy, an empty list too.
            if (auto text = ToJson(*blog)) settings.WriteText(SettingsKeys::kBlogData, *text);
        } else if (settings.Contains(SettingsKeys::kBlogData)) {
            if (auto read = FromJson(settings.ReadText(SettingsKeys::kBlogData), *blog); !read)
                engine::Log::Warning("The stored blog posts do not read: " + read.Error());
        }
        WebAPI* api = self.Get();
        // With the WebAPI gone the chain ends here, and the caller's callback is not called.
        if (api == nullptr) return;
        // Only now the photo feed: the two fetches never run at once.
        api->RequestJsonGET(api->instagramURL, {}, {}, [blog, blogOk, callback = std::move(callback)](RequestResult result) {
            auto& settings = engine::Settings::Current();
            InstagramData photos;
            bool photosOk = false;
            if (result.success) {
                const std::string text = RepairJsonText(result.Text());
                if (auto read = FromJson(text, photos)) {
                    photosOk = true;
                    settings.WriteText(SettingsKeys::kInstagramData, text);
                } else {
                    engine::Log::Warning("The photo feed's answer does not read: " + read.Error());
                }
            } else {
                engine::Log::Warning("The photo feed could not be fetched: " + RedactSecrets(result.Text()));
            }
            if (!photosOk && settings.Contains(SettingsKeys::kInstagramData)) {
                photos = {};
                if (auto read = FromJson(settings.ReadText(SettingsKeys::kInstagramData), photos); !read)
                    engine::Log::Warning("The stored photo feed does not read: " + read.Error());
            }
            auto items = MergeNews(std::move(*blog), std::move(photos));
            // The flag is true only when both feeds were fetched and read just now; items can be
            // filled from stored copies while it is false.
            if (callback) callback(std::move(items), blogOk && photosOk);
        });
    });
}

}  // namespace net
