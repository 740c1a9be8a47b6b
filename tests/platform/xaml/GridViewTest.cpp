/*
 * Runs a GridView inside a page built from markup and checks which cards it makes, how it reuses
 * them and what reaches the page. FilmsPage receives the markup connections and counts or records
 * them, while the fixture gives its Films list to the grid as source. Items become cards when the
 * event loop lays the grid out, so the usual order is Show, Append, Settle and then a look at
 * containers by item index. Tests that loop over cases build a new page per case, so counters and
 * recorded clicks start from zero.
 */
#include "tests/platform/xaml/ItemsTestSupport.h"

#include "platform/widgets/VirtualWrapGrid.h"
#include "platform/xaml/ComponentConnector.h"
#include "platform/xaml/Grid.h"
#include "platform/xaml/GridView.h"
#include "platform/xaml/Image.h"
#include "platform/xaml/ObservableVector.h"
#include "platform/xaml/Page.h"
#include "platform/xaml/TextBlock.h"
#include "platform/xaml/markup/MarkupLoader.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace Pellumar::Tests {

using namespace platform::xaml;

namespace {

constexpr const char* Header = R"(<Page xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation"
      xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml">)";

// The connection ids 3, 5 and 6 must stay in step with the switch in FilmsPage::Connect. Both
// arguments are pasted into the tags unescaped, so they have to be well-formed attribute text. The
// default card attributes give the 100 by 150 card that the row arithmetic of the first test uses.
std::string FilmsMarkup(const std::string& gridAttributes,
                        const std::string& cardAttributes = R"(Width="100" Height="150")") {
    return std::string(Header) + R"(
  <GridView x:Name="FilmsGrid" x:ConnectionId="3" )" +
           gridAttributes + R"(>
    <GridView.ItemTemplate>
      <DataTemplate>
        <Grid x:Name="FilmCard" x:ConnectionId="5" )" +
           cardAttributes + R"(>
          <TextBlock x:Name="FilmTitle" x:ConnectionId="6" Text="{Binding Title}"/>
        </Grid>
      </DataTemplate>
    </GridView.ItemTemplate>
  </GridView>
</Page>)";
}

// A page like the catalogue: the grid is connected once, and each card's root and text once per card made.
class FilmsPage final : public Page, public IComponentConnector {
public:
    // Loading calls back into Connect before the constructor returns, which works because the
    // members already have their initial values by then. A markup error leaves the constructor as
    // an exception.
    explicit FilmsPage(const std::string& markup) { markup::LoadMarkupInto(this, markup, "FilmsPage.xaml"); }

    void Connect(int connectionId, const std::any& target) override {
        switch (connectionId) {
        case 3:
            FilmsGrid = As<GridView>(target);
            FilmsGrid->ItemClick.Add(
                [this](const std::any&, ItemClickEventArgs& e) { Clicked.push_back(e.ClickedItem()); });
            break;
        case 5:
            ++CardsConnected;
            // The film is read from the sender when the tap happens and not captured when the card
            // is connected. A card serves many films in turn, so a captured one would go stale at
            // the first reuse.
            As<Grid>(target)->Tapped.Add([this](const std::any& sender, TappedRoutedEventArgs&) {
                Tapped.push_back(As<Grid>(sender)->DataContext());
            });
            break;
        case 6:
            if (ExpectImageForTitle)
                As<Image>(target);
            // The result is dropped on purpose: the conversion fails for a target that is not a
            // TextBlock, so the counter below counts only targets of the right kind.
            As<TextBlock>(target);
            ++TitlesConnected;
            break;
        default:
            break;
        }
    }

    // Null until connection 3 arrives, which is why Show asserts it before use.
    std::shared_ptr<GridView> FilmsGrid;
    int CardsConnected = 0;
    int TitlesConnected = 0;
    // Makes Connect fail for each card, as a page whose markup has the wrong kind of element would.
    bool ExpectImageForTitle = false;
    std::vector<std::any> Clicked;
    std::vector<std::any> Tapped;
};

