/*
 * Carries out the app's web requests as routines of one component in the scene. The Request
 * methods start a routine; it creates a WebRequest, waits for it frame by frame, puts the outcome
 * in a RequestResult and hands that to Deliver. Textures are decoded on a worker in between, and
 * downloads are polled so that they can report progress and be stopped. The shared _instance names
 * the registered service, and a second one retires itself in OnCreated.
 */
#include "net/WebAPI.h"

#include <system_error>

#include "engine/ImageDecoder.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Workers.h"
#include "net/Config.h"
#include "net/PictureCache.h"
#include "net/VideoBody.h"

namespace net {

engine::Handle<WebAPI> WebAPI::_instance;

// The addresses are built once from the configuration current at this moment; a later change of it
// does not reach an existing service.
WebAPI::WebAPI() {
    const Config& config = Config::Current();
    videoBaseUrl = config.contentOrigin + "/videos/2019/";
    blogUrl = config.contentOrigin + "/wp-json/wp/v2/";
    instagramURL = config.instagramApiOrigin + "/v1/users/" + config.instagramUserId +
                   "/media/recent?count=100&access_token=" + config.instagramAccessToken;
    instagramAacessURL = config.instagramProfileUrl;
}

WebAPI* WebAPI::Instance() {
    // A handle to a destroyed service gives null here, so a new one is made, for example after its
    // scene was unloaded.
    if (WebAPI* live = _instance.Get()) return live;
    engine::Scene* scene = engine::Runtime::Current().GetScenes().Active();
    if (!scene) {
        engine::Log::Error("WebAPI: no scene is loaded, so the service cannot be created");
        return nullptr;
    }
    engine::Object* object = scene->CreateRoot("WebAPI");
    auto* api = object->Add<WebAPI>();
    // An inactive root does not create its components yet; register at once all the same.
    if (!_instance.Get()) _instance = api;
    return api;
}

std::filesystem::path WebAPI::VideosFolderIn(const engine::Runtime& runtime) { return runtime.GetDataFolder() / "videos"; }

std::filesystem::path WebAPI::ImagesFolder() const {
    // The leading slashes must go: joining a path with an absolute one drops the left side, so
    // "/images/" would leave the data folder. It becomes "images/".
    std::string relative = imagesPath;
    while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
    return GetRuntime().GetDataFolder() / relative;
}

void WebAPI::OnCreated() {
    std::error_code ec;
    std::filesystem::create_directories(ImagesFolder(), ec);
    // The service registered first stays. A newcomer marks itself removed, so that requests made
    // on it before its destruction are dropped.
    if (WebAPI* live = _instance.Get(); live && live != this) {
        engine::Log::Warning("WebAPI already exist in scene and this is destroyed!");
        removed_ = true;
        GetRuntime().Destroy(this);
        return;
    }
    _instance = this;
}

void WebAPI::OnDestroyed() {
    // A duplicate is destroyed too, and must not unregister the service that stays.
    if (_instance.Get() == this) _instance.Reset();
}

// Exceptions from a callback end here and are logged, so they do not run on into the routine that
// delivers.
void WebAPI::Deliver(const Callback& callback, RequestResult result) {
    if (!callback) return;
    try {
        callback(std::move(result));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("A web request's callback failed: ") + e.what());
    } catch (...) {
        engine::Log::Error("A web request's callback failed");
    }
}

static RequestResult TextResult(const WebRequest& request) {
    RequestResult result;
    result.success = request.Succeeded();
    result.data = result.success ? request.Body() : request.Error();
    return result;
}

// The routine holds the request through its by-value shared pointer, which keeps it alive across
// the wait.
engine::Routine WebAPI::IEText(std::shared_ptr<WebRequest> request, Callback callback) {
    co_await engine::WaitFor(request);
    Deliver(callback, TextResult(*request));
}

engine::Routine WebAPI::IERequestJsonGET(std::string uri, Pairs headerArgs, Pairs args, Callback callback) {
    // This is no coroutine itself: the request object is created during the call, and the routine
    // returned only waits for it and delivers.
    return IEText(WebRequest::Get(WithQuery(uri, args), headerArgs), std::move(callback));
}

engine::Routine WebAPI::IERequestJsonPOST(std::string uri, Pairs headerArgs, Pairs formArgs, Callback callback) {
    return IEText(WebRequest::PostForm(uri, headerArgs, formArgs), std::move(callback));
}

engine::Routine WebAPI::IERequestTexture(std::string uri, Callback callback) {
    auto request = WebRequest::Get(uri, {});
    co_await engine::WaitFor(request);
    RequestResult result;
    if (request->Succeeded()) {
        // Decoding a large picture takes tens of milliseconds: a worker does it, and the
        // texture is handed over in a later frame.
        auto decode = engine::Workers::Get().Run<engine::Result<engine::Texture>>(
            [body = request->Body()] { return engine::DecodeImage(body); });
        // The worker has its own copy of the body, so the request and its buffer need not live
        // through the decoding.
        request.reset();
        co_await engine::WaitFor(decode);
        auto texture = decode->Take();
        if (texture) {
            result.success = true;
            result.data = std::move(*texture);
            std::error_code ec;
            std::filesystem::create_directories(ImagesFolder(), ec);
        } else {
            // A body that arrived but is no picture counts as a failure, and the address is put
            // before the reason.
            result.data = uri + ": " + texture.Error();
        }
    } else {
        result.data = request->Error();
    }
    Deliver(callback, std::move(result));
}

