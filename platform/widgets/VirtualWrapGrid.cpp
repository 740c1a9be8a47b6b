/*
 * Shows a long list of equally sized cards in a scrolling grid with widgets just for the rows near
 * the view, rebinding them to other items as the grid scrolls. The item count and the index shifts
 * arrive through Reset, Inserted and Removed, which post one layout; resizing or a new card size
 * or spacing lays out at once. A layout first derives columns and scroll range, then assigns and
 * places cards, while scrolling repeats the second half alone. A card is either live (bound to an
 * index) or idle (hidden, waiting for reuse), and the caller's callbacks make, bind, unbind and
 * retire it. An event filter on cards and their children turns mouse events into hover and clicks.
 */
#include "platform/widgets/VirtualWrapGrid.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace platform::widgets {

namespace {
constexpr int WheelAnimationMs = 120;
// How far the hover backdrop reaches past the card, at most; never more than half the gap between cards.
constexpr int HoverReach = 6;
} // namespace

VirtualWrapGrid::VirtualWrapGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Strong focus lets both Tab and a click give the grid the keyboard, which the scrolling keys
    // in keyPressEvent depend on.
    setFocusPolicy(Qt::StrongFocus);

    _wheelAnimation = new QVariantAnimation(this);
    _wheelAnimation->setDuration(WheelAnimationMs);
    _wheelAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(_wheelAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { verticalScrollBar()->setValue(value.toInt()); });
}

VirtualWrapGrid::~VirtualWrapGrid() = default;

void VirtualWrapGrid::SetCardCallbacks(CardCallbacks callbacks) {
    // The cards go before the callbacks are replaced, so the old Unbind and Retire receive the
    // cards that the old Make produced.
    DiscardCards();
    _callbacks = std::move(callbacks);
    ScheduleLayout();
}

void VirtualWrapGrid::SetCardSize(QSize size) {
    if (size.width() <= 0 || size.height() <= 0)
        throw std::invalid_argument("VirtualWrapGrid: a card needs a positive width and height");
    if (size == _cardSize)
        return;
    _cardSize = size;
    // Idle cards are resized here because the layout sets the geometry of live cards alone; a
    // reused card thus has the right size before it is bound.
    for (QWidget* card : _idle)
        card->resize(size);
    LayoutNow();
}

void VirtualWrapGrid::SetHoverColor(std::optional<QColor> color) {
    _hoverColor = color;
    viewport()->update(HoverRect());
}

QRect VirtualWrapGrid::HoverRect() const {
    if (!_hovered || !_hoverColor || _hovered->isHidden())
        return {};
    const int reach = std::min(HoverReach, _spacing / 2);
    return _hovered->geometry().adjusted(-reach, -reach, reach, reach);
}

void VirtualWrapGrid::SetHovered(QWidget* card) {
    if (card == _hovered)
        return;
    _hovered = card;
    // Two areas need repainting: where the backdrop was last drawn, to erase it, and where it
    // belongs now. With no hovered card the second is empty.
    viewport()->update(_hoverPainted);
    viewport()->update(HoverRect());
}

