// The "AR" scene: the camera's picture with the printed targets over it. Its own menu
// manager (with the AR flag) and its own media router take what the targets' content asks:
//   Lisboa   places a lantern that follows the picture, and shows a card about the trip
//   Bilbao   opens the look-around scene "Bilbao"
//   Maldivas downloads the reef video for the scene "UnderWater"
//   Velas    opens the candles scene
//   Roteiro  walks Toscana3D, Patagonia3D and a clip, one per find
//   Farol    plays the lighthouse video
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/ARScenes.h"
#include "app/MenuMedia.h"
#include "app/UiKit.h"
#include "ar/ARContent.h"
#include "ar/ARRouter.h"
#include "ar/BasicSystem.h"
#include "ar/CameraBackdrop.h"
#include "ar/ImageTarget.h"
#include "ar/ImageTracking.h"
#include "contact/OpenLink.h"
#include "engine/Camera.h"
#include "engine/DirectionalLight.h"
#include "engine/ImageDecoder.h"
#include "engine/Mesh.h"
#include "engine/Runtime.h"
#include "engine/WorldRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/VideoPlayer.h"
#include "media/VideoOrScene.h"
#include "shell/MenuBasic.h"
#include "shell/MenuManagment.h"
#include "shell/SceneUtilities.h"

namespace {

using engine::Color;
using engine::Handle;
using engine::Object;
using engine::Vec3;

// The printed pictures, decoded once per process: the scene is built again at every visit.
const engine::Texture& PictureOf(engine::Resources& resources, const std::string& name) {
    static std::map<std::string, engine::Texture> decoded;
    auto it = decoded.find(name);
    if (it == decoded.end()) {
        engine::Texture picture;
        if (auto bytes = resources.ReadText("ar/" + name + ".png"))
            if (auto result = engine::DecodeImage(*bytes)) picture = std::move(*result);
        it = decoded.emplace(name, std::move(picture)).first;
    }
    return it->second;
}

// The "point the camera" hint, shown only while no printed picture is in view, so that it
// never lies over a found picture and what stands on it.
class SearchHint : public engine::Component {
public:
    Handle<Object> hint;
    std::vector<Handle<ImageTarget>> targets;
    void OnFrame() override {
        const bool tracking = std::any_of(targets.begin(), targets.end(), [](const Handle<ImageTarget>& t) { return t && t->IsTracked(); });
        if (Object* h = hint.Get(); h != nullptr && h->IsActiveSelf() == tracking) {
            if (tracking) h->Deactivate();
            else h->Activate();
        }
    }
};

// A target object with its picture lying in its own x-z plane, 20 cm wide.
Object* AddTarget(engine::Scene& scene, const std::string& name) {
    Object* target = scene.CreateRoot(name);
    target->Add<ImageTarget>()->targetName = name;
    const engine::Texture& picture = PictureOf(engine::Runtime::Current().GetResources(), name);
    Object* print = target->CreateChild("Picture");
    const float width = 0.2f, height = picture.width > 0 ? width * picture.height / picture.width : 0.15f;
    print->localScale = {width, 1, height};
    auto* renderer = print->Add<engine::WorldRenderer>();
    renderer->mesh = engine::Mesh::Plane();
    renderer->material->SetTexture("_MainTex", picture);
    renderer->castShadows = false;
    return target;
}

void BuildLantern(Object& root) {
    auto part = [&](const std::string& name, std::shared_ptr<const engine::Mesh> mesh, Vec3 at, Vec3 size, uint32_t rgba) {
        Object* o = root.CreateChild(name);
        o->localPosition = at;
        o->localScale = size;
        auto* r = o->Add<engine::WorldRenderer>();
        r->mesh = std::move(mesh);
        r->material->color = Color::FromRgba32(rgba);
    };
    part("Base", engine::Mesh::Box(), {0, 0.01f, 0}, {0.08f, 0.02f, 0.08f}, 0x2B2B2BFF);
    part("Glass", engine::Mesh::Box(), {0, 0.07f, 0}, {0.06f, 0.1f, 0.06f}, 0xF4D58AFF);
    part("Light", engine::Mesh::Sphere(12, 24), {0, 0.07f, 0}, {0.035f, 0.035f, 0.035f}, 0xFFF2C0FF);
    part("Roof", engine::Mesh::Box(), {0, 0.13f, 0}, {0.09f, 0.02f, 0.09f}, 0x2B2B2BFF);
    root.Add<AR_Object>();
}

}  // namespace

