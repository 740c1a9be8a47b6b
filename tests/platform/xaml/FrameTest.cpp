// The frame: pages made through the application's provider, the navigation hooks in order, the back stack
// and failed navigations.
#include "XamlTestSupport.h"

#include <algorithm>

namespace Tests {

namespace x = platform::xaml;

// Pages are made by the provider and cannot be handed a log, so they and the tests share this one.
// It outlives each test, and the fixture clears it.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// Logs its hooks as "<name>.To(<parameter>,<mode>)" and "<name>.From".
template <const char* PageName> class LoggingPage : public x::Page {
public:
    // A missing parameter is logged as "-", and each mode other than Back as "New". The Loaded
    // handler can still be added here because that event comes later, from the event loop.
    void OnNavigatedTo(x::NavigationEventArgs& e) override {
        x::Page::OnNavigatedTo(e);
        auto parameter = x::ToText(e.Parameter()).value_or("-");
        Log().push_back(std::string(PageName) + ".To(" + parameter + "," +
                        (e.NavigationMode() == x::NavigationMode::Back ? "Back" : "New") + ")");
        Loaded.Add(
            [](const std::any&, x::RoutedEventArgs&) { Log().push_back(std::string(PageName) + ".Loaded"); });
    }
    void OnNavigatedFrom(x::NavigationEventArgs& e) override {
        x::Page::OnNavigatedFrom(e);
        Log().push_back(std::string(PageName) + ".From");
    }
};

// Named arrays, because a string literal cannot be a template argument for a pointer; these have
// static storage and can.
inline constexpr char MainName[] = "Main";
inline constexpr char DetailName[] = "Detail";
class MainPage : public LoggingPage<MainName> {};
class DetailPage : public LoggingPage<DetailName> {};

// Notes, as it goes, whether the page shown in its place had been painted by then.
bool& ReplacementPainted() {
    // Set by the test's paint watcher and read by the destructor of GoingPage. It keeps its value
    // between tests, so a test that uses it has to reset it first.
    static bool painted = false;
    return painted;
}
class GoingPage : public x::Page {
public:
    // Runs when the last owner lets the page go, so the entry tells whether that came before or
    // after the replacement's paint.
    ~GoingPage() override {
        Log().push_back(ReplacementPainted() ? "Going after the paint" : "Going before the paint");
    }
};

class BrokenPage : public x::Page {
public:
    // Throws while the page is being made, so there is no page to show. The failure tests look for
    // this text in the exception they get.
    BrokenPage() { throw std::runtime_error("markup missing"); }
};

// An element that can be registered and made but does not derive from Page.
class NotAPage : public x::Grid {};

// Left out of the fixture's registrations on purpose, so that the provider has no type to answer
// with.
class Unregistered : public x::Page {};

} // namespace Tests

namespace {

using namespace xaml_test;
namespace x = platform::xaml;

class FrameTest : public ::testing::Test {
protected:
    FrameTest() {
        // One base type serves all registrations, NotAPage's included, so the failure of that case
        // cannot come from the base named here.
        auto page = std::make_shared<x::XamlType>("Page", nullptr);
        _app.Register(typeid(Tests::MainPage),
                      x::XamlType::ForElement<Tests::MainPage>("Tests.MainPage", page));
        _app.Register(typeid(Tests::DetailPage),
                      x::XamlType::ForElement<Tests::DetailPage>("Tests.DetailPage", page));
        _app.Register(typeid(Tests::BrokenPage),
                      x::XamlType::ForElement<Tests::BrokenPage>("Tests.BrokenPage", page));
        _app.Register(typeid(Tests::NotAPage),
                      x::XamlType::ForElement<Tests::NotAPage>("Tests.NotAPage", page));
        Tests::Log().clear();
    }
    // Declared before the frame, so the application exists before the frame is made and is
    // destroyed after it.
    TestApplication _app;
    std::shared_ptr<x::Frame> _frame = std::make_shared<x::Frame>();
};

TEST_F(FrameTest, NavigateMakesThePageThroughTheProviderAndHandsItTheParameter) {
    EXPECT_FALSE(_frame->Content());
    EXPECT_TRUE(_frame->Navigate(typeid(Tests::MainPage), std::string("launch args")));
    auto page = std::dynamic_pointer_cast<Tests::MainPage>(_frame->Content());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Frame(), _frame);
    EXPECT_FALSE(_frame->CanGoBack());
    // Only the hook has run by now. Loaded would be in this list if it were raised inside
    // Navigate.
    EXPECT_EQ(Tests::Log(), (std::vector<std::string>{"Main.To(launch args,New)"}));

