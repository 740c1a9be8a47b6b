/*
 * Keeps an element's size limits, placement and inherited data context, and carries changes to the
 * Qt widget or through the element tree. Each size setter stores its value and pushes the whole
 * set of limits to the widget; margin and alignment just ask for a new layout. The data context is
 * looked up on demand by walking up the parent links, while change notices and Loaded travel down
 * through LogicalChildren.
 */
#include "platform/xaml/FrameworkElement.h"

#include <QEvent>
#include <QLayout>

#include <cmath>

namespace platform::xaml {

namespace {

// NaN takes the fallback, huge values are capped at Qt's widget limit, and the rest is rounded and
// floored at 0: 10.5 gives 11, -3 gives 0. The cap is tested before lround, whose result is
// unspecified for values out of range.
int ToPixels(double value, int fallback) {
    if (std::isnan(value)) {
        return fallback;
    }
    if (std::isinf(value) || value >= QWIDGETSIZE_MAX) {
        return QWIDGETSIZE_MAX;
    }
    return std::max(0, static_cast<int>(std::lround(value)));
}

} // namespace

FrameworkElement::FrameworkElement(QWidget* widget) : UIElement(widget) {}

FrameworkElement::~FrameworkElement() = default;

// The link is a raw pointer, so it must be cleared by Detach before the parent dies. The lock
// gives null for a parent that no shared_ptr owns.
std::shared_ptr<FrameworkElement> FrameworkElement::Parent() const {
    if (!_parent) {
        return nullptr;
    }
    return std::static_pointer_cast<FrameworkElement>(_parent->weak_from_this().lock());
}

// The flag decides, not the content: an element given an empty value still stops the walk and
// hides its ancestors' context.
std::any FrameworkElement::DataContext() const {
    for (auto element = this; element; element = element->_parent) {
        if (element->_hasDataContext) {
            return element->_dataContext;
        }
    }
    return {};
}

void FrameworkElement::DataContext(std::any value) {
    _dataContext = std::move(value);
    // Set before the notification, because handlers and inheriting children read DataContext()
    // while it runs.
    _hasDataContext = true;
    NotifyDataContextChanged();
}

void FrameworkElement::ClearDataContext() {
    _dataContext.reset();
    _hasDataContext = false;
    NotifyDataContextChanged();
}

// A child with its own context is skipped with its whole subtree, since what they see has not
// changed. The strong self keeps a shared element alive while handlers run.
void FrameworkElement::NotifyDataContextChanged() {
    auto self = weak_from_this().lock();
    if (DataContextChanged.HasHandlers()) {
        DataContextChangedEventArgs args;
        DataContextChanged.Raise(self ? Box(self) : std::any(), args);
    }
    for (auto& child : LogicalChildren()) {
        if (child && !child->_hasDataContext) {
            child->NotifyDataContextChanged();
        }
    }
}

// isHidden tests the widget's own state, so an element under a hidden ancestor still reports its
// size.
double FrameworkElement::ActualWidth() const {
    auto widget = Widget();
    return widget && !widget->isHidden() ? widget->width() : 0.0;
}

double FrameworkElement::ActualHeight() const {
    auto widget = Widget();
    return widget && !widget->isHidden() ? widget->height() : 0.0;
}

void FrameworkElement::Width(double value) {
    _width = value;
    ApplySizeConstraints();
}
void FrameworkElement::Height(double value) {
    _height = value;
    ApplySizeConstraints();
}
void FrameworkElement::MinWidth(double value) {
    _minWidth = value;
    ApplySizeConstraints();
}
void FrameworkElement::MaxWidth(double value) {
    _maxWidth = value;
    ApplySizeConstraints();
}
void FrameworkElement::MinHeight(double value) {
    _minHeight = value;
    ApplySizeConstraints();
}
void FrameworkElement::MaxHeight(double value) {
    _maxHeight = value;
    ApplySizeConstraints();
}

// A set Width wins over both limits: Width 200 with MaxWidth 150 fixes the widget at 200. Since
// setFixedWidth overwrites the widget's minimum and maximum, both are written again once Width is
// NaN. Height works the same way.
void FrameworkElement::ApplySizeConstraints() {
    auto widget = Widget();
    if (!widget) {
        return;
    }
    if (!std::isnan(_width)) {
        widget->setFixedWidth(ToPixels(_width, 0));
    } else {
        widget->setMinimumWidth(ToPixels(_minWidth, 0));
        widget->setMaximumWidth(ToPixels(_maxWidth, QWIDGETSIZE_MAX));
    }
    if (!std::isnan(_height)) {
        widget->setFixedHeight(ToPixels(_height, 0));
    } else {
        widget->setMinimumHeight(ToPixels(_minHeight, 0));
        widget->setMaximumHeight(ToPixels(_maxHeight, QWIDGETSIZE_MAX));
    }
    InvalidateLayout();
}

void FrameworkElement::Margin(Thickness value) {
    _margin = value;
    InvalidateLayout();
}

void FrameworkElement::HorizontalAlignment(platform::xaml::HorizontalAlignment value) {
    _horizontalAlignment = value;
    InvalidateLayout();
}

void FrameworkElement::VerticalAlignment(platform::xaml::VerticalAlignment value) {
    _verticalAlignment = value;
    InvalidateLayout();
}

void FrameworkElement::InvalidateLayout() {
    auto widget = Widget();
    if (!widget) {
        return;
    }
    // Margin and alignment are kept in the element, not the widget, so the parent's layout is also
    // invalidated directly.
    widget->updateGeometry();
    if (auto parent = widget->parentWidget(); parent && parent->layout()) {
        parent->layout()->invalidate();
    }
}

void FrameworkElement::RaiseLoaded() {
    RaiseLoadedTree();
}

// Children come first, so by the time a parent's Loaded handlers run, those of its descendants
// have run.
void FrameworkElement::RaiseLoadedTree() {
    auto self = weak_from_this().lock();
    for (auto& child : LogicalChildren()) {
        if (child) {
            child->RaiseLoadedTree();
        }
    }
    RoutedEventArgs args;
    Loaded.Raise(self ? Box(self) : std::any(), args);
}

// Raises DataContextChanged just when the element starts to inherit a context that has a value.
// Detach raises nothing, although the inherited context is then gone.
void FrameworkElement::AttachTo(FrameworkElement* parent) {
    _parent = parent;
    if (!_hasDataContext && parent && parent->DataContext().has_value()) {
        NotifyDataContextChanged();
    }
}

void FrameworkElement::Detach() {
    _parent = nullptr;
}

} // namespace platform::xaml
