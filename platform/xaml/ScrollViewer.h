// Scrolls one content element vertically (and horizontally when enabled); the content gets the viewport's
// width.
#pragma once

#include "platform/xaml/Control.h"

namespace platform::xaml {

// Pairs one shared content element with a scroll bar setting for each direction, which the setters
// store and pass to the scrolling widget.
enum class ScrollBarVisibility { Disabled, Auto, Hidden, Visible };

class ScrollViewer : public Control {
public:
    ScrollViewer();
    ~ScrollViewer() override;
    std::shared_ptr<UIElement> Content() const { return _content; }
    void Content(std::shared_ptr<UIElement> value);
    ScrollBarVisibility VerticalScrollBarVisibility() const { return _vertical; }
    void VerticalScrollBarVisibility(ScrollBarVisibility value);
    ScrollBarVisibility HorizontalScrollBarVisibility() const { return _horizontal; }
    void HorizontalScrollBarVisibility(ScrollBarVisibility value);

    std::vector<std::shared_ptr<FrameworkElement>> LogicalChildren() const override;

private:
    std::shared_ptr<UIElement> _content;
    // The constructor does not push these defaults to the widget. They agree with it because Qt
    // starts with bars as needed and the widget's own constructor turns the horizontal bar off.
    ScrollBarVisibility _vertical = ScrollBarVisibility::Auto;
    ScrollBarVisibility _horizontal = ScrollBarVisibility::Disabled;
};

} // namespace platform::xaml
