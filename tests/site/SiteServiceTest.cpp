// MovieService against the sample site's real program: the app's own reading of the answers the
// bundled site gives, over HTTPS trusted through the authority compiled into the build.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "SampleSitePaths.h"
#include "platform/http/HttpClientHandler.h"
#include "sample-site/SampleSiteAuthority.h"
#include "services/Config.h"
#include "services/MovieService.h"
#include "tests/site/SiteProcess.h"
#include "tests/support/EventLoop.h"

namespace Pellumar::Tests {

namespace {

using platform::http::HttpClientHandler;

const std::string BaseUrl(Pellumar::Config::ApiBaseUrl);
const std::string SampleBaseUrl = "https://localhost:47443/";

// The service keeps asking for localhost:47443, and a connect route leads those connections to the
// port the site really got. One process serves the suite, while the trust, the route and the
// service are set up anew for each test.
class SiteServiceTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The site's certificate names localhost only; a build for another site has nothing to test here.
        if (BaseUrl != SampleBaseUrl)
            return;
        _site = new SiteProcess({"--port", "0", "--base-url", BaseUrl});
    }
    static void TearDownTestSuite() {
        delete _site;
        _site = nullptr;
    }

    void SetUp() override {
        // _site stays null when the build is for another address. Skipping in SetUp keeps the test
        // body from running, but TearDown still runs, so it has to cope with a _service that was
        // never created.
        if (_site == nullptr)
            GTEST_SKIP() << "built for " << BaseUrl << ", not for the sample site";
        // The app's own trust: the authority compiled in, not the file beside the site.
        HttpClientHandler::AddTrustedAuthority(std::string(Pellumar::SampleSite::SampleSiteAuthorityPem()));
        HttpClientHandler::SetTestConnectRoutes({{"localhost", 47443, "127.0.0.1", _site->Port()}});
        _service = std::make_unique<Pellumar::MovieService>();
    }
    void TearDown() override {
        _service.reset();
        // The handler's settings are static, so without this the route to this site's port would
        // carry over into later tests in the same program.
        HttpClientHandler::ClearTestDefaults();
    }

    // The raw answer, read past the service, to know what the merge has to make of it.
    nlohmann::ordered_json RawFrontList() const {
        // This client knows nothing of the connect routes, so it is given the site's real port. It
        // also reads the CA file itself instead of the authority added in SetUp.
        httplib::SSLClient client("localhost", _site->Port());
        client.set_ca_cert_path(PELLUMAR_SAMPLE_SITE_CA_FILE);
        client.enable_server_certificate_verification(true);
        auto res = client.Get("/api/index.php");
        if (!res || res->status != 200) {
            ADD_FAILURE() << "the site did not answer the front list";
            return {};
        }
        return nlohmann::ordered_json::parse(res->body);
    }

    static inline SiteProcess* _site = nullptr;
    std::unique_ptr<Pellumar::MovieService> _service;
};

std::vector<std::string> IdsOf(const Pellumar::Models::MovieList& films) {
    std::vector<std::string> ids;
    if (films)
        for (const auto& film : *films)
            ids.push_back(film && film->Id ? *film->Id : "<none>");
    return ids;
}

