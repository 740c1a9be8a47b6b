/*
 * Switches the panel's layout to stacking and passes orientation and spacing on to it. Both values
 * are also stored here, so the getters still answer after Qt has deleted the layout.
 */
#include "platform/xaml/StackPanel.h"

#include "platform/xaml/ElementLayout.h"
#include "platform/xaml/markup/ElementRegistry.h"

namespace platform::xaml {

StackPanel::StackPanel() {
    // Used without a null check because the base constructor has just created the widget and its
    // layout.
    Layout()->SetMode(ElementLayout::Mode::Stack);
}

void StackPanel::Orientation(platform::xaml::Orientation value) {
    _orientation = value;
    if (auto layout = Layout()) {
        layout->SetOrientation(value);
    }
}

void StackPanel::Spacing(double value) {
    _spacing = value;
    if (auto layout = Layout()) {
        layout->SetSpacingValue(value);
    }
}

namespace {

using markup::AttributeValue;

const markup::ElementRegistration<StackPanel> registration("StackPanel", [](auto& type) {
    type.Inherits("Panel");
    type.Attribute("Orientation", [](StackPanel& e, const AttributeValue& v) {
        e.Orientation(v.AsEnum<platform::xaml::Orientation>(
            {{"Vertical", Orientation::Vertical}, {"Horizontal", Orientation::Horizontal}}));
    });
    type.Attribute("Spacing", [](StackPanel& e, const AttributeValue& v) {
        auto value = v.AsDouble();
        // Written as a negation so that NaN, for which each comparison is false, is refused too.
        if (!(value >= 0)) {
            throw std::invalid_argument("must be a number not below 0");
        }
        e.Spacing(value);
    });
});

} // namespace

} // namespace platform::xaml