using FilmList = ObservableVector<std::shared_ptr<Film>>;

// The pointer form of any_cast gives null for an empty object or another type instead of throwing,
// so a wrong item shows up as a failed comparison. The match is exact: the object must hold a
// shared_ptr<Film>.
std::shared_ptr<Film> ItemOf(const std::any& object) {
    auto film = std::any_cast<std::shared_ptr<Film>>(&object);
    return film ? *film : nullptr;
}

class GridViewTest : public ::testing::Test {
protected:
    void SetUp() override { UseTestApplication(); }

    // Replaces the page of an earlier call and gives the new grid whatever list Films points to
    // now, so a test that wants a fresh list assigns Films first. A failed assertion here leaves
    // only this helper, not the test that called it.
    void Show(const std::string& gridAttributes = R"(IsItemClickEnabled="True" SelectionMode="None")") {
        Page = std::make_shared<FilmsPage>(FilmsMarkup(gridAttributes));
        ASSERT_TRUE(Page->FilmsGrid);
        Page->FilmsGrid->ItemsSource(Films);
        Page->Widget()->resize(800, 600);
        Page->Widget()->show();
        Settle();
    }

    // The numbering continues over calls and over the cases of one test. Ten thousand items
    // appended to a fresh fixture are therefore Film 0 to Film 9999, while a second case that
    // follows 200 items starts at Film 200.
    void Append(int count) {
        for (int i = 0; i < count; ++i) {
            const auto n = std::to_string(_next++);
            Films->Append(std::make_shared<Film>(Film{n, "Film " + n}));
        }
    }

    static void Settle() { QCoreApplication::processEvents(); }

    platform::widgets::VirtualWrapGrid& Grid() const { return *Page->FilmsGrid->Grid(); }

    // The scroll bar clamps the value to its range, and the range depends on the items laid out so
    // far. Items therefore have to be settled before a scroll, or the view stops short.
    void ScrollTo(int y) {
        Grid().verticalScrollBar()->setValue(y);
        Settle();
    }

    // What the card of the item shows in its bound text block.
    std::optional<std::string> TitleShown(std::size_t index) const {
        // The qualified name is needed because plain Grid means the fixture's accessor inside this
        // class. A missing container, a card without children and a first child of another type
        // all end as nullopt.
        auto card =
            std::dynamic_pointer_cast<platform::xaml::Grid>(Page->FilmsGrid->ContainerFromIndex(index));
        if (!card || card->Children().empty())
            return std::nullopt;
        auto text = std::dynamic_pointer_cast<TextBlock>(card->Children()[0]);
        return text ? std::optional(text->Text()) : std::nullopt;
    }

    // Every item in view has a card whose data context is that item and whose text shows its title.
    void ExpectCardsShowTheirItems() const {
        // The viewport is moved down by the scroll value to share the coordinates of ItemRect. At
        // a scroll value of 500 a viewport 600 high covers 500 to 1099.
        const QRect view(QPoint(0, Grid().verticalScrollBar()->value()), Grid().viewport()->size());
        // An empty list passes without any check, so a test that empties the list has to look at
        // the containers itself. The early break relies on items being placed row by row
        // downwards: once one starts below the view, all later ones do too.
        for (std::size_t i = 0; i < Films->Size(); ++i) {
            const QRect rect = Grid().ItemRect(i);
            if (rect.top() > view.bottom())
                break;
            if (!rect.intersects(view))
                continue;
            auto card = Page->FilmsGrid->ContainerFromIndex(i);
            ASSERT_TRUE(card) << "item " << i;
            EXPECT_EQ(ItemOf(card->DataContext()), Films->GetAt(i)) << "item " << i;
            EXPECT_EQ(TitleShown(i), Films->GetAt(i)->Title) << "item " << i;
        }
    }

    std::shared_ptr<FilmList> Films = std::make_shared<FilmList>();
    std::shared_ptr<FilmsPage> Page;

private:
    int _next = 0;
};

} // namespace

