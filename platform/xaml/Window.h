// The application's one top-level window, titled "Pellumar", in the dark theme and kept within its
// screen, with a thin strip along its top edge that holds the back button. The button shows while the
// window's content is a Frame that can go back, and raises a back request of the SystemNavigationManager.
#pragma once

#include "platform/xaml/Event.h"

#include <memory>

class QWidget;
class QPushButton;

namespace platform::xaml {

class UIElement;

class Window {
public:
    // Made on first use (a QApplication must exist).
    static Window& Current();

    std::shared_ptr<UIElement> Content() const { return _content; }
    // Replaces what the window shows.
    void Content(std::shared_ptr<UIElement> value);

    // Shows the window and brings it to the front.
    void Activate();

    QWidget* Widget() const;
    // The area below the title strip where the content and in-window dialogs live.
    QWidget* ContentArea() const;
    QPushButton* BackButton() const;

    // Updates the back button after a navigation of the content frame (the frame calls it).
    void UpdateBackButton();

    ~Window();

private:
    Window();
    struct Parts;
    std::unique_ptr<Parts> _parts;
    std::shared_ptr<UIElement> _content;
    EventRevoker _navigatedRevoker;
};

} // namespace platform::xaml