void VirtualWrapGrid::paintEvent(QPaintEvent* event) {
    QAbstractScrollArea::paintEvent(event);
    // The drawn rectangle is remembered because the card may move or lose the hover later, and
    // HoverRect would then no longer tell what has to be erased. A non-empty rectangle also
    // implies that a colour is set, so the dereference below holds.
    _hoverPainted = HoverRect();
    if (_hoverPainted.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(*_hoverColor);
    // The corner grows with the reach: a spacing of 8 gives a reach of 4 and a radius of 12, a
    // spacing of 20 a reach of 6 and a radius of 14.
    const qreal radius = std::min(HoverReach, _spacing / 2) + 8;
    painter.drawRoundedRect(QRectF(_hoverPainted), radius, radius);
}

void VirtualWrapGrid::SetSpacing(int spacing) {
    if (spacing < 0)
        throw std::invalid_argument("VirtualWrapGrid: spacing cannot be negative");
    if (spacing == _spacing)
        return;
    _spacing = spacing;
    LayoutNow();
}

// Starts over with a new item count. The cards are kept as idle ones, so the coming layout rebinds
// them instead of making new ones.
void VirtualWrapGrid::Reset(std::size_t count) {
    for (const LiveCard& live : _live)
        Release(live.Card);
    _live.clear();
    _liveEndBound = 0;
    _count = count;
    ScheduleLayout();
}

// Makes room for an item at index, where index equal to the count appends. Live cards keep their
// items and just take new numbers: inserting at 3 turns live indices 2, 3, 4 into 2, 4, 5, and the
// layout that follows fills the gap at 3 if it is in range.
void VirtualWrapGrid::Inserted(std::size_t index) {
    if (index > _count)
        throw std::out_of_range("VirtualWrapGrid: insertion past the end");
    ++_count;
    // _liveEndBound lies above each live index, so an insertion at or past it has no card to
    // renumber and skips the search. This keeps appending to a long list cheap.
    if (index < _liveEndBound) {
        for (LiveCard& live : _live)
            if (live.Index >= index)
                ++live.Index;
        ++_liveEndBound;
    }
    ScheduleLayout();
}

void VirtualWrapGrid::Removed(std::size_t index) {
    if (index >= _count)
        throw std::out_of_range("VirtualWrapGrid: removal past the end");
    --_count;
    if (index < _liveEndBound) {
        // The removed item's card goes idle at once, so nothing keeps showing an item that is gone.
        auto gone =
            std::find_if(_live.begin(), _live.end(), [&](const LiveCard& l) { return l.Index == index; });
        if (gone != _live.end()) {
            // The pointer is copied out first, since erasing invalidates the iterator. The card
            // also leaves _live before Release, so the Unbind callback no longer finds it under
            // the removed index.
            QWidget* card = gone->Card;
            _live.erase(gone);
            Release(card);
        }
        // Closes the gap: removing 3 from live indices 2, 3, 4 leaves 2 and 3. _liveEndBound may
        // stay one too high, which is harmless for an upper bound, and the next layout sets it
        // exactly.
        for (LiveCard& live : _live)
            if (live.Index > index)
                --live.Index;
    }
    ScheduleLayout();
}

void VirtualWrapGrid::Changed(std::size_t index) {
    if (index >= _count)
        throw std::out_of_range("VirtualWrapGrid: change past the end");
    // An item without a card needs nothing now; it is bound with its current content when it comes
    // into range.
    if (QWidget* card = CardFor(index); card && _callbacks.Bind)
        _callbacks.Bind(card, index);
}

void VirtualWrapGrid::DiscardCards() {
    for (const LiveCard& live : _live)
        Release(live.Card);
    _live.clear();
    _liveEndBound = 0;
    RetireIdle(0);
    _pressedCard = nullptr;
    ScheduleLayout();
}

// Clears the flag before working, so a layout request still in the event queue finds nothing
// pending and is passed on without a second layout. Geometry comes first because the cards are
// placed by its columns, left offset and scroll range.
void VirtualWrapGrid::LayoutNow() {
    _layoutPending = false;
    UpdateGeometry();
    UpdateCards();
}

QWidget* VirtualWrapGrid::CardFor(std::size_t index) const {
    auto it = std::find_if(_live.begin(), _live.end(), [&](const LiveCard& l) { return l.Index == index; });
    return it == _live.end() ? nullptr : it->Card;
}

std::optional<std::size_t> VirtualWrapGrid::IndexOf(const QWidget* card) const {
    auto it = std::find_if(_live.begin(), _live.end(), [&](const LiveCard& l) { return l.Card == card; });
    if (it == _live.end())
        return std::nullopt;
    return it->Index;
}

// Gives the place in content coordinates, before scrolling; UpdateCards subtracts the scroll
// position. With 4 columns, an offset of 110, cards 180 wide and a spacing of 20, index 6 falls in
// row 1, column 2, at x = 110 + 2 * 200 = 510.
QRect VirtualWrapGrid::ItemRect(std::size_t index) const {
    const auto columns = static_cast<std::size_t>(_columns);
    const auto row = static_cast<int>(index / columns);
    const auto column = static_cast<int>(index % columns);
    return QRect(_offsetX + column * (_cardSize.width() + _spacing), _spacing + row * Pitch(),
                 _cardSize.width(), _cardSize.height());
}

std::size_t VirtualWrapGrid::CardCapacity() const {
    const int height = std::max(0, viewport()->height());
    // Rounds up and adds one, because a scrolled view can cut a row at both ends: a height of 700
    // with a pitch of 200 gives 4 + 1 = 5 rows, as when 50 pixels of the first and last row show
    // around three full ones.
    const auto rowsTouching = static_cast<std::size_t>((height + Pitch() - 1) / Pitch()) + 1;
    return (rowsTouching + 2 * MarginRows) * static_cast<std::size_t>(_columns);
}

std::size_t VirtualWrapGrid::RowCount() const {
    const auto columns = static_cast<std::size_t>(_columns);
    // Division rounded up: 9 items in 4 columns give 12 / 4 = 3 rows, and no items give 0.
    return (_count + columns - 1) / columns;
}

bool VirtualWrapGrid::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest && _layoutPending)
        LayoutNow();
    return QAbstractScrollArea::event(event);
}

void VirtualWrapGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    LayoutNow();
}

void VirtualWrapGrid::scrollContentsBy(int, int) {
    // Changing the range in UpdateGeometry can clamp the scroll value and lead here while the
    // geometry is half updated. That call is skipped, as LayoutNow updates the cards right
    // afterwards.
    if (!_updating)
        UpdateCards();
}

void VirtualWrapGrid::wheelEvent(QWheelEvent* event) {
    // Touchpads deliver pixel deltas that are already smooth; a mouse wheel's notches are animated.
    if (const QPoint pixels = event->pixelDelta(); !pixels.isNull()) {
        // A running animation would overwrite the touchpad's position on its next step.
        _wheelAnimation->stop();
        verticalScrollBar()->setValue(verticalScrollBar()->value() - pixels.y());
        event->accept();
        return;
    }
    const int angle = event->angleDelta().y();
    if (angle == 0) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    const int lines = QApplication::wheelScrollLines();
    // One notch is 120 units, and turning the wheel away from the user is positive, hence the
    // minus sign. An angle of -120 with 3 lines and a single step of 50 scrolls 150 pixels down.
    ScrollSmoothlyBy(-angle * lines * verticalScrollBar()->singleStep() / 120);
    event->accept();
}

void VirtualWrapGrid::ScrollSmoothlyBy(int pixels) {
    QScrollBar* bar = verticalScrollBar();
    const bool running = _wheelAnimation->state() == QAbstractAnimation::Running;
    // Quick notches add up from the target rather than from the position reached so far: with a
    // target of 150 and the bar at 60, another 150 leads to 300, and the animation restarts from
    // 60.
    const int from = running ? _wheelTarget : bar->value();
    _wheelTarget = std::clamp(from + pixels, bar->minimum(), bar->maximum());
    _wheelAnimation->stop();
    if (_wheelTarget == bar->value())
        return;
    _wheelAnimation->setStartValue(bar->value());
    _wheelAnimation->setEndValue(_wheelTarget);
    _wheelAnimation->start();
}

void VirtualWrapGrid::keyPressEvent(QKeyEvent* event) {
    QScrollBar::SliderAction action = QScrollBar::SliderNoAction;
    switch (event->key()) {
    case Qt::Key_Up:
        action = QScrollBar::SliderSingleStepSub;
        break;
    case Qt::Key_Down:
        action = QScrollBar::SliderSingleStepAdd;
        break;
    case Qt::Key_PageUp:
        action = QScrollBar::SliderPageStepSub;
        break;
    case Qt::Key_PageDown:
        action = QScrollBar::SliderPageStepAdd;
        break;
    case Qt::Key_Home:
        action = QScrollBar::SliderToMinimum;
        break;
    case Qt::Key_End:
        action = QScrollBar::SliderToMaximum;
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Stopped first, or the animation's next step would undo the jump made by the key.
    _wheelAnimation->stop();
    verticalScrollBar()->triggerAction(action);
    event->accept();
}

bool VirtualWrapGrid::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded:
        // Only cards and what they contain are watched, so a widget added later joins them.
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            WatchClicks(child);
        break;
    case QEvent::Enter:
        // A card is entered once, whichever of its parts the pointer comes in over.
        if (QWidget* card = CardContaining(watched))
            SetHovered(card);
        break;
    case QEvent::Leave:
        // A Leave from a part inside the card is ignored, so moving between the card's parts keeps
        // the hover.
        if (watched == _hovered)
            SetHovered(nullptr);
        break;
    case QEvent::MouseButtonPress:
    // Qt reports the second press of a quick pair as a double click instead of a press; taking it
    // as a press lets the second release count as a click too.
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (QWidget* card = CardContaining(watched))
                _pressedCard = card;
        }
        break;
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        // The same release is seen again by each ancestor the event propagates to; the first one
        // consumes the pressed card so that a click counts once.
        QWidget* card = CardContaining(watched);
        if (!card || card != _pressedCard)
            break;
        _pressedCard = nullptr;
        // The event may come from a child with its own coordinates, and a release is delivered
        // even after the pointer was dragged away. The global position is therefore mapped to the
        // card and must lie on it.
        const QPoint at = card->mapFromGlobal(mouse->globalPosition().toPoint());
        if (!card->rect().contains(at))
            break;
        // The index is looked up at the release, since insertions and removals may have renumbered
        // the card after the press.
        if (const auto index = IndexOf(card))
            emit CardClicked(*index);
        break;
    }
    default:
        break;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// Several changes in a row cost one layout: the first posts the request, and later ones find it
