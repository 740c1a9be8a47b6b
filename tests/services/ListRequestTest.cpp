/*
 * Checks the front list and search requests against a local test server: the address sent, the
 * merging of the answer's film lists into one, and the way failures reach the caller. Replies are
 * set per path before a request starts, and most checks read the merged list through Describe,
 * which turns it into short strings. Gates on replies hold an answer back, so that the overlap
 * tests decide which of two requests on the same service is merged first. Unlike an unreadable
 * body, which gives a null result, a failed status or connection has to throw.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/http/HttpClientHandler.h"
#include "platform/http/HttpRequestException.h"
#include "services/Config.h"
#include "services/MovieService.h"
#include "tests/services/ServiceTestSite.h"
#include "tests/support/BeforeQueuedCall.h"
#include "tests/support/EventLoop.h"

namespace {

using namespace std::chrono_literals;
using Pellumar::MovieService;
using Pellumar::Models::ApiResponse;
using pellumar::test::Await;
using pellumar::test::Reply;
using pellumar::test::ServiceTestSite;

const std::string ListPath = ServiceTestSite::PathOf("api/index.php");

// "id/title" for each film, "null" standing for an absent id, so one line shows order and winner.
std::vector<std::string> Describe(const Pellumar::Models::MovieList& films) {
    std::vector<std::string> described;
    // value() throws when the list is absent, so a missing list cannot pass for an empty one. A
    // film with an absent id and the title "missing" gives "null/missing"; one with an empty id
    // and the title "empty" gives "/empty".
    for (const auto& film : films.value()) {
        described.push_back((film->Id ? *film->Id : "null") + "/" + film->Title.value_or(""));
    }
    return described;
}

class ListRequestTest : public ::testing::Test {
protected:
    // Sets the reply before the request starts and keeps it in place afterwards, so a later
    // request in the same test can get the same answer.
    std::shared_ptr<ApiResponse> FrontList(const std::string& body) {
        _site.Server.Route(ListPath, {.Body = body});
        return Await(_service.GetMoviesAsync());
    }

    // Comes before the service so that it exists first and is destroyed last.
    ServiceTestSite _site;
    MovieService _service;
};

// The service goes while its answer waits in the UI thread's queue: the request fails as cancelled and
// nothing of the departed service is touched (the sanitizer build watches that).
TEST(ListRequestTeardown, AServiceDestroyedWhileItsAnswerIsQueuedIsNotResumedIntoTheMerge) {
    ServiceTestSite site;
    // The repeated id gives the merge something to drop, so resuming it would really use the
    // merge's bookkeeping.
    site.Server.Route(ListPath, {.Body = R"({"films":[{"id":"1"},{"id":"1"}]})"});
    // Owned by a pointer so that the test can end the service's life while its task is still
    // pending.
    auto service = std::make_unique<MovieService>();
    auto task = service->GetMoviesAsync();
    // Has to be in place before Await, during which the answer's completion gets queued and the
    // service is destroyed ahead of it.
    pellumar::test::BeforeQueuedCall destroyService([&service] { service.reset(); });
    EXPECT_THROW(Await(std::move(task)), platform::http::HttpRequestException);
    // A null pointer proves that the callback ran; without this check the test could pass on a
    // failure that had nothing to do with the teardown.
    EXPECT_EQ(service, nullptr) << "no completion was queued";
}

struct AddressCase {
    const char* Label;
    // A callable instead of a method pointer, so that the front list, which takes no argument, and
    // the search, which takes a text, fit the same case.
    std::function<platform::async::Task<std::shared_ptr<ApiResponse>>(MovieService&)> Request;
    std::string Query;
    friend void PrintTo(const AddressCase& c, std::ostream* out) { *out << c.Label; }
};

class ListAddress : public ListRequestTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(ListAddress, IsTheEndpointWithTheEncodedQueryAndNoUserAgentOfOurs) {
    _site.Server.Route(ListPath, {.Body = "{}"});
    // The result is ignored, since only the recorded request matters; "{}" is simply an answer
    // that decodes without trouble.
    Await(GetParam().Request(_service));
    auto requests = _site.Server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Path, ListPath);
    EXPECT_EQ(requests[0].Query, GetParam().Query);
    // An empty optional means the header was not sent at all, in contrast to the film request,
    // which does name the app.
    EXPECT_EQ(requests[0].Header("User-Agent"), std::nullopt);
}

// The reserved characters must not end the value of q: & becomes %26, = becomes %3D and # becomes
// %23. The é is two bytes in UTF-8 and is therefore sent as %C3%A9. The front list has no query.
INSTANTIATE_TEST_SUITE_P(
    Addresses, ListAddress,
    ::testing::Values(AddressCase{"FrontList", [](MovieService& s) { return s.GetMoviesAsync(); }, ""},
                      AddressCase{"PlainSearch",
                                  [](MovieService& s) { return s.SearchMoviesAsync("matrix"); }, "q=matrix"},
                      AddressCase{"SearchWithReservedCharacters",
                                  [](MovieService& s) { return s.SearchMoviesAsync("a b&page=2#x/é"); },
                                  "q=a%20b%26page%3D2%23x%2F%C3%A9"}));

struct MergeCase {
    const char* Label;
    std::string Body;
    std::vector<std::string> Films;
    friend void PrintTo(const MergeCase& c, std::ostream* out) { *out << c.Label; }
};

class ListMerge : public ListRequestTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(ListMerge, TakesEachIdOnceTheFirstFilmWinning) {
    auto response = FrontList(GetParam().Body);
    ASSERT_TRUE(response);
    // Checked separately from the record: even for "{}" the merged list must exist and be empty.
    ASSERT_TRUE(response->Films.has_value());
    EXPECT_EQ(Describe(response->Films), GetParam().Films);
}

// The merge goes through films, then no_poster_films, then genre_films, whatever their order in
// the body. In the genre case zeta comes before alpha as in the answer, the null genre is skipped
// and beta's film 1 is dropped as a repeat, leaving "1/z", "2/a". When genre g occurs twice, its
// second list replaces the first but keeps g's place before h, so film 1 vanishes and the result
// is "3/new", "2/h".
INSTANTIATE_TEST_SUITE_P(
    Merges, ListMerge,
    ::testing::Values(
        MergeCase{"EmptyObject", "{}", {}},
        MergeCase{"EmptyLists", R"({"films":[],"no_poster_films":[],"genre_films":{}})", {}},
        MergeCase{"KindsInOrder",
                  R"({"genre_films":{"drama":[{"id":"4","title":"d"}]},
                      "no_poster_films":[{"id":"3","title":"c"}],
                      "films":[{"id":"1","title":"a"},{"id":"2","title":"b"}]})",
                  {"1/a", "2/b", "3/c", "4/d"}},
        MergeCase{
            "FilmsWinOverNoPoster",
            R"({"films":[{"id":"1","title":"with poster"}],"no_poster_films":[{"id":"1","title":"without"}]})",
            {"1/with poster"}},
        MergeCase{"RepeatInOneList",
                  R"({"films":[{"id":"7","title":"first"},{"id":"7","title":"second"}]})",
                  {"7/first"}},
        MergeCase{"AbsentIdIsOneIdEmptyIsAnother",
                  R"({"films":[{"title":"missing"},{"id":null,"title":"null"},{"id":"","title":"empty"},
                               {"id":"","title":"empty again"}]})",
                  {"null/missing", "/empty"}},
        MergeCase{"IdsDifferingInCase",
                  R"({"films":[{"id":"ab","title":"x"},{"id":"AB","title":"y"}]})",
                  {"ab/x", "AB/y"}},
        MergeCase{"GenresInAnswerOrderNotByName",
                  R"({"genre_films":{"zeta":[{"id":"1","title":"z"}],"alpha":[{"id":"2","title":"a"}],
                                     "none":null,"beta":[{"id":"1","title":"repeat"}]}})",
                  {"1/z", "2/a"}},
        MergeCase{"GenreNamedTwiceKeepsFirstPlaceAndLastList",
                  R"({"genre_films":{"g":[{"id":"1","title":"old"}],"h":[{"id":"2","title":"h"}],
                                     "g":[{"id":"3","title":"new"}]}})",
                  {"3/new", "2/h"}}));

TEST_F(ListRequestTest, OtherMembersKeepWhatTheAnswerHeld) {
    auto response = FrontList(
        R"({"films":[{"id":"1"}],"no_poster_films":[{"id":"1"},{"id":"2"}],"total":"12","total_pages":3})");
    ASSERT_TRUE(response);
    ASSERT_TRUE(response->NoPosterFilms.has_value());
    // Film 1 is dropped from the merge as a repeat, yet this list must still hold both of its own
    // films.
    EXPECT_EQ(response->NoPosterFilms->size(), 2u);
    // Films now holds the merged result: film 1 from its own list plus film 2 from the other, 2 in
    // all.
    EXPECT_EQ(response->Films->size(), 2u);
    // The merged list holds the decoded records themselves.
    EXPECT_EQ(response->Films->at(1), response->NoPosterFilms->at(1));
    // The total was a JSON string and stays text, while the page count was a number.
    EXPECT_EQ(response->Total, "12");
    EXPECT_EQ(response->TotalPages, 3);
}

// The ids already seen belong to one answer, not to the service. If they were kept between
// requests, the second answer would lose both films. The search gets the same body because the
// route was set for the path without a query.
TEST_F(ListRequestTest, TheSameAnswerTwiceGivesEveryFilmBothTimes) {
    const std::string body = R"({"films":[{"id":"1","title":"a"},{"id":"2","title":"b"}]})";
    auto first = FrontList(body);
    auto second = Await(_service.SearchMoviesAsync("a"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(Describe(first->Films), (std::vector<std::string>{"1/a", "2/b"}));
    EXPECT_EQ(Describe(second->Films), (std::vector<std::string>{"1/a", "2/b"}));
}

// Tells a null response from an exception, and a failed transfer or status from a failure while
// handling a body that did arrive.
enum class Outcome { NoResult, HttpFailure, OtherFailure };

struct OutcomeCase {
    const char* Label;
    Reply Answer;
    Outcome Expected;
    friend void PrintTo(const OutcomeCase& c, std::ostream* out) { *out << c.Label; }
};

class ListOutcome : public ListRequestTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(ListOutcome, TellsNoResultFromFailure) {
    _site.Server.Route(ListPath, GetParam().Answer);
    // Stays as it is when nothing is thrown; the check in the try block then confirms that the
    // response really is null.
    Outcome outcome = Outcome::NoResult;
    try {
        auto response = Await(_service.GetMoviesAsync());
        EXPECT_FALSE(response) << "a record came back";
    } catch (const platform::http::HttpRequestException&) {
        outcome = Outcome::HttpFailure;
    } catch (const std::exception& error) {
        outcome = Outcome::OtherFailure;
        // The exact type and wording are left open, but the failure has to say something.
        EXPECT_STRNE(error.what(), "");
    }
    EXPECT_EQ(outcome, GetParam().Expected);
}

// A whole body that is not a JSON object gives no result, but one that breaks off in transit is an
// HTTP failure, so a lost connection is not mistaken for an empty answer. A null among the films
// is neither: the body decodes to an object with an entry that cannot be merged, and the request
// fails with another exception, whichever list holds it.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ListOutcome,
    ::testing::Values(
        OutcomeCase{"EmptyBody", {.Body = ""}, Outcome::NoResult},
        OutcomeCase{"WhiteSpace", {.Body = " \r\n\t "}, Outcome::NoResult},
        OutcomeCase{"JsonNull", {.Body = "null"}, Outcome::NoResult},
        OutcomeCase{"JsonArray", {.Body = "[{\"id\":\"1\"}]"}, Outcome::NoResult},
        OutcomeCase{"NotJson", {.Body = "<html>maintenance</html>"}, Outcome::NoResult},
        OutcomeCase{"NotFound", {.Status = 404, .Body = "{}"}, Outcome::HttpFailure},
        OutcomeCase{"ServerError", {.Status = 500, .Body = "{}"}, Outcome::HttpFailure},
        OutcomeCase{
            "BodyCutOff",
            {.Body = R"({"films":[{"id":"1"},{"id":"2"}]})", .End = Reply::Ending::CutOff, .CutOffAfter = 12},
            Outcome::HttpFailure},
        OutcomeCase{"NullInFilms", {.Body = R"({"films":[{"id":"1"},null]})"}, Outcome::OtherFailure},
        OutcomeCase{"NullInNoPosterFilms", {.Body = R"({"no_poster_films":[null]})"}, Outcome::OtherFailure},
        OutcomeCase{
            "NullInAGenre", {.Body = R"({"genre_films":{"g":[{"id":"1"},null]}})"}, Outcome::OtherFailure}));

TEST_F(ListRequestTest, StatusFailureReachesTheCallerWithItsMessage) {
    _site.Server.Route(ListPath, {.Status = 404, .Body = "gone"});
    try {
        Await(_service.SearchMoviesAsync("x"));
        ADD_FAILURE() << "a 404 did not fail the search";
    } catch (const platform::http::HttpRequestException& error) {
        // The whole text is compared, including the reason phrase, so changing the wording breaks
        // this test.
        EXPECT_STREQ(error.what(), "Response status code does not indicate success: 404 (Not Found).");
        EXPECT_EQ(error.StatusCode(), 404);
    }
}

// The same refused connection gives a null result for the film request; here it has to reach the
// caller as an exception.
TEST(ListRequestConnection, RefusedConnectionFailsTheRequest) {
    ServiceTestSite::RouteToClosedPort();
    MovieService service;
    EXPECT_THROW(Await(service.GetMoviesAsync()), platform::http::HttpRequestException);
    // Undoes the closed-port routing, which would otherwise still apply to services created by
    // later tests.
    platform::http::HttpClientHandler::ClearTestDefaults();
}

// Two list requests on one service while the first is awaited: each answer is merged on its own, so
// neither loses a film because the other one saw it, whichever is merged first.
struct OverlapCase {
    const char* Label;
    // Selects which reply is held behind the gate: when true the search waits, when false the
    // front list does.
    bool FrontListAnswersFirst;
    friend void PrintTo(const OverlapCase& c, std::ostream* out) { *out << c.Label; }
};

class OverlappingRequests : public ListRequestTest, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(OverlappingRequests, EachAnswerKeepsEveryFilm) {
    const OverlapCase& c = GetParam();
    Reply front{.Body =
                    R"({"films":[{"id":"1","title":"a"},{"id":"2","title":"b"},{"id":"3","title":"c"}]})"};
    Reply search{.Body = R"({"films":[{"id":"2","title":"b"},{"id":"4","title":"d"}]})"};
    (c.FrontListAnswersFirst ? search : front).Gate = "second";
    _site.Server.Route(ListPath, front);
    // The path with its query is a route of its own, so the two requests get different answers
    // although they share the endpoint.
    _site.Server.Route(ListPath + "?q=b", search);

    auto frontTask = _service.GetMoviesAsync();
    auto searchTask = _service.SearchMoviesAsync("b");
    // Both operands are lvalues of the same type, so only the chosen task is moved from and the
    // other is still intact for the second Await.
    auto first = Await(std::move(c.FrontListAnswersFirst ? frontTask : searchTask));
    // Opened only once the first answer has been awaited to its end, which fixes the order of the
    // two merges.
    _site.Server.OpenGate("second");
    auto second = Await(std::move(c.FrontListAnswersFirst ? searchTask : frontTask));

    // Maps completion order back to the kind of request, so the expectations below are the same
    // for both cases.
    auto frontResponse = c.FrontListAnswersFirst ? first : second;
    auto searchResponse = c.FrontListAnswersFirst ? second : first;
    ASSERT_TRUE(frontResponse && searchResponse);
    // Film 2 is in both answers and must appear in both results, whichever was merged first.
    EXPECT_EQ(Describe(frontResponse->Films), (std::vector<std::string>{"1/a", "2/b", "3/c"}));
    EXPECT_EQ(Describe(searchResponse->Films), (std::vector<std::string>{"2/b", "4/d"}));
}

INSTANTIATE_TEST_SUITE_P(Overlaps, OverlappingRequests,
                         ::testing::Values(OverlapCase{"SearchMergedSecond", true},
                                           OverlapCase{"FrontListMergedSecond", false}));

TEST_F(ListRequestTest, ARequestStartedWhileAnotherIsAwaitedKeepsTheFilmsTheOtherTook) {
    // The search starts while the front list's answer is held; the front list then merges first and
    // takes film 1, which the search's answer holds too.
    _site.Server.Route(ListPath, {.Body = R"({"films":[{"id":"1","title":"a"}]})", .Gate = "front"});
    _site.Server.Route(
        ListPath + "?q=a",
        {.Body = R"({"films":[{"id":"1","title":"a"},{"id":"1","title":"again"}]})", .Gate = "search"});
    auto frontTask = _service.GetMoviesAsync();
    auto searchTask = _service.SearchMoviesAsync("a");
    // Both requests must have reached the server before a gate opens. Otherwise the front list
    // could be merged before the search has begun, and the overlap under test would not occur. The
    // deadline turns a request that never arrives into a failed assertion.
    ASSERT_TRUE(_site.Server.WaitForRequests(2, pellumar::test::DefaultDeadline));
    _site.Server.OpenGate("front");
    auto front = Await(std::move(frontTask));
    // Released after the front list is complete, so film 1 has already been taken once when the
    // search's answer is merged.
    _site.Server.OpenGate("search");
    auto search = Await(std::move(searchTask));
    ASSERT_TRUE(front && search);
    EXPECT_EQ(Describe(front->Films), (std::vector<std::string>{"1/a"}));
    // Within its own answer the repeat is still dropped.
    EXPECT_EQ(Describe(search->Films), (std::vector<std::string>{"1/a"}));
}

} // namespace
