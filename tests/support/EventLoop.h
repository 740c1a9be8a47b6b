#pragma once
// Waiting in tests for work that completes through the Qt event loop, always with a deadline.

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "platform/async/Task.h"
#include "tests/support/Deadline.h"

namespace Pellumar::Tests {

// The deadline passed before the awaited work finished.
class DeadlineExceeded : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs the event loop until the predicate holds; false when the deadline passes first.
bool RunUntil(const std::function<bool()>& predicate, std::chrono::milliseconds deadline = DefaultDeadline);

namespace detail {

template <typename T> struct AwaitState {
    bool Done = false;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> Value{};
    std::exception_ptr Error;
};

// Holds the task and the shared state in its own frame, so that a task still running after a
// missed deadline finds them alive when it completes.
template <typename T>
platform::async::Task<> Collect(platform::async::Task<T> task, std::shared_ptr<AwaitState<T>> state) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
        } else {
            state->Value.emplace(co_await task);
        }
    } catch (...) {
        state->Error = std::current_exception();
    }
    state->Done = true;
}

} // namespace detail

// Runs the event loop until the task finishes, then returns its value or rethrows its failure.
// Throws DeadlineExceeded when the deadline passes first.
template <typename T>
T Await(platform::async::Task<T> task, std::chrono::milliseconds deadline = DefaultDeadline) {
    auto state = std::make_shared<detail::AwaitState<T>>();
    auto collector = detail::Collect<T>(std::move(task), state);
    if (!RunUntil([&] { return state->Done; }, deadline)) {
        throw DeadlineExceeded("The task did not finish before its deadline.");
    }
    if (state->Error) {
        std::rethrow_exception(state->Error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*state->Value);
    }
}

} // namespace Pellumar::Tests
