// The layout engine behind panels, borders and content hosts: places child widgets the way the elements'
// markup asks (rows and columns, stacking, margins, alignment, fixed sizes), which Qt's own layouts do not
// express directly.
//
// Sizes are measured once and kept until something that changes them invalidates the layout: a child's
// hints (CachedItem) and this layout's own answers. Without that, every level asks each child for its hints
// several times and each ask lays out the child's whole subtree again, so the cost multiplies with depth.
#pragma once

#include "platform/xaml/FrameworkElement.h"
#include "platform/xaml/Types.h"

#include <QLayout>
#include <QWidget>

#include <array>
#include <concepts>
#include <memory>
#include <optional>
#include <vector>

namespace platform::xaml {

// The latest few answers of heightForWidth, by width; a layout pass asks for only a handful of widths.
class HeightCache {
public:
    std::optional<int> Find(int width) const;
    void Store(int width, int height);
    void Clear() { _count = 0; }

private:
    static constexpr int Capacity = 8;
    std::array<QSize, Capacity> _entries; // width, height
    int _count = 0, _next = 0;
};

// A child widget's item that keeps its hints until invalidated (by its layout, or by QLayout::activate).
class CachedItem final : public QWidgetItem {
public:
    explicit CachedItem(QWidget* widget) : QWidgetItem(widget) {}

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void invalidate() override;

private:
    // Bumped by invalidate(): an answer worked out while an invalidation came in is not kept.
    unsigned _generation = 0;
    mutable std::optional<QSize> _sizeHint, _minimumSize, _maximumSize;
    mutable std::optional<bool> _hasHeightForWidth;
    mutable HeightCache _heights;
};

class ElementLayout final : public QLayout {
public:
    enum class Mode { Grid, Stack };
    explicit ElementLayout(QWidget* parent);
    ~ElementLayout() override;

    void SetMode(Mode mode) {
        _mode = mode;
        invalidate();
    }
    void SetOrientation(Orientation orientation) {
        _orientation = orientation;
        invalidate();
    }
    void SetSpacingValue(double spacing) {
        _spacing = spacing;
        invalidate();
    }
    void SetRows(std::vector<GridLength> rows) {
        _rows = std::move(rows);
        invalidate();
    }
    void SetColumns(std::vector<GridLength> columns) {
        _columns = std::move(columns);
        invalidate();
    }
    void SetPadding(Thickness padding);

    // Adds the element's widget (re-parenting it) at index (end when out of range).
    void InsertElement(std::size_t index, const std::shared_ptr<FrameworkElement>& element);
    void RemoveElement(const UIElement* element);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    // Drops the kept sizes, here and in the enclosing layouts that measured this one.
    void invalidate() override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }

private:
    struct Entry {
        QLayoutItem* Item;
        std::weak_ptr<FrameworkElement> Element;
    };
    struct Placement {
        const Entry* Child;
        QRect Cell;
    };
    // Sizes the tracks for the given content width (negative: unbounded) and height (negative: unbounded),
    // and returns the cells of the children and the total size.
    QSize Arrange(int width, int height, std::vector<Placement>* placements) const;
    QSize ArrangeGrid(int width, int height, std::vector<Placement>* placements) const;
    QSize ArrangeStack(int width, int height, std::vector<Placement>* placements) const;
    void PlaceInCell(const Entry& child, const QRect& cell) const;
    void InvalidateEnclosing();

    unsigned _generation = 0;
    // Whether anyone asked for a size since the last invalidation: only then can the enclosing layouts
    // hold sizes that depend on this one.
    mutable bool _measured = false;
    mutable std::optional<QSize> _sizeHint;
    mutable std::optional<bool> _hasHeightForWidth;
    mutable HeightCache _heights;

    Mode _mode = Mode::Grid;
    Orientation _orientation = Orientation::Vertical;
    double _spacing = 0;
    std::vector<GridLength> _rows, _columns;
    std::vector<Entry> _children;
};

// The desired outer size (margins included) of a child for an available width (negative: unbounded).
QSize DesiredSize(QLayoutItem* item, const FrameworkElement* element, int availableWidth);

namespace detail {
void TakeOutOnlyChild(FrameworkElement& host, UIElement* child);
void PutInOnlyChild(FrameworkElement& host, const std::shared_ptr<UIElement>& child);
} // namespace detail

// For elements with one child (a border's child, a user control's content, a frame's page): takes the
// element in slot out of host's layout and tree, and puts value in its place. The slot changes between the
// two, so the old child is gone from it before the new one is attached.
template <class T>
requires std::derived_from<T, UIElement>
void ReplaceOnlyChild(FrameworkElement& host, std::shared_ptr<T>& slot, std::shared_ptr<T> value) {
    detail::TakeOutOnlyChild(host, slot.get());
    slot = std::move(value);
    detail::PutInOnlyChild(host, slot);
}

} // namespace platform::xaml
