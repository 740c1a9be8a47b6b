/*
 * Keeps one process-wide manager whose RequestBack raises BackRequested, then returns the flag its
 * handlers left in the arguments.
 */
#include "platform/xaml/SystemNavigationManager.h"

namespace platform::xaml {

SystemNavigationManager& SystemNavigationManager::GetForCurrentView() {
    static SystemNavigationManager manager;
    return manager;
}

bool SystemNavigationManager::RequestBack() {
    BackRequestedEventArgs args;
    BackRequested.Raise(std::any(this), args);
    return args.Handled();
}

} // namespace platform::xaml
