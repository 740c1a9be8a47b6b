/*
 * Lays out elements as a grid or a stack inside a Qt widget. One Arrange pass serves both
 * measuring and placing: without a placement list it just returns the size, with one it also gives
 * each visible child a cell, and PlaceInCell then applies margins, alignment and size limits.
 * Sizes are cached per item and per layout, since Qt asks for them often. Invalidation empties
 * these caches and climbs to the enclosing layouts.
 */
#include "platform/xaml/ElementLayout.h"

#include "platform/xaml/Grid.h"

#include <QWidgetItem>

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform::xaml {

namespace {

constexpr int Unbounded = QWIDGETSIZE_MAX;

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int Round(double value) {
    return static_cast<int>(std::lround(value));
}

// Each side is rounded by itself before adding, so measuring and placing use the same pixels: left
// and right margins of 1.5 take 2 + 2 = 4, not 3.
struct Margins {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Horizontal() const { return Left + Right; }
    int Vertical() const { return Top + Bottom; }
};

Margins MarginsOf(const FrameworkElement* element) {
    if (!element) {
        return {};
    }
    auto m = element->Margin();
    return {Round(m.Left), Round(m.Top), Round(m.Right), Round(m.Bottom)};
}

// A hidden widget makes its item empty, so a hidden child takes no space and no spacing.
bool Visible(const QLayoutItem* item) {
    return !item->isEmpty();
}

} // namespace

namespace detail {

// Undoes PutInOnlyChild. A layout on the host's widget must be an ElementLayout, as the cast does
// not check it. The old widget is unparented so that it is not deleted with the host's widget.
void TakeOutOnlyChild(FrameworkElement& host, UIElement* child) {
    auto old = dynamic_cast<FrameworkElement*>(child);
    if (!old) {
        return;
    }
    auto widget = host.Widget();
    if (auto layout = widget ? static_cast<ElementLayout*>(widget->layout()) : nullptr) {
        layout->RemoveElement(old);
    }
    if (auto oldWidget = old->Widget()) {
        oldWidget->hide();
        oldWidget->setParent(nullptr);
    }
    old->Detach();
}

// A null child, or one that is not a FrameworkElement, leaves the host empty.
void PutInOnlyChild(FrameworkElement& host, const std::shared_ptr<UIElement>& child) {
    auto element = std::dynamic_pointer_cast<FrameworkElement>(child);
    if (!element) {
        return;
    }
    auto widget = host.Widget();
    if (auto layout = widget ? static_cast<ElementLayout*>(widget->layout()) : nullptr) {
        layout->InsertElement(0, element);
    }
    element->AttachTo(&host);
}

} // namespace detail

// The size a child asks for, margins included. A negative availableWidth asks for its natural
// width. With a hint of 100, margins of 5 on both sides and 200 available, a stretched child takes
// 190 and reports 200, while a left-aligned one keeps 100 and reports 110, size limits permitting.
QSize DesiredSize(QLayoutItem* item, const FrameworkElement* element, int availableWidth) {
    auto margins = MarginsOf(element);
    QSize hint = item->sizeHint();
    auto minimum = item->minimumSize();
    auto maximum = item->maximumSize();
    int width = std::clamp(hint.width(), minimum.width(), maximum.width());
    if (availableWidth >= 0) {
        int inner = std::max(0, availableWidth - margins.Horizontal());
        // An item without an element counts as stretched, as it does in PlaceInCell.
        bool stretch = !element || element->HorizontalAlignment() == HorizontalAlignment::Stretch;
        width = stretch ? std::clamp(inner, minimum.width(), maximum.width()) : std::min(width, inner);
    }
    int height = hint.height();
    // The height follows from the width just chosen, which matters for wrapped text.
    if (item->hasHeightForWidth()) {
        height = item->heightForWidth(width);
    }
    height = std::clamp(height, minimum.height(), maximum.height());
    return {width + margins.Horizontal(), height + margins.Vertical()};
}

std::optional<int> HeightCache::Find(int width) const {
    // Only the first _count entries have been written since the cache was empty.
    for (int i = 0; i < _count; ++i) {
        if (_entries[i].width() == width) {
            return _entries[i].height();
        }
    }
    return std::nullopt;
}

// Fills the entries in a circle; once all are used, the oldest is overwritten.
void HeightCache::Store(int width, int height) {
    _entries[_next] = QSize(width, height);
    _next = (_next + 1) % Capacity;
    _count = std::min(_count + 1, Capacity);
}

namespace {

// Answers from the cache, or works the answer out and keeps it unless an invalidation came in meanwhile
// (a widget polished on its first measurement may change its own hints).
template <class T, class Compute>
T Cached(std::optional<T>& slot, const unsigned& generation, Compute&& compute) {
    if (slot) {
        return *slot;
    }
    // The generation is passed by reference, so a change made inside compute is seen below. The
    // value is still returned then, but the next call measures again.
    auto before = generation;
    T value = compute();
    if (generation == before) {
        slot = value;
    }
    return value;
}

// The same rule as Cached, with one stored height for each width.
template <class Compute>
int CachedHeight(HeightCache& cache, const unsigned& generation, int width, Compute&& compute) {
    if (auto height = cache.Find(width)) {
        return *height;
    }
    auto before = generation;
    int height = compute();
    if (generation == before) {
        cache.Store(width, height);
    }
    return height;
}

} // namespace

// The qualified call reaches the uncached QWidgetItem version; without it the function would call
// itself. The methods below follow the same pattern.
QSize CachedItem::sizeHint() const {
    return Cached(_sizeHint, _generation, [this] { return QWidgetItem::sizeHint(); });
}

QSize CachedItem::minimumSize() const {
    return Cached(_minimumSize, _generation, [this] { return QWidgetItem::minimumSize(); });
}

QSize CachedItem::maximumSize() const {
    return Cached(_maximumSize, _generation, [this] { return QWidgetItem::maximumSize(); });
}

bool CachedItem::hasHeightForWidth() const {
    return Cached(_hasHeightForWidth, _generation, [this] { return QWidgetItem::hasHeightForWidth(); });
}

int CachedItem::heightForWidth(int width) const {
    return CachedHeight(_heights, _generation, width, [&] { return QWidgetItem::heightForWidth(width); });
}

void CachedItem::invalidate() {
    // Raised so that a measurement still running does not store its outdated answer after the
    // slots are emptied.
    ++_generation;
    _sizeHint.reset();
    _minimumSize.reset();
    _maximumSize.reset();
    _hasHeightForWidth.reset();
    _heights.Clear();
    QWidgetItem::invalidate();
}

ElementLayout::ElementLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    // Keeps Qt from forcing this layout's size limits onto the host widget.
    setSizeConstraint(QLayout::SetNoConstraint);
}

