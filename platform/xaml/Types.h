// Small value types of the element model.
#pragma once

#include <limits>

namespace platform::xaml {

enum class Visibility { Visible, Collapsed };

enum class HorizontalAlignment { Left, Center, Right, Stretch };
enum class VerticalAlignment { Top, Center, Bottom, Stretch };
enum class Orientation { Vertical, Horizontal };

struct Thickness {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
    friend bool operator==(const Thickness&, const Thickness&) = default;
};

struct CornerRadius {
    double TopLeft = 0;
    double TopRight = 0;
    double BottomRight = 0;
    double BottomLeft = 0;
    friend bool operator==(const CornerRadius&, const CornerRadius&) = default;
};

// A row height or column width: "Auto", "*", "2*" or a number of pixels.
enum class GridUnitType { Auto, Pixel, Star };
struct GridLength {
    double Value = 1;
    platform::xaml::GridUnitType GridUnitType = platform::xaml::GridUnitType::Star;
    friend bool operator==(const GridLength&, const GridLength&) = default;
};

// "Not set" for Width and Height, as markup leaves them.
inline constexpr double Unset = std::numeric_limits<double>::quiet_NaN();

} // namespace platform::xaml
