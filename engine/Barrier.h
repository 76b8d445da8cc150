#pragma once
// Barrier([&] { return "\"each frame\" of \"" + name + "\""; }, [&] { c.OnFrame(); });
//
// Every call into code the runtime does not own (hooks, routines, timers, listeners,
// builders, templates, tween completions, the hooks of each frame step) goes through a
// barrier: whatever it throws is logged with the context and the frame goes on. The
// context is only put together when something was thrown.
#include <string>

#include "engine/Log.h"

namespace engine {

// The text of the exception being handled; call it only inside a catch block.
std::string CurrentExceptionText();

// Runs fn; true when it returned normally.
template <class Describe, class Fn>
bool Barrier(Describe&& describe, Fn&& fn) noexcept {
    try {
        fn();
        return true;
    } catch (...) {
        Log::Error(std::string(describe()) + " failed: " + CurrentExceptionText());
        return false;
    }
}

}  // namespace engine
