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
#include <string>
#include <typeindex>
#include <vector>

namespace xaml_test {

namespace x = platform::xaml;

// An application whose provider knows what the test registers.
class TestApplication : public x::Application, public x::IXamlMetadataProvider {
public:
    void Register(std::type_index type, std::shared_ptr<x::IXamlType> xamlType) {
        _byType[type] = xamlType;
        _byName[xamlType->FullName()] = xamlType;
    }
    std::shared_ptr<x::IXamlType> GetXamlType(std::type_index type) override {
        auto it = _byType.find(type);
        return it == _byType.end() ? nullptr : it->second;
    }
    std::shared_ptr<x::IXamlType> GetXamlType(std::string_view fullName) override {
        auto it = _byName.find(std::string(fullName));
        return it == _byName.end() ? nullptr : it->second;
    }
    std::vector<x::XmlnsDefinition> GetXmlnsDefinitions() override { return {}; }

    std::function<void(x::LaunchActivatedEventArgs&)> Launched;

protected:
    void OnLaunched(x::LaunchActivatedEventArgs& e) override {
        if (Launched) {
            Launched(e);
        }
    }

private:
    std::map<std::type_index, std::shared_ptr<x::IXamlType>> _byType;
    std::map<std::string, std::shared_ptr<x::IXamlType>> _byName;
};

// A page that keeps every Connect call (id and the element's kind test as an Image, a Grid, ...).
class RecordingPage : public x::Page, public x::IComponentConnector {
public:
    struct Connection {
        int Id;
        std::shared_ptr<x::FrameworkElement> Element;
    };
    std::vector<Connection> Connections;
    void Connect(int connectionId, const std::any& target) override {
        Connections.push_back({connectionId, x::As<x::FrameworkElement>(target)});
    }
    void Load(std::string_view markup, const std::string& file = "Test.xaml") {
        x::markup::LoadMarkupInto(this, markup, file);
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

} // namespace xaml_test
