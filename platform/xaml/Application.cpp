/*
 * Carries the application from launch to shutdown: Start makes a QApplication if needed, launches
 * the current application, runs the loop and then suspends. Deferrals share one heap counter with
 * their operation, and Suspend keeps processing events while it is above zero. The current
 * application is a plain pointer set by the constructor; ownership sits apart in HeldApplication.
 */
#include "platform/xaml/Application.h"

#include "platform/uri/Uri.h"
#include "platform/xaml/Window.h"
#include "platform/xaml/markup/MarkupLoader.h"

#include <QApplication>
#include <QElapsedTimer>

#include <memory>
#include <vector>

namespace platform::xaml {

namespace {

Application* currentApplication = nullptr;
std::shared_ptr<Application>& HeldApplication() {
    static std::shared_ptr<Application> held;
    return held;
}

constexpr int SuspensionGraceMilliseconds = 5000;

} // namespace

void SuspendingDeferral::Complete() {
    // A moved-from deferral has a null counter, so completing it does nothing.
    if (!_completed && _outstanding) {
        _completed = true;
        --*_outstanding;
    }
}

SuspendingDeferral SuspendingOperation::GetDeferral() {
    // Shared ownership keeps the counter alive for a deferral completed after Suspend has given up
    // and its args are gone.
    ++*_outstanding;
    return SuspendingDeferral(_outstanding);
}

Application::Application() {
    currentApplication = this;
}

Application::~Application() {
    // When a newer application replaces the held one, the older is destroyed last and must not
    // clear the newer's pointer.
    if (currentApplication == this) {
        currentApplication = nullptr;
    }
}

Application* Application::Current() {
    return currentApplication;
}

void Application::Hold(std::shared_ptr<Application> app) {
    HeldApplication() = std::move(app);
}

void Application::OnLaunched(LaunchActivatedEventArgs&) {}

void Application::Launch(const LaunchActivatedEventArgs& args) {
    LaunchActivatedEventArgs copy = args;
    OnLaunched(copy);
}

void Application::Suspend() {
    SuspendingEventArgs args;
    Suspending.Raise(std::any(this), args);
    auto& operation = args.SuspendingOperation();
    // A deferral taken and completed inside its handler moves the count from 0 to 1 and back, so
    // nothing is waited for.
    if (operation.OutstandingDeferrals() == 0 || !QCoreApplication::instance()) {
        return;
    }
    // A handler that took a deferral may finish its work asynchronously; give it a few seconds.
    QElapsedTimer clock;
    clock.start();
    while (operation.OutstandingDeferrals() > 0 && clock.elapsed() < SuspensionGraceMilliseconds) {
        // The deadline is checked only between these calls, so one slow event handler can overrun
        // it.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
}

int Application::Start(int& argc, char** argv, const ApplicationInitializationCallback& callback) {
    // The launch's arguments are the program's own, before Qt takes out the ones it understands.
    std::string arguments;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            arguments += ' ';
        }
        arguments += argv[i];
    }
    // Stays empty if a Qt application already exists; otherwise it is destroyed on return, after
    // the window's content.
    std::unique_ptr<QApplication> ownApplication;
    if (!QCoreApplication::instance()) {
        ownApplication = std::make_unique<QApplication>(argc, argv);
    }
    QApplication::setApplicationName("Pellumar");

    ApplicationInitializationCallbackParams params;
    if (callback) {
        callback(params);
    }
    if (auto app = Current()) {
        app->Launch(LaunchActivatedEventArgs(arguments, false));
    }
    int code = QApplication::exec();
    if (auto app = Current()) {
        app->Suspend();
    }
    // Pages and their widgets go while Qt is still there.
    Window::Current().Content(nullptr);
    return code;
}

void Application::LoadComponent(DependencyObject* component, const platform::uri::Uri& resourceLocator,
                                ComponentResourceLocation location) {
    (void)location; // both locations are the application's own resources here
    auto& address = resourceLocator.OriginalString();
    auto text = markup::ReadApplicationResource(address);
    auto slash = address.find_last_of('/');
    auto file = slash == std::string::npos ? address : address.substr(slash + 1);
    markup::LoadMarkupInto(component, text, file);
}

} // namespace platform::xaml
