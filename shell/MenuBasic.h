#pragma once
// Placed in every scene other than the menu: hides the loading cover a second after the
// scene starts, and leaves the scene for "Menu" (or back to "AR") on ChangeScene.
#include <memory>
#include <string>

#include "engine/AudioSource.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Scene.h"

class MenuBasic : public engine::Component {
public:
    bool ARScene = false;
    static inline std::string lastScene;  // the scene to return to; survives scene changes
    engine::Handle<engine::Object> fakeLoading;
    engine::Handle<engine::AudioSource> audioSource;
    bool changeScene = false;
    std::shared_ptr<engine::SceneLoad> asyncOp;

    void ChangeScene();
    engine::Routine IEChangeScene();
    engine::Routine IERemove_Interface();

protected:
    void OnCreated() override;
};

// The device's back key: closes the current menu and leaves a non-menu scene.
class MobileBack : public engine::Component {
public:
    engine::Handle<MenuBasic> menuBasic;

protected:
    void OnFrame() override;
};
