#pragma once
// desktop::DesktopAudio audio(true);                  // false: no device (tests, --headless --render)
// audio.Sync(runtime.GetScenes(), runtime.GetResources());   // frame step 10
//
// The sound of the runtime's audio sources through SDL's audio device. Each frame it starts a
// voice for every source that began playing (its play count moved), stops the voices of the
// sources that stopped, went away or were disabled, and follows their volume times the global
// volume. A clip is a WAV file among the resources, decoded once by path. Without a device
// (none on the machine, or not wanted) the voices are kept all the same and never heard.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/AudioMixer.h"
#include "engine/AudioSource.h"
#include "engine/Handle.h"

namespace engine {
class Resources;
class SceneManager;
}  // namespace engine

namespace desktop {

class DesktopAudio {
public:
    explicit DesktopAudio(bool openDevice);
    ~DesktopAudio();
    DesktopAudio(const DesktopAudio&) = delete;
    DesktopAudio& operator=(const DesktopAudio&) = delete;

    void Sync(const engine::SceneManager& scenes, engine::Resources& resources);

    bool HasDevice() const { return device_ != 0; }
    // The voices; with a device, read them only while it is locked (or closed).
    const AudioMixer& Mixer() const { return mixer_; }
    // The voice playing a source's current play, or 0.
    int VoiceOf(const engine::AudioSource& source) const;

private:
    struct Playing {
        engine::Handle<engine::AudioSource> source;
        int plays = 0;
        int voice = 0;
    };
    std::shared_ptr<const AudioClip> Clip(const std::string& path, engine::Resources& resources);
    static void Pull(void* self, uint8_t* stream, int bytes);

    uint32_t device_ = 0;
    AudioMixer mixer_;
    std::vector<Playing> playing_;
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips_;   // null: could not be read
};

}  // namespace desktop
