/*
 * Scrolls one content element inside a Qt scroll area that works out the content's size itself.
 * Content hands the element's widget to the area, and Fit then chooses its width and height from
 * the viewport, the bar policies and the content's height at a given width. Fit runs again when
 * the area or its viewport is resized, when the content asks for a new layout and when the
 * horizontal setting changes. The element is attached to the viewer as its logical child for as
 * long as it is the content.
 */
#include "platform/xaml/ScrollViewer.h"

#include "platform/xaml/markup/ElementRegistry.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace platform::xaml {

namespace {

// Sizes the content itself: as wide as the viewport (when horizontal scrolling is off) and as tall as it
// wants at that width, so wrapped text and stacked panels scroll as a whole.
class ScrollArea final : public QScrollArea {
public:
    ScrollArea() {
        // Fit sets the content's size; a resizable area would size the content by its own rules
        // instead.
        setWidgetResizable(false);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        viewport()->installEventFilter(this);
        detail::AddFocusRing(this, 4);
    }
    // Whether the content may be wider than the viewport. The setter makes it true for everything
    // but Disabled, so Hidden content still gets its full width, just without a bar.
    bool horizontalEnabled = false;

    void SetContent(QWidget* content) {
        // takeWidget gives the old content back, whereas setWidget alone would delete it although
        // its element may still be in use elsewhere.
        if (auto old = takeWidget()) {
            old->removeEventFilter(this);
            old->hide();
            old->setParent(nullptr);
        }
        if (content) {
            setWidget(content);
            content->installEventFilter(this);
            content->show();
            Fit();
        }
    }

    // Decides the vertical bar here rather than from the content's last size: the content is measured at
    // the full width first and gets the bar's width taken off only when it overflows at that width.
    // Otherwise a bar, once shown, would keep itself: the narrower content wraps taller and still
    // "overflows" by the few pixels the bar took.
    void Fit() {
        auto content = widget();
        if (!content) {
            return;
        }
        const QSize full = maximumViewportSize();
        const QSize hint = content->sizeHint();
        // Content whose height does not depend on its width answers with its preferred height; in
        // either case its minimum height is respected.
        auto heightAt = [&](int width) {
            int height = content->hasHeightForWidth() ? content->heightForWidth(width) : hint.height();
            return std::max(height, content->minimumHeight());
        };
        int width = full.width();
        int viewportHeight = full.height();
        if (horizontalEnabled) {
            // With horizontal scrolling the content gets its preferred width, or the viewport's if
            // that is larger, and the present viewport is the measure.
            width = std::max(viewport()->width(), hint.width());
            viewportHeight = viewport()->height();
        } else {
            bool bar = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
            if (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded) {
                // With 300 by 410 available, content 400 tall at width 300 gets no bar, even if it
                // would be 420 tall at the 285 left beside a bar 15 wide.
                bar = heightAt(full.width()) > full.height();
            }
            if (bar) {
                width = std::max(0, full.width() - verticalScrollBar()->sizeHint().width());
            }
        }
        // Content shorter than the viewport is stretched to fill it: 120 becomes 400 in a viewport
        // 400 tall.
        const int height = std::max(heightAt(width), viewportHeight);
        // Resizing the content can bring a bar in or out, which resizes the viewport and leads
        // back here through the event filter; a size that already matches ends that chain.
        if (content->size() != QSize(width, height)) {
            content->resize(width, height);
        }
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        Fit();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The content's wishes have changed, and as the area does not resize it, the new size must
        // be set here.
        if (watched == widget() && event->type() == QEvent::LayoutRequest) {
            Fit();
        }
        // The viewport changes size without the area doing so when a scroll bar comes or goes.
        if (watched == viewport() && event->type() == QEvent::Resize) {
            Fit();
        }
        // The base class follows the content's own resizing here to update the ranges of the bars,
        // so no event is held back.
        return QScrollArea::eventFilter(watched, event);
    }
};

Qt::ScrollBarPolicy ToPolicy(ScrollBarVisibility visibility) {
    switch (visibility) {
    case ScrollBarVisibility::Visible:
        return Qt::ScrollBarAlwaysOn;
    case ScrollBarVisibility::Auto:
        return Qt::ScrollBarAsNeeded;
    // Both hide the bar; for the horizontal direction, horizontalEnabled makes the difference
    // between them.
    case ScrollBarVisibility::Disabled:
    case ScrollBarVisibility::Hidden:
        return Qt::ScrollBarAlwaysOff;
    }
    return Qt::ScrollBarAsNeeded;
}

} // namespace

