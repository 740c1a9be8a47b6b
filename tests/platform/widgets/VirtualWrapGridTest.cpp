/*
 * Tests a scrolling grid that keeps card widgets just for the rows near the view and binds them to
 * items by index. GridHarness owns the grid together with the list it shows, changes the list
 * first and then notifies the grid, and counts the calls of the four card callbacks. The grid
 * defers its layout to the event loop, so a test changes something, calls Settle and then checks
 * cards, positions and counters. Tests that skip Settle look at what has to hold before that
 * layout.
 */
#include "platform/widgets/VirtualWrapGrid.h"
#include "tests/support/Deadline.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Pellumar::Tests {

using platform::widgets::VirtualWrapGrid;

namespace {

constexpr QSize CardSize{100, 150};
constexpr int Spacing = 10;
// The distance between the tops of two neighbouring rows, 150 + 10 = 160 pixels.
constexpr int Pitch = CardSize.height() + Spacing;

// A grid over a list of item ids; each card is a label showing the id of the item it is bound to,
// so a card left showing the wrong item after a change of the list is visible in its text.
class GridHarness {
public:
    explicit GridHarness(QSize windowSize = {800, 600}) {
        Grid.SetCardSize(CardSize);
        Grid.SetSpacing(Spacing);
        // The callbacks come in the order make, bind, unbind, retire. They capture this, so the
        // harness has to stay at its address for as long as the grid can call them.
        Grid.SetCardCallbacks({
            [this] {
                ++Made;
                auto* card = new QWidget;
                auto* label = new QLabel(card);
                // The label covers the whole card, so a pointer event on a card reaches this child
                // first. The click test depends on that.
                label->setGeometry(0, 0, CardSize.width(), CardSize.height());
                return card;
            },
            [this](QWidget* card, std::size_t index) {
                ++Binds;
                // at() throws for an index past the end, so a bind with a stale index shows up as
                // an exception and not as a wrong text.
                card->findChild<QLabel*>()->setText(QString::number(Items.at(index)));
            },
            [this](QWidget*) { ++Unbinds; },
            [this](QWidget* card) {
                ++Retired;
                // Deletion waits for the event loop, so the card still exists when this callback
                // returns to the grid.
                card->deleteLater();
            },
        });
        Grid.resize(windowSize);
        Grid.show();
        Settle();
    }

    void Append(int count) {
        for (int i = 0; i < count; ++i) {
            Items.push_back(_nextId++);
            // The list already holds the item when the grid hears of it, because binding reads
            // Items. There is no Settle here, which lets many appends share a single layout.
            Grid.Inserted(Items.size() - 1);
        }
    }
    void InsertAt(std::size_t index) {
        Items.insert(Items.begin() + static_cast<std::ptrdiff_t>(index), _nextId++);
        Grid.Inserted(index);
    }
    void RemoveAt(std::size_t index) {
        Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(index));
        Grid.Removed(index);
    }
    void Reset(int count) {
        Items.clear();
        // Ids go on counting and are not reused: after 150 appends a reset to three items gives
        // 150, 151 and 152, so a card left over from the old list cannot match by chance.
        for (int i = 0; i < count; ++i)
            Items.push_back(_nextId++);
        Grid.Reset(Items.size());
    }
    void ScrollTo(int y) {
        // The scroll bar clamps the value to its range, so a y beyond the end stops at the
        // maximum.
        Grid.verticalScrollBar()->setValue(y);
        Settle();
    }

    // Runs the layout that the grid deferred to the event loop.
    static void Settle() { QCoreApplication::processEvents(); }

    int ScrollY() const { return Grid.verticalScrollBar()->value(); }
    QSize View() const { return Grid.viewport()->size(); }

    // The most cards the view can need: the rows that can touch it at once plus the margin rows.
    std::size_t CardBound() const {
        // The extra row is for a view that starts inside a row. With 600 pixels and a pitch of 160
        // the quotient rounds up to 4, but a view from 100 to 699 touches the rows starting at 0,
        // 160, 320, 480 and 640, which is 5. Without the cast to double the division would drop
        // the remainder.
        const auto rowsTouching = static_cast<std::size_t>(std::ceil(double(View().height()) / Pitch)) + 1;
        return (rowsTouching + 2 * VirtualWrapGrid::MarginRows) *
               static_cast<std::size_t>(Grid.ColumnCount());
    }

