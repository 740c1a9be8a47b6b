// An element that owns one Qt widget. The element deletes its widget when it goes; the widget may also go
// first (its Qt parent deleted it), so every use goes through the QPointer and tolerates null.
#pragma once

#include "platform/xaml/DependencyObject.h"
#include "platform/xaml/Event.h"
#include "platform/xaml/RoutedEventArgs.h"
#include "platform/xaml/Types.h"

#include <QPointer>
#include <QWidget>

#include <any>
#include <map>
#include <string>

namespace platform::xaml {

class UIElement : public DependencyObject {
public:
    // Takes ownership of widget (which must have no parent yet, or a parent that outlives the element).
    explicit UIElement(QWidget* widget);
    ~UIElement() override;

    // The widget, or null once Qt has deleted it.
    QWidget* Widget() const { return _widget.data(); }

    platform::xaml::Visibility Visibility() const { return _visibility; }
    void Visibility(platform::xaml::Visibility value);

    // A mouse click or touch tap (press and release close together), bubbling from the element under the
    // pointer to its parents until a handler claims it.
    Event<TappedRoutedEventArgs> Tapped;
    Event<DoubleTappedRoutedEventArgs> DoubleTapped;
    // A key pressed while the element (or its widget) has focus; a claimed key does not reach the widget.
    Event<KeyRoutedEventArgs> KeyDown;

    // Values that a panel attaches to its children in markup ("Grid.Row"), by their full name.
    void SetAttachedValue(const std::string& name, std::any value);
    const std::any* GetAttachedValue(const std::string& name) const;

    // Called by a panel after it made the widget its child, to show or hide it as Visibility says (showing a
    // widget without a parent would make it a window of its own).
    void ApplyVisibility();

private:
    void InstallInputFilter();
    QPointer<QWidget> _widget;
    QPointer<QObject> _inputFilter;
    platform::xaml::Visibility _visibility = platform::xaml::Visibility::Visible;
    std::map<std::string, std::any> _attached;
};

} // namespace platform::xaml
