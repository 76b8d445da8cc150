/*
 * Tracks playback on the frame clock: calling Play again restarts the timing, and OnFrame ends a
 * timed, non-looping clip.
 */
#include "engine/AudioSource.h"

#include "engine/Runtime.h"

namespace engine {

void AudioSource::Play() {
    playing_ = true;
    ++plays_;
    startedAt_ = GetRuntime().GetClock().Time();
}

void AudioSource::OnFrame() {
    if (playing_ && !loop && clipLength > 0 && GetRuntime().GetClock().Time() - startedAt_ >= clipLength) playing_ = false;
}

}  // namespace engine
