#pragma once
// net::WebAPI::Instance()->RequestJsonGET(url, {}, {{"page", "1"}}, [](net::RequestResult r) { ... });
// co_await api->IERequestTexture(url, onImage);   // in a routine of a screen: ends if either goes
//
// api->GetINews([](std::vector<std::shared_ptr<INews>> items, bool fresh) { List(items); });
// api->GetINewsImageWithPlaceholder(*items[0], rawImage, [](engine::RawImage&, const engine::Texture&) {});
//
// The one way the app talks to the network. Every request returns at once and calls back on
// a later frame, at most once, with a RequestResult; a request whose service object goes
// away ends without calling back. Callbacks that can outlive their receiver should hold a
// Handle to it. One download runs at a time, with a stop switch. The news feed lives in
// WebAPINews.cpp, the news pictures in WebAPIImages.cpp.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Texture.h"
#include "net/RequestResult.h"
#include "net/WebRequest.h"

class INews;

namespace engine {
class RawImage;
}

namespace net {

struct BlogData;
struct PostData;
struct InstagramPostData;

class WebAPI : public engine::Component {
public:
    using Callback = std::function<void(RequestResult)>;
    using Progress = std::function<void(float)>;

    WebAPI();

    // The live service; creates an object "WebAPI" in the active scene when there is none.
    static WebAPI* Instance();

    std::string videoBaseUrl;
    std::string blogUrl;
    std::string blogPostsEndPoint = "posts";
    std::string imagesPath = "/images/";
    std::string instagramURL;
    std::string instagramAacessURL;
    bool stopDownload = false;

    void RequestJsonGET(std::string uri, Pairs headerArgs, Pairs args, Callback callback);
    void RequestJsonPOST(std::string uri, Pairs headerArgs, Pairs formArgs, Callback callback);
    void RequestTexture(std::string uri, Callback callback);
    void RequestDownloadVideo(std::string videoName, Pairs headerArgs, Progress progressChanged, Callback callback);
    void StopDownload();
    // Loads data folder + imagesPath + fileName into `texture` when the file is there and
    // decodes; a file that does not decode counts as absent, and `texture` is left as it was.
    bool CheckFileExist(const std::string& fileName, engine::Texture& texture) const;

    // The news feed. GetBlogPosts hands over (success, the posts or null). GetINews fetches the
    // blog, then the photo feed, each falling back to its stored copy ("blog_data",
    // "instagram_data") when its fetch fails, and hands over every item sorted latest first,
    // with success only when both fetches succeeded. Both call back in a later frame, once.
    using BlogCallback = std::function<void(bool success, const BlogData* blog)>;
    using NewsCallback = std::function<void(std::vector<std::shared_ptr<INews>> items, bool success)>;
    void GetBlogPosts(BlogCallback callback);
    void GetINews(NewsCallback callback);

    // The picture of a news item, shown in `rawImage` and kept as a file under imagesPath. A
    // picture found on disk is shown during the call; one fetched is shown in a later frame.
    // `action` (may be empty) runs at most once, on the main thread, once the picture is shown;
    // never when no picture could be had. Blog posts keep their featured-media record under
    // "media_feature_" + featured_media; a photo post whose picture fails shows the placeholder.
    using ImageAction = std::function<void(engine::RawImage& rawImage, const engine::Texture& texture)>;
    void GetINewsImageWithPlaceholder(const INews& iNew, engine::Handle<engine::RawImage> rawImage, ImageAction action);
    void GetPostImageWithPlaceholder(const PostData& post, engine::Handle<engine::RawImage> rawImage, ImageAction action);
    void GetInstagramMediaWithPlaceholder(const InstagramPostData& mediaData, engine::Handle<engine::RawImage> rawImage,
                                          ImageAction action);
    // The picture shown when a photo post's picture cannot be had.
    static constexpr const char* kPlaceholder = "post_image_placeholder";

    // The routine forms: start them on this component or await them from another routine,
    // which then also ends when this component goes, without a callback.
    engine::Routine IERequestJsonGET(std::string uri, Pairs headerArgs, Pairs args, Callback callback);
    engine::Routine IERequestJsonPOST(std::string uri, Pairs headerArgs, Pairs formArgs, Callback callback);
    engine::Routine IERequestTexture(std::string uri, Callback callback);
    engine::Routine IERequestDownloadVideo(std::string videoName, Pairs headerArgs, Progress progressChanged,
                                           Callback callback);

    std::filesystem::path ImagesFolder() const;
    // Downloaded videos: data folder + "/videos/" + name. Videos cached directly in the data
    // folder by older builds are not looked at.
    std::filesystem::path VideosFolder() const { return VideosFolderIn(GetRuntime()); }
    static std::filesystem::path VideosFolderIn(const engine::Runtime& runtime);
    std::filesystem::path VideoPath(const std::string& videoName) const { return VideosFolder() / videoName; }
    bool IsDownloading() const { return downloading_; }

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    static engine::Handle<WebAPI> _instance;
    static void Deliver(const Callback& callback, RequestResult result);
    engine::Routine IEText(std::shared_ptr<WebRequest> request, Callback callback);
    engine::Routine IEFetchPicture(std::string url, std::string fileName, engine::Handle<engine::RawImage> rawImage,
                                   ImageAction action, bool placeholderOnFailure);
    engine::Routine IEFeaturedMedia(std::string href, std::string key, engine::Handle<engine::RawImage> rawImage,
                                    ImageAction action);
    engine::Routine IEPlaceholder(engine::Handle<engine::RawImage> rawImage);
    static void Show(engine::RawImage& view, const engine::Texture& texture, const ImageAction& action);

    bool removed_ = false;  // a duplicate waiting for its removal at the end of the frame
    bool downloading_ = false;
};

}  // namespace net
