#pragma once
// The coroutine type of an event handler that starts an operation and does not wait for it.
//
// Nobody awaits such a coroutine, so a failure escaping it would otherwise vanish. It is treated
// as an unhandled error of the application: "Unhandled exception: <what()>" goes to stderr and
// the process ends through std::abort(), so that a debugger or a core dump shows where it stood.

#include <coroutine>

namespace platform::async {

class FireAndForget {
public:
    struct promise_type {
        FireAndForget get_return_object() const noexcept { return {}; }
        std::suspend_never initial_suspend() const noexcept { return {}; }
        std::suspend_never final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        [[noreturn]] void unhandled_exception() const noexcept;
    };
};

namespace detail {
// Reports the exception being handled as an unhandled error and ends the process.
[[noreturn]] void TerminateOnUnhandledException() noexcept;
} // namespace detail

inline void FireAndForget::promise_type::unhandled_exception() const noexcept {
    detail::TerminateOnUnhandledException();
}

} // namespace platform::async
