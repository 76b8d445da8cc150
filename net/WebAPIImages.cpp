// The pictures of the news items: found in the images folder, or fetched, shown, and kept
// there as JPEG (PictureCache.h). Decoding, then encoding and writing, run on workers; the
// view is filled on the main thread as soon as the picture is decoded.
#include "engine/ImageDecoder.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "engine/Workers.h"
#include "engine/ui/RawImage.h"
#include "net/BlogRecords.h"
#include "net/InstagramRecords.h"
#include "net/PictureCache.h"
#include "net/Redact.h"
#include "net/TextRepair.h"
#include "net/WebAPI.h"
#include "shell/SettingsKeys.h"

namespace net {

// Gives the view a Texture object of its own and leaves the caller's in place, because
// IEFetchPicture still has to store it. The action runs after the view is filled, and if it throws
// a standard exception the view keeps its picture.
void WebAPI::Show(engine::RawImage& view, const engine::Texture& texture, const ImageAction& action) {
    view.texture = std::make_shared<engine::Texture>(texture);
    if (!action) return;
    try {
        action(view, texture);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("A picture's action failed: ") + e.what());
    }
}

void WebAPI::GetINewsImageWithPlaceholder(const INews& iNew, engine::Handle<engine::RawImage> rawImage,
                                          ImageAction action) {
    // The wrapper can be called even when the caller passed no action; it then does nothing.
    ImageAction wrapper = [action = std::move(action)](engine::RawImage& view, const engine::Texture& texture) {
        if (action) action(view, texture);
    };
    // The type picks the branch and the cast confirms it. An item of another type, or one whose
    // class does not match its type, leaves the view as it is.
    switch (iNew.GetNewsType()) {
        case NewsType::INSTAGRAM_POST:
            if (const auto* photo = dynamic_cast<const InstagramPostData*>(&iNew))
                GetInstagramMediaWithPlaceholder(*photo, std::move(rawImage), std::move(wrapper));
            break;
        case NewsType::BLOG_POST:
            if (const auto* post = dynamic_cast<const PostData*>(&iNew))
                GetPostImageWithPlaceholder(*post, std::move(rawImage), std::move(wrapper));
            break;
    }
}

// Tries the cheapest source first: the picture file named by the stored media record, then a fetch
// from the address in that record, and last a fetch of the record itself through the post's link.
void WebAPI::GetPostImageWithPlaceholder(const PostData& post, engine::Handle<engine::RawImage> rawImage,
                                         ImageAction action) {
    engine::Log::Info(std::string("HaveImage: ") + (post.HaveImage ? "True" : "False"));
    if (!post.HaveImage || removed_) return;
    const std::string key = SettingsKeys::MediaFeatureKey(post.featured_media);
    auto& settings = engine::Settings::Current();
    if (settings.Contains(key)) {
        MediaFeature media;
        if (auto read = FromJson(settings.ReadText(key), media); !read) {
            engine::Log::Warning("The stored record " + key + " does not read: " + read.Error());
            return;
        }
        // The file is named after the media record, not the post, so posts that share a picture
        // share the file: id 42 gives "42.jpg".
        const std::string fileName = std::to_string(media.id) + ".jpg";
        engine::Texture texture;
        if (CheckFileExist(fileName, texture)) {
            // A picture on disk is shown before this call returns, while a fetched one appears in
            // a later frame. Callers must be ready for the action to run at either time.
            if (engine::RawImage* view = rawImage.Get()) Show(*view, texture, action);
            return;
        }
        // The last argument is false, so a blog post whose picture cannot be fetched keeps
        // whatever the view already shows.
        StartRoutine(IEFetchPicture(media.source_url, fileName, std::move(rawImage), std::move(action), false));
        return;
    }
    // A post read back from the stored copy has no links: it shows a picture only when its
    // record was stored before.
    if (post._links.featuredmedia.empty()) return;
    StartRoutine(IEFeaturedMedia(post._links.featuredmedia.front().href, key, std::move(rawImage), std::move(action)));
}

// Needs no stored record, since the post itself carries both the id for the file name and the
// picture's address. Unlike a blog post, a photo that cannot be fetched or decoded gets the
// placeholder.
void WebAPI::GetInstagramMediaWithPlaceholder(const InstagramPostData& mediaData,
                                              engine::Handle<engine::RawImage> rawImage, ImageAction action) {
    if (removed_) return;
    // The id becomes a file name: one that could name another file shows the placeholder.
    if (!IsSafeFileName(mediaData.id)) {
        engine::Log::Warning("The photo post id \"" + mediaData.id + "\" is not a plain file name; its picture is not kept");
        StartRoutine(IEPlaceholder(std::move(rawImage)));
        return;
    }
    const std::string fileName = mediaData.id + ".jpg";
    engine::Texture texture;
    if (CheckFileExist(fileName, texture)) {
        if (engine::RawImage* view = rawImage.Get()) Show(*view, texture, action);
        return;
    }
    StartRoutine(IEFetchPicture(mediaData.images.standard_resolution.url, fileName, std::move(rawImage),
                                std::move(action), true));
}

