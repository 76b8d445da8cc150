// The "Menu" scene drawn in a real window (under Xvfb with Mesa's software GL): pixels that
// must hold where the screen shows them, and clicks and keys through the window's events.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

#include "app/Scenes.h"
#include "desktop/DesktopShell.h"
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/DirectionalLight.h"
#include "engine/ImageDecoder.h"
#include "engine/Mesh.h"
#include "engine/ShareSheet.h"
#include "engine/RenderSettings.h"
#include "engine/WorldRenderer.h"
#include "engine/WorldSprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInput.h"
#include "shell/MenuManagment.h"
#include "tests/desktop/WavFile.h"
#include "tests/support/TestRuntime.h"

namespace {

using engine::Vec2;

struct Rgb {
    int r = 0, g = 0, b = 0;
};
constexpr Rgb kNight{0x0B, 0x1A, 0x2E};
constexpr Rgb kPanel{0x13, 0x26, 0x3F};

// The tolerance holds for each channel by itself, its limit included.
bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// One drawn frame; points are screen pixels with y up, as touches and rectangles are.
struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    Rgb At(int x, int y) const {
        // The rows are stored from the top down while y counts up from the bottom, so y 0 reads
        // the last row. The point must lie inside the frame.
        const size_t i = (static_cast<size_t>(height - 1 - y) * width + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    // How many pixels of the box are not within `tolerance` of the colour.
    int CountOther(const engine::UiBox& box, Rgb colour, int tolerance) const {
        // Edges are cut to whole pixels and the right and top ones are left out, so a box of 480 x
        // 200 at whole pixels has 96000 pixels to count.
        int n = 0;
        for (int y = static_cast<int>(box.y); y < static_cast<int>(box.YMax()); ++y)
            for (int x = static_cast<int>(box.x); x < static_cast<int>(box.XMax()); ++x)
                if (!Near(At(x, y), colour, tolerance)) ++n;
        return n;
    }
    // How many pixels of the box are within `tolerance` of the same pixel of another frame.
    int CountSame(const Frame& other, const engine::UiBox& box, int tolerance) const {
        // The box has to lie within both frames, as the same point is read from each.
        int n = 0;
        for (int y = static_cast<int>(box.y); y < static_cast<int>(box.YMax()); ++y)
            for (int x = static_cast<int>(box.x); x < static_cast<int>(box.XMax()); ++x)
                if (Near(At(x, y), other.At(x, y), tolerance)) ++n;
        return n;
    }
    // Columns of the box that hold a pixel bright enough to be text.
    int InkColumns(const engine::UiBox& box) const {
        // A column counts once, however many bright pixels it has, so the result follows the width
        // of the text and not its weight. The limit of 300 is a sum of three channels; the panel
        // colour adds up to 19 + 38 + 63 = 120 and stays well below.
        int columns = 0;
        for (int x = static_cast<int>(box.x); x < static_cast<int>(box.XMax()); ++x) {
            for (int y = static_cast<int>(box.y); y < static_cast<int>(box.YMax()); ++y) {
                const Rgb p = At(x, y);
                if (p.r + p.g + p.b > 300) { ++columns; break; }
            }
        }
        return columns;
    }
};

// A shown window over the test's runtime.
class ShellTest : public velunor_test::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        std::string error;
        // At this scale the window is 270 x 480 points, while Capture still returns the full 1080
        // x 1920 screen, so the tests can work in screen pixels.
        shell = desktop::DesktopShell::Open(*runtime, {.visible = true, .windowScale = 0.25f, .vsync = false}, error);
        // Where no window can be opened the test is skipped, not failed. The skip returns from
        // this SetUp alone: the SetUp of a derived fixture runs on and has to check `shell` itself
        // before using it.
        if (!shell) GTEST_SKIP() << "no window here: " << error;
    }
    void TearDown() override {
        // The shell was opened over the runtime, so it has to go while the runtime is still there.
        shell.reset();
        RuntimeTest::TearDown();
    }
    Frame Capture() {
        Frame f;
        f.rgba = shell->Capture(f.width, f.height);
        return f;
    }
    engine::Object* Find(const std::string& path) { return runtime->GetScenes().Active()->FindPath(path); }
    // The path must lead to an element with a rectangle, since both results are dereferenced at
    // once. The box is in screen pixels with y up, so its centre can go straight to Click.
    engine::UiBox RectOf(const std::string& path) { return engine::RectOf(*Find(path))->WorldRect(); }
    // A left click at a screen pixel, sent as window events.
    void Click(Vec2 at) {
        const Vec2 w = shell->ToWindow(at);
        // Both events are only queued here. They are read when the runtime runs, and a press and
        // its release take a frame each, so a test must run at least two frames before it looks
        // for the click's effect.
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.windowID = shell->WindowId();
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            // Events carry whole window points. In the quarter-scale window a point covers four
            // screen pixels, so rounding shifts a click by about two at most.
            e.button.x = static_cast<int>(std::lround(w.x));
            e.button.y = static_cast<int>(std::lround(w.y));
            SDL_PushEvent(&e);
        }
    }
    // Sends the press alone; no release follows.
    void Key(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = shell->WindowId();
        e.key.keysym.sym = key;
        e.key.state = SDL_PRESSED;
        SDL_PushEvent(&e);
    }
    // Typed text, as the window's text events bring it: a few bytes at a time, whole characters.
    void Type(std::string_view text) {
        while (!text.empty()) {
            // One byte of the event's fixed array is kept for the closing zero. If the cut falls
            // inside a character, n steps back to that character's first byte, which then opens
            // the next event. With a limit of 31 and a two-byte letter at 30 and 31, byte 31 is a
            // continuation, so n becomes 30.
            size_t n = std::min(text.size(), sizeof(SDL_TextInputEvent::text) - 1);
            while (n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
            SDL_Event e{};
            e.type = SDL_TEXTINPUT;
            e.text.windowID = shell->WindowId();
            // The precision stops the copy after n bytes, as the view has no zero there; snprintf
            // adds one.
            std::snprintf(e.text.text, sizeof e.text.text, "%.*s", static_cast<int>(n), text.data());
            SDL_PushEvent(&e);
            text.remove_prefix(n);
        }
    }
    Vec2 Centre(const engine::UiBox& b) { return {b.x + b.width / 2, b.y + b.height / 2}; }

    std::unique_ptr<desktop::DesktopShell> shell;
};