// pending until the event loop delivers it or LayoutNow runs earlier.
void VirtualWrapGrid::ScheduleLayout() {
    if (_layoutPending)
        return;
    _layoutPending = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void VirtualWrapGrid::UpdateGeometry() {
    const int width = viewport()->width();
    const int cardWidth = _cardSize.width();
    // n cards need n + 1 gaps, counting both edges. A width of 1000 with cards of 180 and a
    // spacing of 20 gives 980 / 200 = 4 columns; the row is then 780 wide and starts at 110,
    // centred. A view too narrow for one card still gets one column.
    _columns = std::max(1, (width - _spacing) / (cardWidth + _spacing));
    const int rowWidth = _columns * cardWidth + (_columns - 1) * _spacing;
    _offsetX = std::max(_spacing, (width - rowWidth) / 2);

    const std::size_t rows = RowCount();
    // Computed in 64 bits because rows times pitch can exceed an int in a very long list; the
    // scroll bar's range is then capped at the largest int.
    const qint64 contentHeight = rows == 0 ? 0 : _spacing + static_cast<qint64>(rows) * Pitch();
    const qint64 maximum = std::max<qint64>(0, contentHeight - viewport()->height());

    QScrollBar* bar = verticalScrollBar();
    _updating = true;
    bar->setRange(0, static_cast<int>(std::min<qint64>(maximum, std::numeric_limits<int>::max())));
    bar->setPageStep(std::max(1, viewport()->height()));
    bar->setSingleStep(std::max(1, Pitch() / 4));
    _updating = false;
}

// Matches the cards to the rows in view plus MarginRows above and below. Cards still in range stay
// as they are, others are rebound, and just the shortfall is taken from the idle ones or made.
void VirtualWrapGrid::UpdateCards() {
    if (!_callbacks.Make || _count == 0) {
        for (const LiveCard& live : _live)
            Release(live.Card);
        _live.clear();
        _liveEndBound = 0;
        RetireIdle(CardCapacity());
        return;
    }

    const int scrollY = verticalScrollBar()->value();
    const int height = viewport()->height();
    const auto columns = static_cast<std::size_t>(_columns);
    const std::size_t rows = RowCount();
    // Scrolled to 450 with a spacing of 20 and a pitch of 200, the top row is 430 / 200 = 2; with
    // a height of 700 the bottom row is 1130 / 200 = 5. The margin is then applied and both are
    // held within the existing rows.
    const int topRow = std::max(0, scrollY - _spacing) / Pitch() - MarginRows;
    const std::size_t firstRow = static_cast<std::size_t>(std::max(0, topRow));
    const std::size_t lastRow = std::min(
        rows - 1, static_cast<std::size_t>(std::max(0, scrollY + height - _spacing) / Pitch() + MarginRows));
    const std::size_t first = firstRow * columns;
    const std::size_t end = std::min(_count, (lastRow + 1) * columns);

    // Cards that stay in range keep their item; the rest are rebound straight to the items coming
    // into range, and only what is left over goes idle.
    std::vector<bool> covered(end > first ? end - first : 0, false);
    std::vector<QWidget*> spare;
    std::erase_if(_live, [&](const LiveCard& live) {
        // The covered test also drops a second card for an index that already has one, so an item
        // shows once. After a shrink not yet laid out, first may lie past end; then nothing
        // matches and each card becomes spare.
        if (live.Index >= first && live.Index < end && !covered[live.Index - first]) {
            covered[live.Index - first] = true;
            return false;
        }
        spare.push_back(live.Card);
        return true;
    });
    // While cards are being bound, old and new indices may both be present, so the bound covers
    // both. It is narrowed to end once the loop has finished without an exception.
    _liveEndBound = std::max(_liveEndBound, end);
    {
        // Whatever is left of the spare cards goes idle, even when making or binding a card failed.
        struct SpareGuard {
            VirtualWrapGrid* Grid;
            std::vector<QWidget*>& Cards;
            ~SpareGuard() {
                for (QWidget* card : Cards)
                    Grid->Release(card);
            }
        } guard{this, spare};

        for (std::size_t index = first; index < end; ++index) {
            if (covered[index - first])
                continue;
            QWidget* card = nullptr;
            if (!spare.empty()) {
                card = spare.back();
                spare.pop_back();
            } else {
                card = TakeIdleOrMake();
            }
            try {
                if (_callbacks.Bind)
                    _callbacks.Bind(card, index);
            } catch (...) {
                // At this point the card is in neither _live nor the spare list, so the guard
                // would miss it and it would be lost.
                Release(card);
                throw;
            }
            _live.push_back({index, card});
        }
    }
    _liveEndBound = end;

    for (const LiveCard& live : _live) {
        // Kept cards are placed again too, since scrolling moves them. A card is shown after it
        // has its position, so it does not flash up at its former place.
        const QRect at = ItemRect(live.Index).translated(0, -scrollY);
        if (live.Card->geometry() != at)
            live.Card->setGeometry(at);
        if (live.Card->isHidden())
            live.Card->show();
    }
    // A hovered card that kept its item may have moved under the scroll, and its backdrop has to
    // follow.
    if (_hovered && HoverRect() != _hoverPainted) {
        viewport()->update(_hoverPainted);
        viewport()->update(HoverRect());
    }
    const std::size_t capacity = CardCapacity();
    // Idle cards are trimmed so that live and idle ones together stay within the capacity of the
    // current view; a smaller window thus gives widgets back.
    RetireIdle(capacity > _live.size() ? capacity - _live.size() : 0);
}

void VirtualWrapGrid::RetireIdle(std::size_t keep) {
    while (_idle.size() > keep) {
        QWidget* card = _idle.back();
        _idle.pop_back();
        card->removeEventFilter(this);
        for (QWidget* child : card->findChildren<QWidget*>())
            child->removeEventFilter(this);
        // Deferred either way: the card going may be the one whose click led here.
        if (_callbacks.Retire)
            _callbacks.Retire(card);
        else
            card->deleteLater();
    }
}

// Makes a card idle and drops each reference to it as pressed or hovered, so a card waiting for
// reuse can neither complete a click nor keep a backdrop. The caller takes it out of _live.
void VirtualWrapGrid::Release(QWidget* card) {
    if (_callbacks.Unbind)
        _callbacks.Unbind(card);
    card->hide();
    _idle.push_back(card);
    if (_pressedCard == card)
        _pressedCard = nullptr;
    if (_hovered == card)
        SetHovered(nullptr);
}

QWidget* VirtualWrapGrid::TakeIdleOrMake() {
    if (!_idle.empty()) {
        QWidget* card = _idle.back();
        _idle.pop_back();
        return card;
    }
    QWidget* card = _callbacks.Make();
    if (!card)
        throw std::logic_error("VirtualWrapGrid: the card factory returned no widget");
    // Being a direct child of the viewport is also how CardContaining recognises a card. Setting
    // the parent hides the widget, and UpdateCards shows it once it is placed.
    card->setParent(viewport());
    card->resize(_cardSize);
    WatchClicks(card);
    return card;
}

void VirtualWrapGrid::WatchClicks(QWidget* widget) {
    // Installing the same filter again on a widget does not make it run twice, so a subtree may be
    // passed here repeatedly.
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->installEventFilter(this);
}

QWidget* VirtualWrapGrid::CardContaining(QObject* object) const {
    auto* widget = qobject_cast<QWidget*>(object);
    // Climbs from the part that got the event to the viewport's direct child. That child counts
    // just while it is live, so idle cards and other widgets in the viewport give null.
    while (widget && widget->parentWidget() != viewport())
        widget = widget->parentWidget();
    if (!widget)
        return nullptr;
    const bool live =
        std::any_of(_live.begin(), _live.end(), [&](const LiveCard& l) { return l.Card == widget; });
    return live ? widget : nullptr;
}

} // namespace platform::widgets
