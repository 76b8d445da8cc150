#pragma once
// source->Play();  if (source->IsPlaying()) ...
//
// A scene's sound. Playing is tracked on the frame clock so that a test can read it; the
// desktop shell may attach real output later. A clip of length 0 plays until stopped.
#include <string>

#include "engine/Component.h"

namespace engine {

class AudioSource : public Component {
public:
    std::string clip;        // resource path of the sound
    double clipLength = 0;   // seconds; 0: until stopped
    bool loop = false;
    float volume = 1;

    void Play();
    void Stop() { playing_ = false; }
    bool IsPlaying() const { return playing_; }
    int PlayCount() const { return plays_; }

    // The global volume of the app's sound, 0..1.
    static inline float globalVolume = 1;

protected:
    void OnFrame() override;
    void OnDisabled() override { playing_ = false; }

private:
    bool playing_ = false;
    double startedAt_ = 0;
    int plays_ = 0;
};

}  // namespace engine