// The app's first scene, "Menu", once its start-up is over.
class WindowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (!shell) return;
        RegisterScenes(*runtime);
        runtime->GetScenes().LoadNow(0);
        runtime->RunFor(2.2);   // past the start-up: the options menu has peeked in and left
    }
};

TEST_F(WindowTest, TheMainScreenShowsTheHeaderAndTheGlobeWhereTheCameraLooks) {
    const Frame frame = Capture();
    ASSERT_EQ(frame.width, 1080);
    ASSERT_EQ(frame.height, 1920);
    // The header's colour between its button and its title.
    const engine::UiBox header = RectOf("Canvas/Header");
    EXPECT_EQ(header.YMax(), 1920);
    EXPECT_EQ(frame.CountOther({180, header.y + 10, 200, header.height - 20}, kNight, 2), 0);
    EXPECT_GT(frame.InkColumns(RectOf("Canvas/Header/MenuButton")), 40) << "the menu icon";

    // The sphere: what changes when the Earth is hidden is a disc around the point where
    // the camera's view puts the Earth's centre, 0.12 units below the camera's axis.
    engine::Object* earth = runtime->GetScenes().Active()->FindPath("Earth");
    ASSERT_NE(earth, nullptr);
    earth->Find<engine::WorldRenderer>()->SetEnabled(false);
    runtime->Frame();
    const Frame empty = Capture();
    // A height h at distance d shows 960 * (h / d) / tan(half the view's angle) pixels from the
    // middle row. Here that is 960 x 0.0324 / 0.5206, about 60, so centreY is 1020.
    const int centreY = static_cast<int>(std::lround(960 + 960 * (0.12 / 3.7) / std::tan(55.0 / 2 * 3.14159265 / 180)));
    // The first differing column sets `left` and the last one `right`. If none differs both stay
    // at -1, which the ASSERT catches before they are used.
    int left = -1, right = -1;
    for (int x = 0; x < 1080; ++x) {
        if (Near(frame.At(x, centreY), empty.At(x, centreY), 20)) continue;
        if (left < 0) left = x;
        right = x;
    }
    ASSERT_GE(left, 0) << "no sphere on its row";
    EXPECT_NEAR((left + right) / 2.0, 540, 6) << "centred";
    // The outline of such a sphere is seen at a tangent of 1 / sqrt(3.7 x 3.7 - 1) = 0.281, about
    // 518 pixels to each side. The limit of 900 leaves room for a dark rim that hardly differs
    // from the empty sky.
    EXPECT_GT(right - left, 900) << "a sphere of radius 1 at 3.7 units fills most of the width";
    int bottom = -1, top = -1;
    for (int y = 0; y < 1920; ++y) {
        if (Near(frame.At(540, y), empty.At(540, y), 20)) continue;
        if (bottom < 0) bottom = y;
        top = y;
    }
    EXPECT_NEAR((bottom + top) / 2.0, centreY, 8);
    // The box has 80 x 80 = 6400 pixels, so fewer than 400 of them may be close to black.
    EXPECT_GT(frame.CountOther({500, static_cast<float>(centreY) - 40, 80, 80}, {0, 0, 0}, 40), 6000) << "lit, not black";
}

