// Elements over real widgets, offscreen: input events, layout, text trimming and the element/widget
// lifetime.
#include "tests/platform/xaml/XamlTestSupport.h"

#include <QAccessible>
#include <QLineEdit>

#include <functional>
#include <map>
#include <string>

namespace Pellumar::Tests {

namespace {

using namespace platform::xaml;

// A page laid out in a real top-level widget of a fixed size.
class ElementTest : public ::testing::Test {
protected:
    // The default size is the 400 by 300 that the track sizes in the grid test add up to, so
    // changing it changes the expected rectangles there.
    std::shared_ptr<RecordingPage> Show(const std::string& content, QSize size = {400, 300}) {
        return ShowPage(content, size);
    }
    // The id is the x:ConnectionId given in the markup. T stands only in the return type, so it
    // cannot be deduced and each caller has to name the element type.
    template <class T> std::shared_ptr<T> Connected(const RecordingPage& page, int id) {
        return ConnectedAs<T>(page, id);
    }
};

// Clicks three times with the log cleared in between: an unhandled tap on the child, a handled
// one, and a tap on the parent alone. The order of the log entries is what shows the direction of
// the bubbling.
TEST_F(ElementTest, TapBubblesFromChildToParentUntilHandled) {
    auto page = Show(R"(<Grid x:ConnectionId="1" Background="#202020">
  <Grid x:ConnectionId="2" Margin="20" Background="#303030"/>
</Grid>)");
    auto outer = Connected<Grid>(*page, 1);
    auto inner = Connected<Grid>(*page, 2);
    std::vector<std::string> log;
    // Captured by reference, so one registered handler first lets the tap go on and later claims
    // it, without being removed and added again.
    bool innerHandles = false;
    outer->Tapped.Add([&](const std::any& sender, TappedRoutedEventArgs&) {
        EXPECT_EQ(TryAs<Grid>(sender), outer);
        log.push_back("outer");
    });
    inner->Tapped.Add([&](const std::any& sender, TappedRoutedEventArgs& e) {
        EXPECT_EQ(TryAs<Grid>(sender), inner);
        log.push_back("inner");
        e.Handled(innerHandles);
    });

    QTest::mouseClick(inner->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(log, (std::vector<std::string>{"inner", "outer"}));

    log.clear();
    innerHandles = true;
    QTest::mouseClick(inner->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(log, (std::vector<std::string>{"inner"}));

    log.clear();
    // The inner grid's margin of 20 leaves a strip of the outer one uncovered, and (2, 2) lies in
    // that strip. The tap therefore starts at the outer grid, and the inner handler, still set to
    // claim taps, is not asked.
    QTest::mouseClick(outer->Widget(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(log, (std::vector<std::string>{"outer"}));
}

// The inner grid starts at (30, 40) in the outer one, so the click at (10, 20) inside it must read
// as (30 + 10, 40 + 20) = (40, 60) when asked for relative to the outer grid.
TEST_F(ElementTest, DoubleTapGivesThePositionRelativeToAnyElement) {
    auto page = Show(R"(<Grid x:ConnectionId="1">
  <Grid x:ConnectionId="2" Margin="30,40,0,0" Background="#303030"/>
</Grid>)");
    auto outer = Connected<Grid>(*page, 1);
    auto inner = Connected<Grid>(*page, 2);
    // Optional, so that an event that was not raised differs from a position of (0, 0). One
    // handler sets both values, so the single assertion below comes before either is dereferenced.
    std::optional<Point> relativeToInner, relativeToOuter;
    int taps = 0;
    inner->Tapped.Add([&](const std::any&, TappedRoutedEventArgs&) { ++taps; });
    inner->DoubleTapped.Add([&](const std::any&, DoubleTappedRoutedEventArgs& e) {
        relativeToInner = e.GetPosition(inner);
        relativeToOuter = e.GetPosition(outer);
    });
    QTest::mouseDClick(inner->Widget(), Qt::LeftButton, {}, QPoint(10, 20));
    ASSERT_TRUE(relativeToInner);
    EXPECT_DOUBLE_EQ(relativeToInner->X, 10);
    EXPECT_DOUBLE_EQ(relativeToInner->Y, 20);
    EXPECT_DOUBLE_EQ(relativeToOuter->X, 40);
    EXPECT_DOUBLE_EQ(relativeToOuter->Y, 60);
    // The bound is an upper one: no tap at all passes as well as one for the first click.
    EXPECT_LE(taps, 1); // the second click of a double tap is not also a tap
}

// Name becomes the end of the test's name, so it must be unique within the suite and hold only
// letters, digits and underscores. Code is the number the event is expected to report for Key.
struct KeyCase {
    const char* Name;
    Qt::Key Key;
    int Code;
};

// Names the case in test lists instead of a dump of its bytes.
[[maybe_unused]] void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.Name;
}

// ElementTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base along.
class KeyDownTest : public ElementTest, public ::testing::WithParamInterface<KeyCase> {};

// The codes are compared as a whole list, so the press must be reported exactly once and the
// release that keyClick also sends must add nothing.
TEST_P(KeyDownTest, ReportsTheVirtualKeyCode) {
    auto page = Show(R"(<TextBox x:ConnectionId="7"/>)");
    auto box = Connected<TextBox>(*page, 7);
    std::vector<int> codes;
    box->KeyDown.Add(
        [&](const std::any&, KeyRoutedEventArgs& e) { codes.push_back(static_cast<int>(e.Key())); });
    QTest::keyClick(box->LineEdit(), GetParam().Key);
    EXPECT_EQ(codes, (std::vector<int>{GetParam().Code}));
}

// The two Enter keys are different in Qt but must both give 13. Letters and digits give their
// uppercase ASCII code, such as 65 for A and 53 for 5, while Escape and F1 have Qt values far from
// 27 and 112 and so show that the keys are really translated.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyDownTest,
    ::testing::Values(KeyCase{"Enter", Qt::Key_Return, 13}, KeyCase{"KeypadEnter", Qt::Key_Enter, 13},
                      KeyCase{"Escape", Qt::Key_Escape, 27}, KeyCase{"Space", Qt::Key_Space, 32},
                      KeyCase{"LetterA", Qt::Key_A, 65}, KeyCase{"LetterZ", Qt::Key_Z, 90},
                      KeyCase{"Digit5", Qt::Key_5, 53}, KeyCase{"Backspace", Qt::Key_Backspace, 8},
                      KeyCase{"Left", Qt::Key_Left, 37}, KeyCase{"F1", Qt::Key_F1, 112}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ElementTest, ClaimedKeyDoesNotReachTheTextBox) {
    auto page = Show(R"(<TextBox x:ConnectionId="7"/>)");
    auto box = Connected<TextBox>(*page, 7);
    // Handled is set on every key, to true for A and to false for the others. The lowercase "a"
    // typed below must also be reported as VirtualKey::A, since the key is named without regard to
    // case; its character is then missing from the text while "bc" arrives.
    box->KeyDown.Add([](const std::any&, KeyRoutedEventArgs& e) { e.Handled(e.Key() == VirtualKey::A); });
    QTest::keyClicks(box->LineEdit(), "abc");
    EXPECT_EQ(box->Text(), "bc");
}

// Covers the three kinds of track in both directions, along with margins, a column span and
// alignment inside a cell. Elements without a size of their own fill their cell, so their
// rectangles show the track sizes directly.
TEST_F(ElementTest, GridSizesPixelAutoAndStarTracks) {
    auto page = Show(R"(<Grid x:ConnectionId="1">
  <Grid.ColumnDefinitions>
    <ColumnDefinition Width="100"/>
    <ColumnDefinition Width="Auto"/>
    <ColumnDefinition Width="*"/>
    <ColumnDefinition Width="2*"/>
  </Grid.ColumnDefinitions>
  <Grid.RowDefinitions>
    <RowDefinition Height="Auto"/>
    <RowDefinition Height="*"/>
  </Grid.RowDefinitions>
  <Grid x:ConnectionId="2" Grid.Column="0"/>
  <Grid x:ConnectionId="3" Grid.Column="1" Width="40" Height="30"/>
  <Grid x:ConnectionId="4" Grid.Column="2" Grid.Row="1"/>
  <Grid x:ConnectionId="5" Grid.Column="3" Grid.Row="1" Margin="10"/>
  <Grid x:ConnectionId="6" Grid.Row="1" Grid.ColumnSpan="2" HorizontalAlignment="Right" Width="20" Height="20"
        VerticalAlignment="Bottom"/>
</Grid>)",
                     {400, 300});
    // QWidget::geometry is relative to the parent widget, so the expected rectangles are in the
    // outer grid's coordinates and not in the window's.
    auto geometry = [&](int id) { return Connected<Grid>(*page, id)->Widget()->geometry(); };
    // Element 2 has no height, so its 30 comes from the Auto row, which element 3 makes 30 tall.
    // That leaves 300 - 30 = 270 for the star row below.
    EXPECT_EQ(geometry(2), QRect(0, 0, 100, 30));
    EXPECT_EQ(geometry(3), QRect(100, 0, 40, 30));
    // 400 - 100 - 40 = 260 shared 1:2.
    EXPECT_EQ(geometry(4), QRect(140, 30, 86, 270));
    // A third of 260 is 86.67, cut to 86 for the first star column; the last one takes the
    // remaining 174, so no pixel is lost at the right edge. It starts at 140 + 86 = 226, and the
    // margin of 10 then comes off each side.
    EXPECT_EQ(geometry(5), QRect(226 + 10, 30 + 10, 174 - 20, 270 - 20));
    // The span covers columns 0 and 1, which end at 100 + 40 = 140. Right and bottom alignment put
    // the 20 by 20 element against that edge and the bottom at 300, so its corner is at (120,
    // 280).
    EXPECT_EQ(geometry(6), QRect(140 - 20, 300 - 20, 20, 20));
}

TEST_F(ElementTest, CollapsedElementsTakeNoSpace) {
    auto page = Show(R"(<StackPanel x:ConnectionId="1" Spacing="10">
  <Grid x:ConnectionId="2" Height="50"/>
  <Grid x:ConnectionId="3" Height="50" Visibility="Collapsed"/>
  <Grid x:ConnectionId="4" Height="50"/>
</StackPanel>)");
    auto third = Connected<Grid>(*page, 4);
    // The collapsed element must drop its spacing too: 50 for the first child plus one gap of 10
    // gives 60. A second gap would give 70.
    EXPECT_EQ(third->Widget()->geometry().top(), 60);
    auto second = Connected<Grid>(*page, 3);
    second->Visibility(Visibility::Visible);
    // Qt normally lays out again on a posted event. Activating the page's layout and then the
    // panel's does it now; without this the top read next could still be the old 60 instead of 50
    // + 10 + 50 + 10 = 120.
    page->Widget()->layout()->activate();
    Connected<StackPanel>(*page, 1)->Widget()->layout()->activate();
    EXPECT_EQ(third->Widget()->geometry().top(), 120);
    EXPECT_EQ(second->ActualHeight(), 50);
    // No layout is activated after this, so the height has to read as 0 from the collapsed state
    // alone and not after the next pass.
    second->Visibility(Visibility::Collapsed);
    EXPECT_EQ(second->ActualHeight(), 0);
}

TEST_F(ElementTest, TrimmedTextEndsInAnEllipsis) {
    auto page = Show(R"(<Grid Width="120" HorizontalAlignment="Left">
  <TextBlock x:ConnectionId="1" TextTrimming="CharacterEllipsis"
             Text="A film title far too long to be shown on one narrow card"/>
</Grid>)");
    auto text = Connected<TextBlock>(*page, 1);
    auto shown = text->DisplayedText();
    EXPECT_LT(shown.size(), text->Text().size());
    // The shown text is UTF-8, where the ellipsis U+2026 takes three bytes, so the last char of
    // the std::string could not be compared with it. As a QString it is one QChar.
    EXPECT_EQ(QString::fromStdString(shown).back(), QChar(0x2026));
}

TEST_F(ElementTest, WrappedTextStopsAtMaxLines) {
    auto page = Show(R"(<Grid Width="120" HorizontalAlignment="Left">
  <TextBlock x:ConnectionId="1" TextWrapping="Wrap" MaxLines="2"
             Text="one two three four five six seven eight nine ten eleven twelve thirteen"/>
</Grid>)");
    auto text = Connected<TextBlock>(*page, 1);
    // The markup's text has no line break, so each '\n' in the displayed text marks a place where
    // wrapping broke it. Thirteen words do not fit in two lines of 120 pixels, so the second line
    // must also carry the ellipsis.
    auto lines = QString::fromStdString(text->DisplayedText()).split('\n');
    EXPECT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.back().back(), QChar(0x2026));
}

TEST_F(ElementTest, TextIsPublishedWholeToAssistiveTechnology) {
    auto page = Show(R"(<Grid Width="120" HorizontalAlignment="Left">
  <TextBlock x:ConnectionId="1" TextTrimming="CharacterEllipsis"
             Text="A film title far too long to be shown on one narrow card"/>
</Grid>)");
    auto text = Connected<TextBlock>(*page, 1);
    // Qt caches and owns the interface, so the test does not delete it.
    auto* accessible = QAccessible::queryAccessibleInterface(text->Widget());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::StaticText);
    // The whole text, not the part that fits.
    EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), text->Text());

