// The 3D scenes: two to look around in, a model viewer and a room of candles. Each has a
// camera, a sun, a canvas with its way back ("VOLTAR" and the back key), the loading cover
// that goes a second after the start, and what its components need.
//
// Sections: shared pieces, look-around scenes, model viewer, candles, build list.
#include <cmath>
#include <string>

#include "app/ARScenes.h"
#include "app/UiKit.h"
#include "ar/ARContent.h"
#include "ar/BasicSystem.h"
#include "ar/Candles.h"
#include "ar/DragCam.h"
#include "ar/PointerArea.h"
#include "engine/Camera.h"
#include "engine/DirectionalLight.h"
#include "engine/Mesh.h"
#include "engine/Physics.h"
#include "engine/Runtime.h"
#include "engine/WorldRenderer.h"
#include "engine/WorldSprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiInput.h"
#include "motion/FadeinImage.h"
#include "shell/MenuBasic.h"

namespace {

using engine::Color;
using engine::Handle;
using engine::Object;
using engine::Quat;
using engine::Vec3;

// --- shared pieces ---

struct Stage {
    // What AddStage makes and a scene builder then adds to. These are plain pointers for use
    // during building; callbacks take handles instead.
    Object* canvas = nullptr;
    Object* eye = nullptr;
    engine::Camera* camera = nullptr;
    Object* sun = nullptr;
};

Object* Shape(Object* parent, engine::Scene& scene, const std::string& name, std::shared_ptr<const engine::Mesh> mesh,
              Vec3 at, Vec3 size, uint32_t rgba) {
    // With a parent, position and scale are relative to it; without one the shape becomes a root
    // of the scene.
    Object* o = parent != nullptr ? parent->CreateChild(name) : scene.CreateRoot(name);
    o->localPosition = at;
    o->localScale = size;
    auto* renderer = o->Add<engine::WorldRenderer>();
    renderer->mesh = std::move(mesh);
    renderer->material->color = Color::FromRgba32(rgba);
    return o;
}

Object* Box(engine::Scene& s, const std::string& name, Vec3 at, Vec3 size, uint32_t rgba, Object* parent = nullptr) {
    return Shape(parent, s, name, engine::Mesh::Box(), at, size, rgba);
}
Object* Ball(engine::Scene& s, const std::string& name, Vec3 at, float diameter, uint32_t rgba, Object* parent = nullptr) {
    return Shape(parent, s, name, engine::Mesh::Sphere(16, 32), at, {diameter, diameter, diameter}, rgba);
}

// Camera, sun, input, canvas, the scene exit with its back button and the loading cover.
Stage AddStage(engine::Scene& scene, Vec3 eyeAt, float fieldOfView, uint32_t sky) {
    Stage st;
    scene.CreateRoot("Input")->Add<engine::UiInput>();
    st.eye = scene.CreateRoot("MainCamera");
    st.eye->tag = "MainCamera";
    st.eye->localPosition = eyeAt;
    st.camera = st.eye->Add<engine::Camera>();
    st.camera->fieldOfView = fieldOfView;
    st.camera->clearColor = Color::FromRgba32(sky);
    st.eye->Add<CameraFocusController>();
    st.sun = scene.CreateRoot("Sun");
    st.sun->localRotation = Quat::FromEuler({50, -30, 0});
    st.sun->Add<engine::DirectionalLight>();

    st.canvas = ui::ScreenCanvas(scene, {1920, 1080});  // these scenes are shown in landscape

    // AddExitButtonAndCover finds this object by its name. The back key and the "VOLTAR" button
    // share the one MenuBasic on it, so both leave the scene the same way.
    Object* exitObject = scene.CreateRoot("SceneExit");
    auto* exit = exitObject->Add<MenuBasic>();
    exitObject->Add<MobileBack>()->menuBasic = exit;
    return st;
}

// Laid on top of everything else in the canvas, so call it last.
void AddExitButtonAndCover(engine::Scene& scene, Stage& st) {
    // Relies on AddStage having run on this scene, since that is where "SceneExit" is made.
    auto* exit = scene.FindPath("SceneExit")->Find<MenuBasic>();
    Object* back = ui::Node(st.canvas, "Back", {0, 1}, {0, 1}, {0, 1}, {30, -30}, {260, 110});
    ui::Picture(back, ui::kNight);
    ui::Label(back, "Caption", "VOLTAR", 44, ui::kGold);
    Handle<MenuBasic> e = exit;
    ui::Tappable(back)->onClick.Add([e] { if (e) e->ChangeScene(); });

    // Added after the back button so that it covers that too, and it catches touches so that none
    // reach the scene while it is up. MenuBasic gets it below as its loading cover.
    Object* cover = ui::Fill(st.canvas, "FakeLoading");
    ui::Picture(cover, ui::kNight)->catchesTouches = true;
    ui::Label(cover, "Text", "Carregando...", 56, ui::kGold);
    exit->fakeLoading = cover;
}

// --- look-around scenes ---

// Standing in a ring of columns and lanterns; dragging anywhere looks around.
void BuildLookAround(engine::Scene& scene, const std::string& name, bool bilbao, uint32_t sky, uint32_t stone) {
    Stage st = AddStage(scene, {0, 1.6f, 0}, 60, sky);
    Object* place = scene.CreateRoot(name);
    // A slab 0.1 thick centred at -0.05, so its upper face is at height 0, where the columns stand
    // and from where the eye's 1.6 is measured.
    Box(scene, "Ground", {0, -0.05f, 0}, {60, 0.1f, 60}, 0x3B4A3AFF, place);
    for (int i = 0; i < 12; ++i) {
        // Twelve equal steps of a full turn, 30 degrees apart on a circle of radius 12: column 0
        // is at z = 12 straight ahead, column 3 at x = 12.
        const float a = static_cast<float>(i) / 12 * 6.2831853f;
        const Vec3 at{std::sin(a) * 12, 0, std::cos(a) * 12};
        // A column of 6 centred at height 3 runs from 0 to 6. The lantern, centred at 6.8 with a
        // radius of 0.55, starts at 6.25 and so floats just above it.
        Box(scene, "Column" + std::to_string(i), at + Vec3{0, 3, 0}, {1.2f, 6, 1.2f}, stone, place);
        Ball(scene, "Lantern" + std::to_string(i), at + Vec3{0, 6.8f, 0}, 1.1f, 0xE8C070FF, place);
    }
    Box(scene, "Gate", {0, 4, 18}, {8, 8, 1}, 0xC9A35BFF, place);

    auto* look = st.eye->Add<DragCam>();
    look->full_view = true;
    look->dragSpeed = 8;  // a drag across the screen turns the view by about 100 degrees
    look->bilbao = bilbao;
    look->orientation = true;
    // Fills the canvas and is made before the hint and the back button, so that the button stays
    // on top and can be tapped.
    Object* area = ui::Fill(st.canvas, "DragArea");
    auto* pointer = area->Add<PointerArea>();
    Handle<DragCam> h = look;
    pointer->onPointerDown.Add([h] { if (h) h->Drag_On(); });
    pointer->onPointerUp.Add([h] { if (h) h->Drag_Off(); });
    Object* hint = ui::Node(st.canvas, "TouchHelp", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 60}, {900, 110});
    ui::Picture(hint, ui::kShade);
    ui::Label(hint, "Text", "Arraste para olhar ao redor", 44);
    look->touchHelp = hint;
    // The flag does two things: it is passed on to the camera's drag component, and it adds the
    // fog here.
    if (bilbao) st.eye->Add<CamFog>();
    AddExitButtonAndCover(scene, st);
}

