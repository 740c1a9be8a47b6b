// The back request: each input source raises it once, a claimed request goes back in the frame, and the
// window's back button follows the frame.
#include "tests/platform/xaml/XamlTestSupport.h"

#include <QLineEdit>
#include <QPushButton>

namespace Pellumar::Tests {

namespace {

using namespace platform::xaml;

class BackPage : public Page, public IComponentConnector {
public:
    BackPage() {
        // Loading from the constructor body works because the three pointers are already
        // initialised and a virtual call made here reaches this class's Connect.
        markup::LoadMarkupInto(this, R"(<Page
    xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation"
    xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml">
  <StackPanel x:ConnectionId="1">
    <TextBox x:ConnectionId="2" Text="abc"/>
    <Button x:ConnectionId="3" Content="Go"/>
  </StackPanel>
</Page>)",
                               "BackPage.xaml");
    }
    // Receives the elements by the ConnectionId in the markup, so the two sets of numbers have to
    // agree. Other ids are ignored.
    void Connect(int id, const std::any& target) override {
        if (id == 1) {
            Panel = As<StackPanel>(target);
        } else if (id == 2) {
            Box = As<TextBox>(target);
        } else if (id == 3) {
            Go = As<Button>(target);
        }
    }
    std::shared_ptr<StackPanel> Panel;
    std::shared_ptr<TextBox> Box;
    std::shared_ptr<Button> Go;
};

class BackRequestTest : public ::testing::Test {
protected:
    BackRequestTest() {
        // The page type has to be registered before the frame is asked to navigate to it by its
        // type id.
        _app.Register(typeid(BackPage), XamlType::ForElement<BackPage>("Tests.BackPage", nullptr));
        Window::Current().Content(_frame);
        Window::Current().Activate();
        _frame->Navigate(typeid(BackPage));
        // Counts requests without claiming them, so the frame stays where it is unless a test adds
        // a handler of its own.
        _token = SystemNavigationManager::GetForCurrentView().BackRequested.Add(
            [this](const std::any&, BackRequestedEventArgs&) { ++_requests; });
    }
    ~BackRequestTest() override {
        // The window and the navigation manager outlive the fixture, and the handler holds this.
        // Left subscribed, it would write to a destroyed counter in the next test.
        SystemNavigationManager::GetForCurrentView().BackRequested.Remove(_token);
        Window::Current().Content(nullptr);
        DrainEvents();
    }
    std::shared_ptr<BackPage> Page() const { return std::dynamic_pointer_cast<BackPage>(_frame->Content()); }

    // Being the first member, the application exists before the frame is made and is destroyed
    // after it.
    TestApplication _app;
    std::shared_ptr<Frame> _frame = std::make_shared<Frame>();
    EventToken _token;
    int _requests = 0;
};

struct SourceCase {
    const char* Name;
    std::function<void(BackPage&)> Act;
    int Requests;
};

// Names the case in test lists instead of a dump of its bytes.
[[maybe_unused]] void PrintTo(const SourceCase& c, std::ostream* out) {
    *out << c.Name;
}

// Adds the parameter to the existing fixture, so each input source starts with a window showing a
// fresh page.
class BackSourceTest : public BackRequestTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(BackSourceTest, RaisesTheRequestOnceOrNotAtAll) {
    auto page = Page();
    // Stops here if the markup did not connect its elements, since the actions use these pointers
    // unchecked.
    ASSERT_TRUE(page && page->Box && page->Go);
    GetParam().Act(*page);
    EXPECT_EQ(_requests, GetParam().Requests);
}

// The same key can mean different things: Backspace on a button asks to go back, in a text box it
// edits, and the left arrow needs Alt in order to count. For the mouse back button the press alone
// is enough.
INSTANTIATE_TEST_SUITE_P(
    Sources, BackSourceTest,
    ::testing::Values(
        SourceCase{"AltLeftOnAButton",
                   [](BackPage& p) { QTest::keyClick(p.Go->Widget(), Qt::Key_Left, Qt::AltModifier); }, 1},
        SourceCase{"AltLeftInATextBox",
                   [](BackPage& p) { QTest::keyClick(p.Box->LineEdit(), Qt::Key_Left, Qt::AltModifier); }, 1},
        SourceCase{"BackspaceOutsideATextBox",
                   [](BackPage& p) { QTest::keyClick(p.Go->Widget(), Qt::Key_Backspace); }, 1},
        SourceCase{"BackspaceInATextBoxDeletes",
                   [](BackPage& p) {
                       p.Box->LineEdit()->setFocus();
                       // Moves the cursor to the end without selecting, so Backspace has just the
                       // c of "abc" to delete.
                       p.Box->LineEdit()->end(false);
                       QTest::keyClick(p.Box->LineEdit(), Qt::Key_Backspace);
                       EXPECT_EQ(p.Box->Text(), "ab");
                   },
                   0},
        SourceCase{
            "MouseBackButton",
            [](BackPage& p) { QTest::mousePress(p.Panel->Widget(), Qt::BackButton, {}, QPoint(5, 5)); }, 1},
        SourceCase{"PlainLeftArrow", [](BackPage& p) { QTest::keyClick(p.Go->Widget(), Qt::Key_Left); }, 0},
        SourceCase{
            "WindowBackButton",
            [](BackPage&) {
                auto button = Window::Current().BackButton();
                button->show(); // shown by the frame only when it can go back; its click is what counts here
                QTest::mouseClick(button, Qt::LeftButton);
            },
            1}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(BackRequestTest, AClaimedRequestGoesBackAndTheButtonFollowsTheFrame) {
    auto back = Window::Current().BackButton();
    // isVisibleTo asks whether the button would show along with its window, so the answer does not
    // depend on the window being on screen.
    EXPECT_FALSE(back->isVisibleTo(Window::Current().Widget()));
    auto first = Page();
    _frame->Navigate(typeid(BackPage));
    EXPECT_TRUE(back->isVisibleTo(Window::Current().Widget()));

    // Two managers from two calls share one subscription list.
    auto& manager = SystemNavigationManager::GetForCurrentView();
    // Runs alongside the fixture's counting handler. It claims the request before going back, and
    // only if the frame has somewhere to go.
    auto token = manager.BackRequested.Add([this](const std::any&, BackRequestedEventArgs& e) {
        if (_frame->CanGoBack()) {
            e.Handled(true);
            _frame->GoBack();
        }
    });
    QTest::keyClick(Page()->Go->Widget(), Qt::Key_Backspace);
    EXPECT_FALSE(_frame->CanGoBack());
    EXPECT_FALSE(back->isVisibleTo(Window::Current().Widget()));
    // Going back builds a new page of the same type and does not bring back the earlier object.
    EXPECT_NE(Page(), first);

    // Nothing to go back to: the request stays unclaimed and nothing changes.
    auto shown = _frame->Content();
    // With an empty history the handler claims nothing, and RequestBack reports that with false.
    EXPECT_FALSE(SystemNavigationManager::GetForCurrentView().RequestBack());
    EXPECT_EQ(_frame->Content(), shown);
    SystemNavigationManager::GetForCurrentView().BackRequested.Remove(token);
    EXPECT_EQ(&manager, &SystemNavigationManager::GetForCurrentView());
    // Just the fixture's subscription is left, which also shows that removing through a second
    // call reached the same list.
    EXPECT_EQ(manager.BackRequested.Count(), 1u);
}

} // namespace

} // namespace Pellumar::Tests
