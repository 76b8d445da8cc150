#pragma once
// std::string error;
// auto shell = desktop::DesktopShell::Open(runtime, {.windowScale = 0.5f}, error);
// while (!shell->IsCloseRequested()) runtime.Frame();     // the shell draws in frame step 10
// shell->SaveScreenshot("menu.png", 1, error);
//
// The desktop window: an SDL2 window with an OpenGL 3.3 core context that shows the runtime's
// screen as a phone would (1080 x 1920 at a scale that fits the desktop; it turns with the
// display), draws every frame, and feeds the mouse and keys back as touches and the back key.
// Hidden, it draws offscreen for screenshots (`--headless --render`). While open it is the
// runtime's text measurer, share sheet (the clipboard) and link opener, and a shown window
// plays the audio sources' sounds.
//
// Keys: Escape or Backspace, the back key; Shift held while dragging, a second touch mirrored
// around the centre (pinch and turn); Ctrl+R turns the device; F12 saves a screenshot into the
// data folder. While an input field is being edited (tapped), typing goes into it: Backspace
// deletes a character, Enter or Escape ends the editing, Ctrl+V pastes.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "desktop/DesktopAudio.h"
#include "desktop/FontSet.h"
#include "desktop/Renderer.h"
#include "desktop/WindowInput.h"

struct SDL_Window;
union SDL_Event;

namespace engine {
class InputField;
class Runtime;
}

namespace desktop {

struct ShellOptions {
    bool visible = true;
    float windowScale = 0.5f;   // window points per screen pixel
    bool vsync = true;
    bool audio = true;          // a shown window plays sound when the machine has a device
};

// The text without its last UTF-8 character.
std::string WithoutLastCharacter(std::string text);

class DesktopShell {
public:
    static std::unique_ptr<DesktopShell> Open(engine::Runtime& runtime, const ShellOptions& options, std::string& error);
    ~DesktopShell();
    DesktopShell(const DesktopShell&) = delete;
    DesktopShell& operator=(const DesktopShell&) = delete;

    // Frame step 10: turns the window with the display, draws, shows the frame, then reads
    // the window's events for the next frame.
    void Draw();
    bool IsCloseRequested() const { return closeRequested_; }

    // The frame last drawn, RGBA rows top first, at the screen's pixel size.
    std::vector<uint8_t> Capture(int& width, int& height);
    bool SaveScreenshot(const std::filesystem::path& file, float scale, std::string& error);

    const FrameStats& Stats() const { return renderer_->Stats(); }
    const DesktopAudio& GetAudio() const { return *audio_; }
    Renderer& GetRenderer() { return *renderer_; }
    SDL_Window* GetWindow() const { return window_; }
    uint32_t WindowId() const;
    // Where a screen pixel (y up) lies in the window (points, y down), for tests that click.
    engine::Vec2 ToWindow(engine::Vec2 screenPixel) const;
    // Whether swapping waits for the display's refresh, so the loop need not pace itself.
    bool HasVsync() const { return vsync_; }

private:
    DesktopShell(engine::Runtime& runtime, const ShellOptions& options) : runtime_(runtime), options_(options) {}
    void PumpEvents();
    void Handle(const SDL_Event& event);
    void Turn();
    Letterbox View() const;
    engine::InputField* FocusedField() const;

    engine::Runtime& runtime_;
    ShellOptions options_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<FontSet> fonts_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<DesktopAudio> audio_;
    WindowInput input_;
    bool closeRequested_ = false;
    bool vsync_ = false;
    int screenshots_ = 0;
};

}  // namespace desktop
