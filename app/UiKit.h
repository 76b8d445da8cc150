#pragma once
// Object* bar = ui::Node(canvas, "Header", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 160});
// ui::Label(bar, "Title", "VELUNOR", 56);
//
// Small helpers for the scenes built in code: a UI object with its rectangle, and the usual
// elements on it. Sizes are in canvas units of the 1080 x 1920 reference screen.
#include <string>

#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Color.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiScaler.h"

namespace ui {

using engine::Color;
using engine::Object;
using engine::Vec2;

inline const Color kNight = Color::FromRgba32(0x0B1A2EFF);
inline const Color kPanel = Color::FromRgba32(0x13263FFF);   // opaque: no text of the menu below shows through
inline const Color kGold = Color::FromRgba32(0xC9A35BFF);
inline const Color kWhite = Color::FromRgba32(0xFFFFFFFF);
inline const Color kShade = Color::FromRgba32(0x000000A0);
inline const Color kBlack = Color::FromRgba32(0x000000FF);

inline Object* Node(Object* parent, std::string name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position,
                    Vec2 sizeDelta) {
    Object* o = parent->CreateChild(std::move(name));
    auto* rect = o->Add<engine::UiRect>();
    rect->anchorMin = anchorMin;
    rect->anchorMax = anchorMax;
    rect->pivot = pivot;
    rect->sizeDelta = sizeDelta;
    rect->SetAnchoredPosition(position);
    return o;
}

// Fills the parent, with margins: left, bottom, right, top.
inline Object* Fill(Object* parent, std::string name, float l = 0, float b = 0, float r = 0, float t = 0) {
    return Node(parent, std::move(name), {0, 0}, {1, 1}, {0.5f, 0.5f}, {(l - r) / 2, (b - t) / 2}, {-(l + r), -(b + t)});
}

inline engine::Image* Picture(Object* o, Color color, std::string sprite = {}) {
    auto* image = o->Add<engine::Image>();
    image->color = color;
    image->sprite.path = std::move(sprite);
    return image;
}

inline engine::Text* Label(Object* parent, std::string name, std::string text, float size, Color color = kWhite) {
    Object* o = Fill(parent, std::move(name));
    auto* label = o->Add<engine::Text>();
    label->text = std::move(text);
    label->fontSize = size;
    label->color = color;
    return label;
}

inline engine::Button* Tappable(Object* o) { return o->Add<engine::Button>(); }

// A screen canvas "Canvas" scaled from its reference screen: {1080, 1920} in portrait,
// {1920, 1080} for the scenes shown in landscape.
inline Object* ScreenCanvas(engine::Scene& scene, Vec2 reference) {
    Object* canvas = scene.CreateRoot("Canvas");
    canvas->Add<engine::Canvas>();
    canvas->Add<engine::UiRect>();
    auto* scaler = canvas->Add<engine::UiScaler>();
    scaler->mode = engine::UiScaleMode::ScaleWithScreen;
    scaler->referenceResolution = reference;
    return canvas;
}

}  // namespace ui