TEST_F(WindowTest, ClicksOpenPanelsThatCoverTheGlobeAndTheWelcomeAlertShowsItsText) {
    const Frame before = Capture();
    const engine::UiBox globe = RectOf("Canvas/Globe");
    // Inside the globe's disc and below the alerts' rows.
    const engine::UiBox middle{globe.x + 300, globe.y + 520, 480, 200};
    // Of the 96000 pixels in this box more than 1000 must differ from the panel's colour now. That
    // gives the count of 0 under the options menu, at the end of the test, something to prove.
    EXPECT_GT(before.CountOther(middle, kPanel, 12), 1000) << "the globe shows";

    Click(Centre(RectOf("Canvas/Header/Bell")));
    // Long enough for the click's two frames and for the panel to slide in before the picture is
    // taken.
    runtime->RunFor(1.2);
    EXPECT_EQ(MenuManagment::instance->currentMenu, MenuTypes::News) << "the click reached the bell";
    const Frame news = Capture();
    // The panel's list lies where the globe was: hardly a pixel of the globe is left.
    EXPECT_LT(news.CountSame(before, middle, 12), 2000) << "the news panel slid over the globe";
    engine::Object* alerts = Find("Canvas/News/NewsScroll/Column/Alerts");
    ASSERT_NE(alerts, nullptr);
    ASSERT_GE(alerts->ChildCount(), 1u);
    // The welcome alert is the last child. The ASSERT above has to come first: the count is
    // unsigned, and 0 - 1 would wrap round to a huge index.
    engine::Object* welcome = alerts->Child(alerts->ChildCount() - 1);
    ASSERT_NE(welcome->FindPath("Description")->Find<engine::Text>()->text.find("Bem-vindo"), std::string::npos);
    EXPECT_GT(news.InkColumns(engine::RectOf(*welcome->FindPath("Description"))->WorldRect()), 300) << "the welcome text is drawn";

    Key(SDLK_ESCAPE);
    runtime->RunFor(1.2);
    EXPECT_EQ(MenuManagment::instance->currentMenu, MenuTypes::Main) << "Escape is the back key";
    Click(Centre(RectOf("Canvas/Header/MenuButton")));
    runtime->RunFor(1.2);
    EXPECT_EQ(MenuManagment::instance->currentMenu, MenuTypes::OptionsMenu);
    const Frame options = Capture();
    EXPECT_GT(options.InkColumns(RectOf("Canvas/OptionsMenu/Title")), 100) << "\"Destinos\"";
    EXPECT_EQ(options.CountOther(middle, kPanel, 12), 0) << "the options menu covers the globe";
}

TEST_F(WindowTest, AKnownTextIsWiderThanAnEmptyOneAndAStillFrameUploadsNothing) {
    engine::Text* title = Find("Canvas/Header/Title")->Find<engine::Text>();
    const engine::UiBox box = RectOf("Canvas/Header/Title");
    // Takes 200 pixels off each side of the title's box. What remains must have no ink once the
    // title is empty, so the counts here are the title's alone.
    const engine::UiBox middle{box.x + 200, box.y, box.width - 400, box.height};
    runtime->Frame();
    // The count is that of the last frame and does not add up. The frames run in SetUp have
    // already sent up what the screen uses.
    EXPECT_EQ(shell->Stats().textureUploads, 0) << "nothing changed, nothing is uploaded";
    EXPECT_LT(shell->Stats().drawCalls, 30);
    const int velunor = Capture().InkColumns(middle);
    title->text = "";
    runtime->Frame();
    EXPECT_EQ(Capture().InkColumns(middle), 0);
    title->text = "VELUNOR VIAGENS";
    runtime->Frame();
    EXPECT_GT(shell->Stats().textureUploads, 0) << "new glyphs reach the atlas";
    EXPECT_GT(Capture().InkColumns(middle), velunor + 40);
}