    // The interface fetched before the change is asked again, so its name must follow the
    // element's text and not be a copy taken when the interface was made.
    text->Text("Another film");
    EXPECT_EQ(accessible->text(QAccessible::Name), "Another film");
}

// Text keeps its lines shaped from one paint to the next; a change after a paint must show exactly as if it
// had been made before the first one.
struct TextChangeCase {
    const char* Name;
    // Runs twice per case, on the block already painted and on the fresh one, so it has to do the
    // same to both.
    std::function<void(TextBlock&)> Change;
    // A friend defined in the struct is found through its argument, which is how GoogleTest looks
    // for a printer. Without it the parameter would be printed in a generic form.
    friend void PrintTo(const TextChangeCase& c, std::ostream* out) { *out << c.Name; }
};

// Works on bare text blocks in a plain host widget and needs no page, so it takes its parameter
// straight from TestWithParam.
class TextChangeTest : public ::testing::TestWithParam<TextChangeCase> {
protected:
    // A trimmed two-line title in a card-wide box, as the grid's cards show it.
    static std::shared_ptr<TextBlock> Title(QWidget& host) {
        auto text = std::make_shared<TextBlock>();
        text->TextTrimming(TextTrimming::CharacterEllipsis);
        // The line break gives two lines even while wrapping is off, so the OneLine case has a
        // line to take away; the first line is too long for the box, so trimming and wrapping have
        // an effect as well.
        text->Text("A film title far too long for one card\nand a second line");
        // Setting a parent hides a widget, so the show() below has to come after it.
        text->Widget()->setParent(&host);
        text->Widget()->setGeometry(0, 0, 160, 60);
        text->Widget()->show();
        return text;
    }
    // Grabbing renders the widget at once into its own image. The host's other child does not show
    // up in it, so two blocks at the same place can be compared, and each grab counts as a paint.
    static QImage Painted(TextBlock& text) { return text.Widget()->grab().toImage(); }
};

