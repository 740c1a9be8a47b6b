// The markup loader's extension interface. Each element kind registers, from its own .cpp through a static
// ElementRegistration, a factory and the attributes (plain and bindable), property elements
// ("GridView.ItemTemplate") and content that markup may give it. The loader parses the XAML subset with
// QXmlStreamReader into XamlNode trees, checks every element, attribute and value against this registry, and
// reports the first problem as XamlParseException with file, line and column.
//
//     static const platform::xaml::markup::ElementRegistration<GridView> registration(
//         "GridView", [](auto& type) {
//             type.Inherits("Control");
//             type.Attribute("IsItemClickEnabled",
//                            [](GridView& e, const AttributeValue& v) { e.IsItemClickEnabled(v.AsBool()); });
//             type.PropertyElement("ItemTemplate", [](GridView& e, const PropertyContent& c, LoadContext&
//             ctx) {
//                 e.ItemTemplate(DataTemplate::FromMarkup(c.Single(ctx), ctx));
//             });
//         });
#pragma once

#include "platform/xaml/FrameworkElement.h"
#include "platform/xaml/Types.h"

#include <QColor>

#include <any>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::xaml {
class IComponentConnector;
class DataTemplate;
} // namespace platform::xaml

namespace platform::xaml::markup {

struct SourcePosition {
    std::string File; // the markup's file name ("MainPage.xaml")
    long long Line = 0;
    long long Column = 0;
};

// Markup that cannot be read or built: the message starts with "file:line:column: ".
class XamlParseException : public std::runtime_error {
public:
    XamlParseException(const SourcePosition& position, const std::string& message);
    const std::string& File() const { return _position.File; }
    long long Line() const { return _position.Line; }
    long long Column() const { return _position.Column; }

private:
    SourcePosition _position;
};

struct XamlAttribute {
    std::string Name; // as written: "Width", "Grid.Row"
    std::string Value;
    SourcePosition Position;
};

struct XamlNode;
using XamlNodePtr = std::shared_ptr<const XamlNode>;

struct XamlPropertyElement {
    std::string Name; // the member: "ItemTemplate" of "GridView.ItemTemplate"
    SourcePosition Position;
    std::vector<XamlNodePtr> Children;
};

// One parsed element, kept by DataTemplate for later instances.
struct XamlNode {
    std::string TypeName; // "Grid"
    SourcePosition Position;
    std::vector<XamlAttribute> Attributes; // without xmlns, x:Name, x:ConnectionId and ignorable ones
    std::optional<std::string> XName;
    std::optional<int> ConnectionId;
    std::vector<XamlNodePtr> Children;
    std::vector<XamlPropertyElement> PropertyElements;
    std::optional<std::string> Text; // text content, trimmed; absent when there is none
};

// An attribute's text with conversions; each conversion throws std::invalid_argument on a bad value, which
// the loader reports at the attribute's position.
class AttributeValue {
public:
    explicit AttributeValue(const XamlAttribute& attribute) : _attribute(attribute) {}
    const std::string& Text() const { return _attribute.Value; }
    const SourcePosition& Position() const { return _attribute.Position; }
    bool AsBool() const;                 // "True" / "False" (any case)
    int AsInt() const;                   // a decimal integer
    double AsDouble() const;             // a number; "Auto" gives Unset
    Thickness AsThickness() const;       // "4", "4,8" or "1,2,3,4"
    CornerRadius AsCornerRadius() const; // "4" or "1,2,3,4"
    GridLength AsGridLength() const;     // "Auto", "*", "2*", "120"
    QColor AsColor() const;              // "#RGB", "#RRGGBB", "#AARRGGBB" or a colour name
    template <class E> E AsEnum(std::initializer_list<std::pair<std::string_view, E>> names) const {
        for (auto& [name, value] : names) {
            if (name == _attribute.Value) {
                return value;
            }
        }
        throw std::invalid_argument(EnumError(names.size()));
    }

private:
    std::string EnumError(std::size_t) const;
    const XamlAttribute& _attribute;
};

class LoadContext;

// The children of a property element.
class PropertyContent {
public:
    explicit PropertyContent(const XamlPropertyElement& element) : _element(element) {}
    const std::vector<XamlNodePtr>& Nodes() const { return _element.Children; }
    const SourcePosition& Position() const { return _element.Position; }
    // The one child node; fails (at the property element) when there is not exactly one.
    const XamlNodePtr& Single(LoadContext& context) const;

private:
    const XamlPropertyElement& _element;
};

using AttributeSetter = std::function<void(FrameworkElement&, const AttributeValue&)>;
// The target of a binding: receives the bound member's value (an empty any when it cannot be read).
using ValueSetter = std::function<void(FrameworkElement&, const std::any&)>;
using PropertyElementHandler = std::function<void(FrameworkElement&, const PropertyContent&, LoadContext&)>;
using ChildAdder = std::function<void(FrameworkElement&, std::shared_ptr<FrameworkElement>)>;
using TextContentSetter = std::function<void(FrameworkElement&, const std::string&)>;
// For attached properties ("Grid.Row"), set on any element.
using AttachedSetter = std::function<void(UIElement&, const AttributeValue&)>;

struct AttributeEntry {
    AttributeSetter Set;
    ValueSetter Bind; // null when the attribute cannot be bound
};

struct ElementType {
    std::string Name;
    std::function<std::shared_ptr<FrameworkElement>()> Factory; // null for abstract bases
    std::function<bool(const FrameworkElement&)> IsInstance;    // whether an element is of this kind
    std::string BaseName; // attributes not found here are looked up there
    std::map<std::string, AttributeEntry, std::less<>> Attributes;
    std::map<std::string, PropertyElementHandler, std::less<>> PropertyElements;
    ChildAdder AddChild;       // null: the element takes no child elements
    bool SingleChild = false;  // at most one child element
    TextContentSetter SetText; // null: the element takes no text content
};

class ElementRegistry {
public:
    static ElementRegistry& Instance();
    void Register(ElementType type);
    void RegisterAttached(std::string fullName, AttachedSetter setter);
    // Null when there is no such element kind.
    const ElementType* Find(std::string_view name) const;
    // The attribute as the element kind or one of its bases declares it; null when none does.
    const AttributeEntry* FindAttribute(const ElementType& type, std::string_view name) const;
    const PropertyElementHandler* FindPropertyElement(const ElementType& type, std::string_view name) const;
    const AttachedSetter* FindAttached(std::string_view fullName) const;

private:
    std::map<std::string, ElementType, std::less<>> _types;
    std::map<std::string, AttachedSetter, std::less<>> _attached;
};

// Typed helper for describing an element kind.
template <class T> class ElementTypeBuilder {
public:
    explicit ElementTypeBuilder(ElementType& type) : _type(type) {}
    void Inherits(std::string baseName) { _type.BaseName = std::move(baseName); }
    void Attribute(std::string name, std::function<void(T&, const AttributeValue&)> set) {
        _type.Attributes[std::move(name)] = {Wrap(std::move(set)), nullptr};
    }
    // An attribute that also takes "{Binding Member}": bind receives the member's value.
    void Bindable(std::string name, std::function<void(T&, const AttributeValue&)> set,
                  std::function<void(T&, const std::any&)> bind) {
        _type.Attributes[std::move(name)] = {
            Wrap(std::move(set)), [bind = std::move(bind)](FrameworkElement& e, const std::any& v) {
                bind(static_cast<T&>(e), v);
            }};
    }
    void PropertyElement(std::string name,
                         std::function<void(T&, const PropertyContent&, LoadContext&)> handle) {
        _type.PropertyElements[std::move(name)] =
            [handle = std::move(handle)](FrameworkElement& e, const PropertyContent& c, LoadContext& ctx) {
                handle(static_cast<T&>(e), c, ctx);
            };
    }
    // Child elements in markup; single: at most one.
    void Children(std::function<void(T&, std::shared_ptr<FrameworkElement>)> add, bool single = false) {
        _type.AddChild = [add = std::move(add)](FrameworkElement& e,
                                                std::shared_ptr<FrameworkElement> child) {
            add(static_cast<T&>(e), std::move(child));
        };
        _type.SingleChild = single;
    }
    void TextContent(std::function<void(T&, const std::string&)> set) {
        _type.SetText = [set = std::move(set)](FrameworkElement& e, const std::string& text) {
            set(static_cast<T&>(e), text);
        };
    }

private:
    static AttributeSetter Wrap(std::function<void(T&, const AttributeValue&)> set) {
        return [set = std::move(set)](FrameworkElement& e, const AttributeValue& v) {
            set(static_cast<T&>(e), v);
        };
    }
    ElementType& _type;
};

// Registers element kind T under name at static initialisation. T must be default-constructible through
// std::make_shared<T>() unless abstract is set.
template <class T> class ElementRegistration {
public:
    ElementRegistration(std::string name, const std::function<void(ElementTypeBuilder<T>&)>& describe,
                        bool abstract = false) {
        ElementType type;
        type.Name = name;
        type.IsInstance = [](const FrameworkElement& e) {
            if constexpr (std::is_same_v<T, FrameworkElement>) {
                return true;
            } else {
                return dynamic_cast<const T*>(&e) != nullptr;
            }
        };
        if (!abstract) {
            if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
                type.Factory = [] {
                    return std::static_pointer_cast<FrameworkElement>(std::make_shared<T>());
                };
            }
        }
        ElementTypeBuilder<T> builder(type);
        describe(builder);
        ElementRegistry::Instance().Register(std::move(type));
    }
};

// The state of one load (of a page's markup, or of one instance of a template).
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
    std::string _file;
    IComponentConnector* _connector;
    std::vector<std::pair<int, std::shared_ptr<DependencyObject>>> _connections;
    bool _checkOnly = false;
};

// Parses markup text (file names it in errors). Checks the XML and the namespaces, not the element kinds.
XamlNodePtr ParseMarkup(std::string_view text, const std::string& file);

// What LoadComponent does with markup text: builds the tree of root (whose kind must be that of component or
// one of its bases: "Page" for a page), makes the content element the component's Content, then connects.
void LoadMarkupInto(DependencyObject* component, std::string_view text, const std::string& file);

// Reads an application resource addressed "ms-appx:///Name.xaml" (Qt resource ":/ms-appx/Name.xaml").
// Throws XamlParseException when there is none.
std::string ReadApplicationResource(const std::string& address);

} // namespace platform::xaml::markup