    std::string Text(std::size_t index) const {
        QWidget* card = Grid.CardFor(index);
        // The fallback text cannot equal an id, so a missing card gives a readable mismatch and no
        // null access.
        return card ? card->findChild<QLabel*>()->text().toStdString() : std::string("<no card>");
    }

    // Every item touching the view has a visible card in its place showing that item, and no card
    // claims an item that does not exist.
    void ExpectConsistent() const {
        // A failed ASSERT returns from this method but not from the test that called it.
        ASSERT_EQ(Grid.ItemCount(), Items.size());
        // The visible part in content coordinates, the ones ItemRect uses; a card's own geometry
        // is relative to the viewport, hence the shift by ScrollY further down.
        const QRect view(QPoint(0, ScrollY()), View());
        for (std::size_t i = 0; i < Items.size(); ++i) {
            const QRect rect = Grid.ItemRect(i);
            // Tops do not decrease as the index grows, so nothing after this item can touch the
            // view. Leaving the loop three rows below it saves a walk over the full list, which
            // matters when a test checks 100,000 items after each scroll step.
            if (rect.top() > view.bottom() + Pitch * 3)
                break;
            if (!rect.intersects(view))
                continue;
            QWidget* card = Grid.CardFor(i);
            ASSERT_NE(card, nullptr) << "item " << i << " is in view but has no card";
            EXPECT_TRUE(card->isVisible()) << "item " << i;
            EXPECT_EQ(card->geometry(), rect.translated(0, -ScrollY())) << "item " << i;
            EXPECT_EQ(Text(i), std::to_string(Items[i])) << "item " << i;
        }
        std::set<const QWidget*> seen;
        for (const QWidget* card : Grid.viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // A child bound to no item gives no index and is passed over. The condition tests
            // whether there is an index, so item 0 counts as well.
            if (const auto index = Grid.IndexOf(card)) {
                EXPECT_LT(*index, Items.size());
                EXPECT_TRUE(seen.insert(card).second);
            }
        }
        EXPECT_LE(Grid.CardCount(), CardBound());
    }

    VirtualWrapGrid Grid;
    std::vector<int> Items;
    // Made less Retired is the number of cards in existence, and the tests compare it with
    // CardCount.
    int Made = 0;
    int Binds = 0;
    int Unbinds = 0;
    int Retired = 0;

private:
    int _nextId = 0;
};

} // namespace

