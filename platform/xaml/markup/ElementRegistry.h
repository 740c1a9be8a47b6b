// The markup loader's extension interface. Each element kind registers, from its own .cpp through a static
// ElementRegistration, a factory and the attributes (plain and bindable), property elements
// ("GridView.ItemTemplate") and content that markup may give it. The LoadContext checks every element,
// attribute and value of a parsed tree against this registry.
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
//
// Registrations run at static initialisation; the registry is read-only once the program is running and
// used from the UI thread only.
#pragma once

#include "platform/xaml/FrameworkElement.h"
#include "platform/xaml/markup/AttributeValue.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace platform::xaml::markup {

class LoadContext;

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

    // Walks type and then its bases, nearest first, and gives the first non-null answer of lookup (which
    // takes an ElementType and returns a pointer); null when no kind on the way answers.
    template <class Lookup> auto FirstInBases(const ElementType& type, Lookup lookup) const {
        for (auto current = &type; current; current = Base(*current)) {
            if (auto found = lookup(*current)) {
                return found;
            }
        }
        return decltype(lookup(type)){};
    }

private:
    const ElementType* Base(const ElementType& type) const;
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

} // namespace platform::xaml::markup
