/*
 * Runs the runtime inside an SDL window with an OpenGL context. Opening builds fonts, window,
 * context, renderer and audio in that order, and only then hooks itself into the runtime. From
 * there the runtime's draw hook drives everything: each call syncs the sound, adjusts the window
 * to the orientation, draws, and finally reads the window's events and passes them on as touches,
 * keys or text. Closing undoes the hooks first and then releases the graphics from the renderer
 * outwards.
 */
#include "desktop/DesktopShell.h"

#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <link.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "desktop/DesktopServices.h"
#include "desktop/Picture.h"
#include "desktop/WindowTurn.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/InputField.h"

namespace desktop {
namespace {

// SDL unloads the GL library with the last window, and with it the driver that Mesa loaded.
// The driver stays instead, for the process's life: a later window need not load it again,
// and what the driver keeps until exit is still reported under its own name (the sanitizer
// suppressions name these libraries).
void KeepGraphicsDriverLoaded() {
    std::vector<std::string> drivers;
    // The walk only gathers names; the loader is asked to act on them after it has ended.
    // Returning 0 lets the walk go on to the next library.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const char* name = info->dlpi_name;
            if (name != nullptr && (std::strstr(name, "_dri.so") != nullptr || std::strstr(name, "libgallium") != nullptr ||
                                    std::strstr(name, "libGLX_mesa") != nullptr))
                static_cast<std::vector<std::string>*>(out)->push_back(name);
            return 0;
        },
        &drivers);
    // RTLD_NOLOAD loads nothing new; together with RTLD_NODELETE it marks a library that is
    // already present as one to keep.
    for (const std::string& driver : drivers) dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace

std::unique_ptr<DesktopShell> DesktopShell::Open(engine::Runtime& runtime, const ShellOptions& options, std::string& error) {
    // Each early return below destroys this partly built shell, and the destructor tests the
    // renderer, context and window before it releases them.
    std::unique_ptr<DesktopShell> shell(new DesktopShell(runtime, options));
    shell->fonts_ = FontSet::Open(error);
    if (!shell->fonts_) return nullptr;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display for a window (") + SDL_GetError() + "); run with --headless, or under xvfb-run";
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);   // the frame has its own depth buffer
    // A scale of 0 or less counts as 0.5, so a screen of 1080x1920 opens as 540x960. Neither side
    // can fall below 1.
    const float scale = options.windowScale > 0 ? options.windowScale : 0.5f;
    const engine::Screen& screen = runtime.GetScreen();
    const int w = std::max(1, static_cast<int>(std::lround(screen.Width() * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(screen.Height() * scale)));
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                         (options.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    shell->window_ = SDL_CreateWindow("Velunor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (shell->window_ == nullptr) {
        error = std::string("the window cannot open: ") + SDL_GetError();
        return nullptr;
    }
    shell->context_ = SDL_GL_CreateContext(shell->window_);
    if (shell->context_ == nullptr) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError() + " (install libgl1-mesa-dri for software GL)";
        return nullptr;
    }
    SDL_GL_MakeCurrent(shell->window_, shell->context_);
    KeepGraphicsDriverLoaded();
    // Waiting for the display is used only for a visible window whose driver accepts it; otherwise
    // the interval is set to 0 and swapping does not wait.
    shell->vsync_ = options.vsync && options.visible && SDL_GL_SetSwapInterval(1) == 0;
    if (!shell->vsync_) SDL_GL_SetSwapInterval(0);
    shell->renderer_ = Renderer::Create(*shell->fonts_, error);
    if (!shell->renderer_) return nullptr;

    // Made even when no device is wanted, so Draw can sync without a null test. A hidden window
    // stays silent whatever the options say.
    shell->audio_ = std::make_unique<DesktopAudio>(options.audio && options.visible);
    engine::TextMeasurer::SetCurrent(&shell->renderer_->GetTextLayout());
    InstallServices(runtime);
    // The hook holds a plain pointer, so it must not outlive the shell; the destructor clears it
    // before anything else.
    runtime.SetDrawHook([raw = shell.get()] { raw->Draw(); });
    engine::Log::Info(std::string("Window ") + std::to_string(w) + "x" + std::to_string(h) + ", OpenGL " +
                      reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
                      reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return shell;
}

DesktopShell::~DesktopShell() {
    runtime_.SetDrawHook(nullptr);
    if (renderer_) {
        // Cleared only while it is still this renderer's layout; one that was set later by someone
        // else stays in place.
        if (&engine::TextMeasurer::Current() == &renderer_->GetTextLayout()) engine::TextMeasurer::SetCurrent(nullptr);
        // The services are installed only once a renderer exists, so a shell that failed earlier
        // leaves the runtime's callbacks as they were.
        RemoveServices(runtime_);
    }
    // The renderer was created with this context current, so it goes while the context still
    // exists, and the context goes before its window.
    renderer_.reset();
    audio_.reset();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

uint32_t DesktopShell::WindowId() const { return SDL_GetWindowID(window_); }

// Measured in window units, the ones mouse events use. Draw fits the frame again in drawable
// pixels, and on a high-density display the two differ: a window 540 units wide may have 1080
// pixels.
Letterbox DesktopShell::View() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return FitFrame(runtime_.GetScreen().Width(), runtime_.GetScreen().Height(), w, h);
}

// Screen y grows upwards and window y downwards, hence the 1 - y. On a 1000x2000 screen shown in a
// 500x1000 box at (10, 0), the point (500, 1500) lands at x = 10 + 0.5 * 500 = 260 and y = 0.25 *
// 1000 = 250.
engine::Vec2 DesktopShell::ToWindow(engine::Vec2 p) const {
    const Letterbox box = View();
    const engine::Screen& screen = runtime_.GetScreen();
    return {static_cast<float>(box.x) + p.x / static_cast<float>(screen.Width()) * static_cast<float>(box.width),
            static_cast<float>(box.y) + (1 - p.y / static_cast<float>(screen.Height())) * static_cast<float>(box.height)};
}

// Called before Draw reads the drawable size, so a resize made here is requested before the frame
// is fitted to the window.
void DesktopShell::Turn() {
    engine::Screen& screen = runtime_.GetScreen();
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const WindowTurn turn = TurnWindow({w, h}, screen.ShownOrientation());
    if (turn.changed) SDL_SetWindowSize(window_, turn.width, turn.height);
    // The user turns the device with Ctrl+R; otherwise it is held as the display shows.
    if (turn.changed) screen.physical = turn.held;
}

// The context is made current first because another window's may have been used since. Events come
// last, so their input is handed over after this frame was drawn.
void DesktopShell::Draw() {
    SDL_GL_MakeCurrent(window_, context_);
    audio_->Sync(runtime_.GetScenes(), runtime_.GetResources());
    Turn();
    if (options_.visible) {
        // Drawn at the size the window shows, so a small window costs few pixels.
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        const Letterbox box = FitFrame(runtime_.GetScreen().Width(), runtime_.GetScreen().Height(), dw, dh);
        renderer_->Render(runtime_, box.width, box.height);
        renderer_->Present(dw, dh);
        SDL_GL_SwapWindow(window_);
    } else {
        // A hidden window has nothing to present, so the frame is only rendered, without a window
        // size to fit.
        renderer_->Render(runtime_);
    }
    PumpEvents();
}

void DesktopShell::PumpEvents() {
    const engine::Screen& screen = runtime_.GetScreen();
    // Refreshed before the events are read, since the window may have changed size and mouse
    // positions are translated through this view.
    input_.SetView(View(), {static_cast<float>(screen.Width()), static_cast<float>(screen.Height())});
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    // Shift is read once, after the queue is empty, and applies to everything flushed in this
    // call.
    input_.SetMirror((SDL_GetModState() & KMOD_SHIFT) != 0);
    input_.Flush(runtime_.GetInput());
}

void DesktopShell::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: closeRequested_ = true; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = true;
            // Without the focus the button's release may never reach this window, so a held press
            // is cancelled rather than left down.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && input_.IsPressed()) input_.Cancel();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) input_.MouseDown(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            break;
        case SDL_MOUSEMOTION: input_.MouseMove(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)); break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) input_.MouseUp(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            break;
        case SDL_TEXTINPUT:
            // The event carries UTF-8 text, perhaps several bytes for one character, and it is
            // added at the end; with no focused field it is dropped.
            if (engine::InputField* field = FocusedField()) field->SetText(field->GetText() + e.text.text);
            break;
        case SDL_KEYDOWN: {
            const SDL_Keycode key = e.key.keysym.sym;
            // While a field is edited the keys are the phone's keyboard: Backspace deletes,
            // Enter or the back key closes the keyboard, Ctrl+V pastes.
            if (engine::InputField* field = FocusedField()) {
                if (key == SDLK_BACKSPACE) {
                    // Key repeat is allowed here, so holding Backspace keeps deleting, while the
                    // keys that end the edit ignore repeats.
                    field->SetText(WithoutLastCharacter(field->GetText()));
                } else if (!e.key.repeat && (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE || key == SDLK_AC_BACK)) {
                    field->EndEdit();
                } else if (key == SDLK_v && (e.key.keysym.mod & KMOD_CTRL) && SDL_HasClipboardText()) {
                    char* pasted = SDL_GetClipboardText();
                    field->SetText(field->GetText() + pasted);
                    // SDL owns the format of this buffer and wants SDL_free; the joined string
                    // already holds its own copy.
                    SDL_free(pasted);
                }
                // A focused field takes every key, so Ctrl+R, F12 and the back step do nothing
                // during an edit. Ordinary letters pass through here unused and arrive as text
                // events.
                break;
            }
            // Holding a key counts once, so a long press of Escape queues a single step back.
            if (e.key.repeat) break;
            if (key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK) {
                runtime_.GetInput().QueueBack();
            } else if (key == SDLK_r && (e.key.keysym.mod & KMOD_CTRL)) {
                engine::Screen& screen = runtime_.GetScreen();
                // Either upright position turns to LandscapeLeft and anything else turns to
                // Portrait, so two presses from PortraitUpsideDown end in Portrait.
                const bool upright = screen.physical == engine::DeviceOrientation::Portrait ||
                                     screen.physical == engine::DeviceOrientation::PortraitUpsideDown;
                screen.physical = upright ? engine::DeviceOrientation::LandscapeLeft : engine::DeviceOrientation::Portrait;
            } else if (key == SDLK_F12) {
                std::string error;
                // The number rises before the file is written, so a failed save leaves a gap in
                // the numbering.
                const auto file = runtime_.GetDataFolder() / "screenshots" / ("velunor-" + std::to_string(++screenshots_) + ".png");
                if (SaveScreenshot(file, 1, error)) engine::Log::Info("Screenshot saved to " + file.string());
                else engine::Log::Warning(error);
            }
            break;
        }
        default: break;
    }
}

