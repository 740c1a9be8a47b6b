/*
 * Turns the text of one markup attribute into the typed value an element's setter asks for, and
 * hands out the single child of a property element. The conversions for lengths, margins and
 * corners share ParseNumberList and then check how many numbers came back. A bad text ends in
 * std::invalid_argument without a position; the LoadContext adds the place in the markup. Single
 * has the context at hand and fails through it directly.
 */
#include "platform/xaml/markup/AttributeValue.h"

#include "platform/xaml/markup/LoadContext.h"
#include "platform/xaml/markup/XamlParser.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <charconv>
#include <cmath>

namespace platform::xaml::markup {

namespace {

// Splits on runs of commas and white space and drops empty parts, so "4, 8" gives 4 and 8 and a
// blank text gives an empty list; callers must check the size.
std::vector<double> ParseNumberList(const std::string& text) {
    std::vector<double> values;
    auto parts = QString::fromStdString(text).split(QRegularExpression("[,\\s]+"), Qt::SkipEmptyParts);
    for (auto& part : parts) {
        bool ok = false;
        double value = part.toDouble(&ok);
        if (!ok || !std::isfinite(value)) {
            throw std::invalid_argument("not a number: \"" + part.toStdString() + "\"");
        }
        values.push_back(value);
    }
    return values;
}

} // namespace

bool AttributeValue::AsBool() const {
    auto text = QString::fromStdString(Text());
    if (text.compare("true", Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (text.compare("false", Qt::CaseInsensitive) == 0) {
        return false;
    }
    throw std::invalid_argument("expected True or False");
}

int AttributeValue::AsInt() const {
    auto text = TrimXmlSpace(Text());
    int value = 0;
    // from_chars stops at the first character it cannot use, so the end is compared too: "12px"
    // stops after 12 and is refused, as is a value too large for int.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        throw std::invalid_argument("expected a whole number");
    }
    return value;
}

double AttributeValue::AsDouble() const {
    if (QString::fromStdString(Text()).compare("Auto", Qt::CaseInsensitive) == 0) {
        return Unset;
    }
    auto values = ParseNumberList(Text());
    if (values.size() != 1) {
        throw std::invalid_argument("expected one number");
    }
    return values[0];
}

Thickness AttributeValue::AsThickness() const {
    auto v = ParseNumberList(Text());
    switch (v.size()) {
    case 1:
        return {v[0], v[0], v[0], v[0]};
    case 2:
        // "4,8" becomes 4, 8, 4, 8.
        return {v[0], v[1], v[0], v[1]};
    case 4:
        return {v[0], v[1], v[2], v[3]};
    default:
        throw std::invalid_argument("expected 1, 2 or 4 numbers");
    }
}

CornerRadius AttributeValue::AsCornerRadius() const {
    auto v = ParseNumberList(Text());
    switch (v.size()) {
    case 1:
        return {v[0], v[0], v[0], v[0]};
    case 4:
        return {v[0], v[1], v[2], v[3]};
    default:
        throw std::invalid_argument("expected 1 or 4 numbers");
    }
}

GridLength AttributeValue::AsGridLength() const {
    auto text = TrimXmlSpace(Text());
    if (QString::fromStdString(text).compare("Auto", Qt::CaseInsensitive) == 0) {
        return {1, GridUnitType::Auto};
    }
    if (!text.empty() && text.back() == '*') {
        auto factor = text.substr(0, text.size() - 1);
        if (factor.empty()) {
            return {1, GridUnitType::Star};
        }
        // For "2*" the factor is "2", which gives two shares; zero passes, a negative share does
        // not.
        auto v = ParseNumberList(factor);
        if (v.size() != 1 || v[0] < 0) {
            throw std::invalid_argument("expected Auto, *, a share such as 2* or a number of pixels");
        }
        return {v[0], GridUnitType::Star};
    }
    auto v = ParseNumberList(text);
    if (v.size() != 1 || v[0] < 0) {
        throw std::invalid_argument("expected Auto, *, a share such as 2* or a number of pixels");
    }
    return {v[0], GridUnitType::Pixel};
}

QColor AttributeValue::AsColor() const {
    QColor color(QString::fromStdString(TrimXmlSpace(Text())));
    if (!color.isValid()) {
        throw std::invalid_argument("expected a colour such as #RRGGBB, #AARRGGBB or a colour name");
    }
    return color;
}

std::string AttributeValue::EnumError(std::size_t) const {
    return "not one of the allowed values";
}

const XamlNodePtr& PropertyContent::Single(LoadContext& context) const {
    if (_element.Children.size() != 1) {
        // Fail throws, so front() below is reached only with exactly one child.
        context.Fail(_element.Position,
                     "property element " + _element.Name + " must hold exactly one element");
    }
    return _element.Children.front();
}

} // namespace platform::xaml::markup
