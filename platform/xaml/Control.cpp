/*
 * Applies the common look of controls to their Qt widgets and draws the keyboard focus ring.
 * Control keeps each set value and passes it to the widget through the palette or the contents
 * margins. UserControl holds one content element in an ElementLayout and sends padding and
 * background there or to its SurfaceWidget instead. The ring is a separate child widget that
 * learns of focus, keys and size by filtering its parent's events.
 */
#include "platform/xaml/Control.h"

#include "platform/xaml/ElementLayout.h"
#include "platform/xaml/SurfaceWidget.h"
#include "platform/xaml/Theme.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

namespace platform::xaml {

namespace {

// Painted over its parent, which it watches for focus, size and new children (which would cover it).
class FocusRing final : public QWidget {
public:
    FocusRing(QWidget* target, double cornerRadius) : QWidget(target), _cornerRadius(cornerRadius) {
        setObjectName("FocusRing");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(target->rect());
        // The filter lets the ring serve a widget of any class without that class knowing about
        // it.
        target->installEventFilter(this);
        setVisible(false);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != parentWidget()) {
            return false;
        }
        switch (event->type()) {
        case QEvent::FocusIn: {
            auto reason = static_cast<QFocusEvent*>(event)->reason();
            // The window coming back or a popup closing hands the focus back as it was.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                // Tab or a focus set from code gives false and shows the ring; a click gives true
                // and hides it.
                _byMouse = reason == Qt::MouseFocusReason;
            }
            Refresh();
            break;
        }
        case QEvent::FocusOut:
            Refresh();
            break;
        case QEvent::KeyPress:
            // A key pressed after a click means the keyboard is in use now, so the ring comes back
            // while the widget keeps the focus.
            _byMouse = false;
            Refresh();
            break;
        case QEvent::Resize:
            setGeometry(parentWidget()->rect());
            break;
        case QEvent::ChildAdded:
            raise();
            break;
        default:
            break;
        }
        // The parent handles the event as usual; the ring just watches.
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen paints half its width on either side of its path, so the path is moved in by half
        // to stay inside the widget. With a ring width of 2 and a corner radius of 12, the outer
        // path is inset by 1 with radius 11, and the inner line lies 1.5 further in with radius
        // 9.5.
        const double width = Theme::FocusRingWidth();
        const QRectF outer = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Theme::FocusRing(), width));
        const double radius = std::max(0.0, _cornerRadius - width / 2);
        painter.drawRoundedRect(outer, radius, radius);
        const QRectF inner =
            outer.adjusted(width / 2 + 0.5, width / 2 + 0.5, -width / 2 - 0.5, -width / 2 - 0.5);
        painter.setPen(QPen(Theme::FocusRingInner(), 1));
        const double innerRadius = std::max(0.0, radius - width / 2 - 0.5);
        painter.drawRoundedRect(inner, innerRadius, innerRadius);
    }

private:
    void Refresh() {
        const bool shown = parentWidget()->hasFocus() && !_byMouse;
        if (shown) {
            raise();
        }
        setVisible(shown);
    }

    double _cornerRadius;
    bool _byMouse = false;
};

} // namespace

// The widget owns the ring as its child and deletes it, so no pointer is kept here.
void detail::AddFocusRing(QWidget* widget, double cornerRadius) {
    new FocusRing(widget, cornerRadius);
}

Control::Control(QWidget* widget) : FrameworkElement(widget) {}

// Qt also reports a widget as disabled while a parent is disabled, so this can be false right
// after IsEnabled(true). A control without a widget counts as disabled.
bool Control::IsEnabled() const {
    auto widget = Widget();
    return widget ? widget->isEnabled() : false;
}

void Control::IsEnabled(bool value) {
    if (auto widget = Widget()) {
        widget->setEnabled(value);
    }
}

void Control::Foreground(std::optional<QColor> value) {
    _foreground = value;
    if (auto widget = Widget(); widget && value) {
        auto palette = widget->palette();
        // Three roles, because Qt widgets take their text colour from different ones: labels from
        // WindowText, input fields from Text, buttons from ButtonText.
        palette.setColor(QPalette::WindowText, *value);
        palette.setColor(QPalette::Text, *value);
        palette.setColor(QPalette::ButtonText, *value);
        widget->setPalette(palette);
    }
}

void Control::Background(std::optional<QColor> value) {
    _background = value;
    if (auto widget = Widget(); widget && value) {
        auto palette = widget->palette();
        palette.setColor(QPalette::Window, *value);
        palette.setColor(QPalette::Base, *value);
        palette.setColor(QPalette::Button, *value);
        widget->setPalette(palette);
        // A plain child widget does not paint its Window colour unless this is on.
        widget->setAutoFillBackground(true);
    }
}

void Control::Padding(Thickness value) {
    _padding = value;
    if (auto widget = Widget()) {
        widget->setContentsMargins(static_cast<int>(value.Left), static_cast<int>(value.Top),
                                   static_cast<int>(value.Right), static_cast<int>(value.Bottom));
    }
}

UserControl::UserControl() : UserControl(new SurfaceWidget) {}

// The widget must come without a layout: Qt keeps an existing one, and Padding later casts the
// widget's layout to ElementLayout.
UserControl::UserControl(QWidget* widget) : Control(widget) {
    auto layout = new ElementLayout(widget);
    layout->SetMode(ElementLayout::Mode::Grid);
}

// The content may be held elsewhere and outlive this control, so it is detached from a host that
// is about to go.
UserControl::~UserControl() {
    if (auto content = std::dynamic_pointer_cast<FrameworkElement>(_content)) {
        content->Detach();
    }
}

void UserControl::Content(std::shared_ptr<UIElement> value) {
    ReplaceOnlyChild(*this, _content, std::move(value));
}

void UserControl::Padding(Thickness value) {
    // The widget's own margins are set to zero, because Qt would add them to the layout's margins
    // and the padding would count twice.
    Control::Padding({});
    if (auto widget = Widget(); widget && widget->layout()) {
        static_cast<ElementLayout*>(widget->layout())->SetPadding(value);
    }
}

// A SurfaceWidget paints its own background, so it gets the value directly, an empty one included;
// other widgets use the palette.
void UserControl::Background(std::optional<QColor> value) {
    if (auto surface = dynamic_cast<SurfaceWidget*>(Widget())) {
        surface->SetBackground(value);
        return;
    }
    Control::Background(value);
}

std::vector<std::shared_ptr<FrameworkElement>> UserControl::LogicalChildren() const {
    if (auto element = std::dynamic_pointer_cast<FrameworkElement>(_content)) {
        return {element};
    }
    return {};
}

} // namespace platform::xaml
