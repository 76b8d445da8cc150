/*
 * Writes text, newline and flush under one lock, so lines from different threads do not mix.
 */
#include "ServerLog.h"

#include <cstdio>
#include <mutex>

namespace contentserver {

void ServerLog::Line(std::string_view text) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace contentserver
