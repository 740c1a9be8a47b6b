// A push button; its content is a text (shown as the label) or an element.
#pragma once

#include "platform/xaml/Control.h"

#include <any>

class QPushButton;
class QString;

namespace platform::xaml {

namespace detail {
// The push button of every button here: Enter and Space click it while it has the focus, and it shows the
// focus ring that follows its rounded shape instead of the style's square focus box.
QPushButton* NewPushButton(const QString& text, QWidget* parent = nullptr);
} // namespace detail

class Button : public Control {
public:
    Button();
    ~Button() override;
    const std::any& Content() const { return _content; }
    // A text (std::string, optional or const char*) becomes the label; an element is shown inside.
    void Content(std::any value);
    Event<RoutedEventArgs> Click;

    QPushButton* PushButton() const;
    std::vector<std::shared_ptr<FrameworkElement>> LogicalChildren() const override;

private:
    std::any _content;
    std::shared_ptr<FrameworkElement> _contentElement;
};

} // namespace platform::xaml
