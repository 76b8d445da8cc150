#include "ar/ARRouter.h"

#include "contact/OpenLink.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Utf16.h"
#include "engine/UsageEvents.h"
#include "media/VideoOrScene.h"
#include "shell/MenuBasic.h"
#include "shell/MenuManagment.h"

namespace {

using engine::Handle;

// The menu manager's router, doing for the AR content what the router's own operations
// do: the order of the branches, the notices, the landscape lock, the way back to "AR" and
// the scene loads. The router of this build does not yet play or download videos, so those
// branches say so in the log and leave the screen as it is.
class MenuRouter final : public ARRouter {
public:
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

    void RedirectAR(const std::optional<engine::VideoClip>& clip, bool, engine::Object* object,
                    const std::string& scene, const std::string& download) override {
        VideoOrScene* router = Router();
        if (router == nullptr) {
            engine::Log::Warning("AR: the scene has no media router, so nothing is routed");
            return;
        }
        // Nothing plays on the video branches here, so `playingVideo` stays as it is: set, it
        // would hold every later target back with no video to end.
        if (!download.empty()) {
            NoVideo("download and play " + download);
        } else if (clip) {
            Handle<VideoOrScene> owner = router;
            auto& rt = engine::Runtime::Current();
            rt.GetScheduler().StartAsync(router->Id(), [](Handle<VideoOrScene> r, std::string name) -> engine::Routine {
                co_await SetOrientation(r);
                NoVideo("play the clip " + name);
            }(owner, clip->name));
        } else if (object != nullptr) {
            Handle<VideoOrScene> owner = router;
            Handle<engine::Object> shown = object;
            engine::Runtime::Current().GetScheduler().StartAsync(
                router->Id(), [](Handle<VideoOrScene> r, Handle<engine::Object> o) -> engine::Routine {
                    co_await SetOrientation(r);
                    if (engine::Object* target = o.Get()) target->Activate();
                }(owner, shown));
        } else if (!scene.empty()) {
            RedirectToScene(*router, scene);
        }
    }

    void Play(const std::string& videoName) override {
        VideoOrScene* router = Router();
        if (router == nullptr) {
            engine::Log::Warning("AR: the scene has no media router, so \"" + videoName + "\" cannot be played");
            return;
        }
        router->videoName = videoName;
        router->showSite = true;
        if (engine::Utf16Suffix(videoName, 3) == "mp4") NoVideo("play " + videoName);
        else if (videoName == "UnderWater") NoVideo("download maldivas_love.mp4 for UnderWater");
        else router->StartRoutine(LoadSceneRoutine(router, videoName));
    }

    void PlayDirectVideo(const std::string& videoName) override {
        if (VideoOrScene* router = Router()) {
            router->videoName = videoName;
            router->showSite = false;
        }
        NoVideo("play " + videoName);
    }

    void OpenAR() override {
        VideoOrScene* router = Router();
        if (router == nullptr || router->changeScene) return;
        router->changeScene = true;
        if (MenuManagment* manager = MenuManagment::instance.Get()) Show(manager->fakeLoading, true);
        auto& rt = engine::Runtime::Current();
        rt.GetEvents().Send("Open_AR");
        rt.GetScenes().LoadInBackground("AR");
    }

private:
    static void NoVideo(const std::string& what) {
        engine::Log::Warning("AR: the media router cannot " + what + " in this build");
    }

    static void LockLandscape() {
        auto& screen = engine::Runtime::Current().GetScreen();
        screen.allowLandscapeLeft = screen.allowLandscapeRight = true;
        screen.allowPortrait = screen.allowPortraitUpsideDown = false;
        screen.SetOrientation(screen.physical == engine::DeviceOrientation::LandscapeLeft
                                  ? engine::ScreenOrientation::LandscapeLeft
                                  : engine::ScreenOrientation::LandscapeRight);
    }

    static void Show(const Handle<engine::Object>& o, bool on) {
        if (engine::Object* object = o.Get()) on ? object->Activate() : object->Deactivate();
    }

    static engine::Routine SetOrientation(Handle<VideoOrScene> r) {
        engine::Runtime::Current().GetScreen().SetOrientation(engine::ScreenOrientation::AutoRotation);
        if (!r) co_return;
        Show(r->Blackout, true);
        Show(r->audioInfo, true);
        co_await engine::Milliseconds(2000);
        if (!r) co_return;
        Show(r->audioInfo, false);
        Show(r->rotateInfo, true);
        co_await engine::Milliseconds(2000);
        LockLandscape();
        co_await engine::Milliseconds(1000);
        if (!r) co_return;
        Show(r->rotateInfo, false);
        Show(r->Blackout, false);
    }

    static engine::Routine LoadSceneRoutine(VideoOrScene* router, std::string name) {
        Show(router->blackbgImage, true);
        Show(router->Blackout, true);
        co_await engine::Seconds(0.1);
        Show(router->audioInfo, true);
        co_await engine::Seconds(2);
        Show(router->audioInfo, false);
        Show(router->rotateInfo, true);
        co_await engine::Seconds(3);
        Show(router->rotateInfo, false);
        Show(router->fakeLoading, true);
        LockLandscape();
        co_await engine::Seconds(0.2);
        auto load = engine::Runtime::Current().GetScenes().LoadInBackground(name);
        if (load) co_await engine::WaitFor(load);
    }

    static void RedirectToScene(VideoOrScene& router, const std::string& scene) {
        LockLandscape();
        if (engine::Scene* active = engine::Runtime::Current().GetScenes().Active()) MenuBasic::lastScene = active->GetName();
        Show(router.Blackout, true);
        router.StartRoutine(LoadSceneRoutine(&router, scene));
    }
};

MenuRouter g_menuRouter;
ARRouter* g_override = nullptr;

}  // namespace

ARRouter& ARRouter::Current() { return g_override != nullptr ? *g_override : g_menuRouter; }

void ARRouter::Use(ARRouter* router) { g_override = router; }
