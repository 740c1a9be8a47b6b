// Hostile answers to the film request, from the loopback site: whatever arrives, the request completes
// with a film or with no result (the film page then stays as its markup made it), and never fails.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "services/Config.h"
#include "services/MovieService.h"
#include "tests/faults/FaultSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/HttpsTestServer.h"

namespace Pellumar::Tests {
namespace {

using Pellumar::MovieService;

const std::string Film =
    R"({"Film":{"Id":"42","Title":"The Night Ferry","Poster":"posters/42.jpg",)"
    R"("Video":{"Urls":{"720":"https://localhost:47443/pellumar.php?group_id=4&video_id=9&quality=720"}}},)"
    R"("Similar":{"ByGenre":[{"id":"7","title":"Harbour Lights"}]}})";

struct FilmFault {
    const char* Name;
    std::function<Reply()> Answer; // built when the case runs: some bodies are megabytes
    bool Result;
    std::optional<std::string> Title; // of the film, when the result has one
};

void PrintTo(const FilmFault& row, std::ostream* out) {
    *out << row.Name;
}

class FilmAnswerFaults : public ::testing::TestWithParam<FilmFault> {
protected:
    FilmAnswerFaults() {
        platform::uri::Uri base{std::string(Pellumar::Config::ApiBaseUrl)};
        _server.RouteHere(base.Host(), base.Port());
    }

    HttpsTestServer _server;
};

TEST_P(FilmAnswerFaults, GiveAFilmOrNoResultNeverAFailure) {
    _server.Route("/api/film.php", GetParam().Answer());
    MovieService service;
    std::shared_ptr<Pellumar::Models::DetailedMovieResponse> response;
    ASSERT_NO_THROW(response = Await(service.GetDetailedMovieAsync("42")));
    ASSERT_EQ(response != nullptr, GetParam().Result);
    if (!response) {
        return;
    }
    ASSERT_EQ(response->Film != nullptr, GetParam().Title.has_value());
    if (response->Film) {
        EXPECT_EQ(response->Film->Title, GetParam().Title);
        // Whatever else the answer held, a stream address read points at the proxy.
        if (response->Film->Video) {
            ASSERT_TRUE(response->Film->Video->Urls);
            EXPECT_EQ(*response->Film->Video->Urls->Find("720"),
                      "https://localhost:47443/proxy.php?group_id=4&video_id=9&quality=720");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FilmAnswerFaults,
    ::testing::Values(
        FilmFault{
            "CutOffMidwayWithItsLengthAnnounced",
            [] { return Reply{.Body = Film, .End = Reply::Ending::CutOff, .CutOffAfter = Film.size() / 2}; },
            false, std::nullopt},
        FilmFault{"CutOffMidwayInChunks",
                  [] {
                      return Reply{.Body = Film,
                                   .Chunked = true,
                                   .End = Reply::Ending::CutOff,
                                   .CutOffAfter = Film.size() / 2};
                  },
                  false, std::nullopt},
        FilmFault{"ConnectionClosedWithoutAnswer", [] { return Reply{.End = Reply::Ending::Drop}; }, false,
                  std::nullopt},
        // The trimming finds "{margin:0}" in the style sheet: an object that goes wrong at once reads
        // as a record without a film, which the film page shows as nothing.
        FilmFault{"HtmlErrorPageWithStatus200",
                  [] {
                      return Reply{.Body = "<html><head><style>body{margin:0}</style></head>"
                                           "<body><h1>Service unavailable</h1></body></html>",
                                   .ContentType = "text/html"};
                  },
                  true, std::nullopt},
        FilmFault{
            "HtmlPageWithoutBraces",
            [] { return Reply{.Body = "<html><body>Bad gateway</body></html>", .ContentType = "text/html"}; },
            false, std::nullopt},
        FilmFault{"ArraysNestedAMillionDeep",
                  [] { return Reply{.Body = R"({"Deep":)" + Nested(AMillion, "[", "]") + "}"}; }, true,
                  std::nullopt},
        FilmFault{"ArraysNestedAMillionDeepInAMemberOfTheFilm",
                  [] {
                      std::string body = Film;
                      body.insert(body.find(R"("Poster")"), R"("Extra":)" + Nested(AMillion, "[", "]") + ",");
                      return Reply{.Body = body};
                  },
                  true, "The Night Ferry"},
        FilmFault{"ObjectsNestedAMillionDeepInAMemberOfTheFilm",
                  [] {
                      std::string body = Film;
                      body.insert(body.find(R"("Poster")"),
                                  R"("Extra":)" + Nested(AMillion, R"({"a":)", "}", "1") + ",");
                      return Reply{.Body = body};
                  },
                  true, "The Night Ferry"},
        // A film that breaks off a million arrays deep keeps what was read before the break.
        FilmFault{"EndsAMillionArraysDeep",
                  [] {
                      return Reply{.Body = Film.substr(0, Film.find(R"("Poster")")) + R"("Extra":)" +
                                           std::string(AMillion, '[') + "}"};
                  },
                  true, "The Night Ferry"},
        FilmFault{"BytesThatAreNoUtf8InTheTitle",
                  [] {
                      std::string body = Film;
                      body.replace(body.find("Night"), 5, "N\xE9ght\xFF");
                      return Reply{.Body = body};
                  },
                  true, "The N\xEF\xBF\xBDght\xEF\xBF\xBD Ferry"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace Pellumar::Tests
