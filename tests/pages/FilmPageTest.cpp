// The film page: what it asks the site for, what it shows, its back request and its lifetime.
#include "tests/pages/FilmFixture.h"

#include "platform/xaml/SystemNavigationManager.h"

#include <algorithm>
#include <any>
#include <optional>
#include <string>

namespace Pellumar::Tests {
namespace {

using platform::xaml::SystemNavigationManager;

// Exercises the page through a real frame: a test sets the server's film answer, navigates, runs
// the event loop until the page has its movie, and reads the page's private elements through
// Access. The answer is set up before the page opens, because navigating is what sends the
// request. Where nothing should happen there is no event to wait for, so a second page is opened
// and its arrival shows that the first has had its chance. Gated routes hold an answer back while
// a test alters the page or leaves it.
struct ParameterCase {
    const char* Name;
    // The type held matters as much as the value: 42 as a number and "42" as text are different
    // cases.
    std::any Parameter;
    std::optional<std::string> RequestedQuery; // absent: no request
};

// Names the case in test lists instead of a dump of its bytes.
[[maybe_unused]] void PrintTo(const ParameterCase& c, std::ostream* out) {
    *out << c.Name;
}

class FilmPageParameterTest : public FilmPageTest, public ::testing::WithParamInterface<ParameterCase> {};

TEST_P(FilmPageParameterTest, RequestsTheFilmOnlyForATextParameter) {
    ServeFilm(Json{{"Title", "Clockwork Harbour"}});
    // Opened without waiting for a film, since in the rows that send no request none would arrive
    // and the wait would fail.
    auto page = Open(GetParam().Parameter);
    ASSERT_TRUE(page);

    // A page with a text parameter afterwards: once its answer is in, a request of the first page would
    // have reached the server long before.
    auto marker = OpenFilm("marker");
    ASSERT_TRUE(marker);

    std::vector<std::string> expected;
    if (GetParam().RequestedQuery) {
        expected.push_back(*GetParam().RequestedQuery);
        // The marker's answer may come in before this page's own, so the first film is waited for
        // separately.
        ASSERT_TRUE(RunUntil([&] { return Access::Movie(*page) != nullptr; }));
    } else {
        EXPECT_EQ(Access::Movie(*page), nullptr);
        // Still empty, not "N/A", which is what an answer lacking a title would have put there.
        EXPECT_EQ(Access::TextBlocks(*page)[0]->Text(), "");
    }
    expected.push_back("id=marker");
    auto ids = RequestedIds();
    // The two requests may reach the server in either order, so both lists are sorted. Repeats
    // still count: a page that asked twice would make the lists differ.
    std::sort(ids.begin(), ids.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);
}

// Only std::string and a filled optional of it count as text; a number or a character pointer is
// not converted. Empty text is still text and sends "id=", while an absent optional sends nothing.
INSTANTIATE_TEST_SUITE_P(
    Parameters, FilmPageParameterTest,
    ::testing::Values(
        ParameterCase{"Nothing", std::any(), std::nullopt},
        ParameterCase{"AbsentText", std::any(std::optional<std::string>()), std::nullopt},
        ParameterCase{"Number", std::any(42), std::nullopt},
        ParameterCase{"CharacterPointer", std::any(static_cast<const char*>("42")), std::nullopt},
        ParameterCase{"Text", std::any(std::string("42")), "id=42"},
        ParameterCase{"PresentOptionalText", std::any(std::optional<std::string>("42")), "id=42"},
        ParameterCase{"EmptyText", std::any(std::string()), "id="}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FilmPageTest, AnswerWithoutAFilmLeavesTheMarkupAsItIs) {
    Serve(R"({"Similar": {}})");
    auto page = Open(std::string("42"));
    // The first request must have arrived before the route is changed. Otherwise the first page
    // could be served the film meant for the marker.
    ASSERT_TRUE(_server.WaitForRequests(1, DefaultDeadline));
    // The answer is in when a later page's answer is.
    ServeFilm(Json{{"Title", "Clockwork Harbour"}});
    auto marker = OpenFilm("marker");
    // Every block is still empty, where a film without members would have filled them with "N/A"
    // and the labels.
    for (auto& block : Access::TextBlocks(*page)) {
        EXPECT_EQ(block->Text(), "");
    }
    EXPECT_EQ(Access::Movie(*page), nullptr);
    EXPECT_EQ(Access::QualityComboBox(*page)->ItemsSource().size(), 0u);
}

struct DetailsCase {
    const char* Name;
    Json Film;
    // Follows the order of Access::TextBlocks. The lists are compared whole, so each row needs all
    // nine entries.
    std::vector<std::string> Texts; // title, original title, year, description, director, writer, actors,
                                    // genres, duration
};

// Names the case in test lists instead of a dump of its bytes.
[[maybe_unused]] void PrintTo(const DetailsCase& c, std::ostream* out) {
    *out << c.Name;
}

class FilmPageDetailsTest : public FilmPageTest, public ::testing::WithParamInterface<DetailsCase> {};

TEST_P(FilmPageDetailsTest, ShowsTheMembersWithTheirLabels) {
    ServeFilm(GetParam().Film);
    auto page = OpenFilm();
    ASSERT_TRUE(page);
    // Read as soon as the page has its movie. This relies on the page having filled its texts by
    // the time the wait in OpenFilm returns.
    auto blocks = Access::TextBlocks(*page);
    std::vector<std::string> shown;
    for (auto& block : blocks) {
        shown.push_back(block->Text());
    }
    EXPECT_EQ(shown, GetParam().Texts);
}

// Absent and null members become "N/A", while an empty one stays empty, so a missing director
// gives "Director: N/A" and an empty one "Director: ". The first four texts carry no label. Values
// are not trimmed: "  Le Port  " keeps its blanks and the line break in the description survives.
INSTANTIATE_TEST_SUITE_P(
    Films, FilmPageDetailsTest,
    ::testing::Values(
        DetailsCase{"AllAbsent",
                    Json::object(),
                    {"N/A", "N/A", "N/A", "N/A", "Director: N/A", "Writer: N/A", "Actors: N/A", "Genres: N/A",
                     "Duration: N/A"}},
        DetailsCase{"NullMembersCountAsAbsent",
                    Json{{"Title", nullptr}, {"Director", nullptr}},
                    {"N/A", "N/A", "N/A", "N/A", "Director: N/A", "Writer: N/A", "Actors: N/A", "Genres: N/A",
                     "Duration: N/A"}},
        DetailsCase{"AllEmpty",
                    Json{{"Title", ""},
                         {"OriginalTitle", ""},
                         {"Year", ""},
                         {"Description", ""},
                         {"Director", ""},
                         {"Writer", ""},
                         {"Actors", ""},
                         {"Genres", ""},
                         {"Duration", ""}},
                    {"", "", "", "", "Director: ", "Writer: ", "Actors: ", "Genres: ", "Duration: "}},
        DetailsCase{"ValuesAsTheyCome",
                    Json{{"Title", "Clockwork Harbour"},
                         {"OriginalTitle", "  Le Port  "},
                         {"Year", "1987"},
                         {"Description", "Two lines\nof text"},
                         {"Director", "Ines Varga"},
                         {"Writer", "N/A"},
                         {"Actors", "A, B"},
                         {"Genres", "Drama"},
                         {"Duration", "01:42"}},
                    {"Clockwork Harbour", "  Le Port  ", "1987", "Two lines\nof text", "Director: Ines Varga",
                     "Writer: N/A", "Actors: A, B", "Genres: Drama", "Duration: 01:42"}}),
    [](const auto& info) { return std::string(info.param.Name); });

struct PosterCase {
    const char* Name;
    // A discarded value means that the film has no such member at all, as distinct from a member
    // that is null.
    Json Poster;
    std::optional<std::string> Address; // absent: the image keeps no source
};

// Names the case in test lists instead of a dump of its bytes.
[[maybe_unused]] void PrintTo(const PosterCase& c, std::ostream* out) {
    *out << c.Name;
}

class FilmPagePosterTest : public FilmPageTest, public ::testing::WithParamInterface<PosterCase> {};

TEST_P(FilmPagePosterTest, BuildsThePosterAddressFromTheBase) {
    Json film{{"Title", "Clockwork Harbour"}, {"Duration", "01:42"}};
    // A discarded value must stay out of the object, because dumping it would not give valid JSON.
    if (!GetParam().Poster.is_discarded()) {
        film["Poster"] = GetParam().Poster;
    }
    ServeFilm(film);
    auto page = OpenFilm();
    ASSERT_TRUE(page);
    // No poster route is set up: the test looks at the address handed to the image, not at a
    // loaded picture.
    auto source = Access::PosterImage(*page)->Source();
    if (GetParam().Address) {
        ASSERT_TRUE(source);
        // OriginalString is the text the address was made from, so braces and blanks are compared
        // unescaped.
        EXPECT_EQ(source->UriSource().OriginalString(), *GetParam().Address);
    } else {
        EXPECT_FALSE(source);
    }
    // The poster comes last: every text is shown whatever becomes of it.
    EXPECT_EQ(Access::TextBlocks(*page)[8]->Text(), "Duration: 01:42");
}

// Absent, null and empty posters all leave the image without a source. Anything else is appended
// to the base as plain text, so "/x.jpg?size=2" keeps its leading slash and its query.
INSTANTIATE_TEST_SUITE_P(
    Posters, FilmPagePosterTest,
    ::testing::Values(PosterCase{"Absent", Json(Json::value_t::discarded), std::nullopt},
                      PosterCase{"Null", Json(nullptr), std::nullopt},
                      PosterCase{"Empty", Json(""), std::nullopt},
                      PosterCase{"Path", Json("posters/harbour.jpg"), Base() + "posters/harbour.jpg"},
                      PosterCase{"JoinedAsItStands", Json("/x.jpg?size=2"), Base() + "/x.jpg?size=2"},
                      // Blanks count as a path: the address is built and handed to the image.
                      PosterCase{"Blanks", Json("   "), Base() + "   "},
                      // So do characters that an address leaves out: escaped on the wire, not refused.
                      PosterCase{"BracesInThePath", Json("posters/{1}.jpg"), Base() + "posters/{1}.jpg"},
                      PosterCase{"PercentStartingNoEscape", Json("posters/a%zz.jpg"),
                                 Base() + "posters/a%zz.jpg"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FilmPageTest, APosterPathWithBracesIsFetchedEscaped) {
    // The route is keyed by the path as sent, where "{" has become %7B and "}" %7D. The body need
    // not be a picture, since only the request is checked.
    _server.Route("/posters/%7B1%7D.jpg", {.Body = "not a picture", .ContentType = "image/jpeg"});
    ServeFilm(Json{{"Title", "Clockwork Harbour"}, {"Poster", "posters/{1}.jpg"}});
    auto page = OpenFilm();
    ASSERT_TRUE(page);
    EXPECT_TRUE(RunUntil([&] {
        auto requests = _server.Requests();
        // Searches the whole list because the film request is recorded there too.
        return std::any_of(requests.begin(), requests.end(),
                           [](auto& request) { return request.Path == "/posters/%7B1%7D.jpg"; });
    }));
}

TEST_F(FilmPageTest, AStreamEntryWhoseQueryHoldsABarPlays) {
    ServeFilm(FilmWithUrls({{"720", StreamAddress("?group_id=7&video_id=9&sig=a|b")}}));
    auto page = OpenFilm();
    ASSERT_TRUE(page);
    // The stream address is not played as it stands: group_id=7 and video_id=9 are carried over to
    // the proxy address, sig=a|b is dropped, and quality=720 comes from the key of the entry. The
    // bar in the query must not make the entry unusable.
    EXPECT_EQ(PlayerSource(*Access::VideoPlayer(*page)),
              Base() + "proxy.php?group_id=7&video_id=9&quality=720");
}

TEST_F(FilmPageTest, ConnectIgnoresUnknownIdsButMarksTheContentLoaded) {
    ServeFilm(Json::object());
    // Without a parameter the page sends no request, so no answer can touch the blocks during the
    // test.
    auto page = Open(std::any());
    ASSERT_TRUE(page);
    auto title = Access::TextBlocks(*page)[0];
    auto element = std::static_pointer_cast<platform::xaml::DependencyObject>(
        std::make_shared<platform::xaml::TextBlock>());
    // Id 4, used further down, is one the page knows; these lie on both sides of it. Each call has
    // to return without an exception and without replacing an element.
    for (int id : {0, 13, -1}) {
        page->Connect(id, platform::xaml::Box(element));
    }
    EXPECT_EQ(Access::TextBlocks(*page)[0], title);
    EXPECT_TRUE(Access::ContentLoaded(*page));
    EXPECT_EQ(page->GetBindingConnector(1, platform::xaml::Box(element)), nullptr);
    // An element of the wrong kind is the markup's fault and reaches the loader.
    EXPECT_THROW(page->Connect(4, platform::xaml::Box(std::make_shared<platform::xaml::Image>())),
                 platform::InvalidCastException);
}

class FilmPageBackTest : public FilmPageTest {
protected:
    // The navigation manager is shared by all pages of the view, so tests compare against a count
    // taken beforehand instead of expecting fixed numbers.
    static std::size_t Subscribers() {
        return SystemNavigationManager::GetForCurrentView().BackRequested.Count();
    }
};

TEST_F(FilmPageBackTest, GoesBackAndStopsAnsweringOnceLeft) {
    ServeFilm(Json{{"Title", "Clockwork Harbour"}});
    const auto before = Subscribers();
    // Gives the frame an entry to go back to. Without it the request below would go unclaimed.
    ASSERT_TRUE(_frame->Navigate(typeid(StartPage)));
    auto page = OpenFilm();
    ASSERT_TRUE(page);
    EXPECT_EQ(Subscribers(), before + 1);

    // True means that a handler claimed the request; here the page did so by taking its frame back
    // to the start page.
    EXPECT_TRUE(SystemNavigationManager::GetForCurrentView().RequestBack());
    EXPECT_TRUE(std::dynamic_pointer_cast<StartPage>(_frame->Content()));
    EXPECT_EQ(Subscribers(), before);
    // Nothing claims the next request: the left page no longer answers it.
    EXPECT_FALSE(SystemNavigationManager::GetForCurrentView().RequestBack());
    EXPECT_TRUE(std::dynamic_pointer_cast<StartPage>(_frame->Content()));
}

TEST_F(FilmPageBackTest, LeavesARequestUnclaimedWithNothingToGoBackTo) {
    ServeFilm(Json{{"Title", "Clockwork Harbour"}});
    // A page without a text parameter answers back requests all the same.
    auto page = Open(std::any(7));
    ASSERT_TRUE(page);
    // The page is the frame's first, so there is nowhere to go. It must then leave the request
    // unclaimed instead of swallowing it.
    EXPECT_FALSE(SystemNavigationManager::GetForCurrentView().RequestBack());
    EXPECT_EQ(_frame->Content(), page);
}

TEST_F(FilmPageBackTest, PageReleasedWithoutBeingLeftUnsubscribes) {
    const auto before = Subscribers();
    {
        // A frame of its own, so that the end of the block releases the page without a navigation
        // away from it. The page then has to unsubscribe on destruction. It is opened without a
        // parameter, because a request under way would keep it alive beyond the block.
        auto frame = std::make_shared<platform::xaml::Frame>();
        ASSERT_TRUE(frame->Navigate(typeid(Pellumar::MovieDetailPage)));
        EXPECT_EQ(Subscribers(), before + 1);
    }
    EXPECT_EQ(Subscribers(), before);
    // A subscription left behind would be called here, after its page is gone.
    EXPECT_FALSE(SystemNavigationManager::GetForCurrentView().RequestBack());
}

TEST_F(FilmPageTest, ElementsTheMarkupLacksAreSkippedAndThePresentOnesFilled) {
    auto film = Json{{"Film",
                      {{"Title", "Clockwork Harbour"},
                       {"Year", "1999"},
                       {"Genres", "Drama"},
                       {"Duration", "90 min"},
                       {"Poster", "posters/harbour.jpg"}}}};
    // The gate keeps the answer back, so the elements can be taken away after the request has been
    // sent and before the page is filled.
    _server.Route("/api/film.php", {.Body = film.dump(), .Gate = "film"});
    auto page = Open(std::string("42"));
    ASSERT_TRUE(page);
    // Copies taken before the page forgets three of its elements. They keep those elements alive,
    // so the test can see that they were left alone.
    auto blocks = Access::TextBlocks(*page);
    auto poster = Access::PosterImage(*page);
    ASSERT_TRUE(_server.WaitForRequests(1, DefaultDeadline));
    Access::ForgetTitleGenresAndPoster(*page);
    _server.OpenGate("film");

    // The duration is the last of the nine texts to be filled, so once it shows, the blocks before
    // it have had their turn.
    ASSERT_TRUE(RunUntil([&] { return blocks[8]->Text() == "Duration: 90 min"; }));
    EXPECT_EQ(blocks[0]->Text(), "");     // no title block: left as the markup made it
    EXPECT_EQ(blocks[2]->Text(), "1999"); // the blocks after it are still filled
    EXPECT_EQ(blocks[7]->Text(), "");     // no genres block
    EXPECT_EQ(poster->Source(), nullptr); // no poster image: no address is built
}

TEST_F(FilmPageTest, AnswerAfterLeavingStillFillsThePage) {
    auto film = Json{{"Film",
                      {{"Title", "Clockwork Harbour"},
                       {"Video", {{"Urls", {{"720", StreamAddress("?group_id=7&video_id=9")}}}}}}}};
    _server.Route("/api/film.php", {.Body = film.dump(), .Gate = "film"});
    ASSERT_TRUE(_frame->Navigate(typeid(StartPage)));
    // Held weakly so that the test does not keep the page alive itself; until it is left, the
    // frame holds it.
    std::weak_ptr<Pellumar::MovieDetailPage> left = Open(std::string("42"));
    ASSERT_FALSE(left.expired());
    // The title and the player are kept on their own, because the page may already be gone when
    // they are checked.
    auto title = Access::TextBlocks(*left.lock())[0];
    auto player = Access::VideoPlayer(*left.lock());
    // The request has to be under way before the page is left, as this is about an answer that
    // finds its page no longer shown.
    ASSERT_TRUE(_server.WaitForRequests(1, DefaultDeadline));

    _frame->GoBack();
    ASSERT_TRUE(std::dynamic_pointer_cast<StartPage>(_frame->Content()));
    _server.OpenGate("film");

    ASSERT_TRUE(RunUntil([&] { return title->Text() == "Clockwork Harbour"; }));
    EXPECT_EQ(PlayerSource(*player), Base() + "proxy.php?group_id=7&video_id=9&quality=720");
    // Once it is filled nothing holds the page any more.
    EXPECT_TRUE(RunUntil([&] { return left.expired(); }));
}

} // namespace
} // namespace Pellumar::Tests
