// The application object and its start: one Application per process is the current one from its
// construction on; Start runs the event loop and delivers the launch and the suspension to it.
#pragma once

#include "platform/xaml/Event.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::uri {
class Uri;
}

namespace platform::xaml {

class DependencyObject;

class LaunchActivatedEventArgs {
public:
    LaunchActivatedEventArgs(std::string arguments, bool prelaunchActivated)
        : _arguments(std::move(arguments)), _prelaunchActivated(prelaunchActivated) {}
    // The command-line arguments after the program's name, joined with single blanks ("" for none).
    const std::string& Arguments() const { return _arguments; }
    bool PrelaunchActivated() const { return _prelaunchActivated; }

private:
    std::string _arguments;
    bool _prelaunchActivated;
};

class SuspendingDeferral {
public:
    explicit SuspendingDeferral(std::shared_ptr<int> outstanding) : _outstanding(std::move(outstanding)) {}
    // Tells the platform that the application is ready to be suspended. Only the first call counts.
    void Complete();

private:
    std::shared_ptr<int> _outstanding;
    bool _completed = false;
};

class SuspendingOperation {
public:
    SuspendingOperation() : _outstanding(std::make_shared<int>(0)) {}
    // Each deferral holds the suspension (the end of the process) until it is completed, up to a few seconds.
    SuspendingDeferral GetDeferral();
    int OutstandingDeferrals() const { return *_outstanding; }

private:
    std::shared_ptr<int> _outstanding;
};

class SuspendingEventArgs {
public:
    platform::xaml::SuspendingOperation& SuspendingOperation() { return _operation; }

private:
    platform::xaml::SuspendingOperation _operation;
};

struct ApplicationInitializationCallbackParams {};
using ApplicationInitializationCallback = std::function<void(ApplicationInitializationCallbackParams&)>;

// Where LoadComponent finds the markup: the application's own resources, addressed "ms-appx:///Name.xaml"
// and built into the binary as the Qt resource ":/ms-appx/Name.xaml".
enum class ComponentResourceLocation { Application, Nested };

class Application {
public:
    // Makes this object the current application.
    Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    virtual ~Application();

    // The current application, or null.
    static Application* Current();

    // Creates the QApplication when there is none, calls callback once (it makes the application object with
    // Application::Create<App>()), delivers one launch to the current application's OnLaunched, runs the
    // event loop, and raises Suspending when the loop has ended. Returns the loop's exit code. A failure of
    // OnLaunched leaves Start.
    static int Start(int& argc, char** argv, const ApplicationInitializationCallback& callback);

    // Makes the application object and lets the platform hold it (as the current application) until the
    // process ends.
    template <class T, class... A> static std::shared_ptr<T> Create(A&&... args) {
        auto app = std::make_shared<T>(std::forward<A>(args)...);
        Hold(app);
        return app;
    }

    // Builds the element tree of the markup at resourceLocator ("ms-appx:///MainPage.xaml"), makes it the
    // content of component (a Page or UserControl; the root element's attributes apply to component itself),
    // then calls component's IComponentConnector::Connect once for each element with an x:ConnectionId, in
    // document order. Markup that cannot be read or that names an unknown element, attribute or value fails
    // with XamlParseException (file, line and column).
    static void LoadComponent(DependencyObject* component, const platform::uri::Uri& resourceLocator,
                              ComponentResourceLocation location = ComponentResourceLocation::Application);

    Event<SuspendingEventArgs> Suspending;

    // Delivered by Start; tests may also call it.
    void Launch(const LaunchActivatedEventArgs& args);
    // Raises Suspending and waits (running the event loop, up to a few seconds) until every deferral taken
    // by a handler is completed.
    void Suspend();

protected:
    virtual void OnLaunched(LaunchActivatedEventArgs& args);

private:
    static void Hold(std::shared_ptr<Application> app);
};

} // namespace platform::xaml