// The layout owns its items but not their widgets; deleting a widget item leaves the widget alone.
ElementLayout::~ElementLayout() {
    for (auto& child : _children) {
        delete child.Item;
    }
}

void ElementLayout::SetPadding(Thickness padding) {
    setContentsMargins(Round(padding.Left), Round(padding.Top), Round(padding.Right), Round(padding.Bottom));
}

// An index past the end appends: with 3 children, index 5 gives position 3. An element without a
// widget is ignored.
void ElementLayout::InsertElement(std::size_t index, const std::shared_ptr<FrameworkElement>& element) {
    auto widget = element->Widget();
    if (!widget) {
        return;
    }
    addChildWidget(widget);
    Entry child{new CachedItem(widget), element};
    if (index >= _children.size()) {
        _children.push_back(child);
    } else {
        _children.insert(_children.begin() + static_cast<std::ptrdiff_t>(index), child);
    }
    // Qt hides a widget when it moves to a new parent, so the element's own visibility is applied
    // afterwards.
    element->ApplyVisibility();
    invalidate();
}

void ElementLayout::RemoveElement(const UIElement* element) {
    for (auto it = _children.begin(); it != _children.end(); ++it) {
        // Matched by widget, so it must run while the element still has the widget it was inserted
        // with.
        if (it->Item->widget() && it->Item->widget() == element->Widget()) {
            delete it->Item;
            _children.erase(it);
            invalidate();
            return;
        }
    }
}

// An item added through Qt's own interface has no element: it gets no margins, is stretched, and
// sits in the first grid cell.
void ElementLayout::addItem(QLayoutItem* item) {
    _children.push_back({item, {}});
    invalidate();
}

QLayoutItem* ElementLayout::itemAt(int index) const {
    return index >= 0 && index < static_cast<int>(_children.size()) ? _children[index].Item : nullptr;
}

// The caller becomes the owner of the returned item. Null past the end is what Qt's usual loop for
// emptying a layout stops on.
QLayoutItem* ElementLayout::takeAt(int index) {
    if (index < 0 || index >= static_cast<int>(_children.size())) {
        return nullptr;
    }
    auto item = _children[index].Item;
    _children.erase(_children.begin() + index);
    invalidate();
    return item;
}

