// A panel of rows and columns ("Auto", pixels or shares of the rest, "*"); children pick their cell with
// the attached Grid.Row, Grid.Column, Grid.RowSpan and Grid.ColumnSpan.
#pragma once

#include "platform/xaml/Panel.h"

namespace platform::xaml {

struct RowDefinition {
    GridLength Height;
};
struct ColumnDefinition {
    GridLength Width;
};

class Grid : public Panel {
public:
    Grid();

    const std::vector<RowDefinition>& RowDefinitions() const { return _rows; }
    void RowDefinitions(std::vector<RowDefinition> value);
    const std::vector<ColumnDefinition>& ColumnDefinitions() const { return _columns; }
    void ColumnDefinitions(std::vector<ColumnDefinition> value);

    static int GetRow(const UIElement& element);
    static void SetRow(UIElement& element, int value);
    static int GetColumn(const UIElement& element);
    static void SetColumn(UIElement& element, int value);
    static int GetRowSpan(const UIElement& element);
    static void SetRowSpan(UIElement& element, int value);
    static int GetColumnSpan(const UIElement& element);
    static void SetColumnSpan(UIElement& element, int value);

private:
    std::vector<RowDefinition> _rows;
    std::vector<ColumnDefinition> _columns;
};

} // namespace platform::xaml
