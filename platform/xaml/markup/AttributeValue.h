// What an element kind's registered handlers receive from the loader: an attribute's text with its
// conversions, and the children of a property element.
#pragma once

#include "platform/xaml/Types.h"
#include "platform/xaml/markup/XamlNode.h"

#include <QColor>

#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace platform::xaml::markup {

class LoadContext;

// An attribute's text with conversions; each conversion throws std::invalid_argument on a bad value, which
// the loader reports at the attribute's position.
class AttributeValue {
public:
    explicit AttributeValue(const XamlAttribute& attribute) : _attribute(attribute) {}
    const std::string& Text() const { return _attribute.Value; }
    const SourcePosition& Position() const { return _attribute.Position; }
    bool AsBool() const;                 // "True" / "False" (any case)
    int AsInt() const;                   // a decimal integer
    double AsDouble() const;             // a number; "Auto" gives Unset
    Thickness AsThickness() const;       // "4", "4,8" or "1,2,3,4"
    CornerRadius AsCornerRadius() const; // "4" or "1,2,3,4"
    GridLength AsGridLength() const;     // "Auto", "*", "2*", "120"
    QColor AsColor() const;              // "#RGB", "#RRGGBB", "#AARRGGBB" or a colour name
    template <class E> E AsEnum(std::initializer_list<std::pair<std::string_view, E>> names) const {
        for (auto& [name, value] : names) {
            if (name == _attribute.Value) {
                return value;
            }
        }
        throw std::invalid_argument(EnumError(names.size()));
    }

private:
    std::string EnumError(std::size_t) const;
    const XamlAttribute& _attribute;
};

// The children of a property element.
class PropertyContent {
public:
    explicit PropertyContent(const XamlPropertyElement& element) : _element(element) {}
    const std::vector<XamlNodePtr>& Nodes() const { return _element.Children; }
    const SourcePosition& Position() const { return _element.Position; }
    // The one child node; fails (at the property element) when there is not exactly one.
    const XamlNodePtr& Single(LoadContext& context) const;

private:
    const XamlPropertyElement& _element;
};

} // namespace platform::xaml::markup