int ElementLayout::count() const {
    return static_cast<int>(_children.size());
}

QSize ElementLayout::sizeHint() const {
    // Set outside Cached, so an answer from the cache counts as a measurement too; invalidate
    // relies on this flag.
    _measured = true;
    return Cached(_sizeHint, _generation, [this] {
        auto size = Arrange(-1, -1, nullptr);
        auto m = contentsMargins();
        return size + QSize(m.left() + m.right(), m.top() + m.bottom());
    });
}

QSize ElementLayout::minimumSize() const {
    // Children shrink (text elides, pictures scale), so only the padding is a hard minimum; the window's
    // own minimum size keeps things readable.
    _measured = true;
    auto m = contentsMargins();
    return {m.left() + m.right(), m.top() + m.bottom()};
}

QSize ElementLayout::maximumSize() const {
    return {Unbounded, Unbounded};
}

bool ElementLayout::hasHeightForWidth() const {
    _measured = true;
    return Cached(_hasHeightForWidth, _generation, [this] {
        return std::any_of(_children.begin(), _children.end(),
                           [](const Entry& c) { return Visible(c.Item) && c.Item->hasHeightForWidth(); });
    });
}

int ElementLayout::heightForWidth(int width) const {
    _measured = true;
    return CachedHeight(_heights, _generation, width, [&] {
        auto m = contentsMargins();
        // With a width of 300 and padding of 10 on every side, the children are arranged in 280,
        // and 20 is added to the resulting height.
        auto inner = std::max(0, width - m.left() - m.right());
        return Arrange(inner, -1, nullptr).height() + m.top() + m.bottom();
    });
}

// Drops this layout's answers and those of its items, then passes the change outwards.
void ElementLayout::invalidate() {
    ++_generation;
    _sizeHint.reset();
    _hasHeightForWidth.reset();
    _heights.Clear();
    for (auto& child : _children) {
        child.Item->invalidate();
    }
    QLayout::invalidate();
    // Enclosing layouts can hold outdated sizes only if this one was measured since its last
    // invalidation. Ten insertions in a row therefore climb once, not ten times. The flag is
    // cleared before the climb, so a nested call does not start another.
    if (std::exchange(_measured, false)) {
        InvalidateEnclosing();
    }
}

void ElementLayout::InvalidateEnclosing() {
    // Qt tells the enclosing layout only once this layout's posted request has run, so until then an
    // enclosing layout would answer from sizes measured before the change.
    auto host = parentWidget();
    // A window has no enclosing layout to tell.
    if (!host || host->isWindow()) {
        return;
    }
    // Drops the hints Qt's own layouts keep of the host (the window's box layout) as well.
    host->updateGeometry();
    if (auto outer = host->parentWidget(); outer && outer->layout()) {
        // If the outer layout is an ElementLayout too, its own invalidate carries the change
        // further up.
        outer->layout()->invalidate();
    }
}

// Cells are worked out from (0, 0) and then moved to the area inside the padding. Placements point
// into _children, so that list must stay unchanged until the loop ends.
void ElementLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    auto area = contentsRect();
    std::vector<Placement> placements;
    Arrange(area.width(), area.height(), &placements);
    for (auto& placement : placements) {
        PlaceInCell(*placement.Child, placement.Cell.translated(area.topLeft()));
    }
}

// A negative width or height means unbounded in that direction.
QSize ElementLayout::Arrange(int width, int height, std::vector<Placement>* placements) const {
    return _mode == Mode::Grid ? ArrangeGrid(width, height, placements)
                               : ArrangeStack(width, height, placements);
}

