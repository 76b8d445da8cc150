#pragma once
// if (auto* out = runtime.GetPlatform().audioOutput.get()) out->Queue(samples.data(), samples.size());
//
// The platform's sound output, when it has one (the desktop shell sets it; tests may set a
// recorder). Interleaved 16-bit samples at its rate and channel count, played in the order
// queued. Main thread only.
#include <cstddef>
#include <cstdint>

namespace engine {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual int SampleRate() const = 0;
    virtual int Channels() const = 0;
    virtual void Queue(const int16_t* samples, size_t count) = 0;
    // Drops what is queued and not yet heard (a video stopped or paused).
    virtual void Clear() = 0;
};

}  // namespace engine
