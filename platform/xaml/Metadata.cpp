/*
 * Resolves a member name against the object's type, then its base types, and reads the first
 * match.
 */
#include "platform/xaml/Metadata.h"

#include "platform/xaml/Application.h"

namespace platform::xaml {

std::any ReadMember(const std::any& object, std::string_view path) {
    if (!object.has_value()) {
        return {};
    }
    auto provider = dynamic_cast<IXamlMetadataProvider*>(Application::Current());
    if (!provider) {
        return {};
    }
    // The key is the type the any holds: an element held as std::shared_ptr<DependencyObject> is
    // looked up as that, not as its own class.
    for (auto type = provider->GetXamlType(std::type_index(object.type())); type; type = type->BaseType()) {
        if (auto member = type->GetMember(path)) {
            return member->GetValue(object);
        }
    }
    return {};
}

} // namespace platform::xaml
