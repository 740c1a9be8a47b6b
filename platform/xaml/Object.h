// Objects handed around as "object" (navigation parameters, data contexts, clicked items, dialog content,
// event senders, markup connection targets) travel as std::any. Elements travel as
// std::shared_ptr<DependencyObject>; everything else travels as whatever its owner put in (a record usually
// as std::shared_ptr<Record>, a text as std::string). These helpers make the kind tests short.
#pragma once

#include <any>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace platform {

// A conversion of an object to a kind it is not of.
class InvalidCastException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace xaml {

class DependencyObject;

namespace detail {
std::string DescribeHeldType(const std::any& object);
std::string DescribeType(const std::type_info& type);
std::string Demangle(const char* mangledName);
} // namespace detail

// The object as an element of kind T, or empty when it is no such thing. Accepts an any holding
// std::shared_ptr<T> itself, or (for element kinds) std::shared_ptr<DependencyObject> of a derived kind.
template <class T> std::shared_ptr<T> TryAs(const std::any& object) {
    if (auto direct = std::any_cast<std::shared_ptr<T>>(&object)) {
        return *direct;
    }
    if constexpr (std::is_base_of_v<DependencyObject, T> && !std::is_same_v<DependencyObject, T>) {
        if (auto base = std::any_cast<std::shared_ptr<DependencyObject>>(&object)) {
            return std::dynamic_pointer_cast<T>(*base);
        }
    }
    return nullptr;
}

// As TryAs, but an object of another kind (or an empty one) fails loudly: markup connections rely on this to
// turn a mistyped element into an error at load instead of a null dereference later.
template <class T> std::shared_ptr<T> As(const std::any& object) {
    if (auto result = TryAs<T>(object)) {
        return result;
    }
    throw InvalidCastException("cannot convert " + detail::DescribeHeldType(object) + " to " +
                               detail::DescribeType(typeid(T)));
}

// The form in which an element travels as an object.
std::any Box(const std::shared_ptr<DependencyObject>& element);

// The text an object holds: std::string, std::optional<std::string> (absent stays absent), const char*,
// and numbers in their decimal form. Empty for anything else and for an empty any.
std::optional<std::string> ToText(const std::any& object);

} // namespace xaml
} // namespace platform