ScrollViewer::ScrollViewer() : Control(new ScrollArea) {}

ScrollViewer::~ScrollViewer() {
    if (auto content = std::dynamic_pointer_cast<FrameworkElement>(_content)) {
        content->Detach();
        // Another holder keeps the content alive, so its widget is taken out before the area is
        // deleted with its children.
        if (_content.use_count() > 1) {
            if (auto area = static_cast<ScrollArea*>(Widget())) {
                area->SetContent(nullptr);
            }
        }
    }
}

void ScrollViewer::Content(std::shared_ptr<UIElement> value) {
    auto area = static_cast<ScrollArea*>(Widget());
    if (auto old = std::dynamic_pointer_cast<FrameworkElement>(_content)) {
        old->Detach();
    }
    _content = std::move(value);
    if (area) {
        area->SetContent(_content ? _content->Widget() : nullptr);
        if (_content) {
            // SetContent shows the widget whatever the element's visibility, so a collapsed
            // element has to be hidden again here.
            _content->ApplyVisibility();
        }
    }
    if (auto element = std::dynamic_pointer_cast<FrameworkElement>(_content)) {
        element->AttachTo(this);
    }
}

void ScrollViewer::VerticalScrollBarVisibility(ScrollBarVisibility value) {
    _vertical = value;
    if (auto area = static_cast<ScrollArea*>(Widget())) {
        area->setVerticalScrollBarPolicy(ToPolicy(value));
    }
}

void ScrollViewer::HorizontalScrollBarVisibility(ScrollBarVisibility value) {
    _horizontal = value;
    if (auto area = static_cast<ScrollArea*>(Widget())) {
        area->horizontalEnabled = value != ScrollBarVisibility::Disabled;
        area->setHorizontalScrollBarPolicy(ToPolicy(value));
        // A change of horizontalEnabled alters the width rule without causing any Qt event, so the
        // content is fitted by hand.
        area->Fit();
    }
}

std::vector<std::shared_ptr<FrameworkElement>> ScrollViewer::LogicalChildren() const {
    if (auto element = std::dynamic_pointer_cast<FrameworkElement>(_content)) {
        return {element};
    }
    return {};
}

namespace {

using markup::AttributeValue;

ScrollBarVisibility ToVisibility(const AttributeValue& v) {
    return v.AsEnum<ScrollBarVisibility>({{"Disabled", ScrollBarVisibility::Disabled},
                                          {"Auto", ScrollBarVisibility::Auto},
                                          {"Hidden", ScrollBarVisibility::Hidden},
                                          {"Visible", ScrollBarVisibility::Visible}});
}

const markup::ElementRegistration<ScrollViewer> registration("ScrollViewer", [](auto& type) {
    type.Inherits("Control");
    type.Attribute("VerticalScrollBarVisibility", [](ScrollViewer& e, const AttributeValue& v) {
        e.VerticalScrollBarVisibility(ToVisibility(v));
    });
    type.Attribute("HorizontalScrollBarVisibility", [](ScrollViewer& e, const AttributeValue& v) {
        e.HorizontalScrollBarVisibility(ToVisibility(v));
    });
    type.Children(
        [](ScrollViewer& e, std::shared_ptr<FrameworkElement> child) { e.Content(std::move(child)); }, true);
});

} // namespace

} // namespace platform::xaml