// --- model viewer ---

// A slider along the bottom of a row, with a knob that shows its value.
class SliderKnob : public engine::Component {
public:
    Handle<engine::Slider> slider;
    Handle<engine::UiRect> knob;

protected:
    // Moves both anchors to the slider's value, taken as a fraction of the track: 0.5 puts the
    // knob in the middle. Reading it each frame also picks up values set without a notification.
    void OnFrame() override {
        if (!slider || !knob) return;
        const float v = slider->Value();
        knob->anchorMin = {v, 0.5f};
        knob->anchorMax = {v, 0.5f};
    }
};

engine::Slider* AddSlider(Object* panel, const std::string& name, const std::string& caption, float y) {
    Object* row = ui::Node(panel, name, {0, 1}, {1, 1}, {0.5f, 1}, {0, y}, {-40, 120});
    ui::Label(ui::Node(row, "Caption", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {20, 0}, {200, 80}), "Text", caption, 34);
    // The offset of 110 and the 260 taken off the width leave 240 free on the left and 20 on the
    // right. In a row of 580 the track runs from 240 to 560, clear of the caption, which ends at
    // 220.
    Object* track = ui::Node(row, "Track", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {110, 0}, {-260, 24});
    ui::Picture(track, ui::kGold);
    auto* slider = track->Add<engine::Slider>();
    Object* knob = ui::Node(track, "Knob", {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {44, 44});
    ui::Picture(knob, ui::kWhite);
    auto* follow = track->Add<SliderKnob>();
    follow->slider = slider;
    follow->knob = knob->Find<engine::UiRect>();
    return slider;
}

void BuildToscana(engine::Scene& scene) {
    // Laid out where the viewer's sliders put the model: x from 360 to 460, at (., 170, -100).
    Stage st = AddStage(scene, {410, 230, -330}, 45, 0x9CB8D8FF);
    // The eye stands 60 above the model and 230 in front of it, so it is pitched down to bring the
    // model into view.
    st.eye->localRotation = Quat::AngleAxis(12, {1, 0, 0});
    Object* map = scene.CreateRoot("Toscana3D");
    // x = 410 is the middle of the range from 360 to 460, which matches the move slider's start at
    // 0.5. Change the two together, or the model jumps at the first touch of the slider.
    map->localPosition = {410, 170, -100};
    Box(scene, "Land", {0, 0, 0}, {160, 6, 110}, 0x7E9A4EFF, map);
    for (int i = 0; i < 9; ++i) {
        // Three by three: i % 3 gives x of -60, -5 or 50, and the whole-number i / 3 gives z of
        // -35, 0 or 35. Vineyard 7 stands at {-5, 35}. The land's top is at 3, and a height of 4
        // centred at 5 rests on it.
        const float x = -60 + (i % 3) * 55.0f, z = -35 + (i / 3) * 35.0f;
        Box(scene, "Vineyard" + std::to_string(i), {x, 5, z}, {40, 4, 22}, 0x4F6B2EFF, map);
    }
    Box(scene, "Tower", {50, 30, 30}, {14, 54, 14}, 0xC8A27AFF, map);
    Ball(scene, "Cypress", {-55, 25, 40}, 16, 0x2E4A26FF, map);

    auto* viewer = scene.CreateRoot("Viewer")->Add<BasicSystem>();
    viewer->cam = st.camera;
    viewer->dayLight = st.sun;
    viewer->mapObj = map;
    Object* panel = ui::Node(st.canvas, "Panel", {1, 0}, {1, 1}, {1, 0.5f}, {0, 0}, {620, 0});
    // Catches touches so that a finger on the panel beside a slider does not reach what lies
    // behind.
    ui::Picture(panel, ui::kPanel)->catchesTouches = true;
    viewer->rotateObjSlider = AddSlider(panel, "Rotate", "GIRAR", -170);
    viewer->moveObjSlider = AddSlider(panel, "Move", "MOVER", -300);
    viewer->dayLightSlider = AddSlider(panel, "Sun", "SOL", -430);
    viewer->zoomSlider = AddSlider(panel, "Zoom", "ZOOM", -560);
    // Set without notifying and before the handlers are attached, so building the scene does not
    // move the model or the camera.
    viewer->zoomSlider->SetValueWithoutNotify(0.5f);
    viewer->moveObjSlider->SetValueWithoutNotify(0.5f);
    Handle<BasicSystem> v = viewer;
    // The value passed in is ignored, because the viewer has the sliders themselves.
    viewer->rotateObjSlider->onValueChanged.Add([v](float) { if (v) v->RotateObj(); });
    viewer->moveObjSlider->onValueChanged.Add([v](float) { if (v) v->MoveObj(); });
    viewer->dayLightSlider->onValueChanged.Add([v](float) { if (v) v->RotateLight(); });
    viewer->zoomSlider->onValueChanged.Add([v](float) { if (v) v->Zoom(); });
    Object* shadows = ui::Node(panel, "Shadows", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 60}, {560, 120});
    ui::Picture(shadows, ui::kGold);
    // The viewer keeps this label so that the caption can change along with the shadows.
    viewer->texButton = ui::Label(shadows, "Caption", "DESATIVAR SOMBRA REAL", 34, ui::kNight);
    ui::Tappable(shadows)->onClick.Add([v] { if (v) v->ButtonEnabledLight(); });
    AddExitButtonAndCover(scene, st);
}

