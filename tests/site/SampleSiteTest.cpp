// The sample site's program over real HTTPS on loopback: seeking in the streams, the answers the
// app relies on, and refusing what it must not serve.

#include <csignal>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "SampleSitePaths.h"
#include "tests/site/SiteProcess.h"

namespace Pellumar::Tests {

namespace {

using Json = nlohmann::ordered_json;

// The address the app is built for; the site is started elsewhere and told to use this one.
constexpr const char* BaseUrl = "https://localhost:47443/";

// A file that cannot be opened gives an empty string, not an error, so a wrong data folder shows
// up later as a failed size or content comparison. Binary mode keeps the bytes unchanged.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::unique_ptr<httplib::SSLClient> MakeClient(int port) {
    auto client = std::make_unique<httplib::SSLClient>("localhost", port);
    client->set_ca_cert_path(PELLUMAR_SAMPLE_SITE_CA_FILE);
    client->enable_server_certificate_verification(true);
    // Targets go out exactly as a test writes them, escapes and dot segments included.
    client->set_url_encode(false);
    return client;
}

// The tests of this suite share one site process, so none of them may stop it. Each gets its own
// client in SetUp, so no connection or client setting passes from one test to the next.
class SampleSiteTest : public testing::Test {
protected:
    // Port 0 leaves the choice of a free port to the system, and SiteProcess learns it from the
    // ready line. The addresses inside the answers still carry BaseUrl's 47443, so a test cannot
    // follow them as they stand.
    static void SetUpTestSuite() { _site = new SiteProcess({"--port", "0", "--base-url", BaseUrl}); }
    static void TearDownTestSuite() {
        delete _site;
        _site = nullptr;
    }

    void SetUp() override { _client = MakeClient(_site->Port()); }

    httplib::Result Get(const std::string& target, const httplib::Headers& headers = {}) {
        return _client->Get(target.c_str(), headers);
    }

    // ASSERT macros only work in functions returning void, so a bad answer is recorded with
    // ADD_FAILURE and the caller goes on with a null value. Check is_object before indexing into a
    // const result.
    Json GetJson(const std::string& target) {
        auto res = Get(target);
        if (!res || res->status != 200) {
            ADD_FAILURE() << target << " did not answer 200";
            return Json();
        }
        return Json::parse(res->body);
    }

    // The film answer cut to its object, as a client has to read it.
    Json Film(const std::string& id) {
        auto res = Get("/api/film.php?id=" + id);
        if (!res || res->status != 200) {
            ADD_FAILURE() << "film " << id << " did not answer 200";
            return Json();
        }
        // A PHP warning may stand before the JSON, as for film 103, and parsing would stop at its
        // first '<'. Keeping the text from the first '{' to the last '}' drops it, provided the
        // warning itself holds no brace.
        const auto first = res->body.find('{');
        const auto last = res->body.rfind('}');
        return Json::parse(res->body.substr(first, last - first + 1));
    }

    // "group_id=G&video_id=V" of one of the film's stream addresses.
    std::string VideoIds(const std::string& id) {
        const Json video = Film(id)["Film"]["Video"];
        const std::string address = video["Urls"].begin()->get<std::string>();
        // From pellumar.php?group_id=7&video_id=9&quality=480 the cut starts after '?' and stops
        // before "&quality", leaving group_id=7&video_id=9. This relies on the ids coming first
        // and the quality after them.
        const auto query = address.find('?') + 1;
        return address.substr(query, address.find("&quality") - query);
    }