namespace {

// Sizes tracks (columns or rows): pixels as given, Auto as the largest single-track child, stars share
// what is left; with no bound, a star track takes its largest child as Auto does (scaled by its share).
std::vector<int> SizeTracks(const std::vector<GridLength>& definitions, int available,
                            const std::vector<std::pair<int, int>>& singleTrackDemands) {
    std::vector<int> sizes(definitions.size(), 0);
    std::vector<int> largest(definitions.size(), 0);
    for (auto& [track, demand] : singleTrackDemands) {
        largest[track] = std::max(largest[track], demand);
    }
    int fixed = 0;
    double stars = 0;
    double starUnitNatural = 0;
    for (std::size_t i = 0; i < definitions.size(); ++i) {
        auto& d = definitions[i];
        switch (d.GridUnitType) {
        case GridUnitType::Pixel:
            sizes[i] = Round(d.Value);
            fixed += sizes[i];
            break;
        case GridUnitType::Auto:
            sizes[i] = largest[i];
            fixed += sizes[i];
            break;
        case GridUnitType::Star:
            stars += d.Value;
            // A star of weight 0 gets no space, and skipping it avoids dividing by zero.
            if (d.Value > 0) {
                starUnitNatural = std::max(starUnitNatural, largest[i] / d.Value);
            }
            break;
        }
    }
    // Unbounded, the neediest star sets the unit: children of 50 in a 1-star and 160 in a 2-star
    // track give max(50, 80) = 80, so the tracks become 80 and 160. Bounded, stars shrink to 0
    // when the fixed tracks use up the space.
    double unit = available < 0 ? starUnitNatural : (stars > 0 ? std::max(0, available - fixed) / stars : 0);
    int assigned = 0;
    int lastStar = -1;
    for (std::size_t i = 0; i < definitions.size(); ++i) {
        if (definitions[i].GridUnitType == GridUnitType::Star) {
            sizes[i] = static_cast<int>(std::floor(unit * definitions[i].Value));
            assigned += sizes[i];
            lastStar = static_cast<int>(i);
        }
    }
    // Whole pixels: the last star track takes the rounding remainder so the tracks fill the area.
    if (available >= 0 && lastStar >= 0) {
        // Three equal stars in 100 come out as 33 each, and the last one becomes 34.
        sizes[lastStar] += std::max(0, available - fixed - assigned);
    }
    return sizes;
}

} // namespace

// Columns are sized before rows, because a child's height can depend on the width it gets. Without
// definitions the grid has a single default track in that direction.
QSize ElementLayout::ArrangeGrid(int width, int height, std::vector<Placement>* placements) const {
    auto columns = _columns.empty() ? std::vector<GridLength>{GridLength{}} : _columns;
    auto rows = _rows.empty() ? std::vector<GridLength>{GridLength{}} : _rows;
    struct Cell {
        const Entry* Child;
        FrameworkElement* Element;
        int Row, Column, RowSpan, ColumnSpan;
    };
    std::vector<Cell> cells;
    // Cells hold plain element pointers while the entries hold weak ones, so these references keep
    // the elements alive during the pass.
    std::vector<std::shared_ptr<FrameworkElement>> keepAlive;
    for (auto& child : _children) {
        if (!Visible(child.Item)) {
            continue;
        }
        auto element = child.Element.lock();
        keepAlive.push_back(element);
        int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
        if (element) {
            // Positions and spans outside the grid are pulled in, which keeps every index below
            // valid: with 3 columns, column 7 becomes 2, and a span of 5 from there becomes 1.
            row = std::clamp(Grid::GetRow(*element), 0, static_cast<int>(rows.size()) - 1);
            column = std::clamp(Grid::GetColumn(*element), 0, static_cast<int>(columns.size()) - 1);
            rowSpan = std::clamp(Grid::GetRowSpan(*element), 1, static_cast<int>(rows.size()) - row);
            columnSpan =
                std::clamp(Grid::GetColumnSpan(*element), 1, static_cast<int>(columns.size()) - column);
        }
        cells.push_back({&child, element.get(), row, column, rowSpan, columnSpan});
    }

    std::vector<std::pair<int, int>> columnDemands;
    for (auto& c : cells) {
        // A child spanning several columns does not widen any of them; it takes the sum of what
        // they get.
        if (c.ColumnSpan == 1) {
            columnDemands.emplace_back(c.Column, DesiredSize(c.Child->Item, c.Element, -1).width());
        }
    }
    auto columnWidths = SizeTracks(columns, width, columnDemands);
    auto spanWidth = [&](const Cell& c) {
        int w = 0;
        for (int i = c.Column; i < c.Column + c.ColumnSpan; ++i) {
            w += columnWidths[i];
        }
        return w;
    };
    std::vector<std::pair<int, int>> rowDemands;
    for (auto& c : cells) {
        if (c.RowSpan == 1) {
            // Measured at the full width of the spanned columns, margins included.
            rowDemands.emplace_back(c.Row, DesiredSize(c.Child->Item, c.Element, spanWidth(c)).height());
        }
    }
    auto rowHeights = SizeTracks(rows, height, rowDemands);

    // Running sums with one extra entry for the end: widths of 100 and 50 give 0, 100, 150, so a
    // cell over both columns is 150 - 0 wide, and the last entry is the total.
    std::vector<int> columnStart(columns.size() + 1, 0), rowStart(rows.size() + 1, 0);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        columnStart[i + 1] = columnStart[i] + columnWidths[i];
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rowStart[i + 1] = rowStart[i] + rowHeights[i];
    }
    if (placements) {
        for (auto& c : cells) {
            QRect cell(columnStart[c.Column], rowStart[c.Row],
                       columnStart[c.Column + c.ColumnSpan] - columnStart[c.Column],
                       rowStart[c.Row + c.RowSpan] - rowStart[c.Row]);
            placements->push_back({c.Child, cell});
        }
    }
    return {columnStart.back(), rowStart.back()};
}

