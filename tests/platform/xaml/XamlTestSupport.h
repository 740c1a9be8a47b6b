// Fixtures shared by the XAML layer's tests: an application that answers type information for the test
// types, and a page that records its markup connections.
#pragma once

#include "platform/xaml/Xaml.h"

#include <QCoreApplication>
#include <QLayout>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace Pellumar::Tests {

// An application whose provider knows what the test registers.
class TestApplication : public platform::xaml::Application, public platform::xaml::IXamlMetadataProvider {
public:
    void Register(std::type_index type, std::shared_ptr<platform::xaml::IXamlType> xamlType) {
        _byType[type] = xamlType;
        _byName[xamlType->FullName()] = xamlType;
    }
    std::shared_ptr<platform::xaml::IXamlType> GetXamlType(std::type_index type) override {
        auto it = _byType.find(type);
        return it == _byType.end() ? nullptr : it->second;
    }
    std::shared_ptr<platform::xaml::IXamlType> GetXamlType(std::string_view fullName) override {
        auto it = _byName.find(std::string(fullName));
        return it == _byName.end() ? nullptr : it->second;
    }
    std::vector<platform::xaml::XmlnsDefinition> GetXmlnsDefinitions() override { return {}; }

    std::function<void(platform::xaml::LaunchActivatedEventArgs&)> Launched;

protected:
    void OnLaunched(platform::xaml::LaunchActivatedEventArgs& e) override {
        if (Launched) {
            Launched(e);
        }
    }

private:
    std::map<std::type_index, std::shared_ptr<platform::xaml::IXamlType>> _byType;
    std::map<std::string, std::shared_ptr<platform::xaml::IXamlType>> _byName;
};

// A page that keeps every Connect call (id and the element's kind test as an Image, a Grid, ...).
class RecordingPage : public platform::xaml::Page, public platform::xaml::IComponentConnector {
public:
    struct Connection {
        int Id;
        std::shared_ptr<platform::xaml::FrameworkElement> Element;
    };
    std::vector<Connection> Connections;
    void Connect(int connectionId, const std::any& target) override {
        Connections.push_back({connectionId, platform::xaml::As<platform::xaml::FrameworkElement>(target)});
    }
    void Load(std::string_view markup, const std::string& file = "Test.xaml") {
        platform::xaml::markup::LoadMarkupInto(this, markup, file);
    }
};

// Markup of a page around the given content.
inline std::string PageMarkup(const std::string& content) {
    return R"(<Page xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation"
      xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml">
)" + content +
           "\n</Page>";
}

// Runs posted work (the frame's Loaded, deferred deletions).
inline void DrainEvents() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, 0);
        QCoreApplication::processEvents();
    }
}

// A page of the given content, laid out in a real top-level widget of a fixed size and shown.
inline std::shared_ptr<RecordingPage> ShowPage(const std::string& content, QSize size = {400, 300}) {
    auto page = std::make_shared<RecordingPage>();
    page->Load(PageMarkup(content));
    page->Widget()->resize(size);
    page->Widget()->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page->Widget()));
    page->Widget()->layout()->activate();
    return page;
}

// The element the page was given for a connection id, as T; null when there is none of that kind.
template <class T> std::shared_ptr<T> ConnectedAs(const RecordingPage& page, int id) {
    for (auto& c : page.Connections) {
        if (c.Id == id) {
            return std::dynamic_pointer_cast<T>(c.Element);
        }
    }
    return nullptr;
}

} // namespace Pellumar::Tests
