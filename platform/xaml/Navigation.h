// Arguments of the frame's navigation events and of the pages' navigation hooks.
#pragma once

#include "platform/xaml/RoutedEventArgs.h"

#include <any>
#include <exception>
#include <string>
#include <typeindex>

namespace platform::xaml {

// A page type: the C++ type and its full name as the type-information provider gives it
// ("Pellumar.MainPage"; empty when the provider does not know the type).
struct TypeName {
    std::type_index Type = typeid(void);
    std::string Name;
};

enum class NavigationMode { New, Back, Forward, Refresh };

class NavigationEventArgs {
public:
    NavigationEventArgs(std::any parameter, NavigationMode mode, TypeName sourcePageType)
        : _parameter(std::move(parameter)), _mode(mode), _sourcePageType(std::move(sourcePageType)) {}
    // What the navigating caller passed (an empty any when it passed nothing).
    const std::any& Parameter() const { return _parameter; }
    platform::xaml::NavigationMode NavigationMode() const { return _mode; }
    // The type of the page navigated to.
    const TypeName& SourcePageType() const { return _sourcePageType; }

private:
    std::any _parameter;
    platform::xaml::NavigationMode _mode;
    TypeName _sourcePageType;
};

class NavigationFailedEventArgs {
public:
    NavigationFailedEventArgs(TypeName sourcePageType, std::exception_ptr exception)
        : _sourcePageType(std::move(sourcePageType)), _exception(std::move(exception)) {}
    // The page type that could not be loaded.
    const TypeName& SourcePageType() const { return _sourcePageType; }
    // The navigation's own error.
    std::exception_ptr Exception() const { return _exception; }
    bool Handled() const { return _handled; }
    void Handled(bool value) { _handled = value; }

private:
    TypeName _sourcePageType;
    std::exception_ptr _exception;
    bool _handled = false;
};

} // namespace platform::xaml
