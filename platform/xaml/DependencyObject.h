// The common base of every element, page and platform object that travels as an object. Held by
// std::shared_ptr; Box(shared_from_this()) is its form as an event sender and as a markup connection target.
#pragma once

#include "platform/xaml/Object.h"

#include <any>
#include <memory>

namespace platform::xaml {

class DependencyObject : public std::enable_shared_from_this<DependencyObject> {
public:
    DependencyObject() = default;
    DependencyObject(const DependencyObject&) = delete;
    DependencyObject& operator=(const DependencyObject&) = delete;
    virtual ~DependencyObject();

    // This object as it travels as "object" (empty while it is not yet held by a shared_ptr, i.e. during its
    // own constructor).
    std::any AsObject();
};

} // namespace platform::xaml
