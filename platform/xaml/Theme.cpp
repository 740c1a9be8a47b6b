/*
 * Defines the colours, font and measures that the window's palette, its style sheet and the
 * controls draw on, and looks colours up by name for markup.
 */
#include "platform/xaml/Theme.h"

#include <array>
#include <utility>

namespace platform::xaml::Theme {

QColor WindowBackground() {
    return QColor(0x14, 0x14, 0x14);
}
QColor Surface() {
    return QColor(0x1e, 0x1f, 0x21);
}
QColor SurfaceRaised() {
    return QColor(0x2a, 0x2b, 0x2e);
}
QColor Text() {
    return QColor(0xe8, 0xe6, 0xe3);
}
QColor SecondaryText() {
    return QColor(0x9a, 0x98, 0x94);
}
QColor Accent() {
    return QColor(0xe0, 0xa4, 0x58);
}
QColor Outline() {
    return QColor(0x3a, 0x3b, 0x3f);
}
QString FontFamily() {
    return QStringLiteral("DejaVu Sans");
}

QFont Font(double pointSize, int weight) {
    QFont font(FontFamily());
    font.setPointSizeF(pointSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QColor FocusRing() {
    return Text();
}
QColor FocusRingInner() {
    return WindowBackground();
}
double FocusRingWidth() {
    return 2;
}
double ControlCornerRadius() {
    return 8;
}

std::optional<QColor> FindColor(std::string_view name) {
    // Names match exactly, case included; the focus ring colours are absent, so a lookup cannot
    // find them. The size must equal the number of entries: a larger one would add an entry with
    // an empty name and a null function, to be called when that name is looked up.
    static const std::array<std::pair<std::string_view, QColor (*)()>, 7> colours{{
        {"WindowBackground", &WindowBackground},
        {"Surface", &Surface},
        {"SurfaceRaised", &SurfaceRaised},
        {"Text", &Text},
        {"SecondaryText", &SecondaryText},
        {"Accent", &Accent},
        {"Outline", &Outline},
    }};
    for (auto& [colourName, colour] : colours) {
        if (colourName == name) {
            return colour();
        }
    }
    return std::nullopt;
}

} // namespace platform::xaml::Theme
