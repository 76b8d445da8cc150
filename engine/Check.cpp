#include "engine/Check.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

void CheckFailed(const char* condition, std::string_view message, const char* file, int line) noexcept {
    // Straight to stderr: a log capture in a test would swallow the line, and the process ends here.
    std::fprintf(stderr, "fatal: %.*s\n  (%s does not hold, %s:%d)\n", static_cast<int>(message.size()), message.data(),
                 condition, file, line);
    std::fflush(stderr);
    std::abort();
}

}  // namespace engine
