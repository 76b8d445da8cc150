/*
 * Builds the video layer of a scene in two steps around one VideoOrScene. The first step creates
 * the router's object with its full-size children, which start inactive; the second hangs a
 * player, a progress panel and a close control on the same object. Player and surface meet in one
 * shared render texture, so neither has to know the other. The second step reads the surface made
 * by the first, and the controls it adds come after the covers among the siblings and so lie above
 * them.
 */
#include "app/MenuMedia.h"

#include <memory>
#include <string>

#include "app/UiKit.h"
#include "engine/Runtime.h"
#include "engine/Texture.h"
#include "engine/ui/RawImage.h"
#include "engine/video/DecodingVideoPlayer.h"
#include "media/ProgressBar.h"
#include "media/SafeArea.h"
#include "media/VideoOrScene.h"

namespace {

using engine::Handle;
using engine::Object;

// The close control shows while a video plays or is on its way, unless the download panel,
// with its own stop control, is up.
class CloseWhilePlaying : public engine::Component {
public:
    // Set after the component is added. A frame that finds router or button empty does nothing,
    // while an empty downloadPanel counts as no download.
    Handle<VideoOrScene> router;
    Handle<Object> button;
    Handle<Object> downloadPanel;

protected:
    void OnFrame() override {
        Object* b = button.Get();
        VideoOrScene* r = router.Get();
        if (b == nullptr || r == nullptr) return;
        const bool downloading = downloadPanel && downloadPanel->IsActiveSelf();
        const bool wanted = r->playingVideo && !downloading;
        // Writes the flag on a change alone, so a steady state costs one comparison per frame.
        if (wanted != b->IsActiveSelf()) b->SetActiveFlag(wanted);
    }
};

// Builds the panel inactive and puts the ProgressBar on the panel itself, so the GetObject() of
// the result is the panel whose active flag tells CloseWhilePlaying that a download is up.
ProgressBar* AddProgressPanel(Object* parent, VideoOrScene& router) {
    Object* panel = ui::Node(parent, "DownloadProgress", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {860, 420});
    panel->Deactivate();
    ui::Picture(panel, ui::kNight)->catchesTouches = true;
    ui::Label(ui::Node(panel, "Title", {0, 1}, {1, 1}, {0.5f, 1}, {0, -30}, {-60, 70}), "Text", "Baixando o vídeo", 44, ui::kGold);
    Object* track = ui::Node(panel, "Track", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 20}, {-120, 48});
    ui::Picture(track, ui::kPanel);
    auto* fill = ui::Picture(ui::Fill(track, "Fill"), ui::kGold);
    fill->filled = true;
    // Starts empty, in step with the "0%" of the text below.
    fill->SetFill(0);
    auto* percent = ui::Label(ui::Node(panel, "Percent", {0, 0.5f}, {1, 0.5f}, {0.5f, 1}, {0, -20}, {-60, 60}), "Text", "0%", 40);
    Object* stop = ui::Node(panel, "Stop", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 30}, {360, 100});
    ui::Picture(stop, ui::kGold);
    ui::Label(stop, "Caption", "PARAR", 40, ui::kNight);
    // Holds a handle by value and tests it on each press, since the lambda outlives this call and
    // its reference.
    ui::Tappable(stop)->onClick.Add([r = Handle<VideoOrScene>(&router)] {
        if (r) r->StopDownload();
    });
    auto* bar = panel->Add<ProgressBar>();
    bar->panelObject = panel;
    bar->barUI = fill;
    bar->textUI = percent;
    return bar;
}

}  // namespace

VideoOrScene* AddMediaRouter(Object* canvas) {
    Object* routerObject = ui::Fill(canvas, "MediaRouter");
    auto* router = routerObject->Add<VideoOrScene>();
    // An empty text leaves the label out, as for the two plain black covers.
    auto cover = [&](const std::string& name, const std::string& text) {
        Object* o = ui::Fill(routerObject, name);
        o->Deactivate();
        ui::Picture(o, ui::kBlack)->catchesTouches = true;
        if (!text.empty()) ui::Label(o, "Text", text, 44, ui::kGold);
        return o;
    };
    router->blackbgImage = cover("BlackBackground", "");
    Object* surface = ui::Fill(routerObject, "VideoSurface");
    surface->Deactivate();
    router->rawImage = surface->Add<engine::RawImage>();
    router->Blackout = cover("Blackout", "");
    router->audioInfo = cover("AudioInfo", "Ative o som para a melhor experiência");
    router->rotateInfo = cover("RotateInfo", "Gire o celular para a horizontal");
    router->fakeLoading = cover("Loading", "Carregando...");
    return router;
}

void BuildMenuMedia(VideoOrScene& router, Object* mediaButton) {
    engine::Runtime& rt = engine::Runtime::Current();
    Object& routerObject = router.GetObject();
    routerObject.Add<SafeArea>();

    // The in-place video: the player fills a landscape render texture that the surface shows.
    router.renderTexture = std::make_shared<engine::Texture>(engine::Texture{.width = 1920, .height = 1080});
    auto* player = routerObject.Add<engine::DecodingVideoPlayer>();
    player->targetTexture = router.renderTexture;
    router.videoPlayer = player;
    if (engine::RawImage* surface = router.rawImage.Get()) surface->texture = router.renderTexture;
    // The packed clips are the shipped videos, by file name without ".mp4".
    for (const std::string& path : rt.GetResources().List("videos")) {
        // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is taken as
        // the file name.
        const std::string file = path.substr(path.rfind('/') + 1);
        // "videos/coast.mp4" yields "coast"; the length test drops a file called just ".mp4",
        // which would give an empty name.
        if (file.size() > 4 && file.ends_with(".mp4")) router.videos.push_back({.name = file.substr(0, file.size() - 4)});
    }

    ProgressBar* bar = AddProgressPanel(&routerObject, router);
    router.progressBar = bar;

    Object* close = ui::Node(&routerObject, "CloseVideo", {1, 1}, {1, 1}, {0.5f, 0.5f}, {-80, -80}, {110, 110});
    close->Deactivate();
    ui::Picture(close, ui::kNight);
    ui::Label(close, "X", "X", 52, ui::kGold);
    ui::Tappable(close)->onClick.Add([r = Handle<VideoOrScene>(&router)] {
        if (r) r->StopVideo();
    });
    auto* closer = routerObject.Add<CloseWhilePlaying>();
    closer->router = &router;
    closer->button = close;
    closer->downloadPanel = &bar->GetObject();

    // A null mediaButton and an object without a Button both leave press null; the rest of the
    // video parts are built all the same.
    if (auto* press = mediaButton != nullptr ? mediaButton->Find<engine::Button>() : nullptr)
        press->onClick.Add([r = Handle<VideoOrScene>(&router)] {
            if (r) r->Play();
        });
}
