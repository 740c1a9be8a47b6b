/*
 * Draws a background, an outline and rounded corners around at most one child, using a
 * SurfaceWidget with an ElementLayout inside it. Each look setter stores its value and calls
 * UpdateLook, which hands the whole set to the widget again. Markup reaches the same setters
 * through the registration at the end.
 */
#include "platform/xaml/Border.h"

#include "platform/xaml/ElementLayout.h"
#include "platform/xaml/SurfaceWidget.h"
#include "platform/xaml/markup/ElementRegistry.h"

namespace platform::xaml {

Border::Border() : FrameworkElement(new SurfaceWidget) {
    // The layout is given the widget as its parent, so no pointer is kept here; UpdateLook gets it
    // back through layout().
    new ElementLayout(Widget());
}

Border::~Border() {
    // The child is shared and may outlive the border, so it is detached first. An empty _child
    // casts to null and is skipped.
    if (auto child = std::dynamic_pointer_cast<FrameworkElement>(_child)) {
        child->Detach();
    }
}

void Border::Child(std::shared_ptr<UIElement> value) {
    ReplaceOnlyChild(*this, _child, std::move(value));
}

void Border::Background(std::optional<QColor> value) {
    _background = value;
    UpdateLook();
}
void Border::BorderBrush(std::optional<QColor> value) {
    _borderBrush = value;
    UpdateLook();
}
void Border::BorderThickness(Thickness value) {
    _borderThickness = value;
    UpdateLook();
}
void Border::CornerRadius(platform::xaml::CornerRadius value) {
    _cornerRadius = value;
    UpdateLook();
}
void Border::Padding(Thickness value) {
    _padding = value;
    UpdateLook();
}

void Border::UpdateLook() {
    auto surface = static_cast<SurfaceWidget*>(Widget());
    if (!surface) {
        return;
    }
    surface->SetBackground(_background);
    // The outline has a single width, taken from Left, and the corners a single radius, taken from
    // TopLeft.
    surface->SetOutline(_borderBrush, _borderThickness.Left);
    surface->SetCornerRadius(_cornerRadius.TopLeft);
    if (auto layout = static_cast<ElementLayout*>(surface->layout())) {
        // Padding and outline add up side by side: a Padding of 12 with a BorderThickness of 1
        // insets the child by 13.
        layout->SetPadding({_padding.Left + _borderThickness.Left, _padding.Top + _borderThickness.Top,
                            _padding.Right + _borderThickness.Right,
                            _padding.Bottom + _borderThickness.Bottom});
    }
}

std::vector<std::shared_ptr<FrameworkElement>> Border::LogicalChildren() const {
    if (auto element = std::dynamic_pointer_cast<FrameworkElement>(_child)) {
        return {element};
    }
    return {};
}

namespace {

using markup::AttributeValue;

const markup::ElementRegistration<Border> registration("Border", [](auto& type) {
    type.Inherits("FrameworkElement");
    type.Attribute("Background", [](Border& e, const AttributeValue& v) { e.Background(v.AsColor()); });
    type.Attribute("BorderBrush", [](Border& e, const AttributeValue& v) { e.BorderBrush(v.AsColor()); });
    type.Attribute("BorderThickness",
                   [](Border& e, const AttributeValue& v) { e.BorderThickness(v.AsThickness()); });
    type.Attribute("CornerRadius",
                   [](Border& e, const AttributeValue& v) { e.CornerRadius(v.AsCornerRadius()); });
    type.Attribute("Padding", [](Border& e, const AttributeValue& v) { e.Padding(v.AsThickness()); });
    type.Children([](Border& e, std::shared_ptr<FrameworkElement> child) { e.Child(std::move(child)); },
                  true);
});

} // namespace

} // namespace platform::xaml