TEST_P(TextChangeTest, ShowsAsIfMadeBeforeThePaint) {
    // Declared before the blocks, so it outlives them at the end of the test although their
    // widgets are its children.
    QWidget host;
    host.resize(200, 100);
    auto painted = Title(host);
    auto fresh = Title(host);
    host.show();
    // This paint gives the first block shaped lines to keep. The fresh block is not grabbed until
    // after its change, so it serves as the reference.
    const QImage before = Painted(*painted);

    GetParam().Change(*painted);
    GetParam().Change(*fresh);

    const QImage after = Painted(*painted);
    // If the change were invisible, the comparison below would also pass for a block that went on
    // showing its old lines.
    EXPECT_NE(after, before) << "the change shows nothing";
    EXPECT_EQ(after, Painted(*fresh));
}

// Narrower and Wider resize from 160, which alone makes the image differ from the first one; for
// them only the comparison with the fresh block tells whether the lines were shaped again.
// Coloured leaves the line breaks alone and checks that the colour is not kept with them.
INSTANTIATE_TEST_SUITE_P(
    Changes, TextChangeTest,
    ::testing::Values(TextChangeCase{"NewText", [](auto& t) { t.Text("Another film"); }},
                      TextChangeCase{"LargerFont", [](auto& t) { t.FontSize(20); }},
                      TextChangeCase{"Bold", [](auto& t) { t.FontWeight(FontWeight::Bold); }},
                      TextChangeCase{"Narrower", [](auto& t) { t.Widget()->resize(90, 60); }},
                      TextChangeCase{"Wider", [](auto& t) { t.Widget()->resize(200, 60); }},
                      TextChangeCase{"Centred", [](auto& t) { t.TextAlignment(TextAlignment::Center); }},
                      TextChangeCase{"Wrapped", [](auto& t) { t.TextWrapping(TextWrapping::Wrap); }},
                      TextChangeCase{"OneLine", [](auto& t) { t.MaxLines(1); }},
                      TextChangeCase{"Untrimmed", [](auto& t) { t.TextTrimming(TextTrimming::None); }},
                      TextChangeCase{"Coloured", [](auto& t) { t.Foreground(QColor(200, 40, 40)); }}),
    [](const auto& info) { return std::string(info.param.Name); });