    // Loaded comes from the event loop, after the navigation.
    DrainEvents();
    EXPECT_EQ(Tests::Log().back(), "Main.Loaded");
}

TEST_F(FrameTest, ForwardAndBackCallTheHooksInOrderAndGoBackMakesANewInstance) {
    _frame->Navigate(typeid(Tests::MainPage), std::string("m"));
    // Holding the first page keeps its address in use, so the later comparison really shows that
    // GoBack made another instance.
    auto first = _frame->Content();
    // Lets Loaded arrive before the page is left; a page left earlier would not get it.
    DrainEvents();
    _frame->Navigate(typeid(Tests::DetailPage), std::string("42"));
    EXPECT_TRUE(_frame->CanGoBack());
    ASSERT_EQ(_frame->BackStack().size(), 1u);
    EXPECT_EQ(_frame->BackStack()[0].SourcePageType.Name, "Tests.MainPage");
    DrainEvents();

    _frame->GoBack();
    DrainEvents();
    EXPECT_FALSE(_frame->CanGoBack());
    auto back = std::dynamic_pointer_cast<Tests::MainPage>(_frame->Content());
    ASSERT_TRUE(back);
    EXPECT_NE(back, first);
    // Going back hands the page its old parameter "m" again with the mode Back, so the stack entry
    // keeps the parameter as well as the type. In both directions the page being left is told
    // before the new one.
    EXPECT_EQ(Tests::Log(),
              (std::vector<std::string>{"Main.To(m,New)", "Main.Loaded", "Main.From", "Detail.To(42,New)",
                                        "Detail.Loaded", "Detail.From", "Main.To(m,Back)", "Main.Loaded"}));
    EXPECT_THROW(_frame->GoBack(), std::logic_error);
}

// A page can take long to go (a film's media pipeline); in a shown window the one replacing it is painted
// first. A frame that is not shown lets the page go at once.
TEST_F(FrameTest, ALeftPageGoesOnceItsReplacementIsPainted) {
    _app.Register(typeid(Tests::GoingPage),
                  x::XamlType::ForElement<Tests::GoingPage>("Tests.GoingPage",
                                                            std::make_shared<x::XamlType>("Page", nullptr)));
    // Nothing sets the flag during the first part of the test, so the page leaving the hidden
    // frame logs that it went before the paint.
    Tests::ReplacementPainted() = false;
    auto logged = [](const std::string& entry) {
        return std::count(Tests::Log().begin(), Tests::Log().end(), entry);
    };
    // Weak, because a strong reference held by the test would itself keep the page alive.
    std::weak_ptr<x::UIElement> left;
    ASSERT_TRUE(_frame->Navigate(typeid(Tests::GoingPage)));
    left = _frame->Content();
    ASSERT_TRUE(_frame->Navigate(typeid(Tests::MainPage)));
    // No events have been processed since Navigate, so the page must have gone during the call
    // itself.
    EXPECT_TRUE(left.expired()) << "a frame that is not shown kept the page it left";
    EXPECT_EQ(logged("Going before the paint"), 1);

    QWidget* window = _frame->Widget();
    window->resize(320, 200);
    window->show();
    // A window is painted only once it is exposed; the second part depends on a real paint of the
    // replacement.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(_frame->Navigate(typeid(Tests::GoingPage)));
    left = _frame->Content();
    DrainEvents();
    ASSERT_TRUE(_frame->Navigate(typeid(Tests::MainPage)));
    QWidget* shown = _frame->Content()->Widget();
    // The filter sees the paint event before the widget does and returns false so that the widget
    // still paints. It is installed after Navigate but before events run again, in time for the
    // replacement's first paint from the event loop.
    struct PaintWatch : QObject {
        QWidget* Watched;
        explicit PaintWatch(QWidget* watched) : Watched(watched) { Watched->installEventFilter(this); }
        bool eventFilter(QObject* object, QEvent* event) override {
            if (object == Watched && event->type() == QEvent::Paint) {
                Tests::ReplacementPainted() = true;
            }
            return false;
        }
    } watch(shown);
    // The event loop has not run since the navigation, so the old page must still be alive here.
    EXPECT_FALSE(left.expired());
    // qWaitFor processes events while it waits, which lets the paint happen and the page go. The
    // 30 seconds are an upper limit; the wait ends as soon as the page is gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return left.expired(); }, 30'000));
    // Still the single entry from the first part, so the second page was not let go early.
    EXPECT_EQ(logged("Going before the paint"), 1);
    EXPECT_EQ(logged("Going after the paint"), 1);
    window->hide();
}

