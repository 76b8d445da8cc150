/*
 * Turns WAV bytes into stereo float clips and adds the playing ones together on request. Each
 * started clip becomes a voice with its own position and volume, found again by id. Mixing moves
 * those positions forward and drops the voices that have run out, so it changes the same list as
 * starting and stopping do.
 */
#include "desktop/AudioMixer.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace desktop {

engine::Result<AudioClip> DecodeWav(std::string_view bytes) {
    SDL_AudioSpec wav{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    SDL_RWops* in = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The argument 1 makes SDL close the stream itself, on failure as well.
    if (in == nullptr || SDL_LoadWAV_RW(in, 1, &wav, &data, &length) == nullptr)
        return engine::Failure(std::string("not a WAV sound: ") + SDL_GetError());
    // Converted in one piece: a stream's resampler would keep the clip's last samples back.
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_F32SYS, AudioMixer::kChannels, AudioMixer::kRate) < 0) {
        SDL_FreeWAV(data);
        return engine::Failure(std::string("the sound's format cannot be played: ") + SDL_GetError());
    }
    // SDL converts in place and the data may grow on the way, so 1000 bytes with a len_mult of 4
    // need a buffer of 4000.
    std::vector<uint8_t> buffer(static_cast<size_t>(length) * static_cast<size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(buffer.data(), data, length);
    SDL_FreeWAV(data);
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return engine::Failure(std::string("the sound cannot be converted: ") + SDL_GetError());
    const size_t converted = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : length;
    AudioClip clip;
    // Cuts to whole stereo frames: 28 bytes are 7 floats, and 7 / 2 * 2 keeps 6, which is 3
    // frames.
    clip.samples.resize(converted / sizeof(float) / 2 * 2);
    std::memcpy(clip.samples.data(), buffer.data(), clip.samples.size() * sizeof(float));
    return clip;
}

int AudioMixer::Start(std::shared_ptr<const AudioClip> clip, float volume, bool loop) {
    // The id is used up even for a null or empty clip; such an id has no voice and counts as not
    // playing.
    const int id = nextId_++;
    if (clip && clip->Frames() > 0) voices_.push_back({id, std::move(clip), 0, std::clamp(volume, 0.0f, 1.0f), loop});
    return id;
}

void AudioMixer::Stop(int voice) {
    std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

void AudioMixer::SetVolume(int voice, float volume) {
    for (Voice& v : voices_)
        if (v.id == voice) v.volume = std::clamp(volume, 0.0f, 1.0f);
}

bool AudioMixer::IsPlaying(int voice) const {
    return std::any_of(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
}

void AudioMixer::Mix(float* out, size_t frames) {
    std::fill(out, out + frames * kChannels, 0.0f);
    for (Voice& v : voices_) {
        const size_t length = v.clip->Frames();
        const float* samples = v.clip->samples.data();
        for (size_t i = 0; i < frames && v.frame < length; ++i) {
            out[i * 2] += samples[v.frame * 2] * v.volume;
            out[i * 2 + 1] += samples[v.frame * 2 + 1] * v.volume;
            // A looping voice goes back to 0 at once, so it never rests at the end and outlives
            // the erase below. Asked for 5 frames, a looping clip of 3 plays 0, 1, 2, 0, 1 and
            // continues at 2 next time.
            if (++v.frame == length && v.loop) v.frame = 0;
        }
    }
    std::erase_if(voices_, [](const Voice& v) { return v.frame >= v.clip->Frames(); });
    // Limited only after all voices are added: two samples of 0.75 make 1.5, which is written as
    // 1.
    for (size_t i = 0; i < frames * kChannels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace desktop
