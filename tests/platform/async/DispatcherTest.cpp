/*
 * Checks that work posted from a worker thread runs on the UI thread, which here is the test's own
 * thread, once that thread turns its event loop.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/async/Dispatcher.h"
#include "tests/support/EventLoop.h"

namespace Pellumar::Tests {

namespace {

TEST(Dispatcher, WorkPostedFromAnotherThreadRunsOnTheUiThread) {
    EXPECT_TRUE(platform::async::IsUiThread());
    bool ran = false;
    bool onUiThread = false;
    bool postedOnUiThread = true;
    std::thread worker([&] {
        postedOnUiThread = platform::async::IsUiThread();
        platform::async::PostToUiThread([&] {
            onUiThread = platform::async::IsUiThread();
            ran = true;
        });
    });
    // Joining first makes the worker's write to postedOnUiThread visible here. The posted work
    // needs RunUntil to run.
    worker.join();
    EXPECT_FALSE(postedOnUiThread);
    ASSERT_TRUE(RunUntil([&] { return ran; }));
    EXPECT_TRUE(onUiThread);
}

} // namespace

} // namespace Pellumar::Tests