engine::Routine WebAPI::IERequestDownloadVideo(std::string videoName, Pairs headerArgs, Progress progressChanged,
                                               Callback callback) {
    // One path segment: a name with "?" or "#" must not fetch one file and save another.
    const std::string url = videoBaseUrl + EscapePathSegment(videoName);
    if (!IsSafeFileName(videoName) || downloading_) {
        const std::string error = downloading_ ? "a download is already running; wait for it or stop it first"
                                               : "the video name \"" + videoName +
                                                     "\" is not a plain file name; nothing was downloaded";
        // Waiting a frame keeps the promise that callbacks come later, even for a request refused
        // at once.
        co_await engine::NextFrame();
        RequestResult failed;
        failed.data = error;
        Deliver(callback, std::move(failed));
        co_return;
    }
    // Clears a stop that was called while nothing was running; otherwise it would end this
    // download at its first check.
    stopDownload = false;
    downloading_ = true;
    engine::Log::Info("Starting download on url: " + url);
    // Videos have a folder of their own, so no name from the server can reach the app's
    // own files (settings.db, config.json, events.jsonl).
    const std::filesystem::path path = VideoPath(videoName);
    std::error_code ec;
    std::filesystem::create_directories(VideosFolder(), ec);
    auto request = WebRequest::Download(url, headerArgs, path, CheckVideoBody);
    // Routines end by destruction when the object goes; the flag must not stay set then.
    struct Reset {
        WebAPI* api;
        // Runs on every way out from here on, the early co_return after a stop included.
        ~Reset() { api->downloading_ = false; }
    } reset{this};
    float last = 0;
    while (!request->IsDone() && !stopDownload) {
        const float now = request->Progress();
        // Progress is reported at most once a frame and only when it has grown, so a value of 0 is
        // not reported.
        if (now > last) {
            last = now;
            if (progressChanged) {
                try {
                    // A throwing progress callback is logged and the download goes on.
                    progressChanged(now);
                } catch (...) {
                    engine::Log::Error("A download's progress callback failed");
                }
            }
        }
        co_await engine::NextFrame();
    }
    // A stop wins even over a request that finished in the same frame. The request is cancelled
    // and the callback is not called, so whoever stops a download must update its own state.
    if (stopDownload) {
        engine::Log::Info("Download Stopped!");
        request->Cancel();
        stopDownload = false;
        co_return;
    }
    RequestResult result;
    result.success = request->Succeeded();
    if (result.success) {
        // On success the result holds the path of the saved file, not the video's bytes.
        result.data = path.string();
        engine::Log::Info("Saving video on path: " + path.string());
    } else {
        result.data = request->Error();
    }
    stopDownload = false;
    downloading_ = false;
    Deliver(callback, std::move(result));
}

void WebAPI::RequestJsonGET(std::string uri, Pairs headerArgs, Pairs args, Callback callback) {
    // On a removed duplicate the request is dropped without a word and the callback is not called;
    // the other Request methods do the same.
    if (removed_) return;
    StartRoutine(IERequestJsonGET(std::move(uri), std::move(headerArgs), std::move(args), std::move(callback)));
}

void WebAPI::RequestJsonPOST(std::string uri, Pairs headerArgs, Pairs formArgs, Callback callback) {
    if (removed_) return;
    StartRoutine(IERequestJsonPOST(std::move(uri), std::move(headerArgs), std::move(formArgs), std::move(callback)));
}

void WebAPI::RequestTexture(std::string uri, Callback callback) {
    if (removed_) return;
    StartRoutine(IERequestTexture(std::move(uri), std::move(callback)));
}

void WebAPI::RequestDownloadVideo(std::string videoName, Pairs headerArgs, Progress progressChanged, Callback callback) {
    if (removed_) return;
    StartRoutine(IERequestDownloadVideo(std::move(videoName), std::move(headerArgs), std::move(progressChanged),
                                        std::move(callback)));
}

void WebAPI::StopDownload() {
    // Only raises the flag; the download routine sees it when it next resumes, so the download may
    // still count as running just after this call.
    stopDownload = true;
    engine::Log::Info("StopDownload called!");
}

bool WebAPI::CheckFileExist(const std::string& fileName, engine::Texture& texture) const {
    // The name is joined to the images folder, so one with path parts could lead out of it.
    if (!IsSafeFileName(fileName)) {
        engine::Log::Warning("CheckFileExist: \"" + fileName + "\" is not a plain file name");
        return false;
    }
    // Reads and decodes on the calling thread. `texture` is changed only when a picture was found.
    auto picture = LoadPictureFile(ImagesFolder() / fileName);
    if (!picture) return false;
    texture = std::move(*picture);
    return true;
}

}  // namespace net