// A long name and e-mail typed into the newsletter's fields stay inside them, their ends in view.
TEST_F(WindowTest, ALongTypedTextStaysInsideItsFieldWithItsEndInView) {
    Click(Centre(RectOf("Canvas/Header/MenuButton")));
    runtime->RunFor(1.2);
    Click(Centre(RectOf("Canvas/OptionsMenu/Buttons/Newsletter")));
    runtime->RunFor(1.2);
    const std::string fields[] = {"Canvas/Newsletter/Inputs/NameInput", "Canvas/Newsletter/Inputs/EmailInput"};
    // Taken before either field is tapped, so what differs from it later comes from the tapping
    // and typing.
    const Frame before = Capture();
    for (const std::string& path : fields) {
        Click(Centre(RectOf(path)));
        runtime->RunFrames(3);
        ASSERT_TRUE(Find(path)->Find<engine::InputField>()->IsFocused()) << "the click reached " << path;
        Type(path.ends_with("NameInput") ? "Maria Eduarda Albuquerque de Vasconcelos Cavalcanti"
                                         : "maria.eduarda.albuquerque.vasconcelos@exemplo-de-dominio.com.br");
        // Enter ends the editing and takes the focus away, so the last picture shows both fields
        // at rest.
        Key(SDLK_RETURN);
        runtime->Frame();
    }
    const Frame after = Capture();
    for (const std::string& path : fields) {
        SCOPED_TRACE(path);
        const engine::UiBox box = RectOf(path);
        // Beside the field on its row, and in the gap below it: nothing changed.
        const engine::UiBox around[] = {{0, box.y, box.x - 4, box.height},
                                        {box.XMax() + 4, box.y, 1080 - box.XMax() - 4, box.height},
                                        {box.x, box.y - 30, box.width, 26}};
        // The boxes keep 4 pixels off the field at its left, its right and below. A text running
        // out of its field would change pixels there, and each box must be the same in full.
        for (const engine::UiBox& b : around)
            EXPECT_EQ(after.CountSame(before, b, 8), static_cast<int>(b.width) * static_cast<int>(b.height));
        // The text reaches the field's right margin: its end shows.
        EXPECT_GT(after.CountOther({box.XMax() - 80, box.y + 10, 50, box.height - 20}, {255, 255, 255}, 60), 20);
    }
}

TEST_F(WindowTest, AScreenshotIsAPngOfTheFrameAndTheWindowTurnsWithTheDisplay) {
    const auto file = folder->path() / "shots" / "menu.png";
    std::string error;
    // The scale of 0.5 makes the 1080 x 1920 frame a picture of 540 x 960.
    ASSERT_TRUE(shell->SaveScreenshot(file, 0.5f, error)) << error;
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    auto picture = engine::DecodeImage(bytes.str());
    ASSERT_TRUE(picture) << picture.Error();
    EXPECT_EQ(picture->width, 540);
    EXPECT_EQ(picture->height, 960);
    // The decoded rows run from the top down, unlike the y of Frame::At. Row 20, column 150 at
    // half scale is 40 pixels below the screen's top at x 300, in the plain strip between the
    // header's button and title.
    const uint8_t* p = picture->Pixels() + (static_cast<size_t>(20) * 540 + 150) * 4;
    EXPECT_TRUE(Near({p[0], p[1], p[2]}, kNight, 3)) << "the header at the top";

    runtime->GetScreen().SetOrientation(engine::ScreenOrientation::LandscapeLeft);
    // The turn takes kTurnFrames frames; the window is measured one frame after it.
    runtime->RunFrames(engine::Screen::kTurnFrames + 1);
    int w = 0, h = 0;
    SDL_GetWindowSize(shell->GetWindow(), &w, &h);
    // The window of 270 x 480 has swapped its sides, and the frame drawn in it is now 1920 wide.
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 270);
    EXPECT_EQ(runtime->GetScreen().physical, engine::DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(Capture().width, 1920);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // The event is only queued so far. The shell learns of it when a frame runs.
    EXPECT_FALSE(shell->IsCloseRequested());
    runtime->Frame();
    EXPECT_TRUE(shell->IsCloseRequested());
}

