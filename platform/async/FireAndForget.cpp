/*
 * Rethrows the exception being handled to learn its type and text, then writes one line to stderr
 * and aborts.
 */
#include "platform/async/FireAndForget.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace platform::async::detail {

void TerminateOnUnhandledException() noexcept {
    try {
        throw;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Unhandled exception: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "Unhandled exception: of a type that is not a std::exception\n");
    }
    // abort() is not required to flush open streams.
    std::fflush(stderr);
    std::abort();
}

} // namespace platform::async::detail
