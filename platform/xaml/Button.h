// A push button; its content is a text (shown as the label) or an element.
#pragma once

#include "platform/xaml/Control.h"

#include <any>

class QPushButton;

namespace platform::xaml {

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
