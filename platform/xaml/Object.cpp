/*
 * Boxes elements as objects, turns objects into text, and describes their types for cast errors.
 * The any_cast tests match the held type exactly, without conversions, so each supported kind
 * needs its own branch. Elements are therefore boxed as the base pointer, the one form that
 * DescribeHeldType recognises as an element.
 */
#include "platform/xaml/Object.h"

#include "platform/xaml/DependencyObject.h"

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace platform::xaml {

namespace detail {

std::string Demangle(const char* mangledName) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it is released with std::free. When
    // demangling fails, the mangled name is returned instead.
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(mangledName, nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangledName);
}

std::string DescribeType(const std::type_info& type) {
    return Demangle(type.name());
}

std::string DescribeHeldType(const std::any& object) {
    if (!object.has_value()) {
        return "an empty object";
    }
    if (auto element = std::any_cast<std::shared_ptr<DependencyObject>>(&object)) {
        if (!*element) {
            return "a null element";
        }
        // typeid on a reference to a polymorphic object gives its dynamic type, so the message
        // names the derived element, not DependencyObject.
        auto& held = **element;
        return "an element of kind " + DescribeType(typeid(held));
    }
    return "an object of kind " + DescribeType(object.type());
}

} // namespace detail

std::any Box(const std::shared_ptr<DependencyObject>& element) {
    return std::any(element);
}

std::optional<std::string> ToText(const std::any& object) {
    if (auto text = std::any_cast<std::string>(&object)) {
        return *text;
    }
    if (auto optional = std::any_cast<std::optional<std::string>>(&object)) {
        return *optional;
    }
    if (auto chars = std::any_cast<const char*>(&object)) {
        return *chars ? std::optional<std::string>(*chars) : std::nullopt;
    }
    if (auto view = std::any_cast<std::string_view>(&object)) {
        return std::string(*view);
    }
    if (auto value = std::any_cast<int>(&object)) {
        return std::to_string(*value);
    }
    if (auto value = std::any_cast<std::int64_t>(&object)) {
        return std::to_string(*value);
    }
    if (auto value = std::any_cast<double>(&object)) {
        auto text = std::to_string(*value);
        // Drop the fixed six decimals' trailing zeros: 1.500000 -> 1.5, 2.000000 -> 2.
        while (!text.empty() && text.back() == '0') {
            text.pop_back();
        }
        // The zeros stop at the point, so 100.000000 becomes 100, not 1. Six decimals are all
        // there are: 0.0000001 comes out as 0.
        if (!text.empty() && text.back() == '.') {
            text.pop_back();
        }
        return text;
    }
    if (auto value = std::any_cast<bool>(&object)) {
        return *value ? "True" : "False";
    }
    return std::nullopt;
}

DependencyObject::~DependencyObject() = default;

std::any DependencyObject::AsObject() {
    // No shared_ptr owns the object yet during its constructor, nor any longer during its
    // destructor; the result is then an empty any.
    auto self = weak_from_this().lock();
    if (!self) {
        return {};
    }
    return Box(self);
}

} // namespace platform::xaml
