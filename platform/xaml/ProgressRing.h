// The busy indicator: a smoothly turning ring, centred in its area, drawn only while IsActive.
#pragma once

#include "platform/xaml/Control.h"

namespace platform::xaml {

class ProgressRing : public Control {
public:
    ProgressRing();
    bool IsActive() const { return _isActive; }
    void IsActive(bool value);

private:
    bool _isActive = false;
};

} // namespace platform::xaml
