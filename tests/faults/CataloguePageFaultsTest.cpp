// The catalogue page in a real frame and window offscreen, fed hostile answers by the loopback site:
// what the user sees is the error dialog's text, the films in the grid, and each card's picture.
#include "pages/MainPage.h"
#include "platform/uri/Uri.h"
#include "platform/xaml/BitmapImage.h"
#include "platform/xaml/Button.h"
#include "platform/xaml/GridView.h"
#include "platform/xaml/Image.h"
#include "platform/xaml/Object.h"
#include "platform/xaml/ProgressRing.h"
#include "platform/xaml/TextBlock.h"
#include "platform/xaml/TextBox.h"
#include "services/Config.h"
#include "tests/faults/FaultSupport.h"
#include "tests/pages/PageTesting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

namespace Pellumar::Tests {
namespace {

using namespace platform::xaml;
using Pellumar::MainPage;
using Pellumar::Models::Movie;

// Finds the page's named controls once and reads what the page shows through them. It holds shared
// pointers, so a copy taken in a test stays usable while the event loop runs between checks.
struct PageView {
    std::shared_ptr<MainPage> Page;
    std::shared_ptr<GridView> MoviesGrid;
    std::shared_ptr<ProgressRing> LoadingIndicator;
    std::shared_ptr<TextBox> SearchBox;
    std::shared_ptr<Button> SearchButton;

    explicit PageView(std::shared_ptr<MainPage> page)
        : Page(page), MoviesGrid(FindByName<GridView>(page, "MoviesGrid")),
          LoadingIndicator(FindByName<ProgressRing>(page, "LoadingIndicator")),
          SearchBox(FindByName<TextBox>(page, "SearchBox")),
          SearchButton(FindByName<Button>(page, "SearchButton")) {}

    // Reads the grid's current source afresh on each call, so call it again after a load. An entry
    // that holds something other than a Movie pointer makes any_cast throw, which fails the test.
    std::vector<std::shared_ptr<Movie>> Films() const {
        std::vector<std::shared_ptr<Movie>> films;
        auto items = MoviesGrid->ItemsSource();
        // The null test sits in the loop condition: a grid that has no source yet gives an empty
        // list.
        for (std::size_t i = 0; items && i < items->Size(); ++i) {
            films.push_back(std::any_cast<std::shared_ptr<Movie>>(items->GetObjectAt(i)));
        }
        return films;
    }
    // An absent id is written as "<absent>", which keeps it apart from an id that is the empty
    // text.
    std::vector<std::string> Ids() const {
        std::vector<std::string> ids;
        for (auto& film : Films()) {
            ids.push_back(film->Id.value_or("<absent>"));
        }
        return ids;
    }
    bool Busy() const { return LoadingIndicator->IsActive(); }
    // Raises Click with the button as sender, as a press would. The answer arrives later through
    // the event loop, so the caller has to wait with RunUntil or DialogTextWhenDone before looking
    // at the grid.
    void Search(const std::string& text) const {
        SearchBox->Text(text);
        RoutedEventArgs args;
        SearchButton->Click.Raise(Box(SearchButton), args);
    }
};

// A list answer of count films with ids 1 to count, each with the texts a card and the film page show.
std::string ListBody(int count) {
    std::string body = R"({"films":[)";
    for (int i = 1; i <= count; ++i) {
        std::string id = std::to_string(i);
        // The std::string makes this a string concatenation; the comma's literal and a raw literal
        // could not be added. The comma goes before every film but the first, so a count of 0
        // gives {"films":[]}.
        body += (i > 1 ? "," : "") + std::string(R"({"id":")") + id + R"(","title":"Film )" + id +
                R"(","year":"2001","poster":"posters/)" + id +
                R"(.jpg","description":"A ferry crosses the bay.")" + "}";
    }
    return body + "]}";
}

