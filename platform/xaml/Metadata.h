// Type information as the markup loader and the frame ask for it: the application answers through
// IXamlMetadataProvider, for the page types (to create a page by type or by full name such as
// "Pellumar.MainPage") and for the kinds of objects read by member name (a binding's member in an item
// template, a chooser's display and value paths).
#pragma once

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace platform::xaml {

class IXamlMember {
public:
    virtual ~IXamlMember() = default;
    virtual std::string Name() const = 0;
    // The member's value on instance (an object of the type this member belongs to, as it travels:
    // e.g. std::shared_ptr<Record>). Text members give std::optional<std::string> or std::string.
    virtual std::any GetValue(const std::any& instance) const = 0;
};

class IXamlType {
public:
    virtual ~IXamlType() = default;
    // Namespace and name joined by a point: "Pellumar.MainPage".
    virtual std::string FullName() const = 0;
    virtual std::shared_ptr<IXamlType> BaseType() const = 0;
    // A new instance. For pages and elements the any holds std::shared_ptr<DependencyObject>. Fails (throws)
    // for a type that cannot be created, or with whatever its constructor raised.
    virtual std::any ActivateInstance() const = 0;
    // The member of that name (exact), or null when the type has none.
    virtual std::shared_ptr<IXamlMember> GetMember(std::string_view name) const = 0;
};

struct XmlnsDefinition {
    std::string XmlNamespace;
    std::string Namespace;
};

class IXamlMetadataProvider {
public:
    virtual ~IXamlMetadataProvider() = default;
    // By the C++ type: for a page its class (typeid(MainPage)); for an object read by member name the type
    // that the std::any holds (typeid(std::shared_ptr<Record>)). Null when the type is not known.
    virtual std::shared_ptr<IXamlType> GetXamlType(std::type_index type) = 0;
    virtual std::shared_ptr<IXamlType> GetXamlType(std::string_view fullName) = 0;
    virtual std::vector<XmlnsDefinition> GetXmlnsDefinitions() = 0;
};

// Reads member path (one member name) of object through the current application's provider, as bindings
// and choosers do. Empty when there is no provider, the object's type is not known to it, or it has no such
// member.
std::any ReadMember(const std::any& object, std::string_view path);

} // namespace platform::xaml
