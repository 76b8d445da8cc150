#pragma once
// ARRouter::Current().RedirectAR(clip, !LinkToPop.empty(), object, SceneToLoad, videoToDownload);
//
// What the AR content (and the menu's AR button) asks of its scene's media router (`VideoOrScene`, reached through the
// menu manager's `instance`) and of the menu manager's link opener. The content calls only
// these; the router decides what plays, shows or loads. Tests put their own in with Use.
#include <optional>
#include <string>

#include "engine/ui/VideoPlayer.h"

namespace engine {
class Object;
}

class ARRouter {
public:
    virtual ~ARRouter() = default;

    // The router's `playingVideo`; false when the scene has no router.
    virtual bool PlayingVideo() const = 0;
    // The router's `RedirectAR`.
    virtual void RedirectAR(const std::optional<engine::VideoClip>& VideoToActivate, bool Popup,
                            engine::Object* ObjectToActivate, const std::string& SceneToLoad,
                            const std::string& videoToDownload) = 0;
    // Sets the router's `videoName`, then calls its `Play`.
    virtual void Play(const std::string& videoName) = 0;
    virtual void PlayDirectVideo(const std::string& videoName) = 0;
    // The menu manager's `openLink.linkInfo`.
    virtual void SetLink(const std::string& link) = 0;
    // The router's `OpenAR`: the menu's way into the AR scene.
    virtual void OpenAR() = 0;

    // The one in use: a test's, or the menu manager's router.
    static ARRouter& Current();
    // Null restores the menu manager's.
    static void Use(ARRouter* router);
};
