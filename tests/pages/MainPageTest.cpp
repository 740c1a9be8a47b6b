// The catalogue page in a real frame and window offscreen, talking to the loopback HTTPS site.
#include "pages/MainPage.h"
#include "pages/MovieDetailPage.h"
#include "platform/uri/Uri.h"
#include "platform/xaml/Button.h"
#include "platform/xaml/Grid.h"
#include "platform/xaml/GridView.h"
#include "platform/xaml/Image.h"
#include "platform/xaml/Object.h"
#include "platform/xaml/ProgressRing.h"
#include "platform/xaml/TextBox.h"
#include "services/Config.h"
#include "tests/pages/PageTesting.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Pellumar::Tests {
namespace {

using namespace platform::xaml;
using Pellumar::MainPage;
using Pellumar::MovieDetailPage;
using Pellumar::Models::Movie;

// The page's named elements, found in its tree as the markup names them.
struct PageView {
    std::shared_ptr<MainPage> Page;
    std::shared_ptr<Image> LogoImage;
    std::shared_ptr<Grid> SearchGrid;
    std::shared_ptr<GridView> MoviesGrid;
    std::shared_ptr<ProgressRing> LoadingIndicator;
    std::shared_ptr<TextBox> SearchBox;
    std::shared_ptr<Button> SearchButton;

    explicit PageView(std::shared_ptr<MainPage> page)
        : Page(page), LogoImage(FindByName<Image>(page, "LogoImage")),
          SearchGrid(FindByName<Grid>(page, "SearchGrid")),
          MoviesGrid(FindByName<GridView>(page, "MoviesGrid")),
          LoadingIndicator(FindByName<ProgressRing>(page, "LoadingIndicator")),
          SearchBox(FindByName<TextBox>(page, "SearchBox")),
          SearchButton(FindByName<Button>(page, "SearchButton")) {}

    std::vector<std::string> Ids() const {
        std::vector<std::string> ids;
        auto items = MoviesGrid->ItemsSource();
        for (std::size_t i = 0; items && i < items->Size(); ++i) {
            auto movie = std::any_cast<std::shared_ptr<Movie>>(items->GetObjectAt(i));
            ids.push_back(movie->Id.value_or("<absent>"));
        }
        return ids;
    }
    bool Busy() const { return LoadingIndicator->IsActive(); }
    void CollapseAll() const {
        LogoImage->Visibility(Visibility::Collapsed);
        SearchGrid->Visibility(Visibility::Collapsed);
        MoviesGrid->Visibility(Visibility::Collapsed);
    }
    void Search(const std::string& text) const {
        SearchBox->Text(text);
        RoutedEventArgs args;
        SearchButton->Click.Raise(Box(SearchButton), args);
    }
};

class MainPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseProgramApp(); }

    void SetUp() override {
        ServeList({.Body = FilmsBody({})});
        _frame = ShowFrameInWindow(_server);
        _frame->Navigated.Add([this](const std::any&, NavigationEventArgs& e) {
            if (e.SourcePageType().Type == typeid(MovieDetailPage)) {
                _filmParameters.push_back(e.Parameter());
            }
        });
    }

    void TearDown() override { CloseDialogsAndClearWindow(); }

    void ServeList(Reply reply) { _server.Route("/api/index.php", std::move(reply)); }

    // A page in the frame, before its Loaded (which the event loop raises).
    PageView Open() {
        EXPECT_TRUE(_frame->Navigate(typeid(MainPage), std::any(std::string())));
        return PageView(std::dynamic_pointer_cast<MainPage>(_frame->Content()));
    }

    // A page whose first load has ended with the given films.
    PageView OpenLoaded(const std::vector<std::string>& ids) {
        ServeList({.Body = FilmsBody(ids)});
        auto view = Open();
        EXPECT_TRUE(RunUntil([&] { return ListRequests(_server).size() == 1 && !view.Busy(); }));
        EXPECT_EQ(view.Ids(), ids);
        return view;
    }

    HttpsTestServer _server;
    std::shared_ptr<Frame> _frame;
    std::vector<std::any> _filmParameters;
};

