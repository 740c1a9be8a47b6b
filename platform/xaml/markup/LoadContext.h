// The state of one load (of a page's markup, or of one instance of an item template): builds elements from
// parsed nodes through the ElementRegistry, checks every attribute, property element, child and text
// against it, installs "{Binding Member}" bindings, resolves "{ThemeResource Name}" from the Theme, and
// records the connected elements for Connect. Used on the UI thread; the connector is not owned.
#pragma once

#include "platform/xaml/FrameworkElement.h"
#include "platform/xaml/markup/ElementRegistry.h"
#include "platform/xaml/markup/XamlNode.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::xaml {
class IComponentConnector;
} // namespace platform::xaml

namespace platform::xaml::markup {

class LoadContext {
public:
    LoadContext(std::string file, IComponentConnector* connector)
        : _file(std::move(file)), _connector(connector) {}
    const std::string& File() const { return _file; }
    IComponentConnector* Connector() const { return _connector; }

    [[noreturn]] void Fail(const SourcePosition& position, const std::string& message) const;

    // Builds the element of node with its attributes, property elements and children, recording its
    // connection (if any) and bindings.
    std::shared_ptr<FrameworkElement> Build(const XamlNode& node);
    // Applies node's attributes, property elements and children to an existing element of kind type (the
    // component for the root of a page's markup).
    void Apply(const XamlNode& node, const ElementType& type, FrameworkElement& element);

    // Calls the connector's Connect for each connected element built so far, in document order.
    void ConnectAll();
    const std::vector<std::pair<int, std::shared_ptr<DependencyObject>>>& Connections() const {
        return _connections;
    }
    // Without evaluation of bindings and connections: used to check a template's markup at load.
    void CheckOnly(bool value) { _checkOnly = value; }

private:
    // The steps of Apply, in the order markup is applied.
    void ApplyAttribute(const XamlNode& node, const ElementType& type, const XamlAttribute& attribute,
                        FrameworkElement& element);
    void ApplyAttachedAttribute(const XamlNode& node, const XamlAttribute& attribute,
                                FrameworkElement& element);
    void ApplyMarkupExtension(const XamlNode& node, const XamlAttribute& attribute,
                              const AttributeEntry& entry, FrameworkElement& element);
    void ApplyPropertyElement(const XamlNode& node, const ElementType& type,
                              const XamlPropertyElement& property, FrameworkElement& element);
    void AddChildren(const XamlNode& node, const ElementType& type, FrameworkElement& element);
    void SetTextContent(const XamlNode& node, const ElementType& type, FrameworkElement& element);

    std::string _file;
    IComponentConnector* _connector;
    std::vector<std::pair<int, std::shared_ptr<DependencyObject>>> _connections;
    bool _checkOnly = false;
};

} // namespace platform::xaml::markup
