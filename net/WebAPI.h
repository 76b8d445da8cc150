#pragma once
// net::WebAPI::Instance()->RequestJsonGET(url, {}, {{"page", "1"}}, [](net::RequestResult r) { ... });
// co_await api->IERequestTexture(url, onImage);   // in a routine of a screen: ends if either goes
//
// The one way the app talks to the network. Every request returns at once and calls back on
// a later frame, at most once, with a RequestResult; a request whose service object goes
// away ends without calling back. Callbacks that can outlive their receiver should hold a
// Handle to it. One download runs at a time, with a stop switch.
#include <filesystem>
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Texture.h"
#include "net/RequestResult.h"
#include "net/WebRequest.h"

namespace net {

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
    // Loads data folder + imagesPath + fileName into `texture` when the file is there.
    bool CheckFileExist(const std::string& fileName, engine::Texture& texture) const;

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
    std::filesystem::path VideosFolder() const;
    std::filesystem::path VideoPath(const std::string& videoName) const { return VideosFolder() / videoName; }
    bool IsDownloading() const { return downloading_; }

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    static engine::Handle<WebAPI> _instance;
    static void Deliver(const Callback& callback, RequestResult result);
    engine::Routine IEText(std::shared_ptr<WebRequest> request, Callback callback);

    bool removed_ = false;  // a duplicate waiting for its removal at the end of the frame
    bool downloading_ = false;
};

}  // namespace net
