/*
 * Keeps the mixer's voices in step with the scene's audio sources and feeds the result to SDL.
 * Once per call, Sync compares the sources with the list from the call before, and sorts them into
 * plays that go on, plays to start and voices to stop. The audio thread enters through Pull and
 * touches only the mixer, so the device lock covers the mixer changes, while the playing list and
 * the clip cache stay on the caller's side.
 */
#include "desktop/DesktopAudio.h"

#include <SDL.h>

#include <algorithm>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"

namespace desktop {
namespace {

// Holds the device's lock while the voices change, so its thread never mixes half a change.
class DeviceLock {
public:
    // Device 0 means none was opened, and then there is no second thread to hold off.
    explicit DeviceLock(SDL_AudioDeviceID device) : device_(device) {
        if (device_ != 0) SDL_LockAudioDevice(device_);
    }
    ~DeviceLock() {
        if (device_ != 0) SDL_UnlockAudioDevice(device_);
    }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID device_;
};

}  // namespace

DesktopAudio::DesktopAudio(bool openDevice) {
    if (!openDevice) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::Log::Info(std::string("No sound: ") + SDL_GetError());
        return;
    }
    SDL_AudioSpec want{};
    want.freq = AudioMixer::kRate;
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::kChannels;
    want.samples = 1024;
    want.callback = &DesktopAudio::Pull;
    want.userdata = this;
    SDL_AudioSpec got{};
    // The 0 for allowed changes makes SDL keep the requested format, which Pull relies on when it
    // treats the bytes as stereo floats.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);   // SDL converts to what the device takes
    if (device_ == 0) {
        engine::Log::Info(std::string("No sound: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // SDL opens a device paused; the callback runs from here on.
    SDL_PauseAudioDevice(device_, 0);
}

DesktopAudio::~DesktopAudio() {
    if (device_ == 0) return;
    // Closing ends the callback before the mixer, a member of this object, is destroyed.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void DesktopAudio::Pull(void* self, uint8_t* stream, int bytes) {
    auto* audio = static_cast<DesktopAudio*>(self);
    // Bytes become frames: 8192 bytes / 4 per float / 2 channels = 1024 frames.
    audio->mixer_.Mix(reinterpret_cast<float*>(stream), static_cast<size_t>(bytes) / sizeof(float) / AudioMixer::kChannels);
}

std::shared_ptr<const AudioClip> DesktopAudio::Clip(const std::string& path, engine::Resources& resources) {
    if (auto it = clips_.find(path); it != clips_.end()) return it->second;
    std::shared_ptr<const AudioClip> clip;
    std::string error = "no such file";
    if (auto bytes = resources.ReadText(path)) {
        auto decoded = DecodeWav(*bytes);
        if (decoded) clip = std::make_shared<const AudioClip>(std::move(*decoded));
        else error = decoded.Error();
    }
    if (!clip) engine::Log::Warning("The sound " + path + " cannot be played: " + error);
    // A failed clip is stored as null too, so its file is read and its warning logged only once.
    clips_.emplace(path, clip);
    return clip;
}

int DesktopAudio::VoiceOf(const engine::AudioSource& source) const {
    for (const Playing& p : playing_)
        if (p.source.Get() == &source) return p.voice;
    return 0;
}

void DesktopAudio::Sync(const engine::SceneManager& scenes, engine::Resources& resources) {
    const float global = std::clamp(engine::AudioSource::globalVolume, 0.0f, 1.0f);
    std::vector<Playing> still;
    // Clips are decoded before the lock is taken; the device waits only for the list's changes.
    struct Change {
        engine::AudioSource* source;
        std::shared_ptr<const AudioClip> clip;
    };
    std::vector<Change> starts;
    for (engine::AudioSource* source : scenes.FindAll<engine::AudioSource>()) {
        if (!source->IsActiveAndEnabled() || !source->IsPlaying() || source->clip.empty()) continue;
        auto known = std::find_if(playing_.begin(), playing_.end(), [&](const Playing& p) { return p.source.Get() == source; });
        // A source played again has a higher play count: listed with 1 and now at 2, it goes to
        // the starts, and its old voice is stopped below because it is not among those kept.
        if (known != playing_.end() && known->plays == source->PlayCount()) {
            still.push_back(*known);
            continue;
        }
        starts.push_back({source, Clip(source->clip, resources)});
    }
    const DeviceLock lock(device_);
    for (const Playing& p : playing_) {
        const bool kept = std::any_of(still.begin(), still.end(), [&](const Playing& s) { return s.voice == p.voice; });
        if (!kept) mixer_.Stop(p.voice);
    }
    // Each kept entry was matched to a source found in this same call, so its handle resolves
    // here.
    for (const Playing& p : still) mixer_.SetVolume(p.voice, p.source->volume * global);
    for (const Change& c : starts) {
        // A null clip still gets an id and an entry, which keeps the same play from being started
        // again on every call.
        const int voice = mixer_.Start(c.clip, c.source->volume * global, c.source->loop);
        still.push_back({engine::Handle<engine::AudioSource>(c.source), c.source->PlayCount(), voice});
    }
    playing_ = std::move(still);
}

}  // namespace desktop
