// How markup hands its connected elements (those with x:ConnectionId) to the code of the component it was
// loaded into.
#pragma once

#include <any>
#include <memory>

namespace platform::xaml {

class IComponentConnector {
public:
    virtual ~IComponentConnector() = default;
    // target holds the element as std::shared_ptr<DependencyObject>; convert it with As<Kind>(target), which
    // fails loudly on an element of another kind.
    virtual void Connect(int connectionId, const std::any& target) = 0;
};

class IComponentConnector2 {
public:
    virtual ~IComponentConnector2() = default;
    virtual std::shared_ptr<IComponentConnector> GetBindingConnector(int connectionId,
                                                                     const std::any& target) = 0;
};

} // namespace platform::xaml
