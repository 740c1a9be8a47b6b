#pragma once
// A drop-down chooser over a list of items. Each entry shows one member of its item (DisplayMemberPath)
// and the chooser's value is another member of the selected item (SelectedValuePath), both read by name
// through the application's type information, so the chooser needs no knowledge of the items' type.

#include "platform/xaml/Control.h"

#include <any>
#include <optional>
#include <string>
#include <vector>

namespace platform::xaml {

class SelectionChangedEventArgs : public RoutedEventArgs {
public:
    SelectionChangedEventArgs(std::vector<std::any> removedItems, std::vector<std::any> addedItems)
        : _removedItems(std::move(removedItems)), _addedItems(std::move(addedItems)) {}
    const std::vector<std::any>& RemovedItems() const { return _removedItems; }
    const std::vector<std::any>& AddedItems() const { return _addedItems; }

private:
    std::vector<std::any> _removedItems;
    std::vector<std::any> _addedItems;
};

class ComboBox : public Control {
public:
    ComboBox();
    ~ComboBox() override;

    // Replaces the entries, one per item in order, and clears the selection.
    const std::vector<std::any>& ItemsSource() const { return _items; }
    void ItemsSource(std::vector<std::any> items);
    template <class T> void ItemsSource(const std::vector<T>& items) {
        ItemsSource(std::vector<std::any>(items.begin(), items.end()));
    }

    // The member each entry shows; empty: the item's own text.
    const std::string& DisplayMemberPath() const { return _displayMemberPath; }
    void DisplayMemberPath(std::string value);
    // The member that is the selected value; empty: the item itself.
    const std::string& SelectedValuePath() const { return _selectedValuePath; }
    void SelectedValuePath(std::string value) { _selectedValuePath = std::move(value); }

    // The selected item's value, or an empty any when nothing is selected.
    std::any SelectedValue() const;
    // Selects the first item whose value has the same text as value; a value that matches no item (or has
    // no text) clears the selection.
    void SelectedValue(const std::any& value);

    // -1 when nothing is selected. Fails with std::out_of_range for an index below -1 or past the items.
    int SelectedIndex() const { return _selectedIndex; }
    void SelectedIndex(int value);
    // The selected item, or an empty any.
    std::any SelectedItem() const;

    // Shown while nothing is selected.
    const std::optional<std::string>& PlaceholderText() const { return _placeholderText; }
    void PlaceholderText(std::optional<std::string> value);

    // Raised whenever the selection changes: by the user, or by setting SelectedValue, SelectedIndex or
    // ItemsSource. Setting what is already selected changes nothing and raises nothing.
    Event<SelectionChangedEventArgs> SelectionChanged;

private:
    std::optional<std::string> DisplayText(const std::any& item) const;
    std::any ValueOf(const std::any& item) const;
    void FillEntries();
    void Select(int index);
    void ShowSelection();
    void Widget_CurrentIndexChanged(int index);

    std::vector<std::any> _items;
    std::string _displayMemberPath;
    std::string _selectedValuePath;
    std::optional<std::string> _placeholderText;
    int _selectedIndex = -1;
};

} // namespace platform::xaml
