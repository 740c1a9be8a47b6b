// The markup attributes that every element and every control understands.
#include "platform/xaml/Control.h"
#include "platform/xaml/Panel.h"
#include "platform/xaml/markup/ElementRegistry.h"

namespace platform::xaml {
namespace {

using markup::AttributeValue;

// Pairs each markup word with its value. The table is written out by hand, so a new alignment has
// to be added here before markup can name it.
HorizontalAlignment ToHorizontal(const AttributeValue& v) {
    return v.AsEnum<HorizontalAlignment>({{"Left", HorizontalAlignment::Left},
                                          {"Center", HorizontalAlignment::Center},
                                          {"Right", HorizontalAlignment::Right},
                                          {"Stretch", HorizontalAlignment::Stretch}});
}

VerticalAlignment ToVertical(const AttributeValue& v) {
    return v.AsEnum<VerticalAlignment>({{"Top", VerticalAlignment::Top},
                                        {"Center", VerticalAlignment::Center},
                                        {"Bottom", VerticalAlignment::Bottom},
                                        {"Stretch", VerticalAlignment::Stretch}});
}

// Guards the six size attributes below: 0 passes, while -1 throws before the setter runs, so the
// element keeps its former size. The message names neither the attribute nor the value.
double NonNegative(const AttributeValue& v) {
    auto value = v.AsDouble();
    if (value < 0) {
        throw std::invalid_argument("must not be negative");
    }
    return value;
}

// The root of the chain: it inherits from nothing, and the other types name it by its string.
// Static objects in different source files are constructed in no fixed order, so a type such as
// Button may register before its base does; a name can be given before the base exists.
const markup::ElementRegistration<FrameworkElement> frameworkElement(
    "FrameworkElement",
    [](auto& type) {
        type.Attribute("Width",
                       [](FrameworkElement& e, const AttributeValue& v) { e.Width(NonNegative(v)); });
        type.Attribute("Height",
                       [](FrameworkElement& e, const AttributeValue& v) { e.Height(NonNegative(v)); });
        type.Attribute("MinWidth",
                       [](FrameworkElement& e, const AttributeValue& v) { e.MinWidth(NonNegative(v)); });
        type.Attribute("MaxWidth",
                       [](FrameworkElement& e, const AttributeValue& v) { e.MaxWidth(NonNegative(v)); });
        type.Attribute("MinHeight",
                       [](FrameworkElement& e, const AttributeValue& v) { e.MinHeight(NonNegative(v)); });
        type.Attribute("MaxHeight",
                       [](FrameworkElement& e, const AttributeValue& v) { e.MaxHeight(NonNegative(v)); });
        // A margin does not pass through NonNegative, unlike the sizes above; what is accepted is
        // up to AsThickness.
        type.Attribute("Margin",
                       [](FrameworkElement& e, const AttributeValue& v) { e.Margin(v.AsThickness()); });
        type.Attribute("HorizontalAlignment", [](FrameworkElement& e, const AttributeValue& v) {
            e.HorizontalAlignment(ToHorizontal(v));
        });
        type.Attribute("VerticalAlignment", [](FrameworkElement& e, const AttributeValue& v) {
            e.VerticalAlignment(ToVertical(v));
        });
        type.Attribute("Visibility", [](FrameworkElement& e, const AttributeValue& v) {
            e.Visibility(v.AsEnum<Visibility>(
                {{"Visible", Visibility::Visible}, {"Collapsed", Visibility::Collapsed}}));
        });
        // The dotted name is registered as one plain key. The text goes straight to the Qt widget
        // and not through a setter of the element, so an element without a widget drops it.
        type.Attribute("ToolTipService.ToolTip", [](FrameworkElement& e, const AttributeValue& v) {
            if (auto widget = e.Widget()) {
                widget->setToolTip(QString::fromStdString(v.Text()));
            }
        });
    },
    true);

// Button names Control as its base and Control names FrameworkElement, so Width on a Button comes
// from the block above and IsEnabled from this one. Border and Panel do not pass through Control,
// which is why they register their own Background and Padding.
const markup::ElementRegistration<Control> control(
    "Control",
    [](auto& type) {
        type.Inherits("FrameworkElement");
        type.Attribute("Foreground", [](Control& e, const AttributeValue& v) { e.Foreground(v.AsColor()); });
        type.Attribute("Background", [](Control& e, const AttributeValue& v) { e.Background(v.AsColor()); });
        type.Attribute("Padding", [](Control& e, const AttributeValue& v) { e.Padding(v.AsThickness()); });
        type.Attribute("IsEnabled", [](Control& e, const AttributeValue& v) { e.IsEnabled(v.AsBool()); });
    },
    true);

// A nested element becomes the control's Content; the attributes all come from Control and its
// base.
const markup::ElementRegistration<UserControl> userControl("UserControl", [](auto& type) {
    type.Inherits("Control");
    type.Children(
        [](UserControl& e, std::shared_ptr<FrameworkElement> child) { e.Content(std::move(child)); }, true);
});

// Derives from FrameworkElement directly, so Foreground and IsEnabled are not among a panel's
// inherited attributes.
const markup::ElementRegistration<Panel> panel(
    "Panel",
    [](auto& type) {
        type.Inherits("FrameworkElement");
        type.Attribute("Background", [](Panel& e, const AttributeValue& v) { e.Background(v.AsColor()); });
        type.Attribute("Padding", [](Panel& e, const AttributeValue& v) { e.Padding(v.AsThickness()); });
        type.Attribute("CornerRadius",
                       [](Panel& e, const AttributeValue& v) { e.CornerRadius(v.AsCornerRadius()); });
        // Children are appended, so a panel keeps them in markup order, where Border, Button and
        // UserControl hand theirs to a property that holds one.
        type.Children(
            [](Panel& e, std::shared_ptr<FrameworkElement> child) { e.AppendChild(std::move(child)); });
    },
    true);

} // namespace
} // namespace platform::xaml