TEST_F(GridViewTest, MakesCardsOnlyForTheRowsInViewAndConnectsEachCardOnce) {
    Show();
    Append(10'000);
    Settle();

    EXPECT_EQ(Grid().CardSize(), QSize(100, 150));
    const auto cards = static_cast<int>(Page->FilmsGrid->CardCount());
    EXPECT_EQ(Page->CardsConnected, cards);
    EXPECT_EQ(Page->TitlesConnected, cards);
    // The pitch is the distance from the top of one row to the top of the next. With a spacing of
    // 10 it would be 160, and a viewport 600 high would give ceil(3.75) + 1 = 5 rows, the extra
    // one for a row cut at both edges of the view.
    const int pitch = 150 + Grid().Spacing();
    const int rowsInView = static_cast<int>(std::ceil(double(Grid().viewport()->height()) / pitch)) + 1;
    // Two further rows are allowed as slack. The bound depends on the view alone, so a grid that
    // made cards in proportion to its ten thousand items would break it.
    EXPECT_LE(cards, (rowsInView + 2) * Grid().ColumnCount());
    ExpectCardsShowTheirItems();

    // Cards scrolled out are handed to the items scrolled in: nothing new is made or connected.
    for (int y = 0; y < 20 * pitch; y += Grid().verticalScrollBar()->singleStep())
        ScrollTo(y);
    // The count is taken after the slow scroll and not compared with the first one, so only the
    // jump to the end is held to adding no card.
    const int connectedWhileScrolling = Page->CardsConnected;
    ScrollTo(Grid().verticalScrollBar()->maximum());
    ExpectCardsShowTheirItems();
    EXPECT_EQ(Page->CardsConnected, connectedWhileScrolling);
    EXPECT_EQ(TitleShown(Films->Size() - 1), "Film 9999");
}

TEST_F(GridViewTest, FollowsTheChangesOfItsList) {
    struct Case {
        const char* Name;
        std::function<void(FilmList&)> Change;
    };
    const std::vector<Case> cases = {
        {"remove the first film", [](FilmList& l) { l.RemoveAt(0); }},
        {"insert a film at the front",
         [](FilmList& l) {
             // The title differs from every appended one, so a card that kept its old text is
             // noticed.
             l.InsertAt(0, std::make_shared<Film>(Film{"n", "New"}));
         }},
        {"replace a film in view",
         [](FilmList& l) {
             l.SetAt(3, std::make_shared<Film>(Film{"r", "Replaced"}));
         }},
        {"clear", [](FilmList& l) { l.Clear(); }},
        {"clear and fill again",
         [](FilmList& l) {
             // The reset and the fifty insertions all happen before the event loop runs again, so
             // the grid has to cope with them in a single settling. The new titles start with
             // Again, which tells them from the films shown before.
             l.Clear();
             for (int i = 0; i < 50; ++i)
                 l.Append(std::make_shared<Film>(Film{std::to_string(i), "Again " + std::to_string(i)}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Films = std::make_shared<FilmList>();
        Show();
        Append(200);
        Settle();
        // Taken once the view is filled, so that any card made because of the change shows as a
        // higher count.
        const int connected = Page->CardsConnected;

        c.Change(*Films);
        Settle();

        ExpectCardsShowTheirItems();
        if (Films->Size() == 0) {
            EXPECT_FALSE(Page->FilmsGrid->ContainerFromIndex(0));
        }
        // Changes of the list reuse the cards the view already has.
        EXPECT_EQ(Page->CardsConnected, connected);
    }
}

TEST_F(GridViewTest, AReplacedListNoLongerReachesTheGrid) {
    Show();
    Append(5);
    Settle();
    auto old = Films;
    Films = std::make_shared<FilmList>();
    Page->FilmsGrid->ItemsSource(Films);
    Append(2);
    // The old list is cleared last, when the grid already has the two new films. A grid still
    // listening to it would be told of a reset that does not concern its items.
    old->Clear();
    Settle();
    EXPECT_EQ(Grid().ItemCount(), 2u);
    ExpectCardsShowTheirItems();

    // A null source is allowed and leaves the grid without items or containers.
    Page->FilmsGrid->ItemsSource(nullptr);
    Settle();
    EXPECT_EQ(Grid().ItemCount(), 0u);
    EXPECT_FALSE(Page->FilmsGrid->ContainerFromIndex(0));
}

TEST_F(GridViewTest, ReportsItemClicksOnlyWhenEnabled) {
    struct Case {
        const char* Name;
        std::string GridAttributes;
        bool Reported;
    };
    const std::vector<Case> cases = {
        {"enabled", R"(IsItemClickEnabled="True")", true},
        {"disabled", R"(IsItemClickEnabled="False")", false},
        {"not set", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Films = std::make_shared<FilmList>();
        Show(c.GridAttributes);
        Append(40);
        Settle();
        // Far enough down that the card showing the film was recycled from another one.
        ScrollTo(Grid().ItemRect(24).top());
        auto card = std::dynamic_pointer_cast<platform::xaml::Grid>(Page->FilmsGrid->ContainerFromIndex(24));
        ASSERT_TRUE(card);
        QWidget* text = card->Children().at(0)->Widget();
        ASSERT_NE(text, nullptr);

        // The click goes to the text inside the card, so the tap has to travel from the child up
        // to the card, and the item click up to the grid.
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(5, 5));

        // The card's own tap reaches the page either way, with the card's film as its data context.
        ASSERT_EQ(Page->Tapped.size(), 1u);
        EXPECT_EQ(ItemOf(Page->Tapped[0]), Films->GetAt(24));
        if (c.Reported) {
            ASSERT_EQ(Page->Clicked.size(), 1u);
            EXPECT_EQ(ItemOf(Page->Clicked[0]), Films->GetAt(24));
        } else {
            EXPECT_TRUE(Page->Clicked.empty());
        }
    }
}

TEST_F(GridViewTest, TakesTheCardSizeFromTheTemplateRoot) {
    struct Case {
        const char* Name;
        std::string CardAttributes;
        QSize Expected;
    };
    const std::vector<Case> cases = {
        {"both given", R"(Width="120" Height="200")", {120, 200}},
        {"height only", R"(Height="90")", {GridView::DefaultCardWidth, 90}},
        {"none given", "", {GridView::DefaultCardWidth, GridView::DefaultCardHeight}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // No items, no showing and no event loop are involved: the size must be known from the
        // template as soon as the markup is loaded.
        auto page = std::make_shared<FilmsPage>(FilmsMarkup("", c.CardAttributes));
        EXPECT_EQ(page->FilmsGrid->Grid()->CardSize(), c.Expected);
    }
}

TEST_F(GridViewTest, RejectsMarkupItDoesNotUnderstand) {
    struct Case {
        const char* Name;
        std::string GridAttributes;
    };
    const std::vector<Case> cases = {
        {"a selection mode other than None", R"(SelectionMode="Single")"},
        {"a click flag that is not a boolean", R"(IsItemClickEnabled="Sometimes")"},
        {"an unknown attribute", R"(ItemsPerRow="3")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The exception comes out of make_shared because the page loads its markup in the
        // constructor.
        EXPECT_THROW(std::make_shared<FilmsPage>(FilmsMarkup(c.GridAttributes)), markup::XamlParseException);
    }
}

// The flag is set after Show, while the list is still empty, so the first conversion to fail is
// the one for the card of the single appended film, inside Settle. All of this happens in the
// child process, and the fixture of the parent keeps its null Page.
TEST_F(GridViewTest, AFailingConnectOfACardIsAnUnhandledError) {
    // This style runs the test program anew for the child instead of going on from a bare fork,
    // which would carry over only the calling thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Cards are made at a layout of the event loop, where the failure has no caller left to go to.
    EXPECT_DEATH(
        {
            Show();
            Page->ExpectImageForTitle = true;
            Append(1);
            Settle();
        },
        "Unhandled exception: cannot convert");
}

TEST_F(GridViewTest, CardsGoWithTheGridAndNothingOfItStaysQueued) {
    struct Case {
        const char* Name;
        // Makes the grid give back cards without the event loop running afterwards.
        std::function<void(std::shared_ptr<FilmsPage>&)> Retire;
    };
    const std::vector<Case> cases = {
        {"the grid destroyed", [](std::shared_ptr<FilmsPage>& page) { page.reset(); }},
        {"the view shrunk, then the grid destroyed",
         [](std::shared_ptr<FilmsPage>& page) {
             auto* grid = page->FilmsGrid->Grid();
             // A height of 60 is less than one card of 150, so the lower rows leave the view and
             // their cards are given back. LayoutNow does this at once, without the event loop.
             grid->resize(grid->width(), 60);
             grid->LayoutNow();
             page.reset();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Films = std::make_shared<FilmList>();
        Show();
        Append(60);
        Settle();
        // Only weak references are kept, since a shared one would hold the cards alive and make
        // the check below fail by itself.
        std::vector<std::weak_ptr<FrameworkElement>> cards;
        for (std::size_t i = 0; i < Films->Size(); ++i)
            if (auto card = Page->FilmsGrid->ContainerFromIndex(i))
                cards.push_back(card);
        // Guards against an empty check: without cards the loop over expired references would pass
        // having tested nothing.
        ASSERT_GT(cards.size(), 4u);

        // There must be no Settle between this call and the checks, because running the event loop
        // could drop queued calls and hide that they held a card.
        c.Retire(Page);

        // A card kept alive by a queued call would be destroyed whenever that call is dropped, even from
        // inside the application's teardown.
        for (std::size_t i = 0; i < cards.size(); ++i)
            EXPECT_TRUE(cards[i].expired()) << "card " << i;
        // Runs whatever is still queued, now that the grid is gone.
        Settle();
    }
}

TEST_F(GridViewTest, EachCardIsAnnouncedByItsTitle) {
    Show();
    Append(400);
    Settle();
    // Far enough down that the cards in view were handed on from other films.
    ScrollTo(Grid().ItemRect(200).top());
    // With 400 films, item 200 has enough rows below it for the view to start at its row, so these
    // items should be in view.
    for (std::size_t i : {200u, 201u, 205u}) {
        auto card = Page->FilmsGrid->ContainerFromIndex(i);
        ASSERT_TRUE(card) << "item " << i;
        auto* accessible = QAccessible::queryAccessibleInterface(card->Widget());
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), *Films->GetAt(i)->Title) << "item " << i;
    }
}

TEST_F(GridViewTest, TheCardUnderThePointerStandsOut) {
    Show();
    Append(20);
    Settle();
    QWidget* card = Page->FilmsGrid->ContainerFromIndex(5)->Widget();
    QWidget* view = Grid().viewport();
    // The card with the gap around it, where the look of a hovered card shows.
    const QRect around =
        card->geometry().adjusted(-Grid().Spacing(), -Grid().Spacing(), Grid().Spacing(), Grid().Spacing());
    // The baseline has to be taken before the enter event. With a spacing of 10, a card of 100 by
    // 150 would give an image of 120 by 170.
    const QImage before = view->grab(around).toImage();

    // The three positions are the same point relative to the card, its window and the screen.
    // Sending the event directly makes the test independent of the real pointer, and it is handled
    // before sendEvent returns.
    QEnterEvent enter(QPointF(5, 5), card->mapTo(view->window(), QPointF(5, 5)),
                      card->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(card, &enter);
    EXPECT_EQ(Grid().HoveredCard(), card);
    const QImage hovered = view->grab(around).toImage();
    EXPECT_NE(hovered, before);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(card, &leave);
    EXPECT_EQ(Grid().HoveredCard(), nullptr);
    // Leaving must restore the look exactly, as the images are compared pixel by pixel.
    EXPECT_EQ(view->grab(around).toImage(), before);
}

} // namespace Pellumar::Tests
