// The controls' own input and look over real widgets, offscreen: keys that click a button, the focus
// ring, and a scroll viewer's bar that shows only when there is something to scroll.
#include "tests/platform/xaml/XamlTestSupport.h"

#include "tests/support/EventLoop.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <string>

namespace Pellumar::Tests {

namespace {

using namespace platform::xaml;

class ControlsTest : public ::testing::Test {
protected:
    // Shown as the active window, so that key events and focus reach its controls.
    std::shared_ptr<RecordingPage> Show(const std::string& content, QSize size = {400, 300}) {
        auto page = ShowPage(content, size);
        QApplication::setActiveWindow(page->Widget());
        DrainEvents();
        return page;
    }
    template <class T> static std::shared_ptr<T> Connected(const RecordingPage& page, int id) {
        return ConnectedAs<T>(page, id);
    }
};

struct ButtonKeyCase {
    const char* Name;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    int Clicks;
};

[[maybe_unused]] void PrintTo(const ButtonKeyCase& c, std::ostream* out) {
    *out << c.Name;
}

class ButtonKeyTest : public ControlsTest, public ::testing::WithParamInterface<ButtonKeyCase> {};

TEST_P(ButtonKeyTest, AFocusedButtonIsClickedByEnterAndSpace) {
    auto page = Show(R"(<Button x:ConnectionId="1" Content="Search"/>)");
    auto button = Connected<Button>(*page, 1);
    ASSERT_TRUE(button);
    int clicks = 0;
    button->Click.Add([&](const std::any&, RoutedEventArgs&) { ++clicks; });
    button->Widget()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->Widget()->hasFocus());

