#include "shell/MenuBasic.h"

#include "engine/Runtime.h"
#include "media/VideoOrScene.h"
#include "shell/MenuManagment.h"
#include "shell/SceneSave.h"

void MenuBasic::OnCreated() {
    if (fakeLoading && !ARScene) StartRoutine(IERemove_Interface());
}

engine::Routine MenuBasic::IERemove_Interface() {
    co_await engine::Seconds(1);
    if (engine::Object* cover = fakeLoading.Get()) cover->Deactivate();
    if (engine::AudioSource* source = audioSource.Get()) source->Play();
}

void MenuBasic::ChangeScene() {
    if (!changeScene) StartRoutine(IEChangeScene());
}

engine::Routine MenuBasic::IEChangeScene() {
    changeScene = true;
    if (engine::Object* cover = fakeLoading.Get()) cover->Activate();
    auto& screen = GetRuntime().GetScreen();
    if (screen.RequestedOrientation() != engine::ScreenOrientation::Portrait)
        screen.SetOrientation(engine::ScreenOrientation::Portrait);
    if (engine::AudioSource* source = audioSource.Get()) source->Stop();
    // The AR scene's own exit goes to the menu: a picture found there may have recorded "AR"
    // as the way back for the 3D scene it was opening.
    if (ARScene) lastScene.clear();
    if (lastScene == "AR") {
        GetRuntime().GetScenes().LoadInBackground("AR");
        lastScene.clear();
        co_await engine::NextFrame();
    } else {
        asyncOp = GetRuntime().GetScenes().LoadInBackground("Menu");
        co_await engine::WaitFor(asyncOp);
    }
    // Reached only if this scene outlives the load (the load adds rather than replaces).
    if (fakeLoading && !SceneSave::Instance()->AR) fakeLoading->Deactivate();
}

void MobileBack::OnFrame() {
    if (!GetRuntime().GetInput().BackPressed()) return;
    if (MenuManagment* manager = MenuManagment::instance.Get()) {
        VideoOrScene* router = manager->VideoOrScene.Get();
        if (manager->currentMenu != MenuTypes::Main && !(router && router->playingVideo)) manager->ToggleCurrentMenu();
    }
    if (MenuBasic* basic = menuBasic.Get()) basic->ChangeScene();
}
