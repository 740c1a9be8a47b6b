#include "app/App.h"

#include "app/XamlTypeInfoProvider.h"
#include "pages/MainPage.h"
#include "platform/xaml/Frame.h"
#include "platform/xaml/Window.h"

#include <exception>
#include <stdexcept>
#include <string>

namespace Pellumar {

using namespace platform::xaml;

App::App() {
    InitializeComponent();
    // Held for the life of the process, as is the application itself.
    Suspending.Add([this](const std::any& sender, SuspendingEventArgs& e) { OnSuspending(sender, e); });
}

App::~App() = default;

void App::InitializeComponent() {
    // The application has no markup of its own; the flag only records that this ran.
    if (!_contentLoaded) {
        _contentLoaded = true;
    }
}

void App::OnLaunched(LaunchActivatedEventArgs& e) {
    auto& window = Window::Current();
    auto rootFrame = std::dynamic_pointer_cast<Frame>(window.Content());
    if (!rootFrame) {
        rootFrame = std::make_shared<Frame>();
        // The frame lives as long as the window shows it, and the application outlives both.
        rootFrame->NavigationFailed.Add([this](const std::any& sender, NavigationFailedEventArgs& args) {
            OnNavigationFailed(sender, args);
        });
        window.Content(rootFrame);
    }

    if (e.PrelaunchActivated()) {
        return;
    }
    if (!rootFrame->Content()) {
        rootFrame->Navigate(typeid(MainPage), std::any(e.Arguments()));
    }
    window.Activate();
}

void App::OnSuspending(const std::any&, SuspendingEventArgs& e) {
    // Nothing is kept between runs, so there is nothing to save before the deferral is released.
    auto deferral = e.SuspendingOperation().GetDeferral();
    deferral.Complete();
}

void App::OnNavigationFailed(const std::any&, NavigationFailedEventArgs& e) {
    std::string message = "Failed to load Page " + e.SourcePageType().Name;
    auto cause = e.Exception();
    if (!cause) {
        throw std::runtime_error(message);
    }
    // The navigation's own error travels inside ours (std::rethrow_if_nested gives it back).
    try {
        std::rethrow_exception(cause);
    } catch (...) {
        std::throw_with_nested(std::runtime_error(message));
    }
}

XamlTypeInfoProvider& App::Provider() {
    if (!_provider) {
        _provider = std::make_unique<XamlTypeInfoProvider>();
    }
    return *_provider;
}

std::shared_ptr<IXamlType> App::GetXamlType(std::type_index type) {
    return Provider().GetXamlType(type);
}

std::shared_ptr<IXamlType> App::GetXamlType(std::string_view fullName) {
    return Provider().GetXamlType(fullName);
}

std::vector<XmlnsDefinition> App::GetXmlnsDefinitions() {
    return {};
}

} // namespace Pellumar