// A change deep inside nested panels, after the page has been laid out once (so every level holds measured
// sizes), must leave the page as it would be had its markup said so from the start. Element 5 sits in the
// cell beside the changed content's Auto column and row, so it moves with every size that changes.
struct LayoutChangeCase {
    const char* Name;
    std::string Before; // the stack's content at first (TextBlock 1, inside Border 2)
    // The elements are looked up as 1, 2 and 3 in the page made from Before, so Before must give
    // ids 1 and 2 to a TextBlock and a Border. Element 3 comes from the surrounding page.
    std::function<void(TextBlock& text, Border& border, StackPanel& stack)> Change;
    std::string After; // the stack's content as markup would give it after the change
    friend void PrintTo(const LayoutChangeCase& c, std::ostream* out) { *out << c.Name; }
};

// The content goes in front of element 4, which moves down when it grows. With a single child of
// height h, the outer border is 3 + h + 6 + 20 + 3 = h + 32 tall, and that height and its width
// set where element 5 starts.
std::string NestedPage(const std::string& stackContent) {
    return R"(<Grid>
  <Grid.ColumnDefinitions><ColumnDefinition Width="Auto"/><ColumnDefinition Width="*"/></Grid.ColumnDefinitions>
  <Grid.RowDefinitions><RowDefinition Height="Auto"/><RowDefinition Height="*"/></Grid.RowDefinitions>
  <Border x:ConnectionId="6" Padding="3">
    <StackPanel x:ConnectionId="3" Spacing="6">
)" + stackContent +
           R"(
      <Grid x:ConnectionId="4" Height="20"/>
    </StackPanel>
  </Border>
  <Grid x:ConnectionId="5" Grid.Row="1" Grid.Column="1"/>
