#pragma once
// target->Add<AR_ObjectController>()->objectTemplate = BuildLantern;   // placed over the picture
// target->Add<RedirectAR>()->SceneToLoad = "Bilbao";                   // routed when found
//
// The content a printed target carries in the AR scene: a 3D object placed over the
// target that follows it smoothly and goes away when the target stays lost, and the
// redirections that hand the target's video, object, scene or download to the router as
// soon as the target is found (its object is activated by the image tracking kit).
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/ui/VideoPlayer.h"

class ImageTarget;

// The critically damped spring step that smooths a value toward a target, keeping its
// velocity between frames. Works on the 3-vector as a whole.
engine::Vec3 SpringToward(engine::Vec3 current, engine::Vec3 target, engine::Vec3& velocity, float smoothTime,
                          float deltaTime);
// Turns from `from` toward `to` by at most `maxDegrees`, along the shortest arc; closer than
// that it lands exactly on `to`.
engine::Quat TurnToward(engine::Quat from, engine::Quat to, float maxDegrees);

class AR_ObjectController : public engine::Component {
public:
    engine::Handle<ImageTarget> targetController;
    engine::Resources::Template objectTemplate;
    engine::Handle<engine::Object> object;
    float timePosition = 0;
    float timeRotation = 0;
    float timeScale = 0;
    float enabledTime = 0;
    float timeToStart = 1.5f;
    float smoothPosition = 0.03f;
    engine::Vec3 velocityPosition;
    float smoothRotation = 0.5f;
    float velocityRotation = 1000;
    float smoothScale = 0.03f;
    engine::Vec3 velocityScale;

    void InstantiateTemplate();

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnFrame() override;

private:
    bool Tracked() const;
};

class AR_Object : public engine::Component {
public:
    engine::Handle<engine::Object> instancer;
    bool selfDestruct = false;
    float timeToDestroy = 2.5f;

    void PrepareToDestroy();
    void CancelDestroy();
    engine::Routine InitiateDestroy();

protected:
    void OnFrame() override;

private:
    engine::RoutineId countdown_;
};

class RedirectAR : public engine::Component {
public:
    engine::Handle<engine::Object> ObjectToActivate;
    std::optional<engine::VideoClip> VideoToActivate;
    std::string LinkToPop;
    std::string SceneToLoad;
    std::string videoToDownload;

protected:
    void OnEnabled() override;
};

class RedirectAR_Random : public engine::Component {
public:
    // Shared by every RedirectAR_Random; lives as long as the app.
    static inline int indexVideo = 0;

    engine::Handle<engine::Object> ObjectToActivate;
    std::optional<engine::VideoClip> VideoToActivate;
    std::string LinkToPop;
    std::vector<std::string> ScenesToLoad;
    std::string videoToDownload;

protected:
    void OnEnabled() override;
};

class ARVideoPlay : public engine::Component {
public:
    std::string videoName;
    std::string linkInfo;
    bool noPopUp = false;

protected:
    void OnEnabled() override;
};

class ARScene : public engine::Component {
public:
    std::string sceneName;

protected:
    void OnCreated() override;
};