// --- candles ---

void BuildVelas(engine::Scene& scene) {
    Stage st = AddStage(scene, {0, 1.2f, -3}, 55, 0x0A0A12FF);
    st.sun->Find<engine::DirectionalLight>()->intensity = 0.25f;
    st.eye->Add<InteractionCamera>();
    Object* room = scene.CreateRoot("Velas");
    Box(scene, "Altar", {0, 0.4f, 0}, {4, 0.8f, 1.2f}, 0x3A2A20FF, room);
    // Made before the walls, since the loop adds each wall's fading picture to its list.
    auto* fader = scene.CreateRoot("ImageFader")->Add<ImageFader>();
    // The walls brighten a step with each candle lit.
    for (int i = 0; i < 2; ++i) {
        Object* wall = scene.CreateRoot(i == 0 ? "WallGlowLeft" : "WallGlowRight");
        wall->localPosition = {i == 0 ? -2.5f : 2.5f, 1.5f, 1.5f};
        wall->localScale = {2, 3, 1};
        wall->Add<engine::WorldSprite>()->color = Color::FromRgba32(0x402818FF);
        fader->images.push_back(wall->Add<FadeinImage>());
    }
    for (int i = 0; i < 5; ++i) {
        // Five candles from -1.6 to 1.6, 0.8 apart, on an altar that reaches from -2 to 2. The
        // altar's top is at 0.8, and a candle of 0.5 centred at 1.05 stands right on it.
        const float x = -1.6f + i * 0.8f;
        Object* candle = Box(scene, "Candle" + std::to_string(i), {x, 1.05f, 0}, {0.18f, 0.5f, 0.18f}, 0xF2E8D0FF);
        candle->tag = "Candle";
        candle->Add<engine::BoxCollider>()->size = {1.6f, 1.4f, 1.6f};  // easier to touch than the wax
        // A child of the candle, so the candle's scale applies: 0.7 becomes 0.35 above its centre,
        // at height 1.4, just over the wax, which ends at 1.3.
        Object* flame = Ball(scene, "Fire", {0, 0.7f, 0}, 0.5f, 0xFFB040FF, candle);
        // Replaces the even size from Ball to make up for the candle's narrow shape: 0.6 * 0.18 is
        // about 0.11 wide and 0.5 * 0.5 is 0.25 tall, an upright flame.
        flame->localScale = {0.6f, 0.5f, 0.6f};
        // Candles start unlit; the Candle component gets the hidden flame to show.
        flame->Deactivate();
        candle->Add<Candle>()->fire = flame;
    }
    Object* hint = ui::Node(st.canvas, "Hint", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 60}, {900, 110});
    ui::Picture(hint, ui::kShade);
    ui::Label(hint, "Text", "Toque numa vela para acendê-la", 44);
    AddExitButtonAndCover(scene, st);
}

}  // namespace

void BuildBilbaoScene(engine::Scene& scene) { BuildLookAround(scene, "Bilbao", true, 0x8FA8C0FF, 0xB8A890FF); }
void BuildPatagoniaScene(engine::Scene& scene) { BuildLookAround(scene, "Patagonia3D", false, 0xA8C8E8FF, 0x8898A8FF); }
void BuildToscanaScene(engine::Scene& scene) { BuildToscana(scene); }
void BuildVelasScene(engine::Scene& scene) { BuildVelas(scene); }

// RegisterScenes calls this last, so these scenes follow the menu and video scenes in the build
// list. Inserting one in the middle shifts the index of those after it.
void RegisterARScenes(engine::SceneManager& scenes) {
    scenes.AddToBuildList("AR", BuildARScene);
    scenes.AddToBuildList("Bilbao", BuildBilbaoScene);
    scenes.AddToBuildList("Patagonia3D", BuildPatagoniaScene);
    scenes.AddToBuildList("Toscana3D", BuildToscanaScene);
    scenes.AddToBuildList("Velas", BuildVelasScene);
}
