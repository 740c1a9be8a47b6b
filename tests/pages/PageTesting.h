#pragma once
// What the catalogue page's and the application's tests share: the program's own application object, a
// walk of the element tree by name, a window with a root frame, the loopback site's list answers, and the
// error dialog as the window shows it.

#include "app/App.h"
#include "models/Movie.h"
#include "platform/uri/Uri.h"
#include "platform/xaml/Application.h"
#include "platform/xaml/Frame.h"
#include "platform/xaml/FrameworkElement.h"
#include "platform/xaml/Window.h"
#include "services/Config.h"
#include "tests/support/EventLoop.h"
#include "tests/support/HttpsTestServer.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Pellumar::Tests {

// The program's App, current for the rest of the process.
inline void UseProgramApp() {
    static const auto app = platform::xaml::Application::Create<Pellumar::App>();
    (void)app;
}

// The first element of kind T named name in the tree under root (root included), or null.
template <class T>
std::shared_ptr<T> FindByName(const std::shared_ptr<platform::xaml::FrameworkElement>& root,
                              const std::string& name) {
    if (!root) {
        return nullptr;
    }
    if (root->Name() == name) {
        if (auto found = std::dynamic_pointer_cast<T>(root)) {
            return found;
        }
    }
    for (auto& child : root->LogicalChildren()) {
        if (auto found = FindByName<T>(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// A list answer whose "films" are the given ids, in that order.
inline std::string FilmsBody(const std::vector<std::string>& ids) {
    auto films = nlohmann::ordered_json::array();
    for (auto& id : ids) {
        films.push_back({{"id", id}, {"title", "Film " + id}, {"year", "2001"}});
    }
    return nlohmann::ordered_json{{"films", films}}.dump();
}

// The requests of the list endpoint (the card pictures go to the same server).
inline std::vector<ReceivedRequest> ListRequests(const HttpsTestServer& server) {
    std::vector<ReceivedRequest> list;
    for (auto& request : server.Requests()) {
        if (request.Path == "/api/index.php") {
            list.push_back(request);
        }
    }
    return list;
}

// The error dialog while the window shows it.
struct OpenDialog {
    QWidget* Overlay = nullptr;
    std::string Title() const { return Text("ContentDialogTitle"); }
    std::string Content() const { return Text("ContentDialogContent"); }
    std::string PrimaryButton() const {
        auto button = Overlay->findChild<QAbstractButton*>("ContentDialogPrimaryButton");
        return button ? button->text().toStdString() : std::string();
    }
    void ClickPrimary() const {
        if (auto button = Overlay->findChild<QAbstractButton*>("ContentDialogPrimaryButton")) {
            button->click();
        }
    }

private:
    std::string Text(const char* objectName) const {
        auto label = Overlay->findChild<QLabel*>(objectName);
        return label ? label->text().toStdString() : std::string();
    }
};

// The dialogs open in the window now (visible ones only).
inline std::vector<OpenDialog> OpenDialogs() {
    std::vector<OpenDialog> open;
    for (auto widget : platform::xaml::Window::Current().Widget()->findChildren<QWidget*>("ContentDialog")) {
        if (widget->isVisible()) {
            open.push_back({widget});
        }
    }
    return open;
}

// Routes the site's host to server and shows a new, empty frame in the window, at a fixed size.
inline std::shared_ptr<platform::xaml::Frame> ShowFrameInWindow(HttpsTestServer& server) {
    platform::uri::Uri base{std::string(Pellumar::Config::ApiBaseUrl)};
    server.RouteHere(base.Host(), base.Port());
    auto frame = std::make_shared<platform::xaml::Frame>();
    auto& window = platform::xaml::Window::Current();
    window.Content(frame);
    window.Widget()->resize(1280, 800);
    window.Activate();
    return frame;
}

// Lets an operation still showing a message finish before the next test opens its own, then empties the
// window.
inline void CloseDialogsAndClearWindow() {
    for (auto& dialog : OpenDialogs()) {
        dialog.ClickPrimary();
    }
    RunUntil([] { return OpenDialogs().empty(); });
    platform::xaml::Window::Current().Content(nullptr);
}

} // namespace Pellumar::Tests