    QTest::keyClick(button->Widget(), GetParam().Key, GetParam().Modifiers);
    EXPECT_EQ(clicks, GetParam().Clicks);
}

INSTANTIATE_TEST_SUITE_P(Keys, ButtonKeyTest,
                         ::testing::Values(ButtonKeyCase{"Return", Qt::Key_Return, Qt::NoModifier, 1},
                                           ButtonKeyCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, 1},
                                           ButtonKeyCase{"Space", Qt::Key_Space, Qt::NoModifier, 1},
                                           ButtonKeyCase{"ShiftReturn", Qt::Key_Return, Qt::ShiftModifier, 0},
                                           ButtonKeyCase{"Letter", Qt::Key_A, Qt::NoModifier, 0}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct FocusRingCase {
    const char* Name;
    std::string Markup; // connection 1 is the control that takes the focus
    bool HasCaret;      // a text input shows its caret inside when focused at all
};

[[maybe_unused]] void PrintTo(const FocusRingCase& c, std::ostream* out) {
    *out << c.Name;
}

class FocusRingTest : public ControlsTest, public ::testing::WithParamInterface<FocusRingCase> {
protected:
    FocusRingTest() { QApplication::setCursorFlashTime(0); } // a steady caret, the same in every picture

    static QImage Picture(QWidget* widget) {
        DrainEvents();
        return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Pixels that differ between two pictures, near the edge and in the middle (where a ring does not
    // belong).
    struct Difference {
        int Edge = 0, Middle = 0;
    };
    static Difference Compare(const QImage& before, const QImage& after) {
        Difference d;
        const QRect middle = before.rect().adjusted(6, 6, -6, -6);
        for (int y = 0; y < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x) {
                if (before.pixel(x, y) != after.pixel(x, y)) {
                    ++(middle.contains(x, y) ? d.Middle : d.Edge);
                }
            }
        }
        return d;
    }
    static void ExpectRing(const Difference& ring, const QWidget* widget) {
        // Round the whole edge: more changed pixels than the perimeter has, none in the middle.
        EXPECT_GT(ring.Edge, 2 * (widget->width() + widget->height()));
        EXPECT_EQ(ring.Middle, 0);
    }
};

TEST_P(FocusRingTest, KeyboardFocusDrawsARingAlongTheEdge) {
    auto page = Show(R"(<StackPanel><TextBox x:ConnectionId="2"/>)" + GetParam().Markup + "</StackPanel>");
    auto control = Connected<FrameworkElement>(*page, 1);
    ASSERT_TRUE(control);
    QWidget* widget = control->Widget();
    QWidget* other = Connected<FrameworkElement>(*page, 2)->Widget();
    auto focus = [&](Qt::FocusReason reason) {
        other->setFocus(Qt::OtherFocusReason);
        widget->setFocus(reason);
        EXPECT_TRUE(widget->hasFocus());
    };
    const QImage unfocused = Picture(widget);
    focus(Qt::MouseFocusReason);
    const QImage clicked = Picture(widget);
    focus(Qt::TabFocusReason);
    const QImage tabbed = Picture(widget);

    // The ring is what keyboard focus adds to a click's focus.
    ExpectRing(Compare(clicked, tabbed), widget);
    if (!GetParam().HasCaret) {
        ExpectRing(Compare(unfocused, tabbed), widget);
    }
    // It follows the rounded shape: the very corner stays as it was.
    EXPECT_EQ(tabbed.pixel(0, 0), unfocused.pixel(0, 0));

    // After a click, a key on the control brings the ring back.
    focus(Qt::MouseFocusReason);
    QTest::keyClick(widget, Qt::Key_Shift);
    const Difference afterKey = Compare(tabbed, Picture(widget));
    EXPECT_EQ(afterKey.Edge + afterKey.Middle, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, FocusRingTest,
    ::testing::Values(
        FocusRingCase{"Button", R"(<Button x:ConnectionId="1" Content="Search" Width="120"/>)", false},
        FocusRingCase{"TextBox", R"(<TextBox x:ConnectionId="1" Width="200"/>)", true},
        FocusRingCase{"ComboBox", R"(<ComboBox x:ConnectionId="1" PlaceholderText="Quality" Width="220"/>)",
                      false},
        FocusRingCase{"ScrollViewer", R"(<ScrollViewer x:ConnectionId="1" Height="80">
                                           <TextBlock Text="Details"/></ScrollViewer>)",
                      false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FocusRingTest, TheDialogButtonShowsTheRingInsteadOfASquareBox) {
    Window::Current().Activate();
    auto dialog = std::make_shared<ContentDialog>();
    dialog->Title(std::string("Error"));
    dialog->Content(std::string("Failed to load movies: timeout"));
    dialog->PrimaryButtonText("OK");
    auto task = dialog->ShowAsync();
    auto button = dialog->OverlayWidget()->findChild<QPushButton*>("ContentDialogPrimaryButton");
    ASSERT_TRUE(button);
    button->clearFocus();
    const QImage unfocused = Picture(button);
    button->setFocus(Qt::TabFocusReason);
    ExpectRing(Compare(unfocused, Picture(button)), button);
    dialog->Hide();
    EXPECT_EQ(Await(std::move(task)), ContentDialogResult::None);
    DrainEvents();
}

struct ScrollBarCase {
    const char* Name;
    std::string Content;
    bool BarShown;
};

[[maybe_unused]] void PrintTo(const ScrollBarCase& c, std::ostream* out) {
    *out << c.Name;
}

// A picture beside wrapped text lines, as a details pane has them.
std::string Details(int pictureHeight, int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        text +=
            R"(<TextBlock Text="A line of details that wraps when the pane is narrow" TextWrapping="Wrap"/>)";
    }
    return R"(<Grid><Grid.ColumnDefinitions><ColumnDefinition Width="Auto"/><ColumnDefinition Width="*"/>
              </Grid.ColumnDefinitions>
              <Border Grid.Column="0" Width="180" Height=")" +
           std::to_string(pictureHeight) + R"(" Margin="0,0,24,0" VerticalAlignment="Top"/>
              <StackPanel Grid.Column="1" Spacing="6">)" +
           text + "</StackPanel></Grid>";
}

class ScrollBarTest : public ControlsTest, public ::testing::WithParamInterface<ScrollBarCase> {};

TEST_P(ScrollBarTest, TheBarShowsOnlyWhenTheContentOverflows) {
    auto page = Show(R"(<ScrollViewer x:ConnectionId="1" VerticalScrollBarVisibility="Auto">)" +
                         GetParam().Content + "</ScrollViewer>",
                     {600, 300});
    auto viewer = Connected<ScrollViewer>(*page, 1);
    ASSERT_TRUE(viewer);
    auto area = static_cast<QAbstractScrollArea*>(viewer->Widget());
    DrainEvents();
    EXPECT_EQ(area->verticalScrollBar()->isVisible(), GetParam().BarShown);
    EXPECT_EQ(area->verticalScrollBar()->maximum() > 0, GetParam().BarShown);

    // And it follows the window: taller makes it go, shorter brings it back.
    page->Widget()->resize(600, GetParam().BarShown ? 2000 : 40);
    DrainEvents();
    EXPECT_EQ(area->verticalScrollBar()->isVisible(), !GetParam().BarShown);
}

TEST_F(ControlsTest, ABarThatCameGoesWhenTheTextFitsAtTheFullWidth) {
    // Wrapped text that needs one more line when the bar takes its width: at the height where it fits
    // the full width exactly, there is nothing to scroll, and the bar must not keep itself.
    std::string text;
    for (int i = 0; i < 12; ++i) {
        text += "details wrap here ";
    }
    auto page = Show(R"(<ScrollViewer x:ConnectionId="1" VerticalScrollBarVisibility="Auto">
                          <TextBlock TextWrapping="Wrap" Text=")" +
                         text + R"("/></ScrollViewer>)",
                     {400, 40});
    auto area = static_cast<QAbstractScrollArea*>(Connected<ScrollViewer>(*page, 1)->Widget());
    ASSERT_TRUE(area->verticalScrollBar()->isVisible());
    QWidget* content = static_cast<QScrollArea*>(area)->widget();
    const int bar = area->verticalScrollBar()->sizeHint().width();
    int width = 0;
    for (int w = 200; w <= 600 && !width; ++w) {
        if (content->heightForWidth(w) < content->heightForWidth(w - bar)) {
            width = w;
        }
    }
    ASSERT_GT(width, 0);
    page->Widget()->resize(width, content->heightForWidth(width));
    DrainEvents();
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    EXPECT_EQ(content->width(), area->viewport()->width()) << "the text takes the bar's room back";
}

INSTANTIATE_TEST_SUITE_P(
    Heights, ScrollBarTest,
    ::testing::Values(ScrollBarCase{"Fits", R"(<Grid><Border Height="120" Width="100"/></Grid>)", false},
                      ScrollBarCase{"FillsExactly", R"(<Grid><Border Height="300" Width="100"/></Grid>)",
                                    false},
                      ScrollBarCase{"Overflows", R"(<Grid><Border Height="900" Width="100"/></Grid>)", true},
                      ScrollBarCase{"DetailsFit", Details(270, 4), false},
                      ScrollBarCase{"DetailsOverflow", Details(270, 30), true}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace

} // namespace Pellumar::Tests
