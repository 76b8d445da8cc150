#pragma once
// A drawer that moves down out of the way and back up. Every drawer shares one `down` flag.
#include <array>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Color.h"

namespace engine {
class Button;
class RawImage;
class ScrollBar;
class Image;
}  // namespace engine

class DropDownAnimation : public engine::Component {
public:
    float startPosY = 0;
    engine::Handle<engine::Button> button;
    engine::Handle<engine::RawImage> downImg;
    engine::Handle<engine::RawImage> upImg;
    static inline bool down = false;

    void goDown();
    void goUp();
    void DownUpCheck();

protected:
    void OnStarted() override;

private:
    void MoveY(float y);
    void ShowHints(bool showDown);
};

// A scroll bar whose handle and track take the second colours when everything fits.
class ScrollBarControl : public engine::Component {
public:
    engine::Handle<engine::ScrollBar> scroll;
    engine::Handle<engine::Image> handleScroll;
    engine::Handle<engine::Image> bgScroll;
    std::array<engine::Color, 2> colorsHandle;
    std::array<engine::Color, 2> colorsBGScroll;

    void ChangeColorScroll();

protected:
    void OnCreated() override { ChangeColorScroll(); }
};
