// A one-line text input. KeyDown (inherited) reports each key with its virtual-key code before the box
// acts on it.
#pragma once

#include "platform/xaml/Control.h"

#include <string>

class QLineEdit;

namespace platform::xaml {

class TextChangedEventArgs : public RoutedEventArgs {};

class TextBox : public Control {
public:
    TextBox();
    std::string Text() const;
    void Text(std::string_view value);
    std::string PlaceholderText() const;
    void PlaceholderText(std::string_view value);
    Event<TextChangedEventArgs> TextChanged;

    QLineEdit* LineEdit() const;
};

} // namespace platform::xaml
