// A panel that lines its children up, one after the other, with Spacing between them.
#pragma once

#include "platform/xaml/Panel.h"

namespace platform::xaml {

class StackPanel : public Panel {
public:
    StackPanel();
    platform::xaml::Orientation Orientation() const { return _orientation; }
    void Orientation(platform::xaml::Orientation value);
    double Spacing() const { return _spacing; }
    void Spacing(double value);

private:
    platform::xaml::Orientation _orientation = platform::xaml::Orientation::Vertical;
    double _spacing = 0;
};

} // namespace platform::xaml
