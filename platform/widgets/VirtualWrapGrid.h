#pragma once
// A scrolling grid of equally sized cards that wrap into rows as wide as the view. Cards exist only
// for the rows in view plus a margin row above and below; a card scrolled out is handed to an item
// scrolled in, so the number of cards follows the window's size, never the number of items.
//
// The grid knows items only by index. The owner makes, binds and unbinds cards through callbacks
// and tells the grid how the item count changes (inserted at i, removed at i, reset).

#include <QAbstractScrollArea>
#include <QColor>
#include <QPointer>
#include <QSize>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

class QVariantAnimation;

namespace platform::widgets {

class VirtualWrapGrid : public QAbstractScrollArea {
    Q_OBJECT

public:
    struct CardCallbacks {
        // Makes a new card widget; the grid takes it over (it becomes a child of the viewport).
        std::function<QWidget*()> Make;
        // Points a card at the item of the given index; called each time a card is (re)used.
        std::function<void(QWidget* card, std::size_t index)> Bind;
        // Tells the owner that a card went idle (scrolled out, its item removed, or the list reset).
        std::function<void(QWidget* card)> Unbind;
        // Takes back a card the grid no longer keeps (after a shrink of the view, or on DiscardCards); the
        // owner deletes it, not before the event loop's next turn. Without it the grid deletes it that way.
        std::function<void(QWidget* card)> Retire;
    };

    // Rows kept above and below the visible ones, so that a small scroll step rarely binds a card.
    static constexpr int MarginRows = 1;

    explicit VirtualWrapGrid(QWidget* parent = nullptr);
    ~VirtualWrapGrid() override;

    // Replacing the callbacks discards the cards made with the old ones.
    void SetCardCallbacks(CardCallbacks callbacks);

    void SetCardSize(QSize size);
    QSize CardSize() const { return _cardSize; }

    // The gap between cards, and between the outer cards and the view's edges.
    void SetSpacing(int spacing);
    int Spacing() const { return _spacing; }

    // Item count notifications. Appends are O(1): the layout is brought up to date once, at the
    // event loop's next turn, however many items arrived in between.
    void Reset(std::size_t count);
    void Inserted(std::size_t index);
    void Removed(std::size_t index);
    void Changed(std::size_t index);
    std::size_t ItemCount() const { return _count; }

    // Deletes every card (for instance when the cards' template changed); new ones are made on demand.
    void DiscardCards();

    // Brings the layout up to date now instead of at the event loop's next turn.
    void LayoutNow();

    // Cards in existence: those showing an item plus the idle ones kept for reuse. Idle cards are kept only
    // while the view could need them, so this never exceeds CardCapacity() after a layout.
    std::size_t CardCount() const { return _live.size() + _idle.size(); }
    std::size_t BoundCardCount() const { return _live.size(); }
    // The most cards the view can need at its present size: every row that can touch it at once, plus the
    // margin rows.
    std::size_t CardCapacity() const;
    // The card showing the item, or null when the item has no card at the moment.
    QWidget* CardFor(std::size_t index) const;
    std::optional<std::size_t> IndexOf(const QWidget* card) const;

    // The card under the pointer gets a rounded backdrop of this colour around it, in the gap between the
    // cards, so hovering shows without covering what the card shows; none: no hover look.
    void SetHoverColor(std::optional<QColor> color);
    // The card under the pointer, or null.
    QWidget* HoveredCard() const { return _hovered; }

    int ColumnCount() const { return _columns; }
    // Where the item sits in the scrolled content (not moved by scrolling).
    QRect ItemRect(std::size_t index) const;

signals:
    // A left click pressed and released on the same card.
    void CardClicked(std::size_t index);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct LiveCard {
        std::size_t Index;
        QWidget* Card;
    };

    void ScheduleLayout();
    void UpdateGeometry();
    void UpdateCards();
    void Release(QWidget* card);
    QWidget* TakeIdleOrMake();
    void RetireIdle(std::size_t keep);
    void WatchClicks(QWidget* widget);
    QWidget* CardContaining(QObject* object) const;
    void ScrollSmoothlyBy(int pixels);
    void SetHovered(QWidget* card);
    QRect HoverRect() const;
    int Pitch() const { return _cardSize.height() + _spacing; }
    std::size_t RowCount() const;

    CardCallbacks _callbacks;
    QSize _cardSize{180, 320};
    int _spacing = 12;
    std::size_t _count = 0;
    int _columns = 1;
    int _offsetX = 0;

    std::vector<LiveCard> _live;
    std::vector<QWidget*> _idle;
    // No live card has an index at or past this bound, so appends past it need not look at the cards.
    std::size_t _liveEndBound = 0;

    bool _layoutPending = false;
    bool _updating = false;

    QPointer<QWidget> _pressedCard;
    QPointer<QWidget> _hovered;
    QRect _hoverPainted;
    std::optional<QColor> _hoverColor;
    QVariantAnimation* _wheelAnimation = nullptr;
    int _wheelTarget = 0;
};

} // namespace platform::widgets
