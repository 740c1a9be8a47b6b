/*
 * Checks the chooser from two sides at once: the selection properties of ComboBox and the state of
 * the Qt widget beneath it. The page builds the chooser from markup and records each selection
 * change together with the value its handler could read at that moment. The fixture gives it three
 * items and shows it, then the tests drive it through properties or through real key, wheel and
 * mouse events and compare indexes and records. Where a test first has to select something, it
 * clears the records afterwards, so that only the step under test is counted.
 */
#include "tests/platform/xaml/ItemsTestSupport.h"

#include "platform/xaml/ComboBox.h"
#include "platform/xaml/ComponentConnector.h"
#include "platform/xaml/Page.h"
#include "platform/xaml/markup/MarkupLoader.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Pellumar::Tests {

using namespace platform::xaml;

namespace {

// A page with the chooser in markup, as the film page has it.
class ChooserPage final : public Page, public IComponentConnector {
public:
    // Loading the markup has to reach Connect before the constructor ends, since the fixture
    // expects Chooser to be set right after construction. The members are initialized before this
    // body runs, so Connect can already write to them.
    ChooserPage() {
        markup::LoadMarkupInto(this,
                               R"(<Page xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation"
      xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml">
  <ComboBox x:Name="QualityComboBox" x:ConnectionId="2" PlaceholderText="Quality"
            DisplayMemberPath="Name" SelectedValuePath="Quality"/>
</Page>)",
                               "ChooserPage.xaml");
    }
    void Connect(int connectionId, const std::any& target) override {
        if (connectionId == 2) {
            Chooser = As<ComboBox>(target);
            // Captures the bare this rather than a shared pointer, so the page and its chooser do
            // not keep each other alive.
            Chooser->SelectionChanged.Add([this](const std::any& sender, SelectionChangedEventArgs& e) {
                EXPECT_EQ(As<ComboBox>(sender), Chooser);
                Changes.push_back(e);
                // Read inside the handler on purpose: it shows whether the new value is already in
                // place when the event is raised. Both vectors grow together, so the same index in
                // each means the same change.
                ValuesSeen.push_back(ToText(Chooser->SelectedValue()));
            });
        }
    }

    std::shared_ptr<ComboBox> Chooser;
    std::vector<SelectionChangedEventArgs> Changes;
    // The chooser's value as the handler read it, one per change.
    std::vector<std::optional<std::string>> ValuesSeen;
};

// The pointer form of any_cast gives null for another type instead of throwing, so a wrong item
// shows up as a failed comparison in the test.
std::shared_ptr<Choice> ItemOf(const std::any& object) {
    auto choice = std::any_cast<std::shared_ptr<Choice>>(&object);
    return choice ? *choice : nullptr;
}

// Long enough to be wider than the open list, which the test of cut entries depends on.
const std::string LongAddress = "https://video.example.org/streams/hls/very/long/path/to/the/master/"
                                "playlist.m3u8?group_id=12&video_id=345&quality=1080";

class ComboBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come first: Qt widgets cannot be created before the application object exists.
        UseTestApplication();
        Page = std::make_shared<ChooserPage>();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use Chooser
        // without checking it.
        ASSERT_TRUE(Page->Chooser);
        // The first text of a Choice is its Quality, the second its Name. With the paths set in
        // the markup, entries therefore show the addresses while selection goes by "480", "720" or
        // "1080".
        Items = {std::make_shared<Choice>(Choice{"480", "https://v.example/a?group_id=1&video_id=2"}),
                 std::make_shared<Choice>(Choice{"720", "https://v.example/b?group_id=1&video_id=2"}),
                 std::make_shared<Choice>(Choice{"1080", LongAddress})};
        Page->Chooser->ItemsSource(Items);
        Page->Widget()->resize(300, 80);
        Page->Widget()->show();
        // Lets the pending show and layout events run, so that the widget has its real geometry
        // before a test sends input to it.
        QCoreApplication::processEvents();
    }

    // An unchecked cast: it holds only as long as the chooser's widget is a QComboBox.
    QComboBox& Widget() const { return *static_cast<QComboBox*>(Page->Chooser->Widget()); }

    std::vector<std::shared_ptr<Choice>> Items;
    std::shared_ptr<ChooserPage> Page;
};

} // namespace

