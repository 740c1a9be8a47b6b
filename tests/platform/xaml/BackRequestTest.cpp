// The back request: each input source raises it once, a claimed request goes back in the frame, and the
// window's back button follows the frame.
#include "tests/platform/xaml/XamlTestSupport.h"

#include <QLineEdit>
#include <QPushButton>

namespace Tests {
class BackPage : public platform::xaml::Page, public platform::xaml::IComponentConnector {
public:
    BackPage() {
        platform::xaml::markup::LoadMarkupInto(this, R"(<Page
    xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation"
    xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml">
  <StackPanel x:ConnectionId="1">
    <TextBox x:ConnectionId="2" Text="abc"/>
    <Button x:ConnectionId="3" Content="Go"/>
  </StackPanel>
</Page>)",
                                               "BackPage.xaml");
    }
    void Connect(int id, const std::any& target) override {
        if (id == 1) {
            Panel = platform::xaml::As<platform::xaml::StackPanel>(target);
        } else if (id == 2) {
            Box = platform::xaml::As<platform::xaml::TextBox>(target);
        } else if (id == 3) {
            Go = platform::xaml::As<platform::xaml::Button>(target);
        }
    }
    std::shared_ptr<platform::xaml::StackPanel> Panel;
    std::shared_ptr<platform::xaml::TextBox> Box;
    std::shared_ptr<platform::xaml::Button> Go;
};
} // namespace Tests

namespace {

using namespace xaml_test;
namespace x = platform::xaml;

class BackRequestTest : public ::testing::Test {
protected:
    BackRequestTest() {
        _app.Register(typeid(Tests::BackPage),
                      x::XamlType::ForElement<Tests::BackPage>("Tests.BackPage", nullptr));
        x::Window::Current().Content(_frame);
        x::Window::Current().Activate();
        _frame->Navigate(typeid(Tests::BackPage));
        _token = x::SystemNavigationManager::GetForCurrentView().BackRequested.Add(
            [this](const std::any&, x::BackRequestedEventArgs&) { ++_requests; });
    }
    ~BackRequestTest() override {
        x::SystemNavigationManager::GetForCurrentView().BackRequested.Remove(_token);
        x::Window::Current().Content(nullptr);
        DrainEvents();
    }
    std::shared_ptr<Tests::BackPage> Page() const {
        return std::dynamic_pointer_cast<Tests::BackPage>(_frame->Content());
    }

    TestApplication _app;
    std::shared_ptr<x::Frame> _frame = std::make_shared<x::Frame>();
    x::EventToken _token;
    int _requests = 0;
};

struct SourceCase {
    const char* Name;
    std::function<void(Tests::BackPage&)> Act;
    int Requests;
};

// Names the case in test lists instead of a dump of its bytes.
[[maybe_unused]] void PrintTo(const SourceCase& c, std::ostream* out) {
    *out << c.Name;
}

class BackSourceTest : public BackRequestTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(BackSourceTest, RaisesTheRequestOnceOrNotAtAll) {
    auto page = Page();
    ASSERT_TRUE(page && page->Box && page->Go);
    GetParam().Act(*page);
    EXPECT_EQ(_requests, GetParam().Requests);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, BackSourceTest,
    ::testing::Values(
        SourceCase{"AltLeftOnAButton",
                   [](Tests::BackPage& p) { QTest::keyClick(p.Go->Widget(), Qt::Key_Left, Qt::AltModifier); },
                   1},
        SourceCase{
            "AltLeftInATextBox",
            [](Tests::BackPage& p) { QTest::keyClick(p.Box->LineEdit(), Qt::Key_Left, Qt::AltModifier); }, 1},
        SourceCase{"BackspaceOutsideATextBox",
                   [](Tests::BackPage& p) { QTest::keyClick(p.Go->Widget(), Qt::Key_Backspace); }, 1},
        SourceCase{"BackspaceInATextBoxDeletes",
                   [](Tests::BackPage& p) {
                       p.Box->LineEdit()->setFocus();
                       p.Box->LineEdit()->end(false);
                       QTest::keyClick(p.Box->LineEdit(), Qt::Key_Backspace);
                       EXPECT_EQ(p.Box->Text(), "ab");
                   },
                   0},
        SourceCase{"MouseBackButton",
                   [](Tests::BackPage& p) {
                       QTest::mousePress(p.Panel->Widget(), Qt::BackButton, {}, QPoint(5, 5));
                   },
                   1},
        SourceCase{"PlainLeftArrow",
                   [](Tests::BackPage& p) { QTest::keyClick(p.Go->Widget(), Qt::Key_Left); }, 0},
        SourceCase{
            "WindowBackButton",
            [](Tests::BackPage&) {
                auto button = x::Window::Current().BackButton();
                button->show(); // shown by the frame only when it can go back; its click is what counts here
                QTest::mouseClick(button, Qt::LeftButton);
            },
            1}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(BackRequestTest, AClaimedRequestGoesBackAndTheButtonFollowsTheFrame) {
    auto back = x::Window::Current().BackButton();
    EXPECT_FALSE(back->isVisibleTo(x::Window::Current().Widget()));
    auto first = Page();
    _frame->Navigate(typeid(Tests::BackPage));
    EXPECT_TRUE(back->isVisibleTo(x::Window::Current().Widget()));

    // Two managers from two calls share one subscription list.
    auto& manager = x::SystemNavigationManager::GetForCurrentView();
    auto token = manager.BackRequested.Add([this](const std::any&, x::BackRequestedEventArgs& e) {
        if (_frame->CanGoBack()) {
            e.Handled(true);
            _frame->GoBack();
        }
    });
    QTest::keyClick(Page()->Go->Widget(), Qt::Key_Backspace);
    EXPECT_FALSE(_frame->CanGoBack());
    EXPECT_FALSE(back->isVisibleTo(x::Window::Current().Widget()));
    EXPECT_NE(Page(), first);

    // Nothing to go back to: the request stays unclaimed and nothing changes.
    auto shown = _frame->Content();
    EXPECT_FALSE(x::SystemNavigationManager::GetForCurrentView().RequestBack());
    EXPECT_EQ(_frame->Content(), shown);
    x::SystemNavigationManager::GetForCurrentView().BackRequested.Remove(token);
    EXPECT_EQ(&manager, &x::SystemNavigationManager::GetForCurrentView());
    EXPECT_EQ(manager.BackRequested.Count(), 1u);
}

} // namespace