// Both navigations happen before the event loop runs, so the first page is left while its Loaded
// is still to come, and that event must be dropped.
TEST_F(FrameTest, ALeftPageIsNotLoadedLater) {
    _frame->Navigate(typeid(Tests::MainPage));
    _frame->Navigate(typeid(Tests::DetailPage));
    DrainEvents();
    EXPECT_EQ(Tests::Log(),
              (std::vector<std::string>{"Main.To(-,New)", "Main.From", "Detail.To(-,New)", "Detail.Loaded"}));
}

// FullName must start the recorded failure, and ErrorPart only has to occur in it, so the rest of
// the message may change freely.
struct FailureCase {
    const char* Name;
    std::type_index Type;
    const char* FullName;
    const char* ErrorPart;
};

// Names the case in test lists instead of a dump of its bytes.
[[maybe_unused]] void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.Name;
}

class NavigationFailureTest : public FrameTest, public ::testing::WithParamInterface<FailureCase> {};

// A page is shown first, so that there is something to leave untouched: after the failure the
// frame must hold the same object and have no new entry in its back stack.
TEST_P(NavigationFailureTest, RaisesNavigationFailedAndLeavesTheFrameAsItWas) {
    auto& c = GetParam();
    _frame->Navigate(typeid(Tests::MainPage));
    auto shown = _frame->Content();
    std::vector<std::string> failures;
    _frame->NavigationFailed.Add([&](const std::any& sender, x::NavigationFailedEventArgs& e) {
        EXPECT_EQ(x::TryAs<x::Frame>(sender), _frame);
        try {
            // An exception_ptr can be read only by throwing it again, so the handler rethrows it
            // and catches it on the spot. That way it does not leave the handler.
            std::rethrow_exception(e.Exception());
        } catch (const std::exception& error) {
            failures.push_back(e.SourcePageType().Name + ": " + error.what());
        }
    });
    EXPECT_FALSE(_frame->Navigate(c.Type, std::string("p")));
    ASSERT_EQ(failures.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(failures[0].rfind(std::string(c.FullName) + ": ", 0), 0u) << failures[0];
    EXPECT_NE(failures[0].find(c.ErrorPart), std::string::npos) << failures[0];
    EXPECT_EQ(_frame->Content(), shown);
    EXPECT_FALSE(_frame->CanGoBack());
}

// The cases fail at different points: while the page is made, because what was made is not a page,
// and because no type was found. The last one still has to report the type's full name, without
// help from the provider.
INSTANTIATE_TEST_SUITE_P(Cases, NavigationFailureTest,
                         ::testing::Values(FailureCase{"ConstructorFails", typeid(Tests::BrokenPage),
                                                       "Tests.BrokenPage", "markup missing"},
                                           FailureCase{"NotAPage", typeid(Tests::NotAPage), "Tests.NotAPage",
                                                       "is not a page"},
                                           FailureCase{"UnknownToTheProvider", typeid(Tests::Unregistered),
                                                       "Tests.Unregistered", "does not know"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FrameTest, AHandlersExceptionLeavesNavigate) {
    _frame->NavigationFailed.Add([](const std::any&, x::NavigationFailedEventArgs& e) {
        try {
            std::rethrow_exception(e.Exception());
        } catch (...) {
            // Must be called inside the catch block, since it attaches the exception being handled
            // to the new one.
            std::throw_with_nested(std::runtime_error("Failed to load Page " + e.SourcePageType().Name));
        }
    });
    try {
        _frame->Navigate(typeid(Tests::BrokenPage));
        FAIL() << "Navigate returned";
    } catch (const std::runtime_error& e) {
        // The thrown object is both a runtime_error and a nested_exception, so it is caught by its
        // ordinary type here and still gives up the inner one below.
        EXPECT_STREQ(e.what(), "Failed to load Page Tests.BrokenPage");
        try {
            // Returns quietly when nothing is nested, and the FAIL after it then reports that.
            std::rethrow_if_nested(e);
            FAIL() << "no inner exception";
        } catch (const std::runtime_error& inner) {
            EXPECT_STREQ(inner.what(), "markup missing");
        }
    }
}

TEST_F(FrameTest, WithoutAProviderNavigationFails) {
    x::Application plain; // current now, and it answers no type information
    bool failed = false;
    _frame->NavigationFailed.Add([&](const std::any&, x::NavigationFailedEventArgs& e) {
        failed = true;
        EXPECT_EQ(e.SourcePageType().Name, "Tests.MainPage");
    });
    // The frame has to use the application that is current at this moment: the type is registered
    // with the fixture's application, yet the navigation must fail.
    EXPECT_FALSE(_frame->Navigate(typeid(Tests::MainPage)));
    EXPECT_TRUE(failed);
}

} // namespace