// The order in a test is ServeList, Open, then a wait. Open does no loading of its own, so a route
// may still be replaced between Open and the first turn of the event loop.
class CataloguePageFaults : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseProgramApp(); }

    void SetUp() override {
        // The poster rows all use the address posters/1.jpg, so a picture cached by one test could
        // otherwise stand in for the next row's reply.
        BitmapImage::ClearCache();
        _frame = ShowFrameInWindow(_server);
    }

    void TearDown() override { CloseDialogsAndClearWindow(); }

    // The front list and the search share this path and differ by the "q" parameter alone, so one
    // route answers both. Calling it again changes the answer for later requests.
    void ServeList(Reply reply) { _server.Route("/api/index.php", std::move(reply)); }

    // The page in the frame; its Loaded, raised by the event loop, starts the first load.
    PageView Open() {
        EXPECT_TRUE(_frame->Navigate(typeid(MainPage), std::any(std::string())));
        return PageView(std::dynamic_pointer_cast<MainPage>(_frame->Content()));
    }

    // The dialog's text once it opens, after which it is closed; "" when the load or search ended without
    // one.
    std::string DialogTextWhenDone(const PageView& view) {
        // The ring is also off before the first load has begun, so its being off counts as "done"
        // only once a list request has arrived. After a search the first load's request already
        // meets that count, and the ring alone holds the wait.
        EXPECT_TRUE(RunUntil(
            [&] { return !OpenDialogs().empty() || (!view.Busy() && ListRequests(_server).size() >= 1); }));
        if (OpenDialogs().empty()) {
            return {};
        }
        auto dialog = OpenDialogs().front();
        std::string text = dialog.Content();
        EXPECT_TRUE(view.Busy()) << "the ring stays on while the dialog is open";
        dialog.ClickPrimary();
        // The page turns its ring off after the dialog closes; waiting for that lets the caller
        // read a grid that has settled.
        EXPECT_TRUE(RunUntil([&] { return !view.Busy(); }));
        return text;
    }

    // Declared before the frame, so it is destroyed after it: the page's frame is released while
    // the server still exists.
    HttpsTestServer _server;
    std::shared_ptr<Frame> _frame;
};

struct ListFault {
    const char* Name;
    std::function<Reply()> Answer; // built when the case runs: some bodies are megabytes
    // True when a good first load comes first and the fault answers a search; false when the fault
    // answers the first load.
    bool BySearch;
    std::string Dialog;           // what the dialog's text starts with; "" for no dialog
    std::vector<std::string> Ids; // the films the grid shows afterwards
};

// GoogleTest finds this by argument lookup and prints the row's name in failure messages in place
// of the struct's bytes.
void PrintTo(const ListFault& row, std::ostream* out) {
    *out << row.Name;
}

class ListFaults : public CataloguePageFaults, public ::testing::WithParamInterface<ListFault> {};

TEST_P(ListFaults, ShowTheirMessageOrTheFilmsThatCouldBeRead) {
    auto& row = GetParam();
    ServeList(row.Answer());
    auto view = Open();
    if (row.BySearch) {
        // Replaces the faulty route set above before the first load asks for it, since that load
        // starts inside the RunUntil below. Film "1" is then in the grid when the search begins.
        ServeList({.Body = ListBody(1)});
        // The fault may be put back only when the first load has ended, or it would hit that load
        // instead of the search.
        ASSERT_TRUE(RunUntil([&] { return ListRequests(_server).size() == 1 && !view.Busy(); }));
        ServeList(row.Answer());
        view.Search("ferry");
    }
    std::string dialog = DialogTextWhenDone(view);
    if (row.Dialog.empty()) {
        EXPECT_EQ(dialog, "");
    } else {
        // rfind with position 0 can match at the very start alone, so this is a prefix test: 0
        // when the dialog begins with the expected words, npos otherwise.
        EXPECT_EQ(dialog.rfind(row.Dialog, 0), 0u) << dialog;
        // A failure names what failed after the page's own words.
        EXPECT_TRUE(row.Dialog == "No response from server" || dialog.size() > row.Dialog.size()) << dialog;
    }
    // In the search rows the grid held film "1" before, so an empty list here also shows that the
    // failed search did not leave the old films standing.
    EXPECT_EQ(view.Ids(), row.Ids);
}

const std::string Forty = ListBody(40);