    static inline SiteProcess* _site = nullptr;
    std::unique_ptr<httplib::SSLClient> _client;
};

// First and Last are offsets into the file, both inclusive as in the Range header. A 416 case
// leaves them at zero, and the loop does not read them.
struct RangeCase {
    const char* Name;
    std::string Header;
    int Status;
    std::uint64_t First = 0;
    std::uint64_t Last = 0;
};

TEST_F(SampleSiteTest, AnswersANewClientWhileManyKeptAliveConnectionsIdle) {
    // More idle connections than a worker per core, as a client loading a grid of posters keeps.
    std::vector<std::unique_ptr<httplib::SSLClient>> idle;
    for (int i = 0; i < 40; ++i) {
        idle.push_back(MakeClient(_site->Port()));
        idle.back()->set_keep_alive(true);
        auto res = idle.back()->Get("/api/film.php?id=999999");
        ASSERT_TRUE(res) << "idle connection " << i << " got no answer";
    }
    // _client has not connected before this, so its request needs a 41st connection while the
    // other forty are still held. A server that ties a worker to each idle connection could leave
    // it waiting.
    auto res = Get("/api/index.php");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

TEST_F(SampleSiteTest, StreamsAnswerByteRangesExactly) {
    const std::string file = ReadFile(std::string(PELLUMAR_SAMPLE_SITE_DATA_DIR) + "/videos/480.mp4");
    const std::uint64_t size = file.size();
    // The cases reach 1000 bytes back from the end, so with a shorter file size - 1000 would wrap
    // around. This also stops the test when the file could not be read.
    ASSERT_GT(size, 100000u);
    const auto n = [](std::uint64_t v) { return std::to_string(v); };

    // For a file of 200000 bytes, bytes=-10 means offsets 199990 to 199999, while bytes=-200010
    // covers it whole and still answers 206. An end beyond the file is cut back, but a start at
    // 200000 or later leaves no byte to send and gives 416.
    const std::vector<RangeCase> cases = {
        {"first hundred bytes", "bytes=0-99", 206, 0, 99},
        {"one byte", "bytes=5-5", 206, 5, 5},
        {"from a position to the end", "bytes=" + n(size - 1000) + "-", 206, size - 1000, size - 1},
        {"last ten bytes", "bytes=-10", 206, size - 10, size - 1},
        {"end past the file is cut to the file", "bytes=" + n(size - 5) + "-" + n(size + 100), 206, size - 5,
         size - 1},
        {"suffix longer than the file", "bytes=-" + n(size + 10), 206, 0, size - 1},
        {"start at the end", "bytes=" + n(size) + "-", 416},
        {"start far past the end", "bytes=" + n(size * 2) + "-" + n(size * 3), 416},
        {"empty suffix", "bytes=-0", 416},
        {"no range", "", 200, 0, size - 1},
        {"several ranges get the whole file", "bytes=0-1,5-6", 200, 0, size - 1},
    };
    const std::string target = "/proxy.php?" + VideoIds("101") + "&quality=480";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        httplib::Headers headers;
        if (!c.Header.empty())
            headers.emplace("Range", c.Header);
        auto res = Get(target, headers);
        ASSERT_TRUE(res) << httplib::to_string(res.error());
        EXPECT_EQ(res->status, c.Status);
        EXPECT_EQ(res->get_header_value("Accept-Ranges"), "bytes");
        if (c.Status == 416) {
            EXPECT_EQ(res->get_header_value("Content-Range"), "bytes */" + n(size));
            continue;
        }
        EXPECT_EQ(res->get_header_value("Content-Type"), "video/mp4");
        if (c.Status == 206)
            EXPECT_EQ(res->get_header_value("Content-Range"),
                      "bytes " + n(c.First) + "-" + n(c.Last) + "/" + n(size));
        else
            EXPECT_FALSE(res->has_header("Content-Range"));
        // Compared by size first, so that a mismatch does not print megabytes.
        ASSERT_EQ(res->body.size(), c.Last - c.First + 1);
        // Both ends count, so bytes=5-5 compares with substr(5, 1). EXPECT_TRUE on the comparison,
        // unlike EXPECT_EQ, keeps the two bodies out of the failure message.
        EXPECT_TRUE(res->body == file.substr(c.First, c.Last - c.First + 1));
    }
}

TEST_F(SampleSiteTest, EachQualityStreamsItsOwnRecording) {
    const std::string ids = VideoIds("101");
    for (const char* quality : {"480", "720", "1080"}) {
        SCOPED_TRACE(quality);
        // bytes=0-4095 is 4096 bytes, the same length as the substr below. The recordings have to
        // differ somewhere in that opening part for a mix-up of qualities to be noticed.
        auto res = Get("/proxy.php?" + ids + "&quality=" + quality, {{"Range", "bytes=0-4095"}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 206);
        const std::string file =
            ReadFile(std::string(PELLUMAR_SAMPLE_SITE_DATA_DIR) + "/videos/" + quality + ".mp4")
                .substr(0, 4096);
        EXPECT_TRUE(res->body == file);
    }
}

struct RefusalCase {
    const char* Name;
    std::string Target;
    int Status;
};

TEST_F(SampleSiteTest, RefusesMalformedAndOutsideRequests) {
    const std::string film101 = VideoIds("101");
    // This film's video has no 720.
    const std::string film105 = VideoIds("105");
    // Malformed parameters and paths get 400, while well-formed requests that name nothing the
    // site serves get 404. So a target with ".." in it is a 400, but a plain missing picture such
    // as 999.jpg is a 404.
    const std::vector<RefusalCase> cases = {
        {"film without an id", "/api/film.php", 400},
        {"film id that is not a number", "/api/film.php?id=12a", 400},
        {"film id with a sign", "/api/film.php?id=-101", 400},
        {"stream without a quality", "/proxy.php?" + film101, 400},
        {"stream without ids", "/proxy.php?quality=480", 400},
        {"stream group that is not a number", "/proxy.php?group_id=x&video_id=1&quality=480", 400},
        {"stream quality that is not a number", "/proxy.php?" + film101 + "&quality=hd", 400},
        {"stream of a video nobody has", "/proxy.php?group_id=1&video_id=1&quality=480", 404},
        {"stream in a quality nobody has", "/proxy.php?" + film101 + "&quality=360", 404},
        {"stream in a quality this video lacks", "/proxy.php?" + film105 + "&quality=720", 404},
        {"the site's player page", "/pellumar.php?" + film101 + "&quality=480", 404},
        {"page that does not exist", "/index.html", 404},
        {"poster the site has lost", "/posters/157.jpg", 404},
        {"poster of a film that does not exist", "/posters/999.jpg", 404},
        {"picture folder that does not exist", "/videos/480.mp4", 404},
        {"parent folder", "/posters/../catalogue.json", 400},
        {"escaped parent folder", "/posters/%2e%2e/catalogue.json", 400},
        {"escaped slashes", "/posters%2f..%2fcatalogue.json", 400},
        {"out of the site altogether", "/api/../../../../etc/passwd", 400},
        {"backslash", "/posters/..%5ccatalogue.json", 400},
        {"current folder", "/./api/index.php", 400},
        {"control character", "/posters/101%00.jpg", 400},
    };
    const std::string catalogue = ReadFile(std::string(PELLUMAR_SAMPLE_SITE_DATA_DIR) + "/catalogue.json");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto res = Get(c.Target);
        ASSERT_TRUE(res) << httplib::to_string(res.error());
        EXPECT_EQ(res->status, c.Status) << c.Target;
        // The body is searched whatever the status was, so a refusal that still carried this text
        // would fail too.
        EXPECT_EQ(res->body.find("genre_lists"), std::string::npos) << "the catalogue file leaked";
    }
    // Still standing after all of them.
    auto res = Get("/api/index.php");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

TEST_F(SampleSiteTest, FrontListRepeatsFilmsAcrossItsLists) {
    const Json answer = GetJson("/api/index.php");
    ASSERT_TRUE(answer.is_object());
    EXPECT_TRUE(answer["total"].is_string());
    EXPECT_TRUE(answer["total_pages"].is_number_integer());
    EXPECT_TRUE(answer["current_page"].is_number_integer());
    EXPECT_TRUE(answer["per_page"].is_number_integer());
    EXPECT_GE(answer["genre_films"].size(), 3u);

    // seen counts appearances by id and entries counts them all: lists holding 101, 102 and then
    // 102 give two ids in seen but three entries.
    std::map<std::string, int> seen;
    std::size_t entries = 0;
    const auto count = [&](const Json& list) {
        for (const auto& film : list) {
            ++seen[film["id"].get<std::string>()];
            ++entries;
        }
    };
    count(answer["films"]);
    count(answer["no_poster_films"]);
    for (const auto& [genre, list] : answer["genre_films"].items())
        count(list);
    EXPECT_LT(seen.size(), entries) << "no film stands in two lists";
    // films cannot hold more distinct ids than it has entries, so an excess in seen can only come
    // from no_poster_films or a genre list.
    EXPECT_GT(seen.size(), answer["films"].size()) << "the other lists add no film";

    for (const auto& film : answer["no_poster_films"]) {
        SCOPED_TRACE(film["id"].get<std::string>());
        // contains has to come first, because a const JSON object must not be indexed with a key
        // it lacks. A poster that is missing and one that is empty both count as none.
        EXPECT_TRUE(!film.contains("poster") || film["poster"] == "");
    }
}

struct SearchCase {
    const char* Name;
    std::string Query; // escaped, as it stands in the address
    std::vector<std::string> Ids;
};

TEST_F(SampleSiteTest, SearchMatchesTitlesIgnoringCase) {
    const std::vector<SearchCase> cases = {
        {"part of a title", "lighthouse", {"107", "125"}},
        {"upper case", "LANTERN", {"101"}},
        {"original title only", "Phare", {"107"}},
        {"accented capitals", "%C3%85L%C3%96", {"132"}},                  // ÅLÖ
        {"Cyrillic capitals", "%D0%A6%D0%92%D0%95%D0%A2%D0%AB", {"111"}}, // ЦВЕТЫ
        {"Greek with an accented capital", "%CE%91%CE%A3%CE%A4%CE%88%CE%A1%CE%99%CE%91", {"156"}}, // ΑΣΤΈΡΙΑ
        {"words with a space", "salt%20and", {"102"}},
        {"nothing", "no%20such%20film", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const Json answer = GetJson("/api/index.php?q=" + c.Query);
        std::vector<std::string> ids;
        for (const auto& film : answer["films"])
            ids.push_back(film["id"].get<std::string>());
        EXPECT_EQ(ids, c.Ids);
        if (c.Ids.empty()) {
            EXPECT_EQ(answer["no_poster_films"], Json::array());
            EXPECT_EQ(answer["genre_films"], Json::object());
        }
    }
}

struct FilmCase {
    const char* Name;
    std::string Id;
    bool Warning;                       // a PHP warning stands before the object
    std::vector<std::string> Qualities; // empty: no video at all
};

TEST_F(SampleSiteTest, FilmAnswersPointAtTheSitesPlayerPage) {
    const std::vector<FilmCase> cases = {
        {"plain answer, three qualities", "101", false, {"480", "720", "1080"}},
        {"warning before the answer", "103", true, {"480", "720", "1080"}},
        {"no 720", "105", false, {"480", "1080"}},
        {"no video", "112", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto res = Get("/api/film.php?id=" + c.Id);
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200);
        // rfind with position 0 can only match at the very start, so this is a starts-with check.
        // It reads the raw body because Film cuts the warning away.
        EXPECT_EQ(res->body.rfind("<br />\n<b>Warning</b>", 0) == 0, c.Warning);

        const Json film = Film(c.Id)["Film"];
        EXPECT_EQ(film["Id"], c.Id);
        EXPECT_TRUE(film["Title"].is_string());
        if (c.Qualities.empty()) {
            EXPECT_FALSE(film.contains("Video"));
            continue;
        }
        const Json& video = film["Video"];
        std::vector<std::string> keys;
        for (const auto& [quality, address] : video["Urls"].items()) {
            keys.push_back(quality);
            // Addresses are built on the --base-url value and not on the port the site listens on.
            // The quality parameter has to equal the key it is stored under: the address under 480
            // ends in &quality=480.
            EXPECT_EQ(address,
                      std::string(BaseUrl) + "pellumar.php?group_id=" + video["GroupId"].get<std::string>() +
                          "&video_id=" + video["VideoId"].get<std::string>() + "&quality=" + quality);
        }
        // ordered_json keeps the keys in the order sent, so this checks the order as well; sorted
        // as text, 1080 would come first.
        EXPECT_EQ(keys, c.Qualities);
    }
    auto unknown = Get("/api/film.php?id=999999");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 200);
    EXPECT_EQ(unknown->body, "{}");
}

TEST_F(SampleSiteTest, PicturesTheRecordsNameAreJpegs) {
    const Json answer = GetJson("/api/index.php");
    int checked = 0;
    for (const auto& film : answer["films"]) {
        if (film["id"] == "157")
            continue; // its poster is lost on purpose
        for (const char* key : {"poster", "image_path"}) {
            if (!film.contains(key) || film[key] == "")
                continue;
            SCOPED_TRACE(film[key].get<std::string>());
            auto res = Get("/" + film[key].get<std::string>());
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, 200);
            EXPECT_EQ(res->get_header_value("Content-Type"), "image/jpeg");
            // JPEG data begins with these three bytes, so some other content sent under the image
            // type is noticed.
            EXPECT_EQ(res->body.substr(0, 3), "\xFF\xD8\xFF");
            ++checked;
        }
    }
    // Empty or missing picture fields are passed over, so without a minimum the test could succeed
    // having requested nothing.
    EXPECT_GT(checked, 20);
}

// Starting and stopping the program itself.

class SampleSiteProcessTest : public testing::TestWithParam<int> {};

TEST_P(SampleSiteProcessTest, StopsCleanlyOnTheSignal) {
    SiteProcess site({"--port", "0"});
    auto client = MakeClient(site.Port());
    auto res = client->Get("/api/index.php");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    const int status = site.Stop(GetParam());
    // WEXITSTATUS means something only once WIFEXITED holds. A site that left the signal to its
    // default action would be killed by it and fail here, so passing takes a site that catches the
    // signal and then exits with 0.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, SampleSiteProcessTest, testing::Values(SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == SIGTERM ? "SIGTERM" : "SIGINT";
                         });

TEST(SampleSiteStartTest, RefusesAPortThatIsTaken) {
    SiteProcess first({"--port", "0"});
    // The SiteProcess constructor would throw on this failure and give no exit status to check, so
    // the second start goes through RunToEnd.
    const auto second = SiteProcess::RunToEnd({"--port", std::to_string(first.Port())});
    ASSERT_TRUE(WIFEXITED(second.Status));
    EXPECT_EQ(WEXITSTATUS(second.Status), 1);
    EXPECT_NE(second.Output.find("already in use"), std::string::npos) << second.Output;
    // SiteProcess takes that line as the sign that the site is ready, so it must not appear when
    // the port could not be had.
    EXPECT_EQ(second.Output.find("listening on"), std::string::npos) << second.Output;

    // The first one keeps the port and still answers.
    auto res = MakeClient(first.Port())->Get("/api/index.php");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

} // namespace

} // namespace Pellumar::Tests
