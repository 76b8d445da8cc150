#pragma once
// screen.SetOrientation(ScreenOrientation::AutoRotation);
// screen.allowPortrait = false;                 // the display turns a few frames later
// while (screen.Height() < screen.Width()) co_await NextFrame();
//
// The display of a simulated device: its pixel size follows the orientation it shows,
// which turns kTurnFrames frames after the wanted orientation changes, as a phone does.
namespace engine {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };
enum class DeviceOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, FaceUp, FaceDown };

class Screen {
public:
    static constexpr int kTurnFrames = 3;

    // The device's portrait size in pixels.
    void SetNativeSize(int portraitWidth, int portraitHeight);

    void SetOrientation(ScreenOrientation o) { requested_ = o; }
    ScreenOrientation RequestedOrientation() const { return requested_; }
    // What the display shows now; never AutoRotation.
    ScreenOrientation ShownOrientation() const { return shown_; }
    bool allowPortrait = true, allowPortraitUpsideDown = false, allowLandscapeLeft = true, allowLandscapeRight = true;

    // How the device is held (a test or the desktop shell sets it).
    DeviceOrientation physical = DeviceOrientation::Portrait;

    int Width() const;   // the current resolution, in the shown orientation
    int Height() const;
    float dpi = 160;
    int sleepTimeout = -1;   // -1: the system's setting; 0: never sleep
    int targetFrameRate = 60;

    // Turns the display when the wanted orientation has differed for kTurnFrames frames.
    void Tick();

private:
    ScreenOrientation Wanted() const;
    int portraitWidth_ = 1080, portraitHeight_ = 1920;
    ScreenOrientation requested_ = ScreenOrientation::Portrait;
    ScreenOrientation shown_ = ScreenOrientation::Portrait;
    int framesDiffering_ = 0;
};

}  // namespace engine