// Fetches the media record of a post, stores it under `key`, then goes on to the picture it names.
// Any failure before that is logged and leaves the view untouched.
engine::Routine WebAPI::IEFeaturedMedia(std::string href, std::string key, engine::Handle<engine::RawImage> rawImage,
                                        ImageAction action) {
    auto request = WebRequest::Get(href, {});
    co_await engine::WaitFor(request);
    if (!request->Succeeded()) {
        engine::Log::Warning("The featured media " + href + " could not be fetched: " + request->Error());
        co_return;
    }
    // The repaired text is both read here and stored below, so the next start reads exactly what
    // was accepted now.
    const std::string text = RepairJsonText(request->Body());
    request.reset();
    MediaFeature media;
    if (auto read = FromJson(text, media); !read) {
        engine::Log::Warning("The featured media " + href + " does not read: " + read.Error());
        co_return;
    }
    // Written only after the record was read, so an error page or a broken answer does not take
    // the key. From now on GetPostImageWithPlaceholder finds the record and skips this request.
    engine::Settings::Current().WriteText(key, text);
    const std::string fileName = std::to_string(media.id) + ".jpg";  // named before the co_await: see Routine.h
    co_await IEFetchPicture(media.source_url, fileName, std::move(rawImage), std::move(action), false);
}

// Fetches, decodes, shows and stores one picture, in that order. Fetch and decode failures end it
// early, with the placeholder if asked for; a failed write comes after the picture is shown and is
// only logged.
engine::Routine WebAPI::IEFetchPicture(std::string url, std::string fileName, engine::Handle<engine::RawImage> rawImage,
                                       ImageAction action, bool placeholderOnFailure) {
    auto request = WebRequest::Get(url, {});
    co_await engine::WaitFor(request);
    if (!request->Succeeded()) {
        // Picture addresses can carry a token in their query, so they are redacted before they are
        // logged.
        engine::Log::Warning("The picture " + RedactSecrets(url) + " could not be fetched: " + request->Error());
        if (placeholderOnFailure) co_await IEPlaceholder(std::move(rawImage));
        co_return;
    }
    // The worker gets a copy of the bytes, which is why the request can be released before the
    // wait.
    auto decode = engine::Workers::Get().Run<engine::Result<engine::Texture>>(
        [bytes = request->Body()] { return engine::DecodeImage(bytes); });
    request.reset();
    co_await engine::WaitFor(decode);
    auto picture = decode->Take();
    if (!picture) {
        engine::Log::Warning("The picture " + RedactSecrets(url) + " is not usable: " + picture.Error());
        if (placeholderOnFailure) co_await IEPlaceholder(std::move(rawImage));
        co_return;
    }
    // Shown as soon as it is decoded; the JPEG is encoded and written meanwhile.
    if (engine::RawImage* view = rawImage.Get()) Show(*view, *picture, action);
    std::error_code ec;
    // Made again before each write, in case the folder was removed while the app runs. A failure
    // here is not reported by itself; it shows up as a failed write.
    std::filesystem::create_directories(ImagesFolder(), ec);
    const std::filesystem::path path = ImagesFolder() / fileName;
    auto store = engine::Workers::Get().Run<engine::Result<>>(
        [texture = std::move(*picture), path] { return StorePicture(texture, path); });
    co_await engine::WaitFor(store);
    if (auto stored = store->Take()) engine::Log::Info("Picture saved at " + path.string());
    else engine::Log::Warning("The picture could not be kept: " + stored.Error());
}

// Fills the view with the picture shipped among the app's resources. Reading and decoding run on a
// worker, so the view keeps its former content for some frames.
engine::Routine WebAPI::IEPlaceholder(engine::Handle<engine::RawImage> rawImage) {
    const auto file = GetRuntime().GetResources().Resolve(std::string("pictures/") + kPlaceholder + ".png");
    if (!file) {
        engine::Log::Warning(std::string("The picture \"") + kPlaceholder + "\" is not among the app's resources");
        co_return;
    }
    auto job = engine::Workers::Get().Run<std::optional<engine::Texture>>([path = *file] { return LoadPictureFile(path); });
    co_await engine::WaitFor(job);
    auto placeholder = job->Take();
    if (!placeholder) {
        engine::Log::Warning(std::string("The picture \"") + kPlaceholder + "\" does not decode");
        co_return;
    }
    // Set directly and not through Show, so the caller's action does not run for a placeholder.
    if (engine::RawImage* view = rawImage.Get()) view->texture = std::make_shared<engine::Texture>(std::move(*placeholder));
}

}  // namespace net