</Grid>)";
}

class LayoutChangeTest : public ElementTest, public ::testing::WithParamInterface<LayoutChangeCase> {
protected:
    // Copies the rectangles out by connection id, so the result stays valid after the page is
    // gone. Elements without an id are not in it.
    std::map<int, QRect> Geometries(const RecordingPage& page) {
        std::map<int, QRect> geometries;
        for (auto& c : page.Connections) {
            auto widget = c.Element->Widget();
            // A widget hidden after a layout may still hold its last rectangle, while one
            // collapsed from the start may not have had any. Both count as empty, so the two pages
            // can be compared. isHidden looks at the widget's own state, not at whether its window
            // is visible.
            geometries[c.Id] = widget->isHidden() ? QRect() : widget->geometry();
        }
        return geometries;
    }
};

// Builds one page from Before and changes it, builds another from After, and compares the two by
// element id.
TEST_P(LayoutChangeTest, LaysOutAsIfTheMarkupSaidSo) {
    auto& param = GetParam();
    auto page = Show(NestedPage(param.Before));
    auto before = Geometries(*page);
    param.Change(*Connected<TextBlock>(*page, 1), *Connected<Border>(*page, 2),
                 *Connected<StackPanel>(*page, 3));
    // The new layout is done through posted events, which must have run before the rectangles are
    // read.
    DrainEvents();
    auto changed = Geometries(*page);
    // The second page is a temporary that lasts to the end of this statement, long enough for its
    // rectangles to be copied.
    auto expected = Geometries(*Show(NestedPage(param.After)));
    // Element 5 has to move in every case; otherwise a change that never reached the outer grid
    // could pass unnoticed.
    EXPECT_NE(changed[5], before[5]) << "the change moves nothing";
    for (auto& [id, geometry] : expected) {
        // An id that the changed page lacks is looked up as an empty rectangle, so it fails unless
        // the element is expected to be hidden.
        EXPECT_EQ(changed[id], geometry) << "element " << id;
    }
}

