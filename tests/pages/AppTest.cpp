// The application object: launches into the window's root frame, failed navigations, suspension and the
// type information it answers with.
#include "app/App.h"
#include "app/XamlTypeInfoProvider.h"
#include "pages/MainPage.h"
#include "pages/MovieDetailPage.h"
#include "pages/QualityItem.h"
#include "platform/uri/Uri.h"
#include "platform/xaml/Grid.h"
#include "platform/xaml/Object.h"
#include "services/Config.h"
#include "tests/pages/PageTesting.h"

#include <gtest/gtest.h>

#include <exception>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Pellumar::Tests {
namespace {

using namespace platform::xaml;
using Pellumar::App;
using Pellumar::MainPage;
using Pellumar::MovieDetailPage;

// Runs a real App against the process-wide Window and checks what it leaves there. Every test
// starts from an empty, hidden window and a fresh App, with the site's address routed to a local
// server that answers with an empty film list. The tests then call Launch, raise events or look up
// types, and read the frame back through the window's content, not from the App. One parameterised
// suite replays sequences of launches, the other reads record members through the types that the
// App returns.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Host and port come from the configured base address, so what the pages request there
        // reaches the local server. This has to be in place before a launch opens a page.
        platform::uri::Uri base{std::string(Pellumar::Config::ApiBaseUrl)};
        _server.RouteHere(base.Host(), base.Port());
        _server.Route("/api/index.php", {.Body = FilmsBody({})});
        // The window outlives each test. Content left by an earlier one would count as a page
        // already shown, and a window left visible would pass for an activation.
        Window::Current().Content(nullptr);
        Window::Current().Widget()->hide();
        _app = std::make_shared<App>();
    }
    void TearDown() override {
        // The window lets go of its frame and page while the App still exists; only then is the
        // App released.
        Window::Current().Content(nullptr);
        _app.reset();
    }

    // Null both for an empty window and for content that is not a frame, so callers assert on the
    // result before using it.
    std::shared_ptr<Frame> RootFrame() const {
        return std::dynamic_pointer_cast<Frame>(Window::Current().Content());
    }

    HttpsTestServer _server;
    std::shared_ptr<App> _app;
};

struct LaunchStep {
    std::string Arguments;
    bool Prelaunch;
};

struct LaunchCase {
    const char* Name;
    bool WindowShowsAnElement; // something other than a frame before the first launch
    std::vector<LaunchStep> Launches;
    // Describes the state after the last launch of the row, not after each one: a prelaunch
    // followed by a launch has true here.
    bool ShowsMainPage;
    std::string Parameter; // what the catalogue page was handed
    bool Activated;
};

// Names the row in test listings.
void PrintTo(const LaunchCase& row, std::ostream* out) {
    *out << row.Name;
}

class AppLaunchTest : public AppTest, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(AppLaunchTest, InstallsOneRootFrameAndOpensTheCatalogueUnlessPrelaunched) {
    auto& row = GetParam();
    if (row.WindowShowsAnElement) {
        Window::Current().Content(std::make_shared<Grid>());
    }
    // Stays null across a prelaunch, which leaves the frame empty, and so takes the first page
    // that appears. For "early" then "late" it is set after the second launch.
    std::shared_ptr<UIElement> firstPage;
    for (auto& launch : row.Launches) {
        _app->Launch(LaunchActivatedEventArgs(launch.Arguments, launch.Prelaunch));
        auto frame = RootFrame();
        ASSERT_NE(frame, nullptr);
        if (!firstPage) {
            firstPage = frame->Content();
        }
    }

    auto frame = RootFrame();
    ASSERT_NE(frame, nullptr);
    // One handler for the whole sequence. A launch that subscribed again on the same frame would
    // make this 2 in the rows with two launches.
    EXPECT_EQ(frame->NavigationFailed.Count(), 1u);
    EXPECT_EQ(Window::Current().Widget()->isVisible(), row.Activated);
    // With no page there is no parameter to look at, so the row ends before the extra navigation
    // below.
    if (!row.ShowsMainPage) {
        EXPECT_EQ(frame->Content(), nullptr);
        return;
    }
    ASSERT_NE(std::dynamic_pointer_cast<MainPage>(frame->Content()), nullptr);
    // Compares the objects, not their kinds: a second MainPage would pass the cast above and fail
    // here.
    EXPECT_EQ(frame->Content(), firstPage) << "a later launch keeps the page shown";
    // The parameter a page was opened with is kept by the frame once another page follows it.
    ASSERT_TRUE(frame->Navigate(typeid(MainPage)));
    // Exactly one entry shows that later launches added no navigation. Had the second launch
    // navigated too, two pages would lie behind the one just opened.
    ASSERT_EQ(frame->BackStack().size(), 1u);
    EXPECT_EQ(ToText(frame->BackStack()[0].Parameter), row.Parameter);
}

