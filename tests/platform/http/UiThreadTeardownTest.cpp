// Completions that meet the application object's end: each case makes and destroys application
// objects of its own, so this suite has no shared one.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/async/Dispatcher.h"
#include "platform/http/HttpClient.h"
#include "platform/http/HttpRequestException.h"
#include "tests/support/EventLoop.h"
#include "tests/support/HttpsTestServer.h"

namespace Pellumar::Tests {

namespace {

using namespace std::chrono_literals;
using platform::async::PostToUiThread;
using platform::http::HttpClient;
using platform::uri::Uri;

int ArgumentCount = 1;
char ProgramName[] = "pellumar_platform_http_teardown_tests";
char* Arguments[] = {ProgramName, nullptr};

std::unique_ptr<QCoreApplication> MakeApplication() {
    return std::make_unique<QCoreApplication>(ArgumentCount, Arguments);
}

TEST(UiThreadTeardown, WorkPostedWhileTheApplicationIsDestroyedIsDroppedNotRun) {
    // Another thread posts without pause while application objects come and go, so that posts
    // land before, during and after each destruction.
    for (int cycle = 0; cycle < 40; ++cycle) {
        auto application = MakeApplication();
        std::atomic<int> ran = 0;
        std::atomic<bool> stop = false;
        std::atomic<int> posted = 0;
        std::thread poster([&] {
            while (!stop) {
                PostToUiThread([&ran] { ++ran; });
                ++posted;
            }
        });
        ASSERT_TRUE(RunUntil([&] { return ran > 0; })) << "cycle " << cycle;
        application.reset();
        int postedAtTheEnd = posted;
        // Posts keep coming after the end, into no application.
        while (posted < postedAtTheEnd + 100) {
            std::this_thread::yield();
        }
        int ranAtTheEnd = ran;
        stop = true;
        poster.join();
        EXPECT_EQ(ran, ranAtTheEnd) << "work ran without an application, cycle " << cycle;
    }
}

TEST(UiThreadTeardown, WorkPostedWithoutAnApplicationIsReleased) {
    auto application = MakeApplication();
    application.reset();
    auto held = std::make_shared<int>(1);
    std::weak_ptr<int> watch = held;
    PostToUiThread([held = std::move(held)] { ADD_FAILURE() << "ran without an application"; });
    EXPECT_TRUE(watch.expired());
}

TEST(UiThreadTeardown, ATransferEndingWhileTheApplicationGoesIsHarmlessAndTheNextApplicationIsServed) {
    HttpsTestServer server;
    server.RouteHere("localhost", 47443);
    for (int cycle = 0; cycle < 10; ++cycle) {
        // The window closes while a request is out; its answer arrives as the application goes.
        std::string gate = "g" + std::to_string(cycle);
        server.Route("/held" + std::to_string(cycle), {.Body = "late", .Gate = gate});
        auto application = MakeApplication();
        auto client = std::make_unique<HttpClient>();
        auto task = client->GetStringAsync(Uri("https://localhost:47443/held" + std::to_string(cycle)));
        ASSERT_TRUE(server.WaitForRequests(static_cast<std::size_t>(cycle) + 1, 10s));
        std::thread opener([&] { server.OpenGate(gate); });
        application.reset();
        opener.join();
        client.reset();
    }
    // The transfer thread goes on, and completions reach an application made afterwards.
    server.Route("/now", {.Body = "served"});
    auto application = MakeApplication();
    HttpClient client;
    EXPECT_EQ(Await(client.GetStringAsync(Uri("https://localhost:47443/now"))), "served");
}

} // namespace

} // namespace Pellumar::Tests