void BuildARScene(engine::Scene& scene) {
    // The kit comes first, so targets are placed before their content looks at them.
    auto* kit = scene.CreateRoot("ImageTracking")->Add<ImageTracking>();
    Object* eye = scene.CreateRoot("ARCamera");
    eye->tag = "MainCamera";
    auto* camera = eye->Add<engine::Camera>();
    camera->nearClip = 0.02f;
    camera->farClip = 100;
    camera->clearColor = Color::FromRgba32(0x101418FF);
    kit->arCamera = eye;
    eye->Add<CamFog>();  // a camera's picture is never fogged, even after a foggy 3D scene
    scene.CreateRoot("CameraBackdrop")->Add<CameraBackdrop>()->camera = camera;
    Object* sun = scene.CreateRoot("Sun");
    sun->localRotation = engine::Quat::FromEuler({50, -30, 0});
    sun->Add<engine::DirectionalLight>();
    scene.CreateRoot("Input")->Add<engine::UiInput>();

    Object* canvas = ui::ScreenCanvas(scene, {1080, 1920});
    auto* manager = canvas->Add<MenuManagment>();
    manager->AR = true;
    manager->openLink = scene.CreateRoot("Links")->Add<OpenLink>();

    Object* hint = ui::Node(canvas, "Hint", {0, 0}, {1, 0}, {0.5f, 0}, {0, 60}, {-80, 140});
    ui::Picture(hint, ui::kShade);
    ui::Label(hint, "Text", "Aponte a câmera para uma imagem Velunor", 40);
    Object* notice = ui::Node(canvas, "CameraNotice", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-80, 220});
    notice->Deactivate();
    ui::Picture(notice, ui::kPanel);
    ui::Label(notice, "Text", "Câmera indisponível: as imagens não podem ser reconhecidas agora", 40, ui::kGold);
    kit->notice = notice;

    // In the top corner, clear of the picture and what stands on it.
    Object* card = ui::Node(canvas, "InfoLisboa", {1, 1}, {1, 1}, {1, 1}, {-30, -30}, {560, 240});
    card->Deactivate();
    ui::Picture(card, ui::kPanel);
    ui::Label(card, "Text", "Lisboa: um entardecer no Tejo, com jantar no Chiado", 36, ui::kGold);

    // The router and its covers, over the rest of the canvas.
    // A video plays in place over the camera's picture, under the covers.
    VideoOrScene* router = AddMediaRouter(canvas);
    router->AR = true;
    BuildMenuMedia(*router, nullptr);
    manager->VideoOrScene = router;

    Object* exitObject = scene.CreateRoot("SceneExit");
    auto* exit = exitObject->Add<MenuBasic>();
    exit->ARScene = true;
    exitObject->Add<MobileBack>()->menuBasic = exit;
    Object* back = ui::Node(canvas, "Back", {0, 1}, {0, 1}, {0, 1}, {30, -30}, {260, 110});
    ui::Picture(back, ui::kNight);
    ui::Label(back, "Caption", "VOLTAR", 44, ui::kGold);
    Handle<MenuBasic> e = exit;
    ui::Tappable(back)->onClick.Add([e] { if (e) e->ChangeScene(); });

    // --- the targets ---
    Object* lisboa = AddTarget(scene, "Lisboa");
    lisboa->Add<AR_ObjectController>()->objectTemplate = BuildLantern;
    auto* lisboaCard = lisboa->Add<RedirectAR>();
    lisboaCard->ObjectToActivate = card;
    lisboaCard->LinkToPop = "https://calvora.example/viagens/lisboa";

    AddTarget(scene, "Bilbao")->Add<RedirectAR>()->SceneToLoad = "Bilbao";

    auto* reef = AddTarget(scene, "Maldivas")->Add<RedirectAR>();
    reef->videoToDownload = "maldivas_love.mp4";
    reef->SceneToLoad = "UnderWater";

    AddTarget(scene, "Velas")->Add<ARScene>()->sceneName = "Velas";

    auto* tour = AddTarget(scene, "Roteiro")->Add<RedirectAR_Random>();
    tour->ScenesToLoad = {"Toscana3D", "Patagonia3D"};
    tour->VideoToActivate = engine::VideoClip{.name = "roteiro", .duration = 20};

    auto* lighthouse = AddTarget(scene, "Farol")->Add<ARVideoPlay>();
    lighthouse->videoName = "farol.mp4";
    lighthouse->linkInfo = "https://calvora.example/viagens/farol";

    auto* searching = canvas->Add<SearchHint>();
    searching->hint = hint;
    std::vector<ImageTarget*> targets;
    scene.FindAll(targets);
    for (ImageTarget* target : targets) searching->targets.emplace_back(target);
}

void AddARButton(engine::Object* area) {
    Object* button = ui::Node(area, "ARButton", {1, 0}, {1, 0}, {1, 0}, {-40, 200}, {180, 180});
    ui::Picture(button, ui::kGold);
    ui::Label(button, "Caption", "AR", 64, ui::kNight);
    ui::Tappable(button)->onClick.Add([] { ARRouter::Current().OpenAR(); });
    // Shown from the day the AR targets were first printed.
    button->Deactivate();
    area->Add<CheckDate>()->button_AR = button;
}
