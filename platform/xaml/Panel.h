// An element that lays out a list of child elements; Grid and StackPanel are panels.
#pragma once

#include "platform/xaml/FrameworkElement.h"

#include <QColor>

#include <optional>
#include <vector>

namespace platform::xaml {

class ElementLayout;

class Panel : public FrameworkElement {
public:
    Panel();
    ~Panel() override;

    const std::vector<std::shared_ptr<UIElement>>& Children() const { return _children; }
    void AppendChild(std::shared_ptr<UIElement> child);
    void InsertChild(std::size_t index, std::shared_ptr<UIElement> child);
    void RemoveChildAt(std::size_t index);

    std::optional<QColor> Background() const { return _background; }
    void Background(std::optional<QColor> value);
    Thickness Padding() const { return _padding; }
    void Padding(Thickness value);
    // Rounds the background's corners (the children are not clipped).
    platform::xaml::CornerRadius CornerRadius() const { return _cornerRadius; }
    void CornerRadius(platform::xaml::CornerRadius value);

    std::vector<std::shared_ptr<FrameworkElement>> LogicalChildren() const override;

protected:
    // Null once Qt has deleted the widget.
    ElementLayout* Layout() const;

private:
    void UpdateLook();
    std::vector<std::shared_ptr<UIElement>> _children;
    std::optional<QColor> _background;
    Thickness _padding;
    platform::xaml::CornerRadius _cornerRadius;
};

} // namespace platform::xaml