// Before and After must use the same ids for the same elements, since these pair up the
// rectangles. TextCollapsed and TextShownAgain are the same change in opposite directions, so both
// losing and regaining a size are covered.
INSTANTIATE_TEST_SUITE_P(
    Changes, LayoutChangeTest,
    ::testing::Values(
        LayoutChangeCase{
            "LongerText",
            R"(<Border x:ConnectionId="2"><TextBlock x:ConnectionId="1" Text="Short"/></Border>)",
            [](auto& text, auto&, auto&) { text.Text("A title several times longer"); },
            R"(<Border x:ConnectionId="2"><TextBlock x:ConnectionId="1" Text="A title several times longer"/></Border>)"},
        LayoutChangeCase{
            "LargerFont",
            R"(<Border x:ConnectionId="2"><TextBlock x:ConnectionId="1" Text="Short"/></Border>)",
            [](auto& text, auto&, auto&) { text.FontSize(30); },
            R"(<Border x:ConnectionId="2"><TextBlock x:ConnectionId="1" Text="Short" FontSize="30"/></Border>)"},
        LayoutChangeCase{
            "TextCollapsed",
            R"(<Border x:ConnectionId="2"><TextBlock x:ConnectionId="1" Text="A title several times longer"/></Border>)",
            [](auto& text, auto&, auto&) { text.Visibility(Visibility::Collapsed); },
            R"(<Border x:ConnectionId="2"><TextBlock x:ConnectionId="1" Text="A title several times longer"
                                             Visibility="Collapsed"/></Border>)"},
        LayoutChangeCase{
            "TextShownAgain",
            R"(<Border x:ConnectionId="2"><TextBlock x:ConnectionId="1" Text="A title several times longer"
                                             Visibility="Collapsed"/></Border>)",
            [](auto& text, auto&, auto&) { text.Visibility(Visibility::Visible); },
            R"(<Border x:ConnectionId="2"><TextBlock x:ConnectionId="1" Text="A title several times longer"/></Border>)"},
        LayoutChangeCase{
            "WiderMargin",
            R"(<Border x:ConnectionId="2"><TextBlock x:ConnectionId="1" Text="Short"/></Border>)",
            [](auto& text, auto&, auto&) {
                // The code gives left, top, right and bottom; the markup's "12,8" is the short
                // form of the same, with 12 for left and right and 8 for top and bottom.
                text.Margin({12, 8, 12, 8});
            },
            R"(<Border x:ConnectionId="2"><TextBlock x:ConnectionId="1" Text="Short" Margin="12,8"/></Border>)"},
        LayoutChangeCase{
            "FixedWidth",
            R"(<Border x:ConnectionId="2"><TextBlock x:ConnectionId="1" Text="Short"/></Border>)",
            [](auto& text, auto&, auto&) { text.Width(150); },
            R"(<Border x:ConnectionId="2"><TextBlock x:ConnectionId="1" Text="Short" Width="150"/></Border>)"},
        LayoutChangeCase{
            "BorderPadding",
            R"(<Border x:ConnectionId="2"><TextBlock x:ConnectionId="1" Text="Short"/></Border>)",
            [](auto&, auto& border, auto&) {
                // Adds 20 + 20 = 40 to the border's width and 10 + 10 = 20 to its height, which
                // element 5 must follow.
                border.Padding({20, 10, 20, 10});
            },
            R"(<Border x:ConnectionId="2" Padding="20,10"><TextBlock x:ConnectionId="1" Text="Short"/></Border>)"},
        LayoutChangeCase{
            "ChildAdded",
            R"(<Border x:ConnectionId="2"><TextBlock x:ConnectionId="1" Text="Short"/></Border>)",
            [](auto&, auto&, auto& stack) {
                auto wide = std::make_shared<Grid>();
                wide->Width(240);
                wide->Height(30);
                // Index 1 lies between the border and element 4, where After has the new grid too.
                // It has no id, so it is checked through the others: element 4 must move down by
                // 30 + 6 = 36, and the 240 width pushes element 5 to the right.
                stack.InsertChild(1, wide);
            },
            R"(<Border x:ConnectionId="2"><TextBlock x:ConnectionId="1" Text="Short"/></Border>
               <Grid Width="240" Height="30"/>)"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ElementTest, ElementAndWidgetGoTogetherEitherWayRound) {
    // A QPointer becomes null when its object is deleted, so it can be asked safely after the
    // element is gone.
    QPointer<QWidget> widget;
    {
        auto text = std::make_shared<TextBlock>();
        widget = text->Widget();
    }
    // A widget let go with deleteLater is deleted only when its DeferredDelete event is delivered.
    // Asking for that event type by name delivers it here, without a return to the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(widget);

    // Qt deleting the widget first leaves an element that still answers, without its widget.
    auto box = std::make_shared<TextBox>();
    delete box->Widget();
    EXPECT_EQ(box->Widget(), nullptr);
    // Without a widget the setters must do nothing and the getters must give empty values: the
    // text reads back as "" and not as "ignored".
    box->Text("ignored");
    box->Visibility(Visibility::Collapsed);
    EXPECT_EQ(box->Text(), "");
    EXPECT_EQ(box->ActualWidth(), 0);
}

