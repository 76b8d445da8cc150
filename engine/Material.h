#pragma once
// auto material = std::make_shared<Material>(); material->SetTextureOffset("_MainTex", {0.5f, 0});
//
// A material: a colour and named textures, each drawn with an offset in texture widths and
// heights. The desktop shell draws the "_MainTex" texture tinted by the colour. Data only;
// several renderers may share one material.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/Texture.h"
#include "engine/ui/Color.h"

namespace engine {

class Material {
public:
    struct Slot {
        std::string name;
        Texture texture;
        Vec2 offset;
    };

    Color color;

    void SetTexture(std::string_view name, Texture texture) { SlotFor(name).texture = std::move(texture); }
    void SetTextureOffset(std::string_view name, Vec2 offset) { SlotFor(name).offset = offset; }
    // Zero for a name that has never been set.
    Vec2 TextureOffset(std::string_view name) const {
        for (const Slot& s : slots_)
            if (s.name == name) return s.offset;
        return {};
    }
    const std::vector<Slot>& Slots() const { return slots_; }
    // The slot of that name, or null.
    const Slot* FindSlot(std::string_view name) const {
        for (const Slot& s : slots_)
            if (s.name == name) return &s;
        return nullptr;
    }

private:
    Slot& SlotFor(std::string_view name) {
        for (Slot& s : slots_)
            if (s.name == name) return s;
        return slots_.emplace_back(Slot{std::string(name), {}, {}});
    }
    std::vector<Slot> slots_;
};

}  // namespace engine
