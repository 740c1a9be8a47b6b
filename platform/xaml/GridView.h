#pragma once
// A grid of cards, one per item of an observable list, made from an item template. Only the cards of the
// rows in view (plus a margin) exist; scrolling hands a card to another item by replacing its DataContext,
// so bindings in the template follow and the page's Connect runs once per card made, not per item.
// Each card is announced to assistive technology by the text of its first text element (its title), and
// the card under the pointer shows a raised backdrop.

#include "platform/xaml/Control.h"
#include "platform/xaml/ObservableVector.h"

#include <any>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform::widgets {
class VirtualWrapGrid;
}

namespace platform::xaml {

class DataTemplate;

class ItemClickEventArgs : public RoutedEventArgs {
public:
    explicit ItemClickEventArgs(std::any clickedItem) : _clickedItem(std::move(clickedItem)) {}
    // The data item of the card that was clicked, as the list holds it.
    const std::any& ClickedItem() const { return _clickedItem; }

private:
    std::any _clickedItem;
};

// The grid never selects: a click is reported through ItemClick or not at all.
enum class ListViewSelectionMode { None };

class GridView : public Control {
public:
    GridView();
    ~GridView() override;

    // The list to show; the grid follows its changes until another list (or null) is set.
    std::shared_ptr<IBindableObservableVector> ItemsSource() const { return _itemsSource; }
    void ItemsSource(std::shared_ptr<IBindableObservableVector> value);

    // The template of one card. The card size is the Width and Height of the template's root element
    // (DefaultCardWidth by DefaultCardHeight where it gives none). Cards made from an earlier template go.
    std::shared_ptr<DataTemplate> ItemTemplate() const { return _itemTemplate; }
    void ItemTemplate(std::shared_ptr<DataTemplate> value);

    static constexpr int DefaultCardWidth = 180;
    static constexpr int DefaultCardHeight = 320;

    bool IsItemClickEnabled() const { return _isItemClickEnabled; }
    void IsItemClickEnabled(bool value) { _isItemClickEnabled = value; }

    ListViewSelectionMode SelectionMode() const { return ListViewSelectionMode::None; }
    void SelectionMode(ListViewSelectionMode) {}

    // Raised for a click on a card while IsItemClickEnabled is true.
    Event<ItemClickEventArgs> ItemClick;

    // The card elements that exist now, showing an item or idle (for tests and measurements).
    std::size_t CardCount() const;
    // The root element of the card showing the item at index, or null when that item has no card now.
    std::shared_ptr<FrameworkElement> ContainerFromIndex(std::size_t index) const;

    std::vector<std::shared_ptr<FrameworkElement>> LogicalChildren() const override;

    // The grid widget underneath, or null once Qt has deleted it.
    platform::widgets::VirtualWrapGrid* Grid() const;

private:
    QWidget* MakeCard();
    void BindCard(QWidget* card, std::size_t index);
    void UnbindCard(QWidget* card);
    void RetireCard(QWidget* card);
    void ReleaseRetiredCards();
    void Source_VectorChanged(const VectorChangedEventArgs& args);
    void Grid_CardClicked(std::size_t index);

    std::shared_ptr<IBindableObservableVector> _itemsSource;
    EventRevoker _itemsSourceChanged;
    std::shared_ptr<DataTemplate> _itemTemplate;
    bool _isItemClickEnabled = false;
    std::unordered_map<const QWidget*, std::shared_ptr<FrameworkElement>> _cards;
    // Cards the grid gave back, kept until the event loop's next turn or until this object goes.
    std::vector<std::shared_ptr<FrameworkElement>> _retired;
    bool _releasePending = false;
};

} // namespace platform::xaml
