// The back request of the current view: raised by Alt+Left, the mouse's back button, Backspace while no
// text box has the focus, and the window's back button. A request that no handler claims does nothing.
#pragma once

#include "platform/xaml/Event.h"

namespace platform::xaml {

class BackRequestedEventArgs {
public:
    bool Handled() const { return _handled; }
    void Handled(bool value) { _handled = value; }

private:
    bool _handled = false;
};

class SystemNavigationManager {
public:
    // One manager per process: every call gives the same object, so subscriptions made through one call
    // can be removed through another.
    static SystemNavigationManager& GetForCurrentView();

    Event<BackRequestedEventArgs> BackRequested;

    // Raises BackRequested as the input sources do; the result is whether a handler claimed it.
    bool RequestBack();

private:
    SystemNavigationManager() = default;
};

} // namespace platform::xaml