TEST_F(ComboBoxTest, EntriesShowTheDisplayMemberWithTheWholeTextAsToolTip) {
    ASSERT_EQ(Widget().count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Widget().itemText(i).toStdString(), Items[static_cast<std::size_t>(i)]->Name);
        EXPECT_EQ(Widget().itemData(i, Qt::ToolTipRole).toString().toStdString(),
                  Items[static_cast<std::size_t>(i)]->Name);
    }
    // Setting the items selects nothing. Index -1 is the empty selection, in which the placeholder
    // text applies.
    EXPECT_EQ(Widget().currentIndex(), -1);
    EXPECT_EQ(Widget().placeholderText(), "Quality");
    EXPECT_FALSE(Page->Chooser->SelectedValue().has_value());
    EXPECT_FALSE(Page->Chooser->SelectedItem().has_value());
    EXPECT_TRUE(Page->Changes.empty());
}

// The steps build on each other, so their order matters. From nothing, "720" gives the first
// change, "1080" the second, the unknown "360" clears the selection as the third and "480" makes
// the fourth; the steps between must leave the count alone.
TEST_F(ComboBoxTest, SettingTheSelectedValueSelectsTheMatchingItemAndReportsItOnce) {
    struct Step {
        const char* Name;
        std::any Value;
        int ExpectedIndex;
        std::size_t ExpectedChanges; // in total, after this step
    };
    // The texts are wrapped in std::string because a bare literal would put a const char pointer
    // into the std::any, which is another type.
    const std::vector<Step> steps = {
        {"a quality offered", std::string("720"), 1, 1},
        {"the same again changes nothing", std::string("720"), 1, 1},
        {"another one, as an optional text", std::optional<std::string>("1080"), 2, 2},
        {"one not offered clears the selection", std::string("360"), -1, 3},
        {"clearing what is clear changes nothing", std::string("360"), -1, 3},
        {"a value without text matches nothing", std::any(), -1, 3},
        {"case matters", std::string("720P"), -1, 3},
        {"the first quality", std::string("480"), 0, 4},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        Page->Chooser->SelectedValue(step.Value);
        EXPECT_EQ(Page->Chooser->SelectedIndex(), step.ExpectedIndex);
        EXPECT_EQ(Widget().currentIndex(), step.ExpectedIndex);
        EXPECT_EQ(Page->Changes.size(), step.ExpectedChanges);
    }

    // Each change named what left and what came, and the handler already saw the new value.
    ASSERT_EQ(Page->Changes.size(), 4u);
    // The first change started from an empty selection, so nothing was removed.
    EXPECT_TRUE(Page->Changes[0].RemovedItems().empty());
    ASSERT_EQ(Page->Changes[0].AddedItems().size(), 1u);
    EXPECT_EQ(ItemOf(Page->Changes[0].AddedItems()[0]), Items[1]);
    // The third change is the step to "360": the item of "1080" leaves and nothing takes its
    // place.
    ASSERT_EQ(Page->Changes[2].RemovedItems().size(), 1u);
    EXPECT_EQ(ItemOf(Page->Changes[2].RemovedItems()[0]), Items[2]);
    EXPECT_TRUE(Page->Changes[2].AddedItems().empty());
    const std::vector<std::optional<std::string>> seen = {"720", "1080", std::nullopt, "480"};
    EXPECT_EQ(Page->ValuesSeen, seen);
    EXPECT_EQ(ItemOf(Page->Chooser->SelectedItem()), Items[0]);
    // The closed chooser's own tool tip follows the selected item, so a text too long for it can
    // still be read in full.
    EXPECT_EQ(Widget().toolTip().toStdString(), Items[0]->Name);
}