// The rows fall into three groups. A broken transfer gives the page's words plus a reason; a text
// with no readable answer gives "No response from server"; damage inside an otherwise readable
// answer gives no dialog and keeps the films around it. The last argument turns each Name into
// part of the test's name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Answers, ListFaults,
    ::testing::Values(
        ListFault{"CutOffMidwayWithItsLengthAnnounced",
                  [] {
                      // Half of the forty films do arrive, yet the expected grid is empty: a short
                      // transfer fails the request before any text is read as JSON.
                      return Reply{
                          .Body = Forty, .End = Reply::Ending::CutOff, .CutOffAfter = Forty.size() / 2};
                  },
                  false,
                  "Failed to load movies: ",
                  {}},
        ListFault{"CutOffMidwayInChunks",
                  [] {
                      // With chunks there is no announced length to compare with; the missing
                      // final chunk is what marks the answer as incomplete.
                      return Reply{.Body = Forty,
                                   .Chunked = true,
                                   .End = Reply::Ending::CutOff,
                                   .CutOffAfter = Forty.size() / 2};
                  },
                  false,
                  "Failed to load movies: ",
                  {}},
        ListFault{"ConnectionReset",
                  [] { return Reply{.End = Reply::Ending::Reset}; },
                  false,
                  "Failed to load movies: ",
                  {}},
        ListFault{"ConnectionResetDuringASearch",
                  [] { return Reply{.End = Reply::Ending::Reset}; },
                  true,
                  "Failed to search movies: ",
                  {}},
        ListFault{"HtmlErrorPageWithStatus200",
                  [] {
                      // The braces in the style rule do not matter here: GetListAsync hands the
                      // whole text to the reader and does not trim it as the film request does.
                      // Its empty pointer becomes the page's "No response from server".
                      return Reply{.Body = "<!DOCTYPE html><html><head><style>body{margin:0}</style></head>"
                                           "<body><h1>502 Bad Gateway</h1></body></html>",
                                   .ContentType = "text/html"};
                  },
                  false,
                  "No response from server",
                  {}},
        ListFault{
            "HtmlErrorPageWithStatus200ForASearch",
            [] { return Reply{.Body = "<html><body>Maintenance</body></html>", .ContentType = "text/html"}; },
            true,
            "No response from server",
            {}},
        ListFault{"ArraysNestedAMillionDeep",
                  [] { return Reply{.Body = Nested(AMillion, "[", "]")}; },
                  false,
                  "No response from server",
                  {}},
        ListFault{"ArraysNestedAMillionDeepInAMember",
                  [] {
                      // The deep value sits between the two lists, so film "2" appears only if
                      // reading gets past it. "1" comes first because GetAllMovies appends Films
                      // before NoPosterFilms.
                      return Reply{.Body = R"({"films":[{"id":"1"}],"extra":)" + Nested(AMillion, "[", "]") +
                                           R"(,"no_poster_films":[{"id":"2"}]})"};
                  },
                  false,
                  "",
                  {"1", "2"}},
        ListFault{"ArraysNestedAMillionDeepAmongTheFilms",
                  [] {
                      // The deep array must be dropped from the list, not kept as a null entry:
                      // GetUniqueMovies throws on a null film, and the row would then end in a
                      // dialog.
                      return Reply{.Body = R"({"films":[{"id":"1"},)" + Nested(AMillion, "[", "]") +
                                           R"(,{"id":"2"}]})"};
                  },
                  false,
                  "",
                  {"1", "2"}},
        ListFault{"ObjectsNestedAMillionDeepInAFilm",
                  [] {
                      // Objects need a value at the innermost level, hence the "0": two levels
                      // would read {"a":{"a":0}}. Film "1" keeps its id although its "cast" is
                      // beyond reading.
                      return Reply{.Body = R"({"films":[{"id":"1","cast":)" +
                                           Nested(AMillion, R"({"a":)", "}", "0") + R"(},{"id":"2"}]})"};
                  },
                  false,
                  "",
                  {"1", "2"}},
        // Well delivered, but the text itself breaks off a million arrays deep: what came before stays.
        ListFault{
            "EndsAMillionArraysDeep",
            [] { return Reply{.Body = R"({"films":[{"id":"1"}],"extra":)" + std::string(AMillion, '[')}; },
            false,
            "",
            {"1"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Splits the wait in two: the state while the request is pending, then the failure once the gate
// opens and the connection is dropped without an answer.
TEST_F(CataloguePageFaults, AServerThatHoldsTheAnswerKeepsTheRingOnUntilItGivesUp) {
    ServeList({.Gate = "hold", .End = Reply::Ending::Drop});
    auto view = Open();
    // Waiting for the request to arrive matters, as before that the ring may be off simply because
    // loading has not begun.
    ASSERT_TRUE(RunUntil([&] { return ListRequests(_server).size() == 1; }));
    // Accepted and not answered: the page waits with its ring on, showing no films and no message.
    EXPECT_TRUE(view.Busy());
    EXPECT_TRUE(OpenDialogs().empty());
    EXPECT_TRUE(view.Ids().empty());

    _server.OpenGate("hold");
    std::string dialog = DialogTextWhenDone(view);
    EXPECT_EQ(dialog.rfind("Failed to load movies: ", 0), 0u) << dialog;
    EXPECT_TRUE(view.Ids().empty());
}

TEST_F(CataloguePageFaults, BytesThatAreNoUtf8AreReplacedAndTheRestOfTheAnswerKept) {
    // The "a" after \xF1 is written \x61 because a hex escape takes every hex digit that follows;
    // "\xF1a" would be read as one oversized escape.
    ServeList({.Body = "{\"films\":[{\"id\":\"1\",\"title\":\"Caf\xE9 Ma\xF1\x61na\"},"
                       "{\"id\":\"2\",\"title\":\"Salt\",\"description\":\"\xC0\xAF\xED\xA0\x80\"},"
                       "{\"id\":\"3\",\"title\":\"Orbit \xF0\x9F\x8E\xAC\"}],\"total\":\"3\"}"});
    auto view = Open();
    ASSERT_EQ(DialogTextWhenDone(view), "");
    auto films = view.Films();
    // Stops the test before the indexing below if there are not exactly three films.
    ASSERT_EQ(view.Ids(), (std::vector<std::string>{"1", "2", "3"}));
    // Each ill-formed sequence becomes one U+FFFD; well-formed characters stay as they are.
    const std::string replacement = "\xEF\xBF\xBD";
    EXPECT_EQ(films[0]->Title, "Caf" + replacement + " Ma" + replacement + "ana");
    // Five bytes give five replacements: C0 can never begin a character, AF is a stray
    // continuation, ED may not be followed by A0 (that range is for surrogates), and A0 and 80 are
    // then strays too.
    EXPECT_EQ(films[1]->Description, replacement + replacement + replacement + replacement + replacement);
    EXPECT_EQ(films[2]->Title, "Orbit \xF0\x9F\x8E\xAC");
}

TEST_F(CataloguePageFaults, TwoHundredMegabytesOfFilmsAllReachTheGrid) {
    std::size_t films = 0;
    // LargeListBody also sets films to the number it wrote, which the checks below compare with
    // the grid.
    ServeList({.Body = LargeListBody(TwoHundredMiB, films)});
    // Reset after the body is built, so the peak reflects loading and showing the films; the body
    // itself is still part of the resident set.
    Memory::ResetPeak();
    Memory before = Memory::Now();
    auto view = Open();
    // Waits here directly because this load needs a limit of five minutes, which
    // DialogTextWhenDone has no way to pass on.
    ASSERT_TRUE(
        RunUntil([&] { return ListRequests(_server).size() == 1 && !view.Busy(); }, std::chrono::minutes(5)));
    EXPECT_TRUE(OpenDialogs().empty());
    auto ids = view.Ids();
    ASSERT_EQ(ids.size(), films);
    EXPECT_EQ(ids.front(), "100000");
    // The ids run on from 100000 without gaps, so three films would end at 100002. Together with
    // the count this shows that the merge dropped none as a repeat.
    EXPECT_EQ(ids.back(), std::to_string(100000 + films - 1));
    Memory memory = Memory::Now();
    std::cout << "[ figures  ] " << films << " films in the grid: resident set " << MiB(before.RssKiB)
              << " with the body made and served, " << MiB(memory.RssKiB) << " with the films shown, peak "
              << MiB(memory.PeakRssKiB) << "\n";
    // The memory figures are recorded for the report and have no limit to fail against.
    RecordProperty("PeakRssKiB", std::to_string(memory.PeakRssKiB));
}

struct PosterFault {
    const char* Name;
    // Held ready made, unlike ListFault::Answer, so each row's body exists from registration on.
    Reply Poster;
};

void PrintTo(const PosterFault& row, std::ostream* out) {
    *out << row.Name;
}

class PosterFaults : public CataloguePageFaults, public ::testing::WithParamInterface<PosterFault> {};

// The list itself loads well, and the fault is confined to the picture that its one film names.
TEST_P(PosterFaults, LeaveTheCardWithoutAPicture) {
    _server.Route("/posters/1.jpg", GetParam().Poster);
    ServeList({.Body = ListBody(1)});
    Memory::ResetPeak();
    Memory before = Memory::Now();
    auto view = Open();
    ASSERT_EQ(DialogTextWhenDone(view), "");

    std::shared_ptr<FrameworkElement> card;
    std::shared_ptr<Image> picture;
    // The ring going off says nothing about pictures, which load on their own. The card, its image
    // and the source may each still be missing on early turns, so each is tested before use. Both
    // variables are captured by reference and keep the last card and image for the checks below.
    ASSERT_TRUE(RunUntil([&] {
        card = view.MoviesGrid->ContainerFromIndex(0);
        picture = card ? FindByName<Image>(card, "MovieCardImage") : nullptr;
        return picture && picture->Source() && picture->Source()->LoadState() == BitmapImage::State::Failed;
    })) << "the poster never failed";
    EXPECT_TRUE(picture->Source()->Image().isNull());
    EXPECT_FALSE(picture->Source()->ErrorMessage().empty());
    // The answer gives the relative "posters/1.jpg"; the picture must have been asked for under
    // the site's base address.
    EXPECT_EQ(picture->Source()->UriSource().OriginalString(),
              std::string(Pellumar::Config::ApiBaseUrl) + "posters/1.jpg");
    // The card itself stays, with its texts.
    EXPECT_TRUE(card->Widget()->isVisible());
    bool titled = false;
    // A std::function, so that the lambda can call itself by name through its reference capture
    // while it descends the card's tree.
    std::function<void(const std::shared_ptr<FrameworkElement>&)> walk = [&](const auto& element) {
        if (auto text = std::dynamic_pointer_cast<TextBlock>(element); text && text->Text() == "Film 1") {
            titled = true;
        }
        for (auto& child : element->LogicalChildren()) {
            walk(child);
        }
    };
    walk(card);
    EXPECT_TRUE(titled) << "the card lost its title";

    Memory after = Memory::Now();
    std::cout << "[ figures  ] " << GetParam().Name << ": resident set " << MiB(before.RssKiB)
              << " before the page, peak " << MiB(after.PeakRssKiB) << " until the poster had failed\n";
    RecordProperty("RssBeforeKiB", std::to_string(before.RssKiB));
    RecordProperty("PeakRssKiB", std::to_string(after.PeakRssKiB));
}

// Two rows send text, the second opening with a GIF signature but no picture after it. The third
// claims 2.5 billion pixels, about 10 GB at four bytes each, so its printed peak shows whether
// memory was taken on the header's word.
INSTANTIATE_TEST_SUITE_P(
    Posters, PosterFaults,
    ::testing::Values(
        PosterFault{"HtmlInsteadOfAPicture",
                    {.Body = "<html><body>Not found</body></html>", .ContentType = "image/jpeg"}},
        PosterFault{"TextWithoutAType",
                    {.Body = "GIF89a? no, just text", .ContentType = "application/octet-stream"}},
        PosterFault{"HeaderClaiming50000By50000Pixels",
                    {.Body = PngClaiming(50000, 50000), .ContentType = "image/png"}}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace Pellumar::Tests