TEST_F(WindowTest, ARawImageIsUploadedOncePerNewFrameOfItsTexture) {
    engine::Object* canvas = Find("Canvas");
    engine::Object* screen = canvas->CreateChild("Video");
    auto* rect = screen->Add<engine::UiRect>();
    rect->sizeDelta = {320, 180};
    auto* raw = screen->Add<engine::RawImage>();
    // The texture a video player refills: a new pixel buffer for each new frame.
    raw->texture = std::make_shared<engine::Texture>(engine::Texture::Solid(16, 9, 0xFF0000FF));
    runtime->Frame();
    EXPECT_EQ(shell->Stats().textureUploads, 1);
    EXPECT_TRUE(Near(Capture().At(540, 960), {255, 0, 0}, 2));
    runtime->Frame();
    EXPECT_EQ(shell->Stats().textureUploads, 0) << "the same frame is not uploaded again";
    // The texture object stays the same and only its pixel buffer is replaced, so the renderer has
    // to notice the new buffer; comparing texture pointers would show the old picture.
    raw->texture->pixels = engine::Texture::Solid(16, 9, 0x00FF00FF).pixels;
    runtime->Frame();
    EXPECT_EQ(shell->Stats().textureUploads, 1);
    EXPECT_TRUE(Near(Capture().At(540, 960), {0, 255, 0}, 2)) << "the new frame is shown";
    runtime->Frame();
    EXPECT_EQ(shell->Stats().textureUploads, 0);
}