TEST_F(SiteServiceTest, FrontListMergesRepeatedFilmsOnce) {
    // First appearance wins, in the order films, no_poster_films, then each genre list.
    const auto raw = RawFrontList();
    std::vector<std::string> expected;
    std::set<std::string> seen;
    std::size_t entries = 0;
    const auto take = [&](const nlohmann::ordered_json& list) {
        for (const auto& film : list) {
            ++entries;
            // insert reports true only for an id not met before. Lists holding 101, 102 and then
            // 102, 103 give the expected order 101, 102, 103 from four entries.
            if (seen.insert(film["id"].get<std::string>()).second)
                expected.push_back(film["id"].get<std::string>());
        }
    };
    take(raw["films"]);
    take(raw["no_poster_films"]);
    for (const auto& [genre, list] : raw["genre_films"].items())
        take(list);
    // If no film were repeated, a service that merely joined the lists would pass the comparison
    // below.
    ASSERT_LT(expected.size(), entries) << "the site's answer repeats no film";

    const auto response = Await(_service->GetMoviesAsync());
    ASSERT_TRUE(response);
    EXPECT_EQ(IdsOf(response->Films), expected);
    EXPECT_EQ(response->Total, raw["total"].get<std::string>());
    EXPECT_EQ(response->PerPage, raw["per_page"].get<int>());
    ASSERT_TRUE(response->GenreFilms);
    // This counts genres, not films: merging into Films must leave the separate genre lists in
    // place.
    EXPECT_EQ(response->GenreFilms->Count(), raw["genre_films"].size());
}

struct SearchCase {
    const char* Name;
    std::string Query;
    std::vector<std::string> Ids;
};

TEST_F(SiteServiceTest, SearchFindsFilmsByPartOfTheirTitle) {
    // Queries are plain text here, so escaping them is left to the service. Sent as it stands,
    // "a&q=b" would split into two q parameters and search for something else.
    const std::vector<SearchCase> cases = {
        {"part of a title", "keeper", {"101"}},
        {"two words, other case", "NINTH FERRY", {"105"}},
        {"non-ASCII original title", "färjan", {"132"}},
        {"characters with a meaning in addresses", "a&q=b", {}},
        {"no such film", "no such film", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto response = Await(_service->SearchMoviesAsync(c.Query));
        ASSERT_TRUE(response);
        EXPECT_EQ(IdsOf(response->Films), c.Ids);
    }
}

// An empty Title marks the case where no film is expected, and the loop then looks at nothing
// further.
struct FilmCase {
    const char* Name;
    std::string Id;
    std::string Title;                  // "" when no film comes back
    std::vector<std::string> Qualities; // empty: the film has no video
};

TEST_F(SiteServiceTest, FilmStreamsAreRewrittenToTheProxy) {
    const std::vector<FilmCase> cases = {
        {"three qualities", "101", "The Lantern Keeper", {"480", "720", "1080"}},
        {"warning printed before the answer", "103", "Café Mañana", {"480", "720", "1080"}},
        {"no 720", "105", "The Ninth Ferry", {"480", "1080"}},
        {"no video", "112", "Double Espresso", {}},
        {"unknown film", "999999", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto response = Await(_service->GetDetailedMovieAsync(c.Id));
        ASSERT_TRUE(response);
        if (c.Title.empty()) {
            // The site answers an unknown id with an empty object, so the response itself exists
            // and only its Film is null.
            EXPECT_FALSE(response->Film);
            continue;
        }
        ASSERT_TRUE(response->Film);
        const auto& film = *response->Film;
        EXPECT_EQ(film.Id, c.Id);
        EXPECT_EQ(film.Title, c.Title);
        if (c.Qualities.empty()) {
            EXPECT_FALSE(film.Video);
            continue;
        }
        ASSERT_TRUE(film.Video);
        ASSERT_TRUE(film.Video->Urls);
        ASSERT_TRUE(film.Video->GroupId && film.Video->VideoId);
        std::vector<std::string> keys;
        for (const auto& [quality, address] : *film.Video->Urls) {
            keys.push_back(quality);
            // The site's own addresses name pellumar.php, and the service has to turn them into
            // proxy.php with the same ids and quality. For group 7, video 9 and key 480 the result
            // ends in proxy.php?group_id=7&video_id=9&quality=480.
            EXPECT_EQ(address, BaseUrl + "proxy.php?group_id=" + *film.Video->GroupId +
                                   "&video_id=" + *film.Video->VideoId + "&quality=" + quality);
        }
        // The order counts too: the qualities must come out as the site lists them, so 1080 stays
        // last.
        EXPECT_EQ(keys, c.Qualities);
    }
}

} // namespace

} // namespace Pellumar::Tests
