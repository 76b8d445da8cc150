/*
 * Builds two landscape scenes that show a video. In each, one texture joins the two halves: the
 * player gets it as its target, and a RawImage on the canvas shows it. The full-screen scene gives
 * control to a VideoLoader, which both the close control and the back key ask to stop. The
 * underwater scene gives its player to DownloadedVideoScene and leaves through MenuBasic.
 */
#include "app/VideoScenes.h"

#include <memory>

#include "app/UiKit.h"
#include "engine/Runtime.h"
#include "engine/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UiInput.h"
#include "engine/video/DecodingVideoPlayer.h"
#include "media/VideoLoader.h"
#include "shell/MenuBasic.h"

namespace {

using engine::Handle;
using engine::Object;

// A landscape canvas, with touches.
Object* LandscapeCanvas(engine::Scene& scene) {
    scene.CreateRoot("Input")->Add<engine::UiInput>();
    Object* canvas = ui::ScreenCanvas(scene, {1920, 1080});
    return canvas;
}

engine::RawImage* Surface(Object* parent, const std::string& name, const std::shared_ptr<engine::Texture>& texture) {
    auto* surface = ui::Fill(parent, name)->Add<engine::RawImage>();
    surface->color = ui::kWhite;
    surface->texture = texture;
    return surface;
}

// The phone's back key closes the video as its close control does: on Android every trip
// video plays in this scene, and the back key is how a user leaves a full-screen video.
class BackKeyClosesVideo : public engine::Component {
public:
    Handle<VideoLoader> loader;

protected:
    void OnFrame() override {
        // The flag lets this component ask for the stop only once, however often the key is
        // pressed afterwards. It is set only when the loader is still there.
        if (closing_ || !GetRuntime().GetInput().BackPressed()) return;
        if (VideoLoader* l = loader.Get()) {
            closing_ = true;
            l->StopVideo();
        }
    }

private:
    bool closing_ = false;
};

}  // namespace

void BuildVideoScene(engine::Scene& scene) {
    Object* canvas = LandscapeCanvas(scene);
    ui::Picture(ui::Fill(canvas, "Background"), ui::kBlack)->catchesTouches = true;
    auto target = std::make_shared<engine::Texture>(engine::Texture{.width = 1920, .height = 1080});
    engine::RawImage* video = Surface(canvas, "Video", target);
    auto* blackout = ui::Fill(canvas, "Blackout")->Add<engine::RawImage>();
    blackout->color = ui::kBlack;
    blackout->catchesTouches = true;
    // Anchored to the top right corner with a centred pivot, so its middle lies 80 units in from
    // both edges; at 110 units wide it spans 25 to 135 units from each.
    Object* close = ui::Node(canvas, "Close", {1, 1}, {1, 1}, {0.5f, 0.5f}, {-80, -80}, {110, 110});
    ui::Picture(close, ui::kNight);
    ui::Label(close, "X", "X", 52, ui::kGold);

    // The player exists before the loader's set-up, which runs when the loader is created.
    auto* player = scene.CreateRoot("Player")->Add<engine::DecodingVideoPlayer>();
    player->targetTexture = target;
    auto* loader = scene.CreateRoot("VideoLoader")->Add<VideoLoader>();
    loader->videoPlayer = player;
    loader->arScene = "AR";
    loader->mainScene = "Menu";
    loader->rawImage = video;
    loader->blackout = blackout;
    // The tap holds a handle instead of the raw pointer, so a tap that comes after the loader is
    // gone does nothing.
    ui::Tappable(close)->onClick.Add([l = Handle<VideoLoader>(loader)] {
        if (l) l->StopVideo();
    });
    loader->GetObject().Add<BackKeyClosesVideo>()->loader = loader;
}

void BuildUnderWaterScene(engine::Scene& scene) {
    Object* canvas = LandscapeCanvas(scene);
    ui::Picture(ui::Fill(canvas, "Sea"), engine::Color::FromRgba32(0x06324EFF));
    ui::Label(ui::Node(canvas, "Title", {0, 1}, {1, 1}, {0.5f, 1}, {0, -20}, {-200, 90}), "Text", "Maldivas: fundo do mar",
              52, ui::kGold);
    auto target = std::make_shared<engine::Texture>(engine::Texture{.width = 1280, .height = 720});
    // In the 1080-unit reference height the 720-unit screen, moved down by 30, leaves 210 units
    // above it and 150 below. The title ends 110 units from the top, which keeps 100 units between
    // them.
    Object* screen = ui::Node(canvas, "Screen", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -30}, {1280, 720});
    Surface(screen, "Video", target);
    Object* back = ui::Node(canvas, "Back", {0, 1}, {0, 1}, {0.5f, 0.5f}, {90, -80}, {110, 110});
    ui::Picture(back, ui::kWhite, "icons/back.png");

    // The panel fills the canvas and catches touches while it is shown. Nothing here hides it; it
    // is only handed to MenuBasic below.
    Object* loading = ui::Fill(canvas, "FakeLoading");
    ui::Picture(loading, ui::kNight)->catchesTouches = true;
    ui::Label(loading, "Text", "Carregando...", 52, ui::kGold);

    auto* player = scene.CreateRoot("Player")->Add<engine::DecodingVideoPlayer>();
    player->targetTexture = target;
    player->aspect = engine::VideoAspect::FitInside;
    player->isLooping = true;
    scene.CreateRoot("DownloadedVideo")->Add<DownloadedVideoScene>()->player = player;

    Object* exit = scene.CreateRoot("SceneExit");
    auto* basic = exit->Add<MenuBasic>();
    basic->fakeLoading = loading;
    // MobileBack and the on-screen back button share this one MenuBasic.
    exit->Add<MobileBack>()->menuBasic = basic;
    ui::Tappable(back)->onClick.Add([b = Handle<MenuBasic>(basic)] {
        if (b) b->ChangeScene();
    });
}
