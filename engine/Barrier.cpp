/*
 * Rethrows the exception being handled to sort it by type; outside a catch block the bare throw
 * terminates.
 */
#include "engine/Barrier.h"

#include <exception>

namespace engine {

std::string CurrentExceptionText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception that is not a std::exception";
    }
}

}  // namespace engine
