#pragma once
// VELUNOR_CHECK(slot < slots_.size(), "an entity id points past the registry");
//
// Invariants that must hold in every build, release builds too. A broken one prints its
// message, the condition and the place to stderr and aborts: going on would be undefined
// behaviour, and a bare crash would not say why. The message is only built when it fails.
#include <string_view>

namespace engine {

[[noreturn]] void CheckFailed(const char* condition, std::string_view message, const char* file, int line) noexcept;

}  // namespace engine

#define VELUNOR_CHECK(condition, message)                                          \
    do {                                                                           \
        if (!(condition)) [[unlikely]]                                             \
            ::engine::CheckFailed(#condition, (message), __FILE__, __LINE__);      \
    } while (false)
