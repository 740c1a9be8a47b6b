// A front list of 200 MB of valid JSON from the loopback site: it is read whole and every film arrives.
// The memory it takes is reported, not asserted: resident set before, after and at its peak.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>

#include "services/Config.h"
#include "services/MovieService.h"
#include "tests/faults/FaultSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/HttpsTestServer.h"

namespace Pellumar::Tests {
namespace {

// A failing ASSERT leaves the test at once, so the figures are printed and recorded only when
// those checks held.
TEST(LargeAnswer, TwoHundredMegabytesOfFilmsAreReadWhole) {
    HttpsTestServer server;
    platform::uri::Uri base{std::string(Pellumar::Config::ApiBaseUrl)};
    server.RouteHere(base.Host(), base.Port());

    Memory start = Memory::Now();
    std::size_t films = 0;
    // films comes back as the number of films in the main list, without the thousand repeats, and
    // the checks below count against it.
    Reply reply{.Body = LargeListBody(TwoHundredMiB, films)};
    const std::size_t bytes = reply.Body.size();
    server.Route("/api/index.php", std::move(reply)); // the server shares the body with its answers
    // With the body already built, the peak starts from a resident set that includes it and leaves
    // out any higher point reached while building.
    Memory::ResetPeak();
    Memory served = Memory::Now();

    // Declared outside the block to outlive it: the block's end destroys the service and the
    // response, and only then is released measured.
    Memory answered;
    {
        Pellumar::MovieService service;
        std::shared_ptr<Pellumar::Models::ApiResponse> response;
        ASSERT_NO_THROW(response = Await(service.GetMoviesAsync(), std::chrono::minutes(5)));
        ASSERT_TRUE(response);
        answered = Memory::Now();
        ASSERT_EQ(response->Films->size(), films);
        EXPECT_EQ(response->Films->front()->Id, "100000");
        // Ids count up from 100000, so three films would end at 100002. Repeats added to Films
        // would change both its size and this last id.
        EXPECT_EQ(response->Films->back()->Id, std::to_string(100000 + films - 1));
        EXPECT_EQ(response->Films->back()->FullPosterPath(), std::string(Pellumar::Config::ApiBaseUrl) +
                                                                 "posters/" +
                                                                 std::to_string(100000 + films - 1) + ".jpg");
        EXPECT_EQ(response->NoPosterFilms->size(), 1000u);
        EXPECT_EQ(response->Total, std::to_string(films));
    }
    Memory released = Memory::Now();

    // A figure not found in /proc/self/status stays -1, which MiB prints as 0 MiB because -1 /
    // 1024 is 0; the properties below keep the -1.
    std::cout << "[ figures  ] " << bytes / (1024 * 1024) << " MiB body, " << films << " films: resident set "
              << MiB(start.RssKiB) << " at the start, " << MiB(served.RssKiB)
              << " with the body made and served, " << MiB(answered.RssKiB) << " holding the records, "
              << MiB(released.RssKiB) << " after releasing them; peak " << MiB(released.PeakRssKiB)
              << " from the request on\n";
    RecordProperty("BodyBytes", std::to_string(bytes));
    RecordProperty("Films", std::to_string(films));
    RecordProperty("RssStartKiB", std::to_string(start.RssKiB));
    RecordProperty("RssServedKiB", std::to_string(served.RssKiB));
    RecordProperty("RssWithRecordsKiB", std::to_string(answered.RssKiB));
    RecordProperty("RssReleasedKiB", std::to_string(released.RssKiB));
    RecordProperty("PeakRssKiB", std::to_string(released.PeakRssKiB));
}

} // namespace
} // namespace Pellumar::Tests
