/*
 * Holds a panel's row and column definitions, passes their lengths to the element's layout, and
 * stores each child's cell as attached values on the child itself. The definition setters keep the
 * full list for the getters and give the layout a list of lengths. The cell setters store a value,
 * then invalidate the layout of the widget around the child. The registrations at the end run at
 * static initialisation and lead markup to these same setters. Range checks for cells and spans
 * sit in the markup handlers; the static setters store the number as given.
 */
#include "platform/xaml/Grid.h"

#include "platform/xaml/ElementLayout.h"
#include "platform/xaml/markup/ElementRegistry.h"
#include "platform/xaml/markup/LoadContext.h"

namespace platform::xaml {

namespace {

int AttachedInt(const UIElement& element, const std::string& name, int fallback) {
    if (auto value = element.GetAttachedValue(name)) {
        // The pointer form of any_cast gives null on another type instead of throwing, so a value
        // that was stored as something other than int reads as the fallback.
        if (auto number = std::any_cast<int>(value)) {
            return *number;
        }
    }
    return fallback;
}

void SetAttachedInt(UIElement& element, const std::string& name, int value) {
    element.SetAttachedValue(name, value);
    // A cell matters to the layout that arranges the element, not to the element's own, so the
    // parent's is invalidated. An element not yet placed in a parent only has its value stored.
    if (auto widget = element.Widget();
        widget && widget->parentWidget() && widget->parentWidget()->layout()) {
        widget->parentWidget()->layout()->invalidate();
    }
}

} // namespace

Grid::Grid() {
    Layout()->SetMode(ElementLayout::Mode::Grid);
}

void Grid::RowDefinitions(std::vector<RowDefinition> value) {
    // The parameter is moved from here on, so the loop below reads _rows. The new list replaces
    // the old one whole, and an empty one leaves no rows.
    _rows = std::move(value);
    std::vector<GridLength> lengths;
    for (auto& row : _rows) {
        lengths.push_back(row.Height);
    }
    if (auto layout = Layout()) {
        layout->SetRows(std::move(lengths));
    }
}

void Grid::ColumnDefinitions(std::vector<ColumnDefinition> value) {
    _columns = std::move(value);
    std::vector<GridLength> lengths;
    for (auto& column : _columns) {
        lengths.push_back(column.Width);
    }
    if (auto layout = Layout()) {
        layout->SetColumns(std::move(lengths));
    }
}

int Grid::GetRow(const UIElement& element) {
    return AttachedInt(element, "Grid.Row", 0);
}
void Grid::SetRow(UIElement& element, int value) {
    SetAttachedInt(element, "Grid.Row", value);
}
int Grid::GetColumn(const UIElement& element) {
    return AttachedInt(element, "Grid.Column", 0);
}
void Grid::SetColumn(UIElement& element, int value) {
    SetAttachedInt(element, "Grid.Column", value);
}
int Grid::GetRowSpan(const UIElement& element) {
    // Spans fall back to 1 where cells fall back to 0: an element without the value covers just
    // its own cell.
    return AttachedInt(element, "Grid.RowSpan", 1);
}
void Grid::SetRowSpan(UIElement& element, int value) {
    SetAttachedInt(element, "Grid.RowSpan", value);
}
int Grid::GetColumnSpan(const UIElement& element) {
    return AttachedInt(element, "Grid.ColumnSpan", 1);
}
void Grid::SetColumnSpan(UIElement& element, int value) {
    SetAttachedInt(element, "Grid.ColumnSpan", value);
}

namespace {

using markup::AttributeValue;
using markup::LoadContext;
using markup::PropertyContent;

// <RowDefinition Height="Auto"/> and <ColumnDefinition Width="*"/>: plain descriptions, not elements.
template <class Definition>
std::vector<Definition> ReadDefinitions(const PropertyContent& content, LoadContext& context,
                                        const char* kind, const char* sizeName) {
    std::vector<Definition> definitions;
    for (auto& node : content.Nodes()) {
        // Fail throws, so a node that gets past a check has passed it, and one bad node ends the
        // whole read.
        if (node->TypeName != kind) {
            context.Fail(node->Position, "unknown element '" + node->TypeName + "' (expected " + kind + ")");
        }
        if (!node->Children.empty() || !node->PropertyElements.empty() || node->Text) {
            context.Fail(node->Position, std::string(kind) + " takes no content");
        }
        // Without the size attribute the definition keeps the default GridLength.
        Definition definition{};
        for (auto& attribute : node->Attributes) {
            if (attribute.Name != sizeName) {
                context.Fail(attribute.Position,
                             "unknown attribute '" + attribute.Name + "' of '" + kind + "'");
            }
            try {
                // The branch is chosen at compile time because neither definition type has the
                // other's member; an ordinary if would not compile.
                if constexpr (std::is_same_v<Definition, RowDefinition>) {
                    definition.Height = AttributeValue(attribute).AsGridLength();
                } else {
                    definition.Width = AttributeValue(attribute).AsGridLength();
                }
            } catch (const std::exception& e) {
                // The converter knows only the text, so its message is given the attribute's
                // position here. Height="-5", for example, is refused by AsGridLength and reported
                // at that attribute.
                context.Fail(attribute.Position, "bad value \"" + attribute.Value + "\" for attribute '" +
                                                     sizeName + "' of '" + kind + "': " + e.what());
            }
        }
        definitions.push_back(definition);
    }
    return definitions;
}

int NonNegativeInt(const AttributeValue& v, int minimum) {
    auto value = v.AsInt();
    if (value < minimum) {
        // The wording fits the two minimums in use, 0 for cells and 1 for spans.
        // LoadContext::Apply catches the exception and adds the position.
        throw std::invalid_argument(minimum == 0 ? "must not be negative" : "must be at least 1");
    }
    return value;
}

const markup::ElementRegistration<Grid> registration("Grid", [](auto& type) {
    type.Inherits("Panel");
    type.PropertyElement(
        "RowDefinitions", [](Grid& grid, const PropertyContent& content, LoadContext& context) {
            grid.RowDefinitions(ReadDefinitions<RowDefinition>(content, context, "RowDefinition", "Height"));
        });
    type.PropertyElement(
        "ColumnDefinitions", [](Grid& grid, const PropertyContent& content, LoadContext& context) {
            grid.ColumnDefinitions(
                ReadDefinitions<ColumnDefinition>(content, context, "ColumnDefinition", "Width"));
        });
});

// The variable exists only so that the lambda runs during static initialisation.
const bool attached = [] {
    auto& registry = markup::ElementRegistry::Instance();
    registry.RegisterAttached(
        "Grid.Row", [](UIElement& e, const AttributeValue& v) { Grid::SetRow(e, NonNegativeInt(v, 0)); });
    registry.RegisterAttached("Grid.Column", [](UIElement& e, const AttributeValue& v) {
        Grid::SetColumn(e, NonNegativeInt(v, 0));
    });
    registry.RegisterAttached("Grid.RowSpan", [](UIElement& e, const AttributeValue& v) {
        Grid::SetRowSpan(e, NonNegativeInt(v, 1));
    });
    registry.RegisterAttached("Grid.ColumnSpan", [](UIElement& e, const AttributeValue& v) {
        Grid::SetColumnSpan(e, NonNegativeInt(v, 1));
    });
    return true;
}();

} // namespace

} // namespace platform::xaml
