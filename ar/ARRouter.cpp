/*
 * Carries the AR content's requests to the scene's VideoOrScene and link opener. The default
 * router keeps no pointer to either: it looks them up through the menu manager on each call, so it
 * follows whichever manager is current. Requests to play or redirect log a warning when there is
 * no router, while the others quietly do nothing or answer false.
 */
#include "ar/ARRouter.h"

#include "contact/OpenLink.h"
#include "engine/Log.h"
#include "media/VideoOrScene.h"
#include "shell/MenuManagment.h"

namespace {


// The scene's media router (the menu manager's), which plays, downloads, shows and loads.
class MenuRouter final : public ARRouter {
public:
    // Null both when there is no menu manager and when the manager's own handle is empty.
    static VideoOrScene* Router() {
        MenuManagment* manager = MenuManagment::instance.Get();
        return manager != nullptr ? manager->VideoOrScene.Get() : nullptr;
    }

    bool PlayingVideo() const override {
        const VideoOrScene* router = Router();
        return router != nullptr && router->playingVideo;
    }

    void SetLink(const std::string& link) override {
        if (MenuManagment* manager = MenuManagment::instance.Get())
            if (OpenLink* opener = manager->openLink.Get()) opener->linkInfo = link;
    }

    void RedirectAR(const std::optional<engine::VideoClip>& clip, bool popup, engine::Object* object,
                    const std::string& scene, const std::string& download) override {
        if (VideoOrScene* router = Ready("nothing is routed"))
            router->RedirectAR(clip, popup, engine::Handle<engine::Object>(object), scene, download);
    }

    void Play(const std::string& videoName) override {
        if (VideoOrScene* router = Ready("\"" + videoName + "\" cannot be played")) {
            // Play takes no name, so videoName must be set before the call.
            router->videoName = videoName;
            router->Play();
        }
    }

    void PlayDirectVideo(const std::string& videoName) override {
        if (VideoOrScene* router = Ready("\"" + videoName + "\" cannot be played")) router->PlayDirectVideo(videoName);
    }

    void OpenAR() override {
        if (VideoOrScene* router = Router()) router->OpenAR();
    }

private:
    // The text completes the warning's sentence, so it has to read on after "so".
    static VideoOrScene* Ready(const std::string& otherwise) {
        VideoOrScene* router = Router();
        if (router == nullptr) engine::Log::Warning("AR: the scene has no media router, so " + otherwise);
        return router;
    }
};

MenuRouter g_menuRouter;
// Not owned: whoever passes a router to Use keeps it alive until another one, or null, replaces
// it.
ARRouter* g_override = nullptr;

}  // namespace

ARRouter& ARRouter::Current() { return g_override != nullptr ? *g_override : g_menuRouter; }

void ARRouter::Use(ARRouter* router) { g_override = router; }
