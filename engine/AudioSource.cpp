#include "engine/AudioSource.h"

#include "engine/Runtime.h"

namespace engine {

void AudioSource::Play() {
    playing_ = true;
    ++plays_;
    startedAt_ = runtime().clock().Time();
}

void AudioSource::EachFrame() {
    if (playing_ && !loop && clipLength > 0 && runtime().clock().Time() - startedAt_ >= clipLength) playing_ = false;
}

}  // namespace engine