// With a page shown, the arguments of a later launch are dropped, so "first" then "second" still
// expects "first". A prelaunch after a launch expects a visible window because the first launch
// showed it and nothing hides it again.
INSTANTIATE_TEST_SUITE_P(
    Launches, AppLaunchTest,
    ::testing::Values(
        LaunchCase{"FirstLaunch", false, {{"--one two", false}}, true, "--one two", true},
        LaunchCase{"FirstLaunchOverOtherContent", true, {{"x", false}}, true, "x", true},
        LaunchCase{"EmptyArguments", false, {{"", false}}, true, "", true},
        LaunchCase{"Prelaunch", false, {{"early", true}}, false, "", false},
        LaunchCase{"PrelaunchThenLaunch", false, {{"early", true}, {"late", false}}, true, "late", true},
        LaunchCase{"LaunchWithAPageShown", false, {{"first", false}, {"second", false}}, true, "first", true},
        LaunchCase{
            "PrelaunchWithAPageShown", false, {{"first", false}, {"again", true}}, true, "first", true}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(AppTest, ALaunchWhileTheFilmPageIsShownOnlyActivates) {
    _app->Launch(LaunchActivatedEventArgs("", false));
    auto frame = RootFrame();
    ASSERT_TRUE(frame->Navigate(typeid(MovieDetailPage), std::any(std::string("42"))));
    auto filmPage = frame->Content();
    // Hidden by hand, so that the visibility checked at the end can only come from the second
    // launch.
    Window::Current().Widget()->hide();

    _app->Launch(LaunchActivatedEventArgs("again", false));
    EXPECT_EQ(frame->Content(), filmPage);
    EXPECT_EQ(RootFrame(), frame);
    EXPECT_TRUE(Window::Current().Widget()->isVisible());
}

// The message of a failed navigation and, inside it, the navigation's own error.
struct Failure {
    std::string Message;
    std::string InnerMessage;
    // Tells an error without a cause from one whose cause has an empty message.
    bool HasInner = false;
};

// Only a std::runtime_error is turned into a Failure; an exception of another kind passes through
// to the test. When nothing is thrown, the test is marked failed and an empty Failure comes back.
Failure Catch(const std::function<void()>& action) {
    Failure failure;
    try {
        action();
        ADD_FAILURE() << "nothing was raised";
    } catch (const std::runtime_error& e) {
        failure.Message = e.what();
        try {
            // Throws only if the error carries a nested one; otherwise it returns and HasInner
            // stays false.
            std::rethrow_if_nested(e);
        } catch (const std::exception& inner) {
            failure.HasInner = true;
            failure.InnerMessage = inner.what();
        }
    }
    return failure;
}

TEST_F(AppTest, AFailedNavigationRaisesAnErrorNamingThePageWithTheCauseInside) {
    _app->Launch(LaunchActivatedEventArgs("", false));
    auto frame = RootFrame();

    // Raising the event by hand fixes both the page name and the cause, so the exact message can
    // be compared. The error comes from the handler attached during Launch and passes out through
    // Raise.
    auto raised = Catch([&] {
        NavigationFailedEventArgs args(TypeName{typeid(MovieDetailPage), "Pellumar.MovieDetailPage"},
                                       std::make_exception_ptr(std::out_of_range("no such film")));
        frame->NavigationFailed.Raise(Box(frame), args);
    });
    EXPECT_EQ(raised.Message, "Failed to load Page Pellumar.MovieDetailPage");
    EXPECT_TRUE(raised.HasInner);
    EXPECT_EQ(raised.InnerMessage, "no such film");

    // A real one: the frame cannot make a page of a type nobody knows, and the error leaves Navigate.
    auto unknown = Catch([&] { frame->Navigate(typeid(std::vector<int>)); });
    // Searching with rfind from position 0 makes this a prefix test; the type name that follows is
    // left open.
    EXPECT_EQ(unknown.Message.rfind("Failed to load Page ", 0), 0u) << unknown.Message;
    EXPECT_TRUE(unknown.HasInner);
    EXPECT_NE(std::dynamic_pointer_cast<MainPage>(frame->Content()), nullptr) << "the frame stays as it was";
}

TEST_F(AppTest, SuspensionCompletesItsDeferralAtOnce) {
    SuspendingEventArgs args;
    _app->Suspending.Raise(std::any(), args);
    // Read straight after Raise, with no turn of the event loop between, so a deferral has to be
    // completed inside the handler itself.
    EXPECT_EQ(args.SuspendingOperation().OutstandingDeferrals(), 0);
}

TEST_F(AppTest, AnswersForThePagesByTypeAndByNameFromOneProvider) {
    for (auto [type, name] :
         {std::pair{std::type_index(typeid(MainPage)), "Pellumar.MainPage"},
          std::pair{std::type_index(typeid(MovieDetailPage)), "Pellumar.MovieDetailPage"}}) {
        SCOPED_TRACE(name);
        auto byType = _app->GetXamlType(type);
        ASSERT_NE(byType, nullptr);
        EXPECT_EQ(byType->FullName(), name);
        // Compares pointers: the lookup by name must give the very object that the lookup by type
        // gave, not an equal description.
        EXPECT_EQ(_app->GetXamlType(name), byType);
        ASSERT_NE(byType->BaseType(), nullptr);
        EXPECT_EQ(byType->BaseType()->FullName(), "platform.xaml.Page");
        ASSERT_NE(byType->BaseType()->BaseType(), nullptr);
        EXPECT_EQ(byType->BaseType()->BaseType()->FullName(), "platform.xaml.UserControl");
    }
    // An unknown type or name is answered with null, not with an exception.
    EXPECT_EQ(_app->GetXamlType(typeid(int)), nullptr);
    EXPECT_EQ(_app->GetXamlType("Pellumar.NoSuchPage"), nullptr);
    EXPECT_TRUE(_app->GetXmlnsDefinitions().empty());
    EXPECT_TRUE(_app->GetXmlnsDefinitions().empty());
}

struct MemberCase {
    const char* Name;
    // The type held in the std::any picks the description, so a shared pointer to a record and a
    // record held by value are looked up under different types.
    std::any Object;
    std::string Member;
    std::optional<std::string> Value;
};

// Names the row in test listings.
void PrintTo(const MemberCase& row, std::ostream* out) {
    *out << row.Name;
}

// Director is never set while ImagePath is set but empty, which gives the rows one absent text and
// one empty one.
std::shared_ptr<Pellumar::Models::Movie> Film() {
    auto movie = std::make_shared<Pellumar::Models::Movie>();
    movie->Id = "7";
    movie->Title = "The Ninth Ferry";
    movie->Year = "2003";
    movie->Poster = "posters/7.jpg";
    movie->ImagePath = "";
    return movie;
}

class MemberTest : public AppTest, public ::testing::WithParamInterface<MemberCase> {};

TEST_P(MemberTest, ReadsRecordMembersByName) {
    auto& row = GetParam();
    auto type = _app->GetXamlType(std::type_index(row.Object.type()));
    ASSERT_NE(type, nullptr);
    auto member = type->GetMember(row.Member);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(ToText(member->GetValue(row.Object)), row.Value);
}

const std::string Base(Pellumar::Config::ApiBaseUrl);

INSTANTIATE_TEST_SUITE_P(
    Records, MemberTest,
    ::testing::Values(
        MemberCase{"MovieTitle", std::any(Film()), "Title", "The Ninth Ferry"},
        MemberCase{"MovieYear", std::any(Film()), "Year", "2003"},
        MemberCase{"MovieAbsentText", std::any(Film()), "Director", std::nullopt},
        MemberCase{"MoviePoster", std::any(Film()), "FullPosterPath", Base + "posters/7.jpg"},
        MemberCase{"MovieEmptyImagePath", std::any(Film()), "FullImagePath", std::nullopt},
        MemberCase{"NullMovie", std::any(std::shared_ptr<Pellumar::Models::Movie>()), "Title", std::nullopt},
        MemberCase{"QualityName", std::any(std::make_shared<Pellumar::QualityItem>("720", "https://a/b")),
                   "Name", "https://a/b"},
        MemberCase{"QualityKey", std::any(std::make_shared<Pellumar::QualityItem>("720", "https://a/b")),
                   "Quality", "720"},
        MemberCase{"QualityByValue", std::any(Pellumar::QualityItem{"1080", std::nullopt}), "Quality",
                   "1080"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace Pellumar::Tests
