/*
 * Keeps a panel's child list in step with the Qt layout that places the children and with the
 * children's attachment to their parent. Insertion and removal change the layout, the list and the
 * attachment together, while the look goes to the surface widget that paints it. The layout is
 * looked up through the widget each time, so a call made after Qt has deleted the widget still
 * updates the stored values.
 */
#include "platform/xaml/Panel.h"

#include "platform/xaml/ElementLayout.h"
#include "platform/xaml/SurfaceWidget.h"

#include <stdexcept>

namespace platform::xaml {

Panel::Panel() : FrameworkElement(new SurfaceWidget) {
    // The widget takes the new layout as its own and deletes it, so no pointer is kept here.
    new ElementLayout(Widget());
}

ElementLayout* Panel::Layout() const {
    auto widget = Widget();
    return widget ? static_cast<ElementLayout*>(widget->layout()) : nullptr;
}

Panel::~Panel() {
    for (auto& child : _children) {
        auto element = std::static_pointer_cast<FrameworkElement>(child);
        element->Detach();
        // A child that someone else still holds keeps its widget: take it out before ours goes.
        if (child.use_count() > 1) {
            if (auto widget = child->Widget()) {
                widget->hide();
                widget->setParent(nullptr);
            }
        }
    }
}

void Panel::AppendChild(std::shared_ptr<UIElement> child) {
    InsertChild(_children.size(), std::move(child));
}

void Panel::InsertChild(std::size_t index, std::shared_ptr<UIElement> child) {
    auto element = std::dynamic_pointer_cast<FrameworkElement>(child);
    // A null child fails the cast too, and is refused before anything has changed.
    if (!element) {
        throw std::invalid_argument("a panel's child must be a framework element");
    }
    // An index past the end appends: with 3 children, 7 becomes 3. The layout and the list then
    // use the same position.
    index = std::min(index, _children.size());
    if (auto layout = Layout()) {
        layout->InsertElement(index, element);
    }
    _children.insert(_children.begin() + static_cast<std::ptrdiff_t>(index), child);
    element->AttachTo(this);
}

void Panel::RemoveChildAt(std::size_t index) {
    if (index >= _children.size()) {
        throw std::out_of_range("no child at that index");
    }
    // This reference keeps the element alive after it leaves the list, for the steps below.
    auto child = _children[index];
    _children.erase(_children.begin() + static_cast<std::ptrdiff_t>(index));
    if (auto layout = Layout()) {
        layout->RemoveElement(child.get());
    }
    std::static_pointer_cast<FrameworkElement>(child)->Detach();
    if (auto widget = child->Widget()) {
        // A widget without a parent is a window of its own, so it is hidden first.
        widget->hide();
        widget->setParent(nullptr);
    }
}

void Panel::Background(std::optional<QColor> value) {
    _background = value;
    UpdateLook();
}

void Panel::Padding(Thickness value) {
    _padding = value;
    if (auto layout = Layout()) {
        layout->SetPadding(value);
    }
}

void Panel::CornerRadius(platform::xaml::CornerRadius value) {
    _cornerRadius = value;
    UpdateLook();
}

void Panel::UpdateLook() {
    if (auto surface = dynamic_cast<SurfaceWidget*>(Widget())) {
        surface->SetBackground(_background);
        // The surface takes one radius for all corners, and TopLeft supplies it.
        surface->SetCornerRadius(_cornerRadius.TopLeft);
    }
}

std::vector<std::shared_ptr<FrameworkElement>> Panel::LogicalChildren() const {
    std::vector<std::shared_ptr<FrameworkElement>> result;
    result.reserve(_children.size());
    for (auto& child : _children) {
        result.push_back(std::static_pointer_cast<FrameworkElement>(child));
    }
    return result;
}

} // namespace platform::xaml