TEST_F(ComboBoxTest, AChoiceOfTheUserInTheOpenListIsReportedOnce) {
    struct Case {
        const char* Name;
        std::function<void(QComboBox&)> Choose; // picks the entry of "720" in the open list
    };
    const std::vector<Case> cases = {
        {"Enter on the highlighted entry",
         [](QComboBox& box) {
             // The list opens with the selected first entry as the current one, so one Down
             // reaches "720" in the second row.
             QTest::keyClick(box.view(), Qt::Key_Down);
             QTest::keyClick(box.view(), Qt::Key_Return);
         }},
        {"a click on the entry",
         [](QComboBox& box) {
             // visualRect is in viewport coordinates, so the click has to go to the viewport and
             // not to the view.
             const QRect entry = box.view()->visualRect(box.model()->index(1, 0));
             QTest::mouseClick(box.view()->viewport(), Qt::LeftButton, {}, entry.center());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Puts each case back on the first entry. For the second case this is itself a change,
        // from "720" to "480", which is why the records are cleared only afterwards.
        Page->Chooser->SelectedValue(std::string("480"));
        Page->Changes.clear();
        Page->ValuesSeen.clear();

        Widget().setFocus();
        // Down on the closed chooser only opens the list; the choice is then made by the case's
        // own input.
        QTest::keyClick(&Widget(), Qt::Key_Down);
        ASSERT_TRUE(Widget().view()->isVisible());
        EXPECT_TRUE(Page->Changes.empty()) << "moving in the open list chooses nothing yet";
        c.Choose(Widget());

        EXPECT_FALSE(Widget().view()->isVisible());
        ASSERT_EQ(Page->Changes.size(), 1u);
        EXPECT_EQ(Page->Chooser->SelectedIndex(), 1);
        EXPECT_EQ(Page->ValuesSeen, (std::vector<std::optional<std::string>>{"720"}));
        EXPECT_EQ(ItemOf(Page->Changes[0].RemovedItems().at(0)), Items[0]);
        EXPECT_EQ(ItemOf(Page->Changes[0].AddedItems().at(0)), Items[1]);
    }
}

// Wheel and keys must not change the selection of a closed chooser: navigation keys open the list
// instead, and a wheel notch or a letter does nothing.
TEST_F(ComboBoxTest, TheClosedChooserKeepsItsChoiceUnderWheelAndKeys) {
    struct Case {
        const char* Name;
        std::function<void(QComboBox&)> Input;
        bool OpensTheList;
    };
    // Builds an input function for one vertical turn. Qt counts the angle in eighths of a degree,
    // so 120 is the usual 15 degree notch, and negative values turn towards the user.
    auto wheel = [](int delta) {
        return [delta](QComboBox& box) {
            const QPointF at = QPointF(box.rect().center());
            QWheelEvent event(at, box.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            // sendEvent delivers before it returns, so the event can live on the stack.
            QApplication::sendEvent(&box, &event);
        };
    };
    auto key = [](Qt::Key k) { return [k](QComboBox& box) { QTest::keyClick(&box, k); }; };
    // Every entry starts with "https", so typing H would give a search by first letter something
    // to find.
    const std::vector<Case> cases = {
        {"one wheel notch down", wheel(-120), false},
        {"one wheel notch up", wheel(120), false},
        {"Down", key(Qt::Key_Down), true},
        {"Up", key(Qt::Key_Up), true},
        {"Right", key(Qt::Key_Right), true},
        {"Left", key(Qt::Key_Left), true},
        {"End", key(Qt::Key_End), true},
        {"Home", key(Qt::Key_Home), true},
        {"PageDown", key(Qt::Key_PageDown), true},
        {"typing the start of an entry", key(Qt::Key_H), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The middle entry has a neighbour on both sides, so a step in either direction would
        // show.
        Page->Chooser->SelectedValue(std::string("720"));
        Page->Changes.clear();
        Widget().setFocus();

        c.Input(Widget());

        EXPECT_EQ(Widget().view()->isVisible(), c.OpensTheList);
        EXPECT_EQ(Page->Chooser->SelectedIndex(), 1);
        EXPECT_EQ(Widget().currentIndex(), 1);
        EXPECT_TRUE(Page->Changes.empty());
        // Closing the list without a choice changes nothing either.
        Widget().hidePopup();
        EXPECT_TRUE(Page->Changes.empty());
    }
}

TEST_F(ComboBoxTest, TheOpenListStaysInsideTheWindowWithLongEntriesCutInTheMiddle) {
    // The chooser sits at the window's right edge, as on the film page.
    Page->Widget()->resize(640, 300);
    // Placed by hand: the right edge is at 630 of 640 pixels, so a list widened to fit the long
    // address would leave the window.
    Page->Chooser->Widget()->setGeometry(400, 10, 230, 36);
    QCoreApplication::processEvents();
    Widget().showPopup();
    QWidget* list = Widget().view()->window();
    ASSERT_TRUE(list->isVisible());
    // The list has to be a window of its own. If it were the page's window, the containment check
    // below would hold without proving anything.
    ASSERT_NE(list, Page->Widget());

    // In screen coordinates, because the geometry of a top-level window such as the list is given
    // in them.
    const QRect window(Page->Widget()->mapToGlobal(QPoint(0, 0)), Page->Widget()->size());
    EXPECT_TRUE(window.contains(list->geometry()))
        << "list at " << list->geometry().x() << "," << list->geometry().y() << " size " << list->width()
        << "x" << list->height();
    // The long address does not fit, so it is shown cut in the middle, whole in its tool tip.
    const QModelIndex longEntry = Widget().model()->index(2, 0);
    // A row narrower than its text proves that the text is really cut. Only the painting is
    // shortened; the model still returns the whole address.
    EXPECT_LT(Widget().view()->visualRect(longEntry).width(),
              Widget().view()->fontMetrics().horizontalAdvance(QString::fromStdString(LongAddress)));
    EXPECT_EQ(Widget().view()->textElideMode(), Qt::ElideMiddle);
    EXPECT_EQ(longEntry.data(Qt::ToolTipRole).toString().toStdString(), LongAddress);
    EXPECT_EQ(longEntry.data(Qt::DisplayRole).toString().toStdString(), LongAddress);
    Widget().hidePopup();
}

// The old selection is reported as removed although its item is no longer in the list, and the
// handler already reads an empty value.
TEST_F(ComboBoxTest, NewItemsReplaceTheEntriesAndClearTheSelection) {
    Page->Chooser->SelectedValue(std::string("1080"));
    Page->Changes.clear();
    Page->ValuesSeen.clear();

    std::vector<std::shared_ptr<Choice>> next = {
        std::make_shared<Choice>(Choice{"360", "https://v.example/c"})};
    Page->Chooser->ItemsSource(next);

    ASSERT_EQ(Widget().count(), 1);
    EXPECT_EQ(Widget().itemText(0).toStdString(), "https://v.example/c");
    EXPECT_EQ(Page->Chooser->SelectedIndex(), -1);
    EXPECT_EQ(Widget().currentIndex(), -1);
    ASSERT_EQ(Page->Changes.size(), 1u);
    EXPECT_EQ(ItemOf(Page->Changes[0].RemovedItems().at(0)), Items[2]);
    EXPECT_EQ(Page->ValuesSeen, (std::vector<std::optional<std::string>>{std::nullopt}));

    // Replacing items while nothing is selected is no change of the selection.
    Page->Chooser->ItemsSource(Items);
    EXPECT_EQ(Page->Changes.size(), 1u);
}

// Each path takes effect on items already set. With the two paths swapped, the third entry shows
// "1080" and is found by its address.
TEST_F(ComboBoxTest, PathsSetAfterTheItemsApplyToThem) {
    Page->Chooser->DisplayMemberPath("Quality");
    EXPECT_EQ(Widget().itemText(2).toStdString(), "1080");
    Page->Chooser->SelectedValuePath("Name");
    Page->Chooser->SelectedValue(LongAddress);
    EXPECT_EQ(Page->Chooser->SelectedIndex(), 2);
    // No path: an entry shows the item's own text, and the value is the item.
    Page->Chooser->DisplayMemberPath("");
    Page->Chooser->SelectedValuePath("");
    Page->Chooser->ItemsSource(std::vector<std::string>{"one", "two"});
    EXPECT_EQ(Widget().itemText(1).toStdString(), "two");
    Page->Chooser->SelectedValue(std::string("two"));
    EXPECT_EQ(ToText(Page->Chooser->SelectedValue()), "two");
}

// With three items the valid indexes run from -1 to 2, so -2 and 3 are the nearest ones outside. A
// refused index raises no event; selecting 2 and then clearing with -1 gives two.
TEST_F(ComboBoxTest, SelectedIndexOutsideTheItemsFails) {
    for (int index : {-2, 3}) {
        SCOPED_TRACE(index);
        EXPECT_THROW(Page->Chooser->SelectedIndex(index), std::out_of_range);
    }
    EXPECT_TRUE(Page->Changes.empty());
    Page->Chooser->SelectedIndex(2);
    Page->Chooser->SelectedIndex(-1);
    EXPECT_EQ(Page->Changes.size(), 2u);
}

} // namespace Pellumar::Tests
