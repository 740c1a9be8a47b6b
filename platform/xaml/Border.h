// One child with a background, rounded corners, an outline and padding.
#pragma once

#include "platform/xaml/Control.h"

namespace platform::xaml {

// Keeps its own copy of the look values and passes them on to the widget, so the getters answer
// from the fields without asking Qt. An empty optional means that no background or border brush is
// set.
class Border : public FrameworkElement {
public:
    Border();
    ~Border() override;
    std::shared_ptr<UIElement> Child() const { return _child; }
    void Child(std::shared_ptr<UIElement> value);
    std::optional<QColor> Background() const { return _background; }
    void Background(std::optional<QColor> value);
    std::optional<QColor> BorderBrush() const { return _borderBrush; }
    void BorderBrush(std::optional<QColor> value);
    Thickness BorderThickness() const { return _borderThickness; }
    void BorderThickness(Thickness value);
    platform::xaml::CornerRadius CornerRadius() const { return _cornerRadius; }
    void CornerRadius(platform::xaml::CornerRadius value);
    Thickness Padding() const { return _padding; }
    void Padding(Thickness value);

    std::vector<std::shared_ptr<FrameworkElement>> LogicalChildren() const override;

private:
    void UpdateLook();
    // Held as a UIElement, but only a FrameworkElement is reported by LogicalChildren and detached
    // by the destructor.
    std::shared_ptr<UIElement> _child;
    std::optional<QColor> _background, _borderBrush;
    Thickness _borderThickness, _padding;
    platform::xaml::CornerRadius _cornerRadius;
};

} // namespace platform::xaml