TEST_F(ElementTest, ChildSeesItsParentsDataContext) {
    auto page = Show(R"(<Grid x:ConnectionId="1"><TextBlock x:ConnectionId="2"/></Grid>)");
    auto grid = Connected<Grid>(*page, 1);
    auto text = Connected<TextBlock>(*page, 2);
    int changes = 0;
    text->DataContextChanged.Add([&](const std::any&, DataContextChangedEventArgs&) { ++changes; });
    // The child has no context of its own yet, so setting the parent's must raise the child's
    // event too, once.
    grid->DataContext(std::string("item"));
    EXPECT_EQ(ToText(text->DataContext()), "item");
    EXPECT_EQ(changes, 1);
    // This is the second change the child sees. The parent's next one must leave the count at 2
    // and the value at 7.
    text->DataContext(7);
    grid->DataContext(std::string("other")); // the child's own context hides its parent's
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(ToText(text->DataContext()), "7");
}

TEST(EventTest, TokensAndRevokersRemoveOnlyTheirOwnHandler) {
    Event<RoutedEventArgs> event;
    std::vector<int> calls;
    auto first = event.Add([&](const std::any&, RoutedEventArgs&) { calls.push_back(1); });
    // Declared ahead of the assignment because the handler captures it by reference. It holds the
    // real token by the time the event is first raised.
    EventToken second;
    second = event.Add([&](const std::any&, RoutedEventArgs&) {
        calls.push_back(2);
        event.Remove(second); // removing itself while raised
    });
    {
        // The revoker takes its handler away when it is destroyed at the end of this block, so the
        // raise after the block no longer reaches handler 3.
        auto revoker = event.AddRevoker([&](const std::any&, RoutedEventArgs&) { calls.push_back(3); });
        RoutedEventArgs args;
        event.Raise({}, args);
        event.Raise({}, args);
    }
    RoutedEventArgs args;
    event.Raise({}, args);
    event.Remove(first);
    event.Raise({}, args);
    // The first raise calls 1, 2 and 3, so a handler removing itself must not make the next one be
    // skipped. The second calls 1 and 3, the one after the block only 1, and the last one nobody.
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3, 1, 3, 1}));
    EXPECT_FALSE(event.HasHandlers());
}

} // namespace

} // namespace Pellumar::Tests