TEST_F(MainPageTest, LoadedShowsTheFrontListInTheServiceOrder) {
    ServeList({.Body = R"({"films":[{"id":"3"},{"id":"1"},{"id":"3"}],"no_poster_films":[{"id":"2"}]})"});
    auto view = Open();
    ASSERT_TRUE(view.Page && view.LogoImage && view.SearchGrid && view.MoviesGrid && view.LoadingIndicator &&
                view.SearchBox && view.SearchButton);
    // Constructed, not yet loaded: the grid already shows the page's own list, and nothing was asked.
    ASSERT_NE(view.MoviesGrid->ItemsSource(), nullptr);
    EXPECT_EQ(view.MoviesGrid->ItemsSource()->Size(), 0u);
    EXPECT_TRUE(ListRequests(_server).empty());
    EXPECT_FALSE(view.Busy());
    view.CollapseAll();

    ASSERT_TRUE(RunUntil([&] { return !ListRequests(_server).empty() && !view.Busy(); }));
    EXPECT_EQ(view.Ids(), (std::vector<std::string>{"3", "1", "2"}));
    EXPECT_EQ(ListRequests(_server)[0].Query, "");
    EXPECT_EQ(view.LogoImage->Visibility(), Visibility::Visible);
    EXPECT_EQ(view.SearchGrid->Visibility(), Visibility::Visible);
    EXPECT_EQ(view.MoviesGrid->Visibility(), Visibility::Visible);
    EXPECT_TRUE(OpenDialogs().empty());
}

TEST_F(MainPageTest, EveryLoadedStartsAFullLoad) {
    auto view = OpenLoaded({"1"});
    view.Page->RaiseLoaded();
    view.Page->RaiseLoaded();
    EXPECT_TRUE(RunUntil([&] { return ListRequests(_server).size() == 3 && !view.Busy(); }));
}

TEST_F(MainPageTest, SearchSendsTheTextUntrimmedAndKeepsTheRingOnWhilePending) {
    auto view = OpenLoaded({"1", "2"});
    view.SearchGrid->Visibility(Visibility::Collapsed);
    ServeList({.Body = FilmsBody({"9", "8"})});

    view.Search("  night ferry ");
    // The answer can only be taken in by the event loop, which does not run until the end of the test.
    ASSERT_TRUE(_server.WaitForRequests(2, DefaultDeadline));
    EXPECT_TRUE(view.Busy());
    EXPECT_TRUE(view.Ids().empty());
    EXPECT_EQ(view.LogoImage->Visibility(), Visibility::Collapsed);
    EXPECT_EQ(view.MoviesGrid->Visibility(), Visibility::Visible);

    ASSERT_TRUE(RunUntil([&] { return !view.Busy(); }));
    EXPECT_EQ(view.Ids(), (std::vector<std::string>{"9", "8"}));
    EXPECT_EQ(ListRequests(_server).back().Query, "q=%20%20night%20ferry%20");
    EXPECT_EQ(view.SearchGrid->Visibility(), Visibility::Collapsed)
        << "a search leaves the search area alone";
}

struct BlankCase {
    const char* Name;
    std::string Text;
};

// Names the row in test listings.
void PrintTo(const BlankCase& row, std::ostream* out) {
    *out << row.Name;
}

class BlankSearchTest : public MainPageTest, public ::testing::WithParamInterface<BlankCase> {};

TEST_P(BlankSearchTest, LoadsTheFrontListAndSendsNoSearch) {
    auto view = OpenLoaded({"1"});
    view.CollapseAll();
    ServeList({.Body = FilmsBody({"4", "5"})});

    view.Search(GetParam().Text);
    EXPECT_TRUE(view.Busy());
    ASSERT_TRUE(RunUntil([&] { return ListRequests(_server).size() == 2 && !view.Busy(); }));
    EXPECT_EQ(ListRequests(_server).back().Query, "");
    EXPECT_EQ(view.Ids(), (std::vector<std::string>{"4", "5"}));
    EXPECT_EQ(view.LogoImage->Visibility(), Visibility::Visible);
    EXPECT_EQ(view.SearchGrid->Visibility(), Visibility::Visible);
    EXPECT_EQ(view.MoviesGrid->Visibility(), Visibility::Visible);
}

