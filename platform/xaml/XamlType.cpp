/*
 * Answers metadata questions about one type from its stored name, base, factory and member table;
 * a lookup reads this table alone, so a caller wanting inherited members has to walk BaseType
 * itself.
 */
#include "platform/xaml/XamlType.h"

#include <stdexcept>

namespace platform::xaml {

XamlType::XamlType(std::string fullName, std::shared_ptr<IXamlType> baseType, Activator activator)
    : _fullName(std::move(fullName)), _baseType(std::move(baseType)), _activator(std::move(activator)) {}

std::any XamlType::ActivateInstance() const {
    if (!_activator) {
        throw std::logic_error("the type " + _fullName + " cannot be created");
    }
    return _activator();
}

std::shared_ptr<IXamlMember> XamlType::GetMember(std::string_view name) const {
    auto it = _members.find(name);
    return it == _members.end() ? nullptr : it->second;
}

void XamlType::AddMember(std::shared_ptr<IXamlMember> member) {
    auto name = member->Name();
    // A second member of the same name replaces the first.
    _members[name] = std::move(member);
}

} // namespace platform::xaml
