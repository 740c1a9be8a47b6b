/*
 * Runs the film request against a local test server and checks what is sent and what comes back.
 * The fixture sets the reply for the film path, starts the request and waits for its result, so a
 * case needs only a reply or an id. The answer's text is first cut down to a JSON object, then
 * decoded, and the video addresses in it are rewritten; the cutting and rewriting steps are also
 * tested directly, without a server. Failures of the connection, the status or the content all
 * have to end as a null result, not as an exception.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/http/HttpClientHandler.h"
#include "services/Config.h"
#include "services/MovieService.h"
#include "tests/services/ServiceTestSite.h"
#include "tests/support/EventLoop.h"

namespace Pellumar::Tests {

namespace {

using Pellumar::MovieService;
using Pellumar::Models::DetailedMovieResponse;

const std::string FilmPath = ServiceTestSite::PathOf("api/film.php");

using UrlList = std::vector<std::pair<std::string, std::string>>;

class FilmRequestTest : public ::testing::Test {
protected:
    // The route is set before the request starts, so the server already has the reply when the
    // request arrives. The default id serves the cases in which only the answer matters.
    std::shared_ptr<DetailedMovieResponse> Film(const Reply& reply, const std::string& id = "42") {
        _site.Server.Route(FilmPath, reply);
        return Await(_service.GetDetailedMovieAsync(id));
    }

    // Declared before the service, so the site is in place when the service is built and is
    // destroyed after it.
    ServiceTestSite _site;
    MovieService _service;
};

struct FilmAddressCase {
    const char* Label;
    std::string Id;
    // The query as it arrives at the server, still percent-encoded and without the question mark.
    std::string Query;
    // GoogleTest finds this overload through the argument's type and prints the label instead of
    // the bytes of the struct.
    friend void PrintTo(const FilmAddressCase& c, std::ostream* out) { *out << c.Label; }
};

class FilmAddress : public FilmRequestTest, public ::testing::WithParamInterface<FilmAddressCase> {};

TEST_P(FilmAddress, CarriesTheIdAsTheOneValueOfItsParameterAndTheAppsUserAgent) {
    Film({.Body = "{}"}, GetParam().Id);
    auto requests = _site.Server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Path, FilmPath);
    EXPECT_EQ(requests[0].Query, GetParam().Query);
    EXPECT_EQ(requests[0].Header("User-Agent"), "Pellumar UWP App");
}

// In the last case & becomes %26, = becomes %3D, # becomes %23, the space %20 and the slash %2F,
// while the dots stay. Unencoded, "&admin=1" would arrive as a second parameter and everything
// from # on would be taken for a fragment and not be sent.
INSTANTIATE_TEST_SUITE_P(Addresses, FilmAddress,
                         ::testing::Values(FilmAddressCase{"Digits", "42", "id=42"},
                                           FilmAddressCase{"LettersAndDigits", "tt0133093", "id=tt0133093"},
                                           FilmAddressCase{"CharactersWithAMeaningInAddresses",
                                                           "1&admin=1#x y/..",
                                                           "id=1%26admin%3D1%23x%20y%2F.."}));

// What a film answer gives: nothing, or a record whose film video's addresses are listed.
struct FilmAnswerCase {
    const char* Label;
    Reply Answer;
    // Whether a record is expected at all; when false, the test ends before Urls is looked at.
    bool Result;
    std::optional<UrlList> Urls; // when a result: the video's addresses, nullopt for no film or video
    friend void PrintTo(const FilmAnswerCase& c, std::ostream* out) { *out << c.Label; }
};

const std::string Video =
    R"({"film":{"id":"42","title":"T","video":{"group_id":"g","video_id":"v","urls":{"480":"https://cdn/pellumar.php?group_id=g&video_id=v&q=480","720":"https://cdn/pellumar.php?group_id=g&video_id=v&q=720"}}}})";
// Same qualities in the same order as in Video; only the script name in the address differs.
const UrlList Rewritten = {{"480", "https://cdn/proxy.php?group_id=g&video_id=v&q=480"},
                           {"720", "https://cdn/proxy.php?group_id=g&video_id=v&q=720"}};

class FilmAnswer : public FilmRequestTest, public ::testing::WithParamInterface<FilmAnswerCase> {};

TEST_P(FilmAnswer, GivesTheRecordOrNoResultNeverAFailure) {
    std::shared_ptr<DetailedMovieResponse> response;
    ASSERT_NO_THROW(response = Film(GetParam().Answer));
    ASSERT_EQ(static_cast<bool>(response), GetParam().Result);
    if (!response) {
        return;
    }
    // A record without a list to compare must lack the film or its video. A video with an empty
    // list is a different case and is given as UrlList{}.
    if (!GetParam().Urls) {
        EXPECT_TRUE(!response->Film || !response->Film->Video);
        return;
    }
    ASSERT_TRUE(response->Film && response->Film->Video && response->Film->Video->Urls);
    UrlList urls;
    for (const auto& [quality, address] : *response->Film->Video->Urls) {
        // A missing address turns into a visible marker, so it shows up as a mismatch in the
        // comparison instead of throwing here.
        urls.emplace_back(quality, address.value_or("<absent>"));
    }
    // Both sides are vectors of pairs, so the order of the qualities counts as well as the
    // addresses.
    EXPECT_EQ(urls, *GetParam().Urls);
}

// "{debug}" after the object spoils the answer because the cut runs to the last closing brace and
// so takes in both parts, which together are not JSON. An empty urls object still gives a record,
// but a missing or null one, or a single null address, gives no result. The 404 and 500 cases
// carry a perfectly readable body to show that the status alone decides.
INSTANTIATE_TEST_SUITE_P(
    Answers, FilmAnswer,
    ::testing::Values(
        FilmAnswerCase{"ExactlyOneObject", {.Body = Video}, true, Rewritten},
        FilmAnswerCase{
            "WarningBeforeTheObject", {.Body = "Warning: deprecated call\n" + Video}, true, Rewritten},
        FilmAnswerCase{"TextAfterWithoutBrace", {.Body = Video + "\n<!-- cached -->"}, true, Rewritten},
        FilmAnswerCase{"TextAfterWithBrace", {.Body = Video + "\n{debug}"}, false, std::nullopt},
        FilmAnswerCase{"EmptyBody", {.Body = ""}, false, std::nullopt},
        FilmAnswerCase{"JsonNull", {.Body = "null"}, false, std::nullopt},
        FilmAnswerCase{"EmptyArray", {.Body = "[]"}, false, std::nullopt},
        FilmAnswerCase{"CloseBeforeOpen", {.Body = "} {"}, false, std::nullopt},
        FilmAnswerCase{"OpenWithoutClose", {.Body = "{\"film\":"}, false, std::nullopt},
        FilmAnswerCase{"EmptyObject", {.Body = "{}"}, true, std::nullopt},
        FilmAnswerCase{
            "FilmWithoutVideo", {.Body = R"({"film":{"id":"42","title":"T"}})"}, true, std::nullopt},
        FilmAnswerCase{"EmptyUrls", {.Body = R"({"film":{"video":{"urls":{}}}})"}, true, UrlList{}},
        FilmAnswerCase{
            "UrlsMissing", {.Body = R"({"film":{"video":{"group_id":"g"}}})"}, false, std::nullopt},
        FilmAnswerCase{"UrlsNull", {.Body = R"({"film":{"video":{"urls":null}}})"}, false, std::nullopt},
        FilmAnswerCase{"AnAddressNull",
                       {.Body = R"({"film":{"video":{"urls":{"720":"a","480":null}}}})"},
                       false,
                       std::nullopt},
        FilmAnswerCase{"QualityOrderKept",
                       {.Body = R"({"film":{"video":{"urls":{"1080":"x/pellumar.php","720":"y"}}}})"},
                       true,
                       UrlList{{"1080", "x/proxy.php"}, {"720", "y"}}},
        FilmAnswerCase{"NotFound", {.Status = 404, .Body = Video}, false, std::nullopt},
        FilmAnswerCase{"ServerError", {.Status = 500, .Body = Video}, false, std::nullopt},
        FilmAnswerCase{"ConnectionReset", {.End = Reply::Ending::Reset}, false, std::nullopt}));

TEST(FilmRequestConnection, RefusedConnectionGivesNoResult) {
    ServiceTestSite::RouteToClosedPort();
    MovieService service;
    EXPECT_EQ(Await(service.GetDetailedMovieAsync("42")), nullptr);
    // The closed port is set through defaults that outlast this test, so they are cleared again
    // for the tests that follow. The check above is an EXPECT, so a mismatch there does not skip
    // this line.
    platform::http::HttpClientHandler::ClearTestDefaults();
}

struct TextCase {
    const char* Label;
    std::string Text;
    // No value means that the text holds no object to keep.
    std::optional<std::string> Expected;
    friend void PrintTo(const TextCase& c, std::ostream* out) { *out << c.Label; }
};

class Trimming : public ::testing::TestWithParam<TextCase> {};

TEST_P(Trimming, KeepsFirstOpeningToLastClosingBrace) {
    EXPECT_EQ(MovieService::TrimToJsonObject(GetParam().Text), GetParam().Expected);
}

// Braces are not paired up: "{a} and {b}" stays whole because only the first opening and the last
// closing brace count. "}{" has both kinds, but the closing one comes first, so nothing is left to
// keep.
INSTANTIATE_TEST_SUITE_P(Texts, Trimming,
                         ::testing::Values(TextCase{"Whole", "{\"a\":1}", "{\"a\":1}"},
                                           TextCase{"AroundIt", "x{\"a\":{}}y", "{\"a\":{}}"},
                                           TextCase{"LastBraceAfterTheObject", "{a} and {b}", "{a} and {b}"},
                                           TextCase{"AdjacentBraces", "{}", "{}"},
                                           TextCase{"Empty", "", std::nullopt},
                                           TextCase{"NoOpening", "}", std::nullopt},
                                           TextCase{"NoClosing", "{", std::nullopt},
                                           TextCase{"ClosingOnlyBeforeOpening", "}{", std::nullopt}));

class Rewriting : public ::testing::TestWithParam<TextCase> {};

TEST_P(Rewriting, PointsEveryStreamScriptAtTheProxy) {
    // The rewrite returns a string for any text, so these cases must set Expected; value() would
    // throw if one did not.
    EXPECT_EQ(MovieService::RewriteVideoUrl(GetParam().Text), GetParam().Expected.value());
}

// The replacement is plain, case-sensitive text matching without word boundaries: "pellumar.phpx"
// becomes "proxy.phpx", whereas "Pellumar.php" is left alone. Text without a match, including
// empty text, comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Addresses, Rewriting,
    ::testing::Values(TextCase{"Once", "https://s/pellumar.php?group_id=1&video_id=2",
                               "https://s/proxy.php?group_id=1&video_id=2"},
                      TextCase{"Twice", "pellumar.php/pellumar.php", "proxy.php/proxy.php"},
                      TextCase{"Adjacent", "pellumar.phppellumar.php", "proxy.phpproxy.php"},
                      TextCase{"UpperCaseLetterStays", "https://s/Pellumar.php", "https://s/Pellumar.php"},
                      TextCase{"FollowedByLetters", "https://s/pellumar.phpx?a=1",
                               "https://s/proxy.phpx?a=1"},
                      TextCase{"NotFound", "https://s/video.mp4", "https://s/video.mp4"},
                      TextCase{"Empty", "", ""}));

} // namespace

} // namespace Pellumar::Tests
