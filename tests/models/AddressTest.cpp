/*
 * Checks how addresses are put together from the configured base. Poster and image paths are
 * appended to it exactly as they stand, while a search query is percent-encoded first. Two tables
 * of cases drive the parameterised tests, and single tests cover a path that changes, JSON members
 * named like the derived addresses, and the form of the base itself.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "models/JsonReading.h"
#include "models/Movie.h"
#include "services/Config.h"

namespace Pellumar::Tests {

using Pellumar::Config;
using namespace Pellumar::Models;

namespace {

// Expected addresses are built on the configured base, so the cases hold for another base too.
const std::string Base(Config::ApiBaseUrl);

// Expected is the whole address, or nullopt where the path gives none.
struct DerivedCase {
    const char* Name;
    Text Path;
    Text Expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DerivedCase.
void PrintTo(const DerivedCase& c, std::ostream* os) {
    *os << c.Name;
}

class DerivedAddressTest : public testing::TestWithParam<DerivedCase> {};

// Each address comes from its own field alone: with only one set, the other address stays nullopt
// and does not fall back.
TEST_P(DerivedAddressTest, PosterAndImageGiveTheSameAddress) {
    Movie poster;
    poster.Poster = GetParam().Path;
    EXPECT_EQ(poster.FullPosterPath(), GetParam().Expected);
    EXPECT_EQ(poster.FullImagePath(), std::nullopt);

    Movie image;
    image.ImagePath = GetParam().Path;
    EXPECT_EQ(image.FullImagePath(), GetParam().Expected);
    EXPECT_EQ(image.FullPosterPath(), std::nullopt);
}

// An empty path counts as absent, but three spaces do not, as nothing is trimmed. A leading slash
// is kept after the base's own, giving two in a row.
INSTANTIATE_TEST_SUITE_P(
    Cases, DerivedAddressTest,
    testing::Values(DerivedCase{"Absent", std::nullopt, std::nullopt}, DerivedCase{"Empty", "", std::nullopt},
                    DerivedCase{"ThreeSpaces", "   ", Base + "   "},
                    DerivedCase{"RelativePath", "posters/12.jpg", Base + "posters/12.jpg"},
                    DerivedCase{"LeadingSlash", "/posters/12.jpg", Base + "/posters/12.jpg"},
                    DerivedCase{"SpacesAndNonAsciiNotEncoded", " a é.jpg ", Base + " a é.jpg "},
                    DerivedCase{"AbsoluteAddressPrefixedAllTheSame", "https://cdn.test/1.jpg",
                                Base + "https://cdn.test/1.jpg"}),
    [](const auto& info) { return info.param.Name; });

// The address follows the path at each call, so a new path shows at once and an emptied one gives
// nullopt again.
TEST(DerivedAddressTest, FollowsTheCurrentPath) {
    Movie movie;
    movie.Poster = "a.jpg";
    EXPECT_EQ(movie.FullPosterPath(), Base + "a.jpg");
    movie.Poster = "b.jpg";
    EXPECT_EQ(movie.FullPosterPath(), Base + "b.jpg");
    movie.Poster = "";
    EXPECT_EQ(movie.FullPosterPath(), std::nullopt);
}

TEST(DerivedAddressTest, AMemberOfTheSameNameChangesNothing) {
    auto response = ReadJson<ApiResponse>(
        R"({"films":[{"poster":"p.jpg","FullPosterPath":"https://elsewhere/x.jpg","FullImagePath":"y"}]})");
    ASSERT_NE(response, nullptr);
    ASSERT_TRUE(response->Films && response->Films->size() == 1);
    EXPECT_EQ(response->Films->front()->FullPosterPath(), Base + "p.jpg");
    EXPECT_EQ(response->Films->front()->FullImagePath(), std::nullopt);
}

struct SearchCase {
    const char* Name;
    std::string Query;
    std::string EncodedQuery;
};

void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.Name;
}

class SearchUrlTest : public testing::TestWithParam<SearchCase> {};

TEST_P(SearchUrlTest, IsTheEndpointWithTheEncodedQuery) {
    EXPECT_EQ(Config::GetSearchUrl(GetParam().Query), Base + "api/index.php?q=" + GetParam().EncodedQuery);
}

// Encoding works on UTF-8 bytes: é is C3 A9 and becomes %C3%A9. A space becomes %20, not a plus,
// and an encoded & cannot start a second parameter.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchUrlTest,
    testing::Values(SearchCase{"PlainWord", "matrix", "matrix"},
                    SearchCase{"SpaceAmpersandAndAccent", "tom & jérôme", "tom%20%26%20j%C3%A9r%C3%B4me"},
                    SearchCase{"SpacesAtBothEndsKept", " alien ", "%20alien%20"},
                    SearchCase{"UnreservedKept", "AZaz09-._~", "AZaz09-._~"},
                    SearchCase{"ReservedAllEncoded", "&=?#+/%", "%26%3D%3F%23%2B%2F%25"},
                    SearchCase{"AnotherParameterStaysInsideTheQuery", "x&id=1", "x%26id%3D1"},
                    SearchCase{"Cyrillic", "фильм", "%D1%84%D0%B8%D0%BB%D1%8C%D0%BC"}),
    [](const auto& info) { return info.param.Name; });

// The closing slash matters because paths are appended without a separator; the endpoint therefore
// starts without one.
TEST(ConfigTest, BaseAddressIsAnHttpsRoot) {
    EXPECT_TRUE(Config::ApiBaseUrl.starts_with("https://"));
    EXPECT_TRUE(Config::ApiBaseUrl.ends_with("/"));
    EXPECT_EQ(Config::ApiEndpoint, "api/index.php");
}

} // namespace

} // namespace Pellumar::Tests