INSTANTIATE_TEST_SUITE_P(Texts, BlankSearchTest,
                         ::testing::Values(BlankCase{"Empty", ""}, BlankCase{"Blanks", "   "},
                                           BlankCase{"Tabs", "\t\t"}, BlankCase{"LineBreaks", "\r\n\n"},
                                           BlankCase{"Mixed", " \t \n "}, BlankCase{"NoBreakSpace", "\u00A0"},
                                           BlankCase{"IdeographicSpace", "\u3000 \u2003"}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct KeyCase {
    const char* Name;
    VirtualKey Key;
    bool Searches;
};

// Names the row in test listings.
void PrintTo(const KeyCase& row, std::ostream* out) {
    *out << row.Name;
}

class SearchBoxKeyTest : public MainPageTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SearchBoxKeyTest, OnlyEnterSearchesAndNoKeyIsClaimed) {
    auto view = OpenLoaded({"1"});
    ServeList({.Body = FilmsBody({"7"})});
    view.SearchBox->Text("ferry");

    KeyRoutedEventArgs args(GetParam().Key);
    view.SearchBox->KeyDown.Raise(Box(view.SearchBox), args);
    EXPECT_FALSE(args.Handled());
    // A search turns the ring on before the key event returns; anything else leaves the page as it was.
    EXPECT_EQ(view.Busy(), GetParam().Searches);
    if (GetParam().Searches) {
        ASSERT_TRUE(RunUntil([&] { return !view.Busy(); }));
        ASSERT_EQ(ListRequests(_server).size(), 2u);
        EXPECT_EQ(ListRequests(_server).back().Query, "q=ferry");
        EXPECT_EQ(view.Ids(), std::vector<std::string>{"7"});
    } else {
        EXPECT_EQ(view.Ids(), std::vector<std::string>{"1"});
        EXPECT_EQ(view.LogoImage->Visibility(), Visibility::Visible);
        EXPECT_EQ(ListRequests(_server).size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, SearchBoxKeyTest,
                         ::testing::Values(KeyCase{"Enter", VirtualKey::Enter, true},
                                           KeyCase{"Space", VirtualKey::Space, false},
                                           KeyCase{"Letter", VirtualKey::A, false},
                                           KeyCase{"Escape", VirtualKey::Escape, false},
                                           KeyCase{"Tab", VirtualKey::Tab, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct MessageCase {
    const char* Name;
    bool BySearch;
    Reply Answer;
    std::string Prefix;   // the dialog's text starts with this
    std::string Contains; // and holds this (the error's own message)
};

// Names the row in test listings.
void PrintTo(const MessageCase& row, std::ostream* out) {
    *out << row.Name;
}

class ErrorMessageTest : public MainPageTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(ErrorMessageTest, ShowsTheMessageAndTurnsTheRingOffOnlyOnceTheDialogCloses) {
    auto& row = GetParam();
    PageView view = row.BySearch ? OpenLoaded({"1"}) : PageView(nullptr);
    ServeList(row.Answer);
    if (row.BySearch) {
        view.Search("harbour");
    } else {
        view = Open();
    }

    ASSERT_TRUE(RunUntil([] { return !OpenDialogs().empty(); }));
    auto dialog = OpenDialogs().front();
    EXPECT_EQ(dialog.Title(), "Error");
    EXPECT_EQ(dialog.PrimaryButton(), "OK");
    EXPECT_EQ(dialog.Content().rfind(row.Prefix, 0), 0u) << dialog.Content();
    EXPECT_NE(dialog.Content().find(row.Contains), std::string::npos) << dialog.Content();
    EXPECT_TRUE(view.Busy());
    EXPECT_TRUE(view.Ids().empty());

    dialog.ClickPrimary();
    ASSERT_TRUE(RunUntil([&] { return !view.Busy(); }));
    EXPECT_TRUE(OpenDialogs().empty());
    EXPECT_TRUE(view.Ids().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ErrorMessageTest,
    ::testing::Values(MessageCase{"LoadNoResponse", false, {.Body = ""}, "No response from server", ""},
                      MessageCase{"LoadUndecodable", false, {.Body = "[1,2]"}, "No response from server", ""},
                      MessageCase{"LoadFailed", false, {.Status = 500}, "Failed to load movies: ", "500"},
                      MessageCase{"SearchNoResponse", true, {.Body = ""}, "No response from server", ""},
                      MessageCase{"SearchFailed", true, {.Status = 503}, "Failed to search movies: ", "503"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MainPageTest, EmptyOrNullFilmsShowNothingAndNoMessage) {
    std::size_t loads = 0;
    for (const char* body : {R"({"films":[]})", R"({"films":null})", R"({"total":"0"})"}) {
        SCOPED_TRACE(body);
        ServeList({.Body = body});
        auto view = Open();
        ++loads;
        ASSERT_TRUE(RunUntil([&] { return ListRequests(_server).size() == loads && !view.Busy(); }));
        EXPECT_TRUE(view.Ids().empty());
        EXPECT_TRUE(OpenDialogs().empty());
    }
}

TEST_F(MainPageTest, ASecondMessageWhileTheDialogIsOpenReplacesItsTextAndOpensNoOther) {
    ServeList({.Status = 500});
    auto view = Open();
    ASSERT_TRUE(RunUntil([] { return !OpenDialogs().empty(); }));
    EXPECT_EQ(OpenDialogs().front().Content().rfind("Failed to load movies: ", 0), 0u);

    ServeList({.Body = ""});
    view.Search("");
    // The second operation ends as soon as its dialog is refused, and with it the ring goes off.
    ASSERT_TRUE(RunUntil([&] { return !view.Busy(); }));
    ASSERT_EQ(OpenDialogs().size(), 1u);
    EXPECT_EQ(OpenDialogs().front().Content(), "No response from server");

    OpenDialogs().front().ClickPrimary();
    ASSERT_TRUE(RunUntil([] { return OpenDialogs().empty(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(OpenDialogs().empty());
    EXPECT_FALSE(view.Busy());
}

// Each pending operation of the page holds the page: a drop in its holders means one has ended, even one
// whose answer changed nothing that the page shows.
long Holders(const PageView& view) {
    return view.Page.use_count();
}

// Opens the gate and runs the event loop until an operation of the page has ended.
bool ReleaseAndWaitForAnEnd(HttpsTestServer& server, const PageView& view, const std::string& gate) {
    const long before = Holders(view);
    server.OpenGate(gate);
    return RunUntil([&] { return Holders(view) < before; });
}

// Two overlapping list requests on a loaded page, the first superseded by the second: a load and then a
// search for "ferry", or that search and then a blank search (a load).
struct OverlapCase {
    const char* Name;
    bool SearchFirst;
    Reply FirstAnswer, SecondAnswer; // held at the gates "first" and "second"
    bool SecondAnswersFirst;
    std::vector<std::string> Ids; // the grid at the end: the second request's films
};

// Names the row in test listings.
void PrintTo(const OverlapCase& row, std::ostream* out) {
    *out << row.Name;
}

class OverlappingRequestTest : public MainPageTest, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(OverlappingRequestTest, TheLatestRequestAloneFillsTheGridAndTurnsTheRingOff) {
    auto& row = GetParam();
    auto view = OpenLoaded({"5"});
    const long idle = Holders(view);
    Reply first = row.FirstAnswer, second = row.SecondAnswer;
    first.Gate = "first";
    second.Gate = "second";
    _server.Route(row.SearchFirst ? "/api/index.php?q=ferry" : "/api/index.php", first);
    _server.Route(row.SearchFirst ? "/api/index.php" : "/api/index.php?q=ferry", second);

    if (row.SearchFirst) {
        view.Search("ferry");
        view.Search(" ");
    } else {
        view.Page->RaiseLoaded();
        view.Search("ferry");
    }
    ASSERT_TRUE(RunUntil([&] { return ListRequests(_server).size() == 3; }));

    if (row.SecondAnswersFirst) {
        _server.OpenGate("second");
        ASSERT_TRUE(RunUntil([&] { return !view.Busy(); }));
        EXPECT_EQ(view.Ids(), row.Ids);
        ASSERT_TRUE(ReleaseAndWaitForAnEnd(_server, view, "first"));
    } else {
        ASSERT_TRUE(ReleaseAndWaitForAnEnd(_server, view, "first"));
        EXPECT_TRUE(view.Busy()) << "the ring went off while the latest request was pending";
        EXPECT_TRUE(view.Ids().empty());
        EXPECT_TRUE(OpenDialogs().empty());
        _server.OpenGate("second");
    }
    ASSERT_TRUE(RunUntil([&] { return Holders(view) == idle; }));
    EXPECT_FALSE(view.Busy());
    EXPECT_EQ(view.Ids(), row.Ids);
    EXPECT_TRUE(OpenDialogs().empty());
}

INSTANTIATE_TEST_SUITE_P(Orders, OverlappingRequestTest,
                         ::testing::Values(OverlapCase{"LoadAnsweringAfterASearch",
                                                       false,
                                                       {.Body = FilmsBody({"1", "2", "3"})},
                                                       {.Body = FilmsBody({"2", "9"})},
                                                       true,
                                                       {"2", "9"}},
                                           OverlapCase{"LoadAnsweringBeforeASearch",
                                                       false,
                                                       {.Body = FilmsBody({"1", "2", "3"})},
                                                       {.Body = FilmsBody({"2", "9"})},
                                                       false,
                                                       {"2", "9"}},
                                           OverlapCase{"LoadFailingAfterASearch",
                                                       false,
                                                       {.Status = 500},
                                                       {.Body = FilmsBody({"2", "9"})},
                                                       true,
                                                       {"2", "9"}},
                                           OverlapCase{"LoadGivingNoResultBeforeASearch",
                                                       false,
                                                       {.Body = ""},
                                                       {.Body = FilmsBody({"2", "9"})},
                                                       false,
                                                       {"2", "9"}},
                                           OverlapCase{"SearchAnsweringBeforeABlankSearch",
                                                       true,
                                                       {.Body = FilmsBody({"2", "9"})},
                                                       {.Body = FilmsBody({"1", "2", "3"})},
                                                       false,
                                                       {"1", "2", "3"}},
                                           OverlapCase{"SearchAnsweringAfterABlankSearch",
                                                       true,
                                                       {.Body = FilmsBody({"2", "9"})},
                                                       {.Body = FilmsBody({"1", "2", "3"})},
                                                       true,
                                                       {"1", "2", "3"}},
                                           OverlapCase{"SearchFailingBeforeABlankSearch",
                                                       true,
                                                       {.Status = 503},
                                                       {.Body = FilmsBody({"1", "2", "3"})},
                                                       false,
                                                       {"1", "2", "3"}}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MainPageTest, ARunOfSearchesEndsWithTheLastTermsFilmsOnly) {
    auto view = OpenLoaded({"5"});
    const long idle = Holders(view);
    const std::vector<std::string> terms = {"a", "b", "c", "d"};
    for (std::size_t i = 0; i < terms.size(); ++i) {
        _server.Route("/api/index.php?q=" + terms[i],
                      {.Body = FilmsBody({terms[i] + "1", terms[i] + "2"}), .Gate = terms[i]});
    }
    // Repeated terms too: the last term's earlier search is answered with the same films at the same moment.
    // Six searches: as many as the client keeps connections to one host, so all of them reach the site at
    // once and wait at its gates.
    const std::vector<std::string> typed = {"a", "b", "c", "d", "a", "c"};
    for (auto& term : typed) {
        view.Search(term);
    }
    ASSERT_TRUE(RunUntil([&] { return ListRequests(_server).size() == 1 + typed.size(); }));

    for (const char* gate : {"d", "a", "b"}) {
        SCOPED_TRACE(gate);
        ASSERT_TRUE(ReleaseAndWaitForAnEnd(_server, view, gate));
        EXPECT_TRUE(view.Busy());
        EXPECT_TRUE(view.Ids().empty());
    }
    _server.OpenGate("c");
    ASSERT_TRUE(RunUntil([&] { return Holders(view) == idle; }));
    EXPECT_FALSE(view.Busy());
    EXPECT_EQ(view.Ids(), (std::vector<std::string>{"c1", "c2"}));
    EXPECT_EQ(view.SearchBox->Text(), "c");
}

TEST_F(MainPageTest, ARequestOfAPageLeftMeanwhileShowsNoMessage) {
    ServeList({.Status = 500, .Gate = "front"});
    std::weak_ptr<MainPage> left;
    {
        auto view = Open();
        left = view.Page;
        ASSERT_TRUE(RunUntil([&] { return ListRequests(_server).size() == 1; }));
        ASSERT_TRUE(view.Busy());
    }
    ASSERT_TRUE(_frame->Navigate(typeid(MovieDetailPage), std::any()));
    _server.OpenGate("front");
    // The left page lives until its operation has taken the answer in, and no longer.
    EXPECT_TRUE(RunUntil([&] { return left.expired(); }));
    EXPECT_TRUE(OpenDialogs().empty());
    EXPECT_NE(std::dynamic_pointer_cast<MovieDetailPage>(_frame->Content()), nullptr);
}

TEST_F(MainPageTest, ATapOnACardOpensItsFilmOnce) {
    auto view = OpenLoaded({"11", "12", "13"});
    std::shared_ptr<FrameworkElement> card;
    ASSERT_TRUE(RunUntil(
        [&] { return (card = view.MoviesGrid->ContainerFromIndex(1)) && card->Widget()->isVisible(); }));

    QTest::mouseClick(card->Widget(), Qt::LeftButton, {}, card->Widget()->rect().center());
    ASSERT_TRUE(RunUntil([&] { return !_filmParameters.empty(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(_filmParameters.size(), 1u) << "a tap opens the film once, not also as an item click";
    EXPECT_EQ(ToText(_filmParameters[0]), "12");
    EXPECT_NE(std::dynamic_pointer_cast<MovieDetailPage>(_frame->Content()), nullptr);
}

// How an event reaches the page's card and grid handlers: the sender, or the clicked item, of each kind.
struct OpenCase {
    const char* Name;
    std::function<void(const PageView&)> Raise;
    bool Navigates;
    std::optional<std::string> Parameter; // the text handed to the film page
};

// Names the row in test listings.
void PrintTo(const OpenCase& row, std::ostream* out) {
    *out << row.Name;
}

std::shared_ptr<Movie> Film(std::optional<std::string> id) {
    auto movie = std::make_shared<Movie>();
    movie->Id = std::move(id);
    return movie;
}

// A card of the page's own making: a Grid connected as the markup's card root.
void TapCard(const PageView& view, std::any dataContext, bool senderIsTheCard = true) {
    auto card = std::make_shared<Grid>();
    if (dataContext.has_value()) {
        card->DataContext(std::move(dataContext));
    }
    view.Page->Connect(5, Box(card));
    TappedRoutedEventArgs args;
    card->Tapped.Raise(senderIsTheCard ? Box(card) : Box(std::make_shared<Button>()), args);
}

void ClickItem(const PageView& view, std::any item) {
    ItemClickEventArgs args(std::move(item));
    view.MoviesGrid->ItemClick.Raise(Box(view.MoviesGrid), args);
}

class OpenFilmTest : public MainPageTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenFilmTest, NavigatesOnlyForAFilm) {
    auto view = OpenLoaded({});
    GetParam().Raise(view);
    if (!GetParam().Navigates) {
        EXPECT_TRUE(_filmParameters.empty());
        EXPECT_EQ(_frame->Content(), view.Page);
        return;
    }
    ASSERT_EQ(_filmParameters.size(), 1u);
    EXPECT_EQ(ToText(_filmParameters[0]), GetParam().Parameter);
}

INSTANTIATE_TEST_SUITE_P(
    Senders, OpenFilmTest,
    ::testing::Values(
        OpenCase{"TapOnAFilmCard", [](auto& v) { TapCard(v, std::any(Film("21"))); }, true, "21"},
        OpenCase{"TapOnAFilmWithoutId", [](auto& v) { TapCard(v, std::any(Film(std::nullopt))); }, true,
                 std::nullopt},
        OpenCase{"TapOnAFilmWithEmptyId", [](auto& v) { TapCard(v, std::any(Film(""))); }, true, ""},
        OpenCase{"TapWithoutDataContext", [](auto& v) { TapCard(v, {}); }, false, {}},
        OpenCase{
            "TapOnATextDataContext", [](auto& v) { TapCard(v, std::any(std::string("21"))); }, false, {}},
        OpenCase{
            "TapOnANullFilm", [](auto& v) { TapCard(v, std::any(std::shared_ptr<Movie>())); }, false, {}},
        OpenCase{"TapFromAnotherKindOfSender",
                 [](auto& v) { TapCard(v, std::any(Film("21")), false); },
                 false,
                 {}},
        OpenCase{"ItemClickOnAFilm", [](auto& v) { ClickItem(v, std::any(Film("31"))); }, true, "31"},
        OpenCase{"ItemClickOnAText", [](auto& v) { ClickItem(v, std::any(std::string("31"))); }, false, {}},
        OpenCase{"ItemClickOnNothing", [](auto& v) { ClickItem(v, {}); }, false, {}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MainPageTest, APageOutsideAFrameIgnoresTapsAndItemClicks) {
    auto page = std::make_shared<MainPage>();
    PageView view(page);
    ASSERT_EQ(page->Frame(), nullptr);
    EXPECT_NO_THROW(TapCard(view, std::any(Film("21"))));
    EXPECT_NO_THROW(ClickItem(view, std::any(Film("21"))));
    EXPECT_TRUE(_filmParameters.empty());
}

TEST_F(MainPageTest, ConnectIgnoresUnknownIdsAndRefusesElementsOfTheWrongKind) {
    auto page = std::make_shared<MainPage>();
    for (int id : {0, -1, 9, 1000}) {
        SCOPED_TRACE(id);
        auto grid = std::make_shared<Grid>();
        auto button = std::make_shared<Button>();
        auto box = std::make_shared<TextBox>();
        auto gridView = std::make_shared<GridView>();
        EXPECT_NO_THROW(page->Connect(id, Box(grid)));
        EXPECT_NO_THROW(page->Connect(id, Box(button)));
        EXPECT_NO_THROW(page->Connect(id, Box(box)));
        EXPECT_NO_THROW(page->Connect(id, Box(gridView)));
        EXPECT_EQ(grid->Tapped.Count(), 0u);
        EXPECT_EQ(button->Click.Count(), 0u);
        EXPECT_EQ(box->KeyDown.Count(), 0u);
        EXPECT_EQ(gridView->ItemClick.Count(), 0u);
    }
    for (int id = 1; id <= 8; ++id) {
        SCOPED_TRACE(id);
        std::shared_ptr<DependencyObject> wrongKind = std::make_shared<ProgressRing>();
        if (id == 4) {
            wrongKind = std::make_shared<Button>();
        }
        EXPECT_THROW(page->Connect(id, Box(wrongKind)), platform::InvalidCastException);
        EXPECT_EQ(page->GetBindingConnector(id, Box(std::make_shared<Grid>())), nullptr);
    }
}

TEST_F(MainPageTest, InitializeComponentAfterConstructionLoadsNothingAgain) {
    auto page = std::make_shared<MainPage>();
    auto content = page->Content();
    page->InitializeComponent();
    EXPECT_EQ(page->Content(), content);
}

} // namespace
} // namespace Pellumar::Tests
