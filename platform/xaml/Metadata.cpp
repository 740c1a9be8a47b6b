/*
 * Reads a named member of an object through the current application's type information, and
 * implements the type description such lookups use. ReadMember starts at the type the any holds
 * and follows base types until one has the member, so the nearest definition wins.
 * XamlType::GetMember searches its own members alone and leaves inheritance to that walk.
 */
#include "platform/xaml/Metadata.h"

#include "platform/xaml/Application.h"
#include "platform/xaml/XamlTypeInfo.h"

#include <stdexcept>

namespace platform::xaml {

std::any ReadMember(const std::any& object, std::string_view path) {
    if (!object.has_value()) {
        return {};
    }
    auto provider = dynamic_cast<IXamlMetadataProvider*>(Application::Current());
    if (!provider) {
        return {};
    }
    for (auto type = provider->GetXamlType(std::type_index(object.type())); type; type = type->BaseType()) {
        if (auto member = type->GetMember(path)) {
            // A base type's member gets the same any, still holding the derived type's pointer.
            return member->GetValue(object);
        }
    }
    return {};
}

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
    // Read before the move below empties member. A later member of the same name replaces the
    // earlier one.
    auto name = member->Name();
    _members[name] = std::move(member);
}

} // namespace platform::xaml
