// Ready-made IXamlType and IXamlMember for providers: a type described by its full name, its base, a
// factory and a table of member getters.
#pragma once

#include "platform/xaml/DependencyObject.h"
#include "platform/xaml/Metadata.h"

#include <functional>
#include <map>

namespace platform::xaml {

class XamlMember final : public IXamlMember {
public:
    using Getter = std::function<std::any(const std::any& instance)>;
    XamlMember(std::string name, Getter getter) : _name(std::move(name)), _getter(std::move(getter)) {}
    std::string Name() const override { return _name; }
    std::any GetValue(const std::any& instance) const override { return _getter(instance); }

private:
    std::string _name;
    Getter _getter;
};

class XamlType final : public IXamlType {
public:
    using Activator = std::function<std::any()>;
    XamlType(std::string fullName, std::shared_ptr<IXamlType> baseType, Activator activator = {});

    std::string FullName() const override { return _fullName; }
    std::shared_ptr<IXamlType> BaseType() const override { return _baseType; }
    // Fails with std::logic_error when the type has no activator.
    std::any ActivateInstance() const override;
    std::shared_ptr<IXamlMember> GetMember(std::string_view name) const override;

    void AddMember(std::shared_ptr<IXamlMember> member);

    // A type whose instances are pages or elements made by std::make_shared<T>().
    template <class T>
    static std::shared_ptr<XamlType> ForElement(std::string fullName, std::shared_ptr<IXamlType> baseType) {
        return std::make_shared<XamlType>(std::move(fullName), std::move(baseType), [] {
            return std::any(std::static_pointer_cast<DependencyObject>(std::make_shared<T>()));
        });
    }
    // Adds a member of records travelling as std::shared_ptr<T>, read from a field; a null record reads as
    // an empty any.
    template <class T, class V> void AddField(std::string name, V T::*field) {
        AddMember(std::make_shared<XamlMember>(name, [field](const std::any& instance) -> std::any {
            auto record = std::any_cast<std::shared_ptr<T>>(&instance);
            if (!record || !*record) {
                return {};
            }
            return std::any((**record).*field);
        }));
    }

private:
    std::string _fullName;
    std::shared_ptr<IXamlType> _baseType;
    Activator _activator;
    std::map<std::string, std::shared_ptr<IXamlMember>, std::less<>> _members;
};

} // namespace platform::xaml
