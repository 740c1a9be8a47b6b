/*
 * Passes a control's common settings on to its Qt widget and lets a UserControl host one content
 * element. Colours and padding are stored in the control and applied if it has a widget, while the
 * enabled state lives in the widget alone. UserControl sends padding to its ElementLayout and
 * background to its SurfaceWidget where it has one.
 */
#include "platform/xaml/Control.h"

#include "platform/xaml/ElementLayout.h"

namespace platform::xaml {

Control::Control(QWidget* widget) : FrameworkElement(widget) {}

bool Control::IsEnabled() const {
    auto widget = Widget();
    return widget ? widget->isEnabled() : false;
}

void Control::IsEnabled(bool value) {
    if (auto widget = Widget()) {
        widget->setEnabled(value);
    }
}

void Control::Foreground(std::optional<QColor> value) {
    _foreground = value;
    if (auto widget = Widget(); widget && value) {
        auto palette = widget->palette();
        // Labels, input fields and buttons take their text colour from different palette roles, so
        // all three are set.
        palette.setColor(QPalette::WindowText, *value);
        palette.setColor(QPalette::Text, *value);
        palette.setColor(QPalette::ButtonText, *value);
        widget->setPalette(palette);
    }
}

void Control::Background(std::optional<QColor> value) {
    _background = value;
    if (auto widget = Widget(); widget && value) {
        auto palette = widget->palette();
        palette.setColor(QPalette::Window, *value);
        palette.setColor(QPalette::Base, *value);
        palette.setColor(QPalette::Button, *value);
        widget->setPalette(palette);
        // Without this, a plain child widget does not paint its Window colour.
        widget->setAutoFillBackground(true);
    }
}

void Control::Padding(Thickness value) {
    _padding = value;
    if (auto widget = Widget()) {
        // The casts drop fractions: a side of 7.9 becomes 7.
        widget->setContentsMargins(static_cast<int>(value.Left), static_cast<int>(value.Top),
                                   static_cast<int>(value.Right), static_cast<int>(value.Bottom));
    }
}

UserControl::UserControl() : UserControl(new SurfaceWidget) {}

UserControl::UserControl(QWidget* widget) : Control(widget) {
    auto layout = new ElementLayout(widget);
    layout->SetMode(ElementLayout::Mode::Grid);
}

UserControl::~UserControl() {
    if (auto content = std::dynamic_pointer_cast<FrameworkElement>(_content)) {
        content->Detach();
    }
}

void UserControl::Content(std::shared_ptr<UIElement> value) {
    ReplaceOnlyChild(*this, _content, std::move(value));
}

void UserControl::Padding(Thickness value) {
    // The widget's own margins are reset to zero because the layout applies the padding; otherwise
    // it would count twice.
    Control::Padding({});
    if (auto widget = Widget(); widget && widget->layout()) {
        // The cast relies on the constructor having installed an ElementLayout; a derived class
        // must not replace it with another kind.
        static_cast<ElementLayout*>(widget->layout())->SetPadding(value);
    }
}

void UserControl::Background(std::optional<QColor> value) {
    if (auto surface = dynamic_cast<SurfaceWidget*>(Widget())) {
        surface->SetBackground(value);
        return;
    }
    Control::Background(value);
}

std::vector<std::shared_ptr<FrameworkElement>> UserControl::LogicalChildren() const {
    if (auto element = std::dynamic_pointer_cast<FrameworkElement>(_content)) {
        return {element};
    }
    return {};
}

} // namespace platform::xaml
