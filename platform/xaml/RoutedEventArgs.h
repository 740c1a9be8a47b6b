// Arguments of the input and element events.
#pragma once

#include <memory>
#include <string>

namespace platform::xaml {

class UIElement;

struct Point {
    double X = 0;
    double Y = 0;
};

// Key codes as the platform's virtual keys number them.
enum class VirtualKey : int {
    None = 0,
    Back = 8,
    Tab = 9,
    Enter = 13,
    Shift = 16,
    Control = 17,
    Menu = 18,
    Escape = 27,
    Space = 32,
    PageUp = 33,
    PageDown = 34,
    End = 35,
    Home = 36,
    Left = 37,
    Up = 38,
    Right = 39,
    Down = 40,
    Insert = 45,
    Delete = 46,
    Number0 = 48, // digits run 48 to 57
    A = 65,       // letters run 65 to 90
    F1 = 112,     // function keys run 112 to 123
};

class RoutedEventArgs {
public:
    virtual ~RoutedEventArgs() = default;
    // The element where the event began (for a bubbling event, possibly a child of the sender).
    std::shared_ptr<UIElement> OriginalSource() const { return _originalSource.lock(); }
    void OriginalSource(const std::shared_ptr<UIElement>& source) { _originalSource = source; }

private:
    std::weak_ptr<UIElement> _originalSource;
};

// An event that handlers can claim; a claimed input event stops bubbling to the parents.
class HandledRoutedEventArgs : public RoutedEventArgs {
public:
    bool Handled() const { return _handled; }
    void Handled(bool value) { _handled = value; }

private:
    bool _handled = false;
};

// A pointer event: the position is kept in screen coordinates and given relative to any element.
class PointerRoutedEventArgsBase : public HandledRoutedEventArgs {
public:
    // The point relative to the top-left corner of relativeTo (X to the right, Y down); null gives the
    // position relative to the window's content.
    Point GetPosition(const std::shared_ptr<UIElement>& relativeTo) const;
    void GlobalPosition(Point value) { _globalPosition = value; }
    Point GlobalPosition() const { return _globalPosition; }

private:
    Point _globalPosition;
};

class TappedRoutedEventArgs : public PointerRoutedEventArgsBase {};
class DoubleTappedRoutedEventArgs : public PointerRoutedEventArgsBase {};

class KeyRoutedEventArgs : public HandledRoutedEventArgs {
public:
    explicit KeyRoutedEventArgs(VirtualKey key = VirtualKey::None) : _key(key) {}
    VirtualKey Key() const { return _key; }

private:
    VirtualKey _key;
};

class ExceptionRoutedEventArgs : public RoutedEventArgs {
public:
    explicit ExceptionRoutedEventArgs(std::string message = {}) : _message(std::move(message)) {}
    const std::string& ErrorMessage() const { return _message; }

private:
    std::string _message;
};

} // namespace platform::xaml
