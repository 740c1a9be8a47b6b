// Controls (elements with their own look and input) and UserControl, an element whose look is one content
// element given in markup or code.
#pragma once

#include "platform/xaml/FrameworkElement.h"

#include <QColor>

#include <optional>

namespace platform::xaml {

namespace detail {
// Draws a focus ring just inside the edge of `widget`, rounded by `cornerRadius`, while the widget has the
// keyboard focus and the focus did not come from a mouse click (a key pressed on it shows the ring again).
// The ring is a child widget of `widget` that ignores the mouse and keeps itself on top of its siblings;
// it lives as long as `widget`. UI thread only.
void AddFocusRing(QWidget* widget, double cornerRadius);
} // namespace detail

class Control : public FrameworkElement {
public:
    explicit Control(QWidget* widget);

    bool IsEnabled() const;
    void IsEnabled(bool value);
    // Colours in the window's theme unless set (markup: "#RRGGBB", "#AARRGGBB" or a colour name).
    std::optional<QColor> Foreground() const { return _foreground; }
    virtual void Foreground(std::optional<QColor> value);
    std::optional<QColor> Background() const { return _background; }
    virtual void Background(std::optional<QColor> value);
    Thickness Padding() const { return _padding; }
    virtual void Padding(Thickness value);

private:
    std::optional<QColor> _foreground, _background;
    Thickness _padding;
};

// Hosts one content element, stretched over the control's area inside its padding.
class UserControl : public Control {
public:
    UserControl();
    explicit UserControl(QWidget* widget);
    ~UserControl() override;

    std::shared_ptr<UIElement> Content() const { return _content; }
    void Content(std::shared_ptr<UIElement> value);
    void Padding(Thickness value) override;
    void Background(std::optional<QColor> value) override;

    std::vector<std::shared_ptr<FrameworkElement>> LogicalChildren() const override;

private:
    std::shared_ptr<UIElement> _content;
};

} // namespace platform::xaml