TEST(VirtualWrapGrid, ManyItemsCostOnlyTheCardsOfTheRowsInView) {
    GridHarness few;
    // At most eight cards 100 pixels wide fit across 800 pixels, so 100 items fill at least 13
    // rows, more than 2000 pixels. Both grids therefore overflow their view and should need the
    // same number of cards.
    few.Append(100);
    few.Settle();
    GridHarness many;
    many.Append(100'000);
    many.Settle();

    many.ExpectConsistent();
    EXPECT_EQ(many.Grid.CardCount(), few.Grid.CardCount());
    // Equality means that no card was made and then given up on the way.
    EXPECT_EQ(many.Made, static_cast<int>(many.Grid.CardCount()));
    // Appends one by one were laid out once, so each card was bound once.
    EXPECT_EQ(many.Binds, static_cast<int>(many.Grid.BoundCardCount()));
    EXPECT_GT(many.Grid.ColumnCount(), 1);
}

TEST(VirtualWrapGrid, ScrollingToTheEndReusesTheCards) {
    GridHarness h;
    h.Append(100'000);
    h.Settle();

    // Step through the first rows one scroll step at a time: the margin rows above fill in once the
    // view has left the top, and from then on the same cards move along.
    const auto stepDown = [&](int steps) {
        for (int step = 0; step < steps; ++step) {
            h.Grid.verticalScrollBar()->triggerAction(QScrollBar::SliderSingleStepAdd);
            h.ExpectConsistent();
        }
    };
    stepDown(40);
    // From here on the factory must not be called again: the jump to the end, the jump back and
    // another forty steps all have to manage with these cards.
    const int made = h.Made;
    EXPECT_LE(static_cast<std::size_t>(made), h.CardBound());

    h.ScrollTo(h.Grid.verticalScrollBar()->maximum());
    h.ExpectConsistent();
    EXPECT_NE(h.Grid.CardFor(h.Items.size() - 1), nullptr);
    // The first item has lost its card, so the one now showing the last item did not come on top
    // of the old ones.
    EXPECT_EQ(h.Grid.CardFor(0), nullptr);

    h.ScrollTo(0);
    h.ExpectConsistent();
    stepDown(40);
    EXPECT_EQ(h.Made, made);
}

TEST(VirtualWrapGrid, ResizingRewrapsTheRows) {
    GridHarness h({800, 600});
    h.Append(200);
    h.Settle();
    const int wideColumns = h.Grid.ColumnCount();

    h.Grid.resize(350, 600);
    h.Settle();
    EXPECT_LT(h.Grid.ColumnCount(), wideColumns);
    h.ExpectConsistent();
    // The cards a narrower view no longer needs are handed back, not kept hidden.
    EXPECT_GT(h.Retired, 0);
    EXPECT_EQ(h.Made - h.Retired, static_cast<int>(h.Grid.CardCount()));
    // Rows are centred: equal room left of the first card and right of the last one in a full row.
    const QRect first = h.Grid.ItemRect(0);
    const QRect last = h.Grid.ItemRect(static_cast<std::size_t>(h.Grid.ColumnCount() - 1));
    // QRect::right() is left + width - 1, hence the 1 taken off. Three cards take 3 * 100 + 2 * 10
    // = 320 pixels, so in a view 350 wide the first starts at 15 and the last ends at 334, and 350
    // - 1 - 334 is 15 again. The tolerance of 1 covers an odd remainder.
    EXPECT_NEAR(first.left(), h.View().width() - 1 - last.right(), 1);

    // Narrower than one card still shows one column.
    h.Grid.resize(60, 600);
    h.Settle();
    EXPECT_EQ(h.Grid.ColumnCount(), 1);
    h.ExpectConsistent();

    // Growing past the first size makes the grid ask for new cards after it has handed some back.
    h.Grid.resize(1200, 900);
    h.Settle();
    EXPECT_GT(h.Grid.ColumnCount(), wideColumns);
    h.ExpectConsistent();
}

TEST(VirtualWrapGrid, FollowsChangesOfTheList) {
    struct Case {
        const char* Name;
        std::function<void(GridHarness&)> Change;
    };
    const std::vector<Case> cases = {
        {"remove the first item", [](GridHarness& h) { h.RemoveAt(0); }},
        {"remove an item in view", [](GridHarness& h) { h.RemoveAt(7); }},
        {"remove the last item", [](GridHarness& h) { h.RemoveAt(h.Items.size() - 1); }},
        {"insert at the front", [](GridHarness& h) { h.InsertAt(0); }},
        {"insert in view", [](GridHarness& h) { h.InsertAt(5); }},
        {"insert and remove before the next layout",
         [](GridHarness& h) {
             // Ids equal indexes at the start. Inserting 150 at 2 and removing index 4 takes out
             // id 3; inserting 151 at 0 and removing index 9 takes out id 8. The list then begins
             // 151, 0, 1, 150, 2, 4, 5, 6, 7, 9, and the grid has to reach that order from four
             // notifications without a layout in between.
             h.InsertAt(2);
             h.RemoveAt(4);
             h.InsertAt(0);
             h.RemoveAt(9);
         }},
        {"remove while scrolled",
         [](GridHarness& h) {
             h.ScrollTo(Pitch * 20);
             // The first item of row 20, counting from 0. The index has to stay below the 150
             // items, which holds for up to seven columns, 7 * 20 = 140; a wider default window
             // would break this case.
             h.RemoveAt(20 * static_cast<std::size_t>(h.Grid.ColumnCount()));
         }},
        {"remove every item one by one",
         [](GridHarness& h) {
             while (!h.Items.empty())
                 h.RemoveAt(0);
         }},
        {"reset to fewer items", [](GridHarness& h) { h.Reset(3); }},
        {"reset to none", [](GridHarness& h) { h.Reset(0); }},
        {"reset to none, then append",
         [](GridHarness& h) {
             h.Reset(0);
             // Lets the grid lay itself out while empty, so the appends start from that state and
             // not from a pending reset.
             h.Settle();
             h.Append(30);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh harness for each case, so that ids, scroll position and cards do not carry over.
        GridHarness h;
        h.Append(150);
        h.Settle();
        c.Change(h);
        h.Settle();
        h.ExpectConsistent();
        if (h.Items.empty()) {
            EXPECT_EQ(h.Grid.BoundCardCount(), 0u);
        }
    }
}

TEST(VirtualWrapGrid, AnItemRemovedIsLetGoAtOnce) {
    GridHarness h;
    h.Append(20);
    h.Settle();
    QWidget* card = h.Grid.CardFor(3);
    const int unbinds = h.Unbinds;

    h.RemoveAt(3);
    // Before the deferred layout: the card no longer claims any item.
    EXPECT_FALSE(h.Grid.IndexOf(card).has_value());
    EXPECT_EQ(h.Unbinds, unbinds + 1);
    // Id 4 moved from index 3 + 1 to 3, and its card answers to the new index at once, without
    // having been unbound.
    EXPECT_EQ(h.Text(3), "4");

    h.Reset(0);
    EXPECT_EQ(h.Grid.BoundCardCount(), 0u);
    // One unbind for the removed item and 19 for the rest. The sum needs each of the 20 items to
    // have had a card, so they must all lie within the rows the grid keeps.
    EXPECT_EQ(h.Unbinds, unbinds + 20);
}

TEST(VirtualWrapGrid, RejectsNotificationsOutsideTheList) {
    GridHarness h;
    h.Append(2);
    // Inserting at the current count is valid, as that is how Append reports a new item, so the
    // index here lies beyond it. For Removed and Changed the count itself is already outside.
    EXPECT_THROW(h.Grid.Inserted(4), std::out_of_range);
    EXPECT_THROW(h.Grid.Removed(2), std::out_of_range);
    EXPECT_THROW(h.Grid.Changed(2), std::out_of_range);
    EXPECT_THROW(h.Grid.SetCardSize({0, 10}), std::invalid_argument);
    // The rejected calls must leave the count as it was.
    EXPECT_EQ(h.Grid.ItemCount(), 2u);
}

TEST(VirtualWrapGrid, ChangedRebindsOnlyThatItemsCard) {
    GridHarness h;
    h.Append(10);
    h.Settle();
    h.Items[4] = 444;
    const int binds = h.Binds;
    // No Settle follows: Changed has to rebind the card before it returns.
    h.Grid.Changed(4);
    EXPECT_EQ(h.Text(4), "444");
    EXPECT_EQ(h.Binds, binds + 1);
}

TEST(VirtualWrapGrid, ClickOnACardReportsItsItem) {
    GridHarness h;
    h.Append(30);
    h.Settle();
    QSignalSpy clicked(&h.Grid, &VirtualWrapGrid::CardClicked);

    // On the card's content, which is what the pointer really lands on.
    QWidget* label = h.Grid.CardFor(6)->findChild<QLabel*>();
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(10, 10));
    // An ASSERT, because the next line reads the first recorded signal and there must be one.
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).value<std::size_t>(), 6u);

    // Pressed on one card and released on another: not a click.
    QWidget* other = h.Grid.CardFor(7)->findChild<QLabel*>();
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(other, Qt::LeftButton, {}, QPoint(10, 10));
    // The right button does not click either.
    QTest::mouseClick(label, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicked.count(), 1);

    // A card recycled for another item reports its new item.
    h.ScrollTo(h.Grid.verticalScrollBar()->maximum());
    QWidget* recycled = h.Grid.CardFor(h.Items.size() - 1);
    // The index has to be looked up at the time of the click; one stored when the card was made
    // would go stale on reuse.
    QTest::mouseClick(recycled->findChild<QLabel*>(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked.at(1).at(0).value<std::size_t>(), h.Items.size() - 1);
}

TEST(VirtualWrapGrid, KeysAndWheelScroll) {
    GridHarness h;
    h.Append(1000);
    h.Settle();
    QScrollBar* bar = h.Grid.verticalScrollBar();
    h.Grid.setFocus();

    struct Case {
        const char* Name;
        Qt::Key Key;
        // Gets the scroll position before the key press and is called after it, so ranges and
        // steps are read from the bar at that time.
        std::function<int(int before)> Expected;
    };
    // The order matters, since each key starts where the one before it stopped. Home returns to 0,
    // and the four moves after it cancel out without touching either end, where clamping would
    // spoil the sums.
    const std::vector<Case> cases = {
        {"end", Qt::Key_End, [&](int) { return bar->maximum(); }},
        {"home", Qt::Key_Home, [](int) { return 0; }},
        {"down", Qt::Key_Down, [&](int before) { return before + bar->singleStep(); }},
        {"page down", Qt::Key_PageDown, [&](int before) { return before + bar->pageStep(); }},
        {"up", Qt::Key_Up, [&](int before) { return before - bar->singleStep(); }},
        {"page up", Qt::Key_PageUp, [&](int before) { return before - bar->pageStep(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const int before = bar->value();
        QTest::keyClick(&h.Grid, c.Key);
        h.Settle();
        EXPECT_EQ(bar->value(), c.Expected(before));
        h.ExpectConsistent();
    }

    // A wheel notch scrolls by an animation that ends below where it started.
    h.ScrollTo(0);
    const QPoint at(50, 50);
    QWheelEvent notch(at, h.Grid.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(h.Grid.viewport(), &notch);
    // An angle of 120 is one wheel notch, and a notch moves by the application's number of wheel
    // lines, each one a single step. The negative sign means down, towards larger values.
    const int target = QApplication::wheelScrollLines() * bar->singleStep();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return bar->value() == target; }, static_cast<int>(DefaultDeadline.count())))
        << bar->value();
    h.ExpectConsistent();

    // A touchpad's pixel deltas move the view at once.
    QWheelEvent swipe(at, h.Grid.viewport()->mapToGlobal(at), QPoint(0, -37), QPoint(0, -37), Qt::NoButton,
                      Qt::NoModifier, Qt::ScrollUpdate, false);
    QApplication::sendEvent(h.Grid.viewport(), &swipe);
    // Checked without waiting: the 37 pixels must arrive inside sendEvent, exactly and without
    // animation.
    EXPECT_EQ(bar->value(), target + 37);
}

TEST(VirtualWrapGrid, NewCallbacksReplaceTheCards) {
    GridHarness h;
    h.Append(40);
    h.Settle();
    // QPointer turns null when the widget is destroyed, which is how the test sees the old card
    // go.
    QPointer<QWidget> old = h.Grid.CardFor(0);
    int made = 0;
    // Bind, unbind and retire are left empty, so the grid has to manage with a factory alone.
    h.Grid.SetCardCallbacks({[&] {
                                 ++made;
                                 return new QLabel("new");
                             },
                             {},
                             {},
                             {}});
    h.Settle();
    // processEvents called outside a running event loop leaves deferred deletions in the queue, so
    // they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(made, static_cast<int>(h.Grid.CardCount()));
    EXPECT_EQ(static_cast<QLabel*>(h.Grid.CardFor(0))->text(), "new");
}

TEST(VirtualWrapGrid, AFailingCardFactoryLeavesTheGridUsable) {
    GridHarness h;
    h.Append(30);
    h.Settle();
    // Empties the grid before the callbacks change, so the calls to the new factory are counted
    // from the layout under test.
    h.Reset(0);
    h.Settle();
    int calls = 0;
    h.Grid.SetCardCallbacks({[&]() -> QWidget* {
                                 if (++calls == 3)
                                     throw std::runtime_error("cannot make a card");
                                 return new QLabel;
                             },
                             [&](QWidget* card, std::size_t index) {
                                 static_cast<QLabel*>(card)->setText(QString::number(h.Items.at(index)));
                             },
                             {},
                             {}});
    h.Append(30);
    // Runs the layout directly so that the exception reaches the test and does not have to pass
    // through Qt's event loop. Two cards were made and bound before the third call threw, and they
    // stay bound.
    EXPECT_THROW(h.Grid.LayoutNow(), std::runtime_error);
    EXPECT_EQ(h.Grid.BoundCardCount(), 2u);

    // The counter is past 3 now, so the second attempt can finish what the first one left.
    h.Grid.LayoutNow();
    // The view is at the top, so the bound cards belong to the first items. Their ids start at 30
    // because the harness had already given out 0 to 29.
    for (std::size_t i = 0; i < h.Grid.BoundCardCount(); ++i)
        EXPECT_EQ(static_cast<QLabel*>(h.Grid.CardFor(i))->text().toStdString(), std::to_string(h.Items[i]));
    EXPECT_EQ(h.Grid.CardFor(0)->isVisible(), true);
}

} // namespace Pellumar::Tests
