#include "platform/xaml/GridView.h"

#include "platform/async/FireAndForget.h"
#include "platform/widgets/VirtualWrapGrid.h"
#include "platform/xaml/DataTemplate.h"
#include "platform/xaml/TextBlock.h"
#include "platform/xaml/Theme.h"
#include "platform/xaml/markup/ElementRegistry.h"
#include "platform/xaml/markup/LoadContext.h"

#include <QMetaObject>

#include <cmath>
#include <utility>

namespace platform::xaml {

namespace {

// The card's extent as the template's root declares it; the default where it declares none (or "Auto").
int DeclaredExtent(const markup::XamlNode& root, std::string_view name, int fallback) {
    for (const auto& attribute : root.Attributes) {
        if (attribute.Name != name)
            continue;
        const double value = markup::AttributeValue(attribute).AsDouble();
        if (std::isnan(value) || value < 1)
            return fallback;
        return static_cast<int>(std::lround(value));
    }
    return fallback;
}

// The first text element of a card, in tree order: its title, as screen readers announce the card.
std::shared_ptr<TextBlock> FirstText(const std::shared_ptr<FrameworkElement>& element) {
    if (auto text = std::dynamic_pointer_cast<TextBlock>(element))
        return text;
    for (const auto& child : element->LogicalChildren())
        if (auto text = FirstText(child))
            return text;
    return nullptr;
}

void NameCard(FrameworkElement& card, const QString& name) {
    if (auto* widget = card.Widget(); widget && widget->accessibleName() != name)
        widget->setAccessibleName(name);
}

// Cards are made and bound from the event loop (layout, scrolling, resizing), where an exception cannot
// travel on to anyone who made the call; it is the application's unhandled error, as a failing Connect of
// a card would be on the platform.
template <class F> auto Unguarded(F&& work) noexcept {
    try {
        return work();
    } catch (...) {
        platform::async::detail::TerminateOnUnhandledException();
    }
}

const markup::ElementRegistration<GridView> registration("GridView", [](auto& type) {
    type.Inherits("Control");
    type.Attribute("IsItemClickEnabled",
                   [](GridView& e, const markup::AttributeValue& v) { e.IsItemClickEnabled(v.AsBool()); });
    type.Attribute("SelectionMode", [](GridView& e, const markup::AttributeValue& v) {
        e.SelectionMode(v.AsEnum<ListViewSelectionMode>({{"None", ListViewSelectionMode::None}}));
    });
    type.PropertyElement("ItemTemplate", [](GridView& e, const markup::PropertyContent& content,
                                            markup::LoadContext& context) {
        e.ItemTemplate(DataTemplate::FromMarkup(content.Single(context), context));
    });
});

} // namespace

GridView::GridView() : Control(new platform::widgets::VirtualWrapGrid) {
    auto* grid = Grid();
    grid->SetCardSize({DefaultCardWidth, DefaultCardHeight});
    grid->SetHoverColor(Theme::SurfaceRaised());
    QObject::connect(grid, &platform::widgets::VirtualWrapGrid::CardClicked, grid,
                     [this](std::size_t index) { Grid_CardClicked(index); });
}

GridView::~GridView() {
    _itemsSourceChanged.Revoke();
    if (auto* grid = Grid()) {
        // The grid lets go of its cards while this object can still take them back.
        grid->SetCardCallbacks({});
    }
    for (auto& [widget, card] : _cards)
        card->Detach();
    // The card elements delete their widgets now, retired ones included; those the grid scheduled for
    // deletion are simply gone first.
    _cards.clear();
    _retired.clear();
}

platform::widgets::VirtualWrapGrid* GridView::Grid() const {
    return static_cast<platform::widgets::VirtualWrapGrid*>(Widget());
}

void GridView::ItemsSource(std::shared_ptr<IBindableObservableVector> value) {
    _itemsSourceChanged.Revoke();
    _itemsSource = std::move(value);
    if (_itemsSource) {
        _itemsSourceChanged = _itemsSource->VectorChanged.AddRevoker(
            [this](const std::any&, VectorChangedEventArgs& args) { Source_VectorChanged(args); });
    }
    if (auto* grid = Grid())
        grid->Reset(_itemsSource ? _itemsSource->Size() : 0);
}

void GridView::ItemTemplate(std::shared_ptr<DataTemplate> value) {
    _itemTemplate = std::move(value);
    auto* grid = Grid();
    if (!grid)
        return;
    if (!_itemTemplate) {
        grid->SetCardCallbacks({});
        return;
    }
    const auto& root = _itemTemplate->Root();
    grid->SetCardSize(
        {DeclaredExtent(root, "Width", DefaultCardWidth), DeclaredExtent(root, "Height", DefaultCardHeight)});
    grid->SetCardCallbacks({
        [this] { return Unguarded([this] { return MakeCard(); }); },
        [this](QWidget* card, std::size_t index) { Unguarded([&] { BindCard(card, index); }); },
        [this](QWidget* card) { Unguarded([&] { UnbindCard(card); }); },
        [this](QWidget* card) { RetireCard(card); },
    });
}

std::size_t GridView::CardCount() const {
    auto* grid = Grid();
    return grid ? grid->CardCount() : 0;
}

std::shared_ptr<FrameworkElement> GridView::ContainerFromIndex(std::size_t index) const {
    auto* grid = Grid();
    if (!grid)
        return nullptr;
    auto it = _cards.find(grid->CardFor(index));
    return it == _cards.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<FrameworkElement>> GridView::LogicalChildren() const {
    std::vector<std::shared_ptr<FrameworkElement>> children;
    auto* grid = Grid();
    if (!grid)
        return children;
    for (const auto& [widget, card] : _cards)
        if (grid->IndexOf(widget))
            children.push_back(card);
    return children;
}

QWidget* GridView::MakeCard() {
    // Instantiating the template calls the page's Connect for this card's connected elements.
    auto card = _itemTemplate->LoadContent();
    card->AttachTo(this);
    QWidget* widget = card->Widget();
    _cards.emplace(widget, std::move(card));
    return widget;
}

void GridView::BindCard(QWidget* card, std::size_t index) {
    auto it = _cards.find(card);
    if (it == _cards.end() || !_itemsSource)
        return;
    it->second->DataContext(_itemsSource->GetObjectAt(index));
    // The bindings have run: the card is announced by what its first text now shows.
    auto title = FirstText(it->second);
    NameCard(*it->second, title ? QString::fromStdString(title->Text()) : QString());
}

void GridView::UnbindCard(QWidget* card) {
    // An idle card lets go of its item, so a film removed from the list is not kept alive by a hidden card.
    if (auto it = _cards.find(card); it != _cards.end()) {
        it->second->ClearDataContext();
        NameCard(*it->second, QString());
    }
}

void GridView::RetireCard(QWidget* card) {
    auto it = _cards.find(card);
    if (it == _cards.end()) {
        card->deleteLater();
        return;
    }
    auto element = std::move(it->second);
    _cards.erase(it);
    element->Detach();
    // The card may be the one whose click is being handled, so its element (and with it the widget) goes
    // at the event loop's next turn. The grid keeps it until then, not the queued call: a call that never
    // runs (the grid's widget deleted first, or the application torn down with it still queued) must not
    // destroy a card from inside Qt's own teardown, and one that runs after the grid is gone finds nothing.
    _retired.push_back(std::move(element));
    auto* grid = Grid();
    if (_releasePending || !grid)
        return;
    _releasePending = true;
    QMetaObject::invokeMethod(
        grid,
        [weak = weak_from_this()] {
            if (auto self = std::static_pointer_cast<GridView>(weak.lock()))
                self->ReleaseRetiredCards();
        },
        Qt::QueuedConnection);
}

void GridView::ReleaseRetiredCards() {
    _releasePending = false;
    // Taken out first, so a card whose going retires another one finds a consistent list.
    auto retired = std::exchange(_retired, {});
    retired.clear();
}

void GridView::Source_VectorChanged(const VectorChangedEventArgs& args) {
    auto* grid = Grid();
    if (!grid)
        return;
    switch (args.CollectionChange()) {
    case CollectionChange::Reset:
        grid->Reset(_itemsSource->Size());
        break;
    case CollectionChange::ItemInserted:
        grid->Inserted(args.Index());
        break;
    case CollectionChange::ItemRemoved:
        grid->Removed(args.Index());
        break;
    case CollectionChange::ItemChanged:
        grid->Changed(args.Index());
        break;
    }
}

void GridView::Grid_CardClicked(std::size_t index) {
    if (!_isItemClickEnabled || !_itemsSource || index >= _itemsSource->Size())
        return;
    auto self = weak_from_this().lock();
    ItemClickEventArgs args(_itemsSource->GetObjectAt(index));
    if (auto card = ContainerFromIndex(index))
        args.OriginalSource(card);
    Unguarded([&] { ItemClick.Raise(self ? Box(self) : std::any(), args); });
}

} // namespace platform::xaml