// The app itself, offscreen: `--headless --render` draws, and the script's `screenshot` line
// writes the frame; without --render the line says what it needs.
TEST_F(WindowTest, TheScriptsScreenshotLineWritesTheFrameOfTheHeadlessRenderer) {
    // Runs the app with a script and returns its exit code, or -1 if the pipe cannot be opened or
    // the command does not end by an exit. Error messages are joined to the normal output, and
    // both are appended to `output`, which is not cleared first.
    const auto run = [&](const std::string& flags, const std::string& script, std::string& output) {
        const auto file = folder->path() / "shots.script";
        // The temporary stream closes at the end of the statement, so the app finds the whole
        // script.
        std::ofstream(file) << script;
        const std::string command = std::string(VELUNOR_BINARY) + " " + flags + " --script '" + file.string() +
                                    "' --data-dir '" + (folder->path() / "app-data").string() + "' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) return -1;
        std::array<char, 4096> buffer{};
        while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
        // The output has been read to its end by now, so the app cannot be stuck on a full pipe
        // while pclose waits for it. The result is a wait status, not an exit code, and
        // WEXITSTATUS holds only after WIFEXITED.
        const int status = pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const auto shot = folder->path() / "menu.png";
    std::string output;
    ASSERT_EQ(run("--headless --render", "wait 1.5\nscreenshot " + shot.string() + " 0.5\n", output), 0) << output;
    EXPECT_NE(output.find("screenshot " + shot.string()), std::string::npos) << output;
    std::ifstream in(shot, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    auto picture = engine::DecodeImage(bytes.str());
    ASSERT_TRUE(picture) << picture.Error();
    EXPECT_EQ(picture->width, 540);
    EXPECT_EQ(picture->height, 960);
    const uint8_t* p = picture->Pixels() + (static_cast<size_t>(20) * 540 + 150) * 4;
    EXPECT_TRUE(Near({p[0], p[1], p[2]}, kNight, 3)) << "the header at the top";

    const struct { const char* flags; const char* line; const char* says; } failures[] = {
        {"--headless", "screenshot x.png", "screenshot needs a window or --headless --render"},
        {"--headless --render", "screenshot", "screenshot needs a file name"},
        {"--headless --render", "screenshot x.png 2", "the screenshot's scale is a number above 0 and at most 1, not 2"},
    };
    // Each script must end the app with exit code 1 and a message that says why. `said` is new in
    // each round because `run` appends.
    for (const auto& f : failures) {
        std::string said;
        EXPECT_EQ(run(f.flags, std::string(f.line) + "\n", said), 1) << f.line;
        EXPECT_NE(said.find(f.says), std::string::npos) << said;
    }
}

// Under the suite's silent device (SDL's dummy driver), as on a desktop with speakers.
TEST_F(ShellTest, AShownWindowPlaysTheSourcesThroughTheSoundDevice) {
    ASSERT_TRUE(shell->GetAudio().HasDevice());
    const auto assets = folder->path() / "assets";
    std::filesystem::create_directories(assets);
    // 48000 samples at 48000 Hz last a second, long against the single frame that runs before the
    // voice is looked for.
    std::ofstream(assets / "chime.wav", std::ios::binary) << velunor_test::Wav(std::vector<int16_t>(48000, 8000), 48000);
    runtime->GetResources().SetAssetsFolder(assets);
    auto* source = LoadScene("Sound").CreateRoot("Speaker")->Add<engine::AudioSource>();
    source->clip = "chime.wav";
    source->Play();
    // The shell brings the audio up to date as part of the frame, so no Sync is called here to
    // start or to stop the voice.
    runtime->Frame();
    EXPECT_NE(shell->GetAudio().VoiceOf(*source), 0);
    source->Stop();
    runtime->Frame();
    EXPECT_EQ(shell->GetAudio().VoiceOf(*source), 0);
}

// A field tapped through the window takes the keyboard until Enter; then Backspace is the
// back key again.
TEST_F(ShellTest, TypingGoesIntoTheTappedFieldUntilEnter) {
    // Set inside the scene's builder, which has run by the time LoadScene returns; the scene's
    // object owns the field.
    engine::InputField* field = nullptr;
    LoadScene("Form", [&](engine::Scene& scene) {
        scene.CreateRoot("Input")->Add<engine::UiInput>();
        engine::Object* canvas = scene.CreateRoot("Canvas");
        canvas->Add<engine::Canvas>();
        canvas->Add<engine::UiRect>();
        engine::Object* box = canvas->CreateChild("Email");
        box->Add<engine::UiRect>()->sizeDelta = {600, 120};
        field = box->Add<engine::InputField>();
        field->textComponent = box->Add<engine::Text>();
    });
    std::vector<std::string> ended;
    field->onEndEdit.Add([&](const std::string& text) { ended.push_back(text); });
    Type("ignored");   // no field is being edited
    runtime->Frame();
    // The field's 600 x 120 box lies about the screen's centre, so this tap hits its middle.
    Click({540, 960});
    runtime->RunFrames(3);
    ASSERT_TRUE(field->IsFocused()) << "the tap reached the field";
    Type("ana");
    // The two pieces come as separate events read in the same frame and must be joined in their
    // order.
    Type("ção");
    runtime->Frame();
    EXPECT_EQ(field->GetText(), "anação");
    Key(SDLK_BACKSPACE);
    Key(SDLK_BACKSPACE);
    runtime->Frame();
    EXPECT_EQ(field->GetText(), "anaç") << "Backspace deletes whole characters";
    EXPECT_EQ(field->textComponent->text, "anaç");
    Key(SDLK_RETURN);
    runtime->Frame();
    EXPECT_FALSE(field->IsFocused());
    // One entry: the end of editing is told once, with the final text, and not for each key.
    EXPECT_EQ(ended, std::vector<std::string>{"anaç"});
    Key(SDLK_BACKSPACE);
    runtime->RunFrames(2);
    EXPECT_TRUE(runtime->GetInput().BackPressed()) << "no field: the back key";
    EXPECT_EQ(field->GetText(), "anaç");
}

// Sharing copies the text to the clipboard; a link is handed, whole and without a shell, to
// the desktop's opener (here a stand-in xdg-open that writes down its argument).
TEST_F(ShellTest, SharingFillsTheClipboardAndLinksGoToTheDesktopsOpener) {
    auto* sheet = LoadScene("Share").CreateRoot("Sheet")->Add<engine::ShareSheet>();
    sheet->text = "Maldivas: https://calvora.example/maldivas?a=1&b=2";
    sheet->Share();
    // The returned text belongs to the caller, who must give it back with SDL_free.
    char* clipboard = SDL_GetClipboardText();
    EXPECT_EQ(std::string(clipboard), sheet->text);
    SDL_free(clipboard);
    EXPECT_TRUE(log->Contains("Shared text copied to the clipboard"));

    const auto bin = folder->path() / "bin";
    const auto said = folder->path() / "opened.txt";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << said.string() << ".part' && mv '"
                                    << said.string() << ".part' '" << said.string() << "'\n";
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const std::string path = std::getenv("PATH");
    setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    // A shell would split this link at the space, the semicolon and the ampersand, and would run
    // what is in $(). Arriving unchanged as a single argument, it shows that no shell read it.
    const std::string link = "https://calvora.example/a b;touch x?c=1&d=$(id)";
    EXPECT_TRUE(runtime->GetPlatform().OpenUrl(link));
    EXPECT_FALSE(runtime->GetPlatform().OpenUrl("file:///etc/passwd"));
    setenv("PATH", path.c_str(), 1);
    // The opener runs on its own; it is given a few seconds to write.
    for (int i = 0; i < 500 && !std::filesystem::exists(said); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // If the wait ran out there is no file: `got` stays empty and the comparison fails.
    std::ifstream in(said);
    std::string got;
    std::getline(in, got);
    EXPECT_EQ(got, "1|" + link) << "one argument, exactly the link";
}

// A small 3D world seen from above: a white ground and a box over it, lit from the side.
class WorldTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (!shell) return;
        LoadScene("World", [](engine::Scene& scene) {
            engine::Object* eye = scene.CreateRoot("Camera");
            eye->localPosition = {0, 10, 0};
            eye->localRotation = engine::Quat::FromEuler({90, 0, 0});   // looking down
            auto* camera = eye->Add<engine::Camera>();
            camera->clearColor = {0, 0, 0, 1};
            camera->fieldOfView = 60;
            engine::Object* sun = scene.CreateRoot("Sun");
            sun->localRotation = engine::Quat::FromEuler({45, 0, 0});   // down and towards +z
            sun->Add<engine::DirectionalLight>();
            engine::Object* ground = scene.CreateRoot("Ground");
            ground->localScale = {20, 1, 20};
            ground->Add<engine::WorldRenderer>()->mesh = engine::Mesh::Plane();
            engine::Object* box = scene.CreateRoot("Box");
            box->localPosition = {0, 1, 0};
            box->Add<engine::WorldRenderer>()->mesh = engine::Mesh::Box();
        });
    }
    engine::RenderSettings& Render() { return runtime->GetRenderSettings(); }
    // Runs a frame before the capture, so that the picture shows the settings changed since the
    // last one.
    Frame Draw() {
        runtime->Frame();
        return Capture();
    }
};

TEST_F(WorldTest, TheShadowQualityDarkensTheGroundBehindTheBoxAndFogCoversTheFarAway) {
    Render().shadows = engine::ShadowQuality::Off;
    const Frame off = Draw();
    Render().shadows = engine::ShadowQuality::Hard;
    const Frame hard = Draw();
    Render().shadows = engine::ShadowQuality::HardAndSoft;
    const Frame soft = Draw();
    // What the shadow darkens, and where: the light travels towards +z, which the camera
    // looking down shows towards the top of the screen.
    struct Shade { int dark = 0, partial = 0; double y = 0; };
    // Compares a picture with the unshadowed one, reading every second pixel of every second row,
    // so 2000 counted pixels stand for about 8000. A loss of more than 100 in green is full
    // shadow, and 16 to 100 is its edge. `y` ends as the mean row of the dark pixels, or stays 0
    // when there are none, without a division by zero.
    auto compare = [&](const Frame& shaded) {
        Shade s;
        for (int y = 0; y < off.height; y += 2) {
            for (int x = 0; x < off.width; x += 2) {
                const int lit = off.At(x, y).g, now = shaded.At(x, y).g;
                if (lit - now > 100) { ++s.dark; s.y += y; }
                else if (lit - now > 15) ++s.partial;
            }
        }
        if (s.dark > 0) s.y /= s.dark;
        return s;
    };
    const Shade h = compare(hard), f = compare(soft);
    EXPECT_GT(h.dark, 2000) << "a shadow the size of the box";
    EXPECT_GT(h.y, 960) << "beyond the box, away from the light";
    EXPECT_GT(f.dark, h.dark / 2);
    EXPECT_GT(f.partial, h.partial + 100) << "soft edges";
    const Rgb centre = off.At(540, 960);
    EXPECT_GT(centre.g, 150) << "the box's lit top";

    Render().fog = true;
    Render().fogColor = {1, 0, 0, 1};
    Render().fogStart = 0;
    Render().fogEnd = 8;   // nearer than anything the camera sees
    const Frame fog = Draw();
    EXPECT_TRUE(Near(fog.At(540, 960), {255, 0, 0}, 2));
    EXPECT_TRUE(Near(fog.At(100, 200), {255, 0, 0}, 2));
    Render().fogEnd = 300;
    // The ground lies some 10 units below the camera, about a thirtieth of the way to a fog that
    // is full at 300, so it keeps nearly all of its green.
    const Rgb far = Draw().At(100, 200);
    EXPECT_GT(far.g, 100) << "beyond the fog's start, a little red only";
}

TEST_F(WorldTest, AWorldSpriteIsBlendedOverTheMeshesWithItsColour) {
    Render().shadows = engine::ShadowQuality::Off;
    // Taken before the sprite exists: the colours expected of the blend are worked out from it.
    const Rgb below = Draw().At(540, 960);
    engine::Object* glow = runtime->GetScenes().Active()->CreateRoot("Glow");
    glow->localPosition = {0, 3, 0};
    glow->localRotation = engine::Quat::FromEuler({90, 0, 0});   // facing up, at the camera
    glow->Add<engine::WorldSprite>()->color = {0, 0, 1, 0.5f};
    const Frame frame = Draw();
    const Rgb blended = frame.At(540, 960);
    // At an opacity of 0.5 half of the sprite's colour is added to half of what lies below. Blue
    // has no red, so red halves, while blue goes half of the way up to 255.
    EXPECT_NEAR(blended.r, below.r / 2, 3) << "half the box shows through";
    EXPECT_NEAR(blended.b, (below.b + 255) / 2, 3);
    // A unit square 7 units below the camera: about 0.14 of the frame's height across.
    int across = 0;
    // Where red and blue were alike underneath, blending puts blue about 127 above red, however
    // dark the ground was. A difference over 60 therefore marks the sprite's columns.
    for (int x = 0; x < frame.width; ++x) across += frame.At(x, 960).b - frame.At(x, 960).r > 60 ? 1 : 0;
    // 1920 / 7 is 274.3, and divided by 2 x tan 30° = 1.155 it gives about 238 pixels.
    EXPECT_NEAR(across, 1920 * (1 / 7.0) / (2 * std::tan(30 * 3.14159265 / 180)), 6);
}

TEST_F(WorldTest, AnUnlitRendererShowsItsOwnColourWhateverTheLight) {
    Render().shadows = engine::ShadowQuality::Off;
    auto* box = Find("Box")->Find<engine::WorldRenderer>();
    box->material->color = {0.8f, 0.4f, 0.2f, 1};
    Find("Sun")->Find<engine::DirectionalLight>()->intensity = 0.2f;
    const Rgb shaded = Draw().At(540, 960);
    box->lit = false;
    const Rgb own = Draw().At(540, 960);
    EXPECT_LT(shaded.r, 180) << "a dim sun darkens a lit box";
    // Times 255, the material's 0.8, 0.4 and 0.2 are 204, 102 and 51. Unlit, the box has to show
    // them as they are, with the dim sun still in the scene.
    EXPECT_TRUE(Near(own, {204, 102, 51}, 3)) << own.r << " " << own.g << " " << own.b;
}

TEST_F(WorldTest, ACameraZoomedToNoFieldOfViewStillShowsWhatItLooksAt) {
    Render().shadows = engine::ShadowQuality::Off;
    const Rgb wide = Draw().At(540, 960);
    // A projection divides by the tangent of half the angle, which is 0 here. The picture must
    // still come out, as if through a very narrow view.
    Find("Camera")->Find<engine::Camera>()->fieldOfView = 0;
    const Frame narrow = Draw();
    EXPECT_TRUE(Near(narrow.At(540, 960), wide, 3)) << "the box's top, seen through the narrowest view";
    EXPECT_TRUE(Near(narrow.At(20, 20), wide, 3)) << "the top fills the whole view";
}

}  // namespace