// Places visible children one after another, with spacing between neighbours but not at the ends.
// Heights of 20 and 30 with a spacing of 8 start at 0 and 28 and come to 58 in total.
QSize ElementLayout::ArrangeStack(int width, int height, std::vector<Placement>* placements) const {
    bool vertical = _orientation == Orientation::Vertical;
    int spacing = Round(_spacing);
    int along = 0, across = 0, placed = 0;
    for (auto& child : _children) {
        if (!Visible(child.Item)) {
            continue;
        }
        auto element = child.Element.lock();
        if (placed++ > 0) {
            along += spacing;
        }
        if (vertical) {
            auto desired = DesiredSize(child.Item, element.get(), width);
            if (placements) {
                // The cell spans the full width and its height includes the margins; PlaceInCell
                // takes them off and aligns the child.
                placements->push_back({&child, QRect(0, along, std::max(width, 0), desired.height())});
            }
            along += desired.height();
            across = std::max(across, desired.width());
        } else {
            auto desired = DesiredSize(child.Item, element.get(), -1);
            if (height >= 0 && child.Item->hasHeightForWidth()) {
                desired.setHeight(std::min(desired.height(), height));
            }
            if (placements) {
                placements->push_back({&child, QRect(along, 0, desired.width(), std::max(height, 0))});
            }
            along += desired.width();
            across = std::max(across, desired.height());
        }
    }
    if (vertical) {
        // A given width is returned as it is; otherwise the widest child decides.
        return {width >= 0 ? width : across, along};
    }
    return {along, height >= 0 ? height : across};
}

// With a 200 wide cell and side margins of 10, a centred child with a hint of 100 starts at 10 +
// (180 - 100) / 2 = 50. A stretched one limited to 120 starts at 10 + 30 = 40.
void ElementLayout::PlaceInCell(const Entry& child, const QRect& cell) const {
    auto element = child.Element.lock();
    auto margins = MarginsOf(element.get());
    QRect inner = cell.adjusted(margins.Left, margins.Top, -margins.Right, -margins.Bottom);
    // Margins larger than the cell would give a negative size.
    inner.setWidth(std::max(0, inner.width()));
    inner.setHeight(std::max(0, inner.height()));
    auto item = child.Item;
    auto hint = item->sizeHint();
    auto minimum = item->minimumSize();
    auto maximum = item->maximumSize();
    auto horizontal = element ? element->HorizontalAlignment() : HorizontalAlignment::Stretch;
    auto vertical = element ? element->VerticalAlignment() : VerticalAlignment::Stretch;

    int w =
        horizontal == HorizontalAlignment::Stretch ? inner.width() : std::min(hint.width(), inner.width());
    // Both limits are cut to the space inside the margins, so even a child with a larger minimum
    // stays within its cell.
    w = std::clamp(w, std::min(minimum.width(), inner.width()), std::min(maximum.width(), inner.width()));
    // Uses the final width, since a narrower child may need more lines.
    int naturalHeight = item->hasHeightForWidth() ? item->heightForWidth(w) : hint.height();
    int h = vertical == VerticalAlignment::Stretch ? inner.height() : std::min(naturalHeight, inner.height());
    h = std::clamp(h, std::min(minimum.height(), inner.height()), std::min(maximum.height(), inner.height()));

    int x = inner.left();
    switch (horizontal) {
    case HorizontalAlignment::Center:
    case HorizontalAlignment::Stretch: // a stretched element held back by its maximum width is centred
        x += (inner.width() - w) / 2;
        break;
    case HorizontalAlignment::Right:
        x += inner.width() - w;
        break;
    case HorizontalAlignment::Left:
        break;
    }
    int y = inner.top();
    switch (vertical) {
    case VerticalAlignment::Center:
    case VerticalAlignment::Stretch:
        y += (inner.height() - h) / 2;
        break;
    case VerticalAlignment::Bottom:
        y += inner.height() - h;
        break;
    case VerticalAlignment::Top:
        break;
    }
    item->setGeometry(QRect(x, y, w, h));
}

} // namespace platform::xaml
