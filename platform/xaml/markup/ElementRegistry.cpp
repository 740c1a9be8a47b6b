/*
 * Keeps the element kinds and attached setters that markup may name, and answers lookups with
 * pointers into its own maps, or null. Plain attributes and property elements are sought through
 * the chain of bases, attached ones by full name alone.
 */
#include "platform/xaml/markup/ElementRegistry.h"

namespace platform::xaml::markup {

ElementRegistry& ElementRegistry::Instance() {
    // Built on the first call, so registrations in other .cpp files can run in whatever order
    // static initialisation takes.
    static ElementRegistry registry;
    return registry;
}

void ElementRegistry::Register(ElementType type) {
    auto name = type.Name;
    _types[name] = std::move(type);
}

void ElementRegistry::RegisterAttached(std::string fullName, AttachedSetter setter) {
    _attached[std::move(fullName)] = std::move(setter);
}

const ElementType* ElementRegistry::Find(std::string_view name) const {
    auto it = _types.find(name);
    return it == _types.end() ? nullptr : &it->second;
}

const ElementType* ElementRegistry::Base(const ElementType& type) const {
    // The base is found by name at lookup time, so a kind may register before its base; an
    // unregistered base name simply ends the walk.
    return type.BaseName.empty() ? nullptr : Find(type.BaseName);
}

const AttributeEntry* ElementRegistry::FindAttribute(const ElementType& type, std::string_view name) const {
    return FirstInBases(type, [name](const ElementType& kind) -> const AttributeEntry* {
        auto it = kind.Attributes.find(name);
        return it == kind.Attributes.end() ? nullptr : &it->second;
    });
}

const PropertyElementHandler* ElementRegistry::FindPropertyElement(const ElementType& type,
                                                                   std::string_view name) const {
    return FirstInBases(type, [name](const ElementType& kind) -> const PropertyElementHandler* {
        auto it = kind.PropertyElements.find(name);
        return it == kind.PropertyElements.end() ? nullptr : &it->second;
    });
}

const AttachedSetter* ElementRegistry::FindAttached(std::string_view fullName) const {
    auto it = _attached.find(fullName);
    return it == _attached.end() ? nullptr : &it->second;
}

} // namespace platform::xaml::markup
