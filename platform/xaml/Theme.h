// The window's dark, calm look, for elements that paint themselves.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>
#include <string_view>

namespace platform::xaml::Theme {

QColor WindowBackground(); // near-black
QColor Surface();          // cards, dialogs, the title strip
QColor SurfaceRaised();    // hovered cards, inputs
QColor Text();             // light text
QColor SecondaryText();
QColor Accent(); // the one accent colour
QColor Outline();
QString FontFamily(); // "DejaVu Sans"
QFont Font(double pointSize = 10.5, int weight = QFont::Normal);

// Focus rings of the controls: a light outer ring with a dark inner edge, so the ring stands out on the
// dark surfaces and on the accent-filled buttons alike.
QColor FocusRing();
QColor FocusRingInner();
double FocusRingWidth();
double ControlCornerRadius(); // buttons, inputs, the chooser

// The colours markup names as "{ThemeResource Name}", by the names of the functions above: WindowBackground,
// Surface, SurfaceRaised, Text, SecondaryText, Accent, Outline. Empty for any other name.
std::optional<QColor> FindColor(std::string_view name);

} // namespace platform::xaml::Theme
