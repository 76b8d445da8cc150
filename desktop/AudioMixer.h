#pragma once
// auto clip = desktop::DecodeWav(bytes);                      // any WAV, as the mixer plays it
// int voice = mixer.Start(clip.Value(), 0.8f, false);
// mixer.Mix(buffer, frames);                                  // on the audio device's thread
//
// The sounds playing now, mixed into one stereo stream of 32-bit floats at kRate. Pure: the
// desktop's audio device pulls from it, and tests read it directly. The device's thread
// calls Mix; whoever changes the voices holds the device's lock meanwhile.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/Result.h"

namespace desktop {

struct AudioClip {
    std::vector<float> samples;   // interleaved left, right
    size_t Frames() const { return samples.size() / 2; }
};

// A WAV file (PCM or float, any rate and channel count) converted to the mixer's format.
engine::Result<AudioClip> DecodeWav(std::string_view bytes);

class AudioMixer {
public:
    static constexpr int kRate = 48000;
    static constexpr int kChannels = 2;

    // Returns the voice's id (never 0).
    int Start(std::shared_ptr<const AudioClip> clip, float volume, bool loop);
    void Stop(int voice);
    void SetVolume(int voice, float volume);
    // False once stopped, or when a voice that does not loop has played its clip to the end.
    bool IsPlaying(int voice) const;
    size_t VoiceCount() const { return voices_.size(); }

    // Writes `frames` stereo frames: the sum of the voices, each at its volume, kept to -1..1.
    void Mix(float* out, size_t frames);

private:
    struct Voice {
        int id = 0;
        std::shared_ptr<const AudioClip> clip;
        size_t frame = 0;
        float volume = 1;
        bool loop = false;
    };
    std::vector<Voice> voices_;
    int nextId_ = 1;
};

}  // namespace desktop
