// An element with a name, a data context, size constraints and placement inside its parent.
#pragma once

#include "platform/xaml/UIElement.h"

#include <optional>
#include <string>

namespace platform::xaml {

class DataContextChangedEventArgs : public RoutedEventArgs {};

class FrameworkElement : public UIElement {
public:
    explicit FrameworkElement(QWidget* widget);
    ~FrameworkElement() override;

    const std::string& Name() const { return _name; }
    void Name(std::string value) { _name = std::move(value); }

    // The element's data context: its own when one was set, otherwise its parent's (so a card's children
    // see the card's item). Setting it raises DataContextChanged here and on every descendant that has none
    // of its own, which is what re-evaluates their bindings.
    std::any DataContext() const;
    void DataContext(std::any value);
    void ClearDataContext();
    Event<DataContextChangedEventArgs> DataContextChanged;

    // The parent in the element tree (the panel, border or page that holds it), or empty.
    std::shared_ptr<FrameworkElement> Parent() const;

    // The rendered size of the widget in pixels (0 before the first layout and when collapsed).
    double ActualWidth() const;
    double ActualHeight() const;

    double Width() const { return _width; }
    void Width(double value);
    double Height() const { return _height; }
    void Height(double value);
    double MinWidth() const { return _minWidth; }
    void MinWidth(double value);
    double MaxWidth() const { return _maxWidth; }
    void MaxWidth(double value);
    double MinHeight() const { return _minHeight; }
    void MinHeight(double value);
    double MaxHeight() const { return _maxHeight; }
    void MaxHeight(double value);

    Thickness Margin() const { return _margin; }
    void Margin(Thickness value);
    platform::xaml::HorizontalAlignment HorizontalAlignment() const { return _horizontalAlignment; }
    void HorizontalAlignment(platform::xaml::HorizontalAlignment value);
    platform::xaml::VerticalAlignment VerticalAlignment() const { return _verticalAlignment; }
    void VerticalAlignment(platform::xaml::VerticalAlignment value);

    // Raised when the element has been placed in the window: for a page each time a frame shows it, and for
    // the elements of its tree with it.
    Event<RoutedEventArgs> Loaded;
    void RaiseLoaded();

    // Tree links, kept by the containers (panels, borders, content hosts), which detach their children
    // before they go.
    void AttachTo(FrameworkElement* parent);
    void Detach();
    // The children in the element tree, in order (for tree walks: loading, data context changes).
    virtual std::vector<std::shared_ptr<FrameworkElement>> LogicalChildren() const { return {}; }

protected:
    // Asks the parent's layout to place the element again after a size or placement change.
    void InvalidateLayout();

private:
    void ApplySizeConstraints();
    void NotifyDataContextChanged();
    void RaiseLoadedTree();
    std::string _name;
    std::any _dataContext;
    bool _hasDataContext = false;
    FrameworkElement* _parent = nullptr;
    double _width = Unset, _height = Unset;
    double _minWidth = 0, _maxWidth = std::numeric_limits<double>::infinity();
    double _minHeight = 0, _maxHeight = std::numeric_limits<double>::infinity();
    Thickness _margin;
    platform::xaml::HorizontalAlignment _horizontalAlignment = platform::xaml::HorizontalAlignment::Stretch;
    platform::xaml::VerticalAlignment _verticalAlignment = platform::xaml::VerticalAlignment::Stretch;
};

} // namespace platform::xaml
