/*
 * Checks how a fire-and-forget coroutine runs: in the caller up to its first wait, then from the
 * event loop, with an escaped exception ending the process. The helpers suspend on a zero-length
 * timer, so nothing after a wait happens until RunUntil turns the loop.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include <coroutine>
#include <stdexcept>

#include "platform/async/FireAndForget.h"
#include "platform/async/Task.h"
#include "tests/support/EventLoop.h"

namespace Pellumar::Tests {

namespace {

using platform::async::FireAndForget;
using platform::async::Task;

// Completes at the event loop's next turn, like an answer arriving.
struct NextTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) const {
        QTimer::singleShot(0, [waiter] { waiter.resume(); });
    }
    void await_resume() const noexcept {}
};

Task<int> AnswerLater(int value) {
    co_await NextTurn{};
    co_return value;
}

Task<int> FailLater() {
    co_await NextTurn{};
    throw std::runtime_error("the request failed");
}

// The stage goes from 1 in the call to 2 after the wait. The caller's variable must outlive the
// coroutine, which holds only a reference.
FireAndForget Handler(int& stage) {
    stage = 1;
    auto answer = AnswerLater(2);
    stage = co_await answer;
}

FireAndForget ThrowingHandler() {
    auto failure = FailLater();
    co_await failure;
}

FireAndForget ThrowingAtOnce() {
    throw std::logic_error("thrown before any wait");
    // Never reached, but it makes the function a coroutine; without it the exception would leave
    // as from an ordinary call.
    co_return;
}

TEST(FireAndForget, RunsToItsFirstWaitInTheCallAndFinishesOnTheEventLoop) {
    int stage = 0;
    Handler(stage);
    EXPECT_EQ(stage, 1);
    EXPECT_TRUE(RunUntil([&] { return stage == 2; }));
}

using FireAndForgetDeathTest = ::testing::Test;

TEST_F(FireAndForgetDeathTest, AnExceptionAfterAWaitEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The condition is never true, so the loop keeps turning until the timer resumes the coroutine
    // and its exception ends the child process.
    EXPECT_DEATH(
        {
            ThrowingHandler();
            RunUntil([] { return false; }, DefaultDeadline);
        },
        "Unhandled exception: the request failed");
}

TEST_F(FireAndForgetDeathTest, AnExceptionBeforeAnyWaitEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(ThrowingAtOnce(), "Unhandled exception: thrown before any wait");
}

} // namespace

} // namespace Pellumar::Tests