engine::InputField* DesktopShell::FocusedField() const {
    // The first match in the scene's order wins. A field that is focused but disabled or not
    // interactable is passed over, and the keys then act on the app.
    for (engine::InputField* field : runtime_.GetScenes().FindAll<engine::InputField>())
        if (field->IsFocused() && field->IsActiveAndEnabled() && field->interactable) return field;
    return nullptr;
}

std::string WithoutLastCharacter(std::string text) {
    // A UTF-8 character is its lead byte and the continuation bytes after it.
    while (!text.empty()) {
        // Bytes of the form 10xxxxxx continue a character. For "aé", stored as 61 C3 A9, A9 is
        // removed and the loop goes on, then C3 is removed and ends it, leaving "a". Empty text
        // comes back empty.
        const unsigned char last = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((last & 0xC0) != 0x80) break;
    }
    return text;
}

std::vector<uint8_t> DesktopShell::Capture(int& width, int& height) {
    SDL_GL_MakeCurrent(window_, context_);
    // A window shows a smaller frame; the same frame is drawn again at the screen's size.
    const engine::Screen& screen = runtime_.GetScreen();
    if (renderer_->FrameWidth() != screen.Width() || renderer_->FrameHeight() != screen.Height()) {
        // Drawing again replaces the statistics, so those of the frame on show are saved and put
        // back after the pixels are read.
        const FrameStats shown = renderer_->Stats();
        renderer_->Render(runtime_);
        std::vector<uint8_t> pixels = renderer_->ReadPixels(width, height);
        renderer_->RestoreStats(shown);
        return pixels;
    }
    return renderer_->ReadPixels(width, height);
}

bool DesktopShell::SaveScreenshot(const std::filesystem::path& file, float scale, std::string& error) {
    int w = 0, h = 0;
    std::vector<uint8_t> pixels = Capture(w, h);
    // Only a scale between 0 and 1 shrinks the picture; 1, as F12 passes, or any value outside
    // that range keeps the full size.
    if (scale > 0 && scale < 1) {
        int sw = 0, sh = 0;
        pixels = Shrink(pixels, w, h, scale, sw, sh);
        w = sw;
        h = sh;
    }
    return WritePng(file, pixels, w, h, error);
}

}  // namespace desktop
