#include "platform/xaml/UIElement.h"

#include "platform/xaml/Window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace platform::xaml {

namespace {

// Maps Qt's keys to the platform's virtual-key codes (letters, digits and space share their codes).
VirtualKey ToVirtualKey(int key) {
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        return static_cast<VirtualKey>(key);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        return static_cast<VirtualKey>(112 + (key - Qt::Key_F1));
    }
    switch (key) {
    case Qt::Key_Backspace:
        return VirtualKey::Back;
    case Qt::Key_Tab:
        return VirtualKey::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VirtualKey::Enter;
    case Qt::Key_Shift:
        return VirtualKey::Shift;
    case Qt::Key_Control:
        return VirtualKey::Control;
    case Qt::Key_Alt:
        return VirtualKey::Menu;
    case Qt::Key_Escape:
        return VirtualKey::Escape;
    case Qt::Key_Space:
        return VirtualKey::Space;
    case Qt::Key_PageUp:
        return VirtualKey::PageUp;
    case Qt::Key_PageDown:
        return VirtualKey::PageDown;
    case Qt::Key_End:
        return VirtualKey::End;
    case Qt::Key_Home:
        return VirtualKey::Home;
    case Qt::Key_Left:
        return VirtualKey::Left;
    case Qt::Key_Up:
        return VirtualKey::Up;
    case Qt::Key_Right:
        return VirtualKey::Right;
    case Qt::Key_Down:
        return VirtualKey::Down;
    case Qt::Key_Insert:
        return VirtualKey::Insert;
    case Qt::Key_Delete:
        return VirtualKey::Delete;
    default:
        return VirtualKey::None;
    }
}

// Turns the widget's mouse and key events into the element's Tapped, DoubleTapped and KeyDown. Lives as a
// child of the widget, so it goes with it; it reaches the element only through a weak reference, so an
// element being destroyed raises nothing.
class InputFilter final : public QObject {
public:
    InputFilter(QWidget* widget, UIElement* element) : QObject(widget), _element(element) {}
    void Detach() { _element = nullptr; }

    bool eventFilter(QObject*, QEvent* event) override {
        if (!_element) {
            return false;
        }
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                _pressed = true;
                _pressPosition = mouse->globalPosition();
            }
            return false;
        }
        case QEvent::MouseButtonRelease: {
            auto mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) {
                return false;
            }
            bool tap = _pressed && !_afterDoubleClick &&
                       (mouse->globalPosition() - _pressPosition).manhattanLength() <=
                           QApplication::startDragDistance();
            _pressed = false;
            _afterDoubleClick = false;
            if (!tap) {
                return false;
            }
            TappedRoutedEventArgs args;
            return Raise(_element->Tapped, args, mouse->globalPosition());
        }
        case QEvent::MouseButtonDblClick: {
            auto mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) {
                return false;
            }
            _pressed = false;
            _afterDoubleClick = true;
            DoubleTappedRoutedEventArgs args;
            return Raise(_element->DoubleTapped, args, mouse->globalPosition());
        }
        case QEvent::KeyPress: {
            auto key = static_cast<QKeyEvent*>(event);
            KeyRoutedEventArgs args(ToVirtualKey(key->key()));
            auto self = std::static_pointer_cast<UIElement>(_element->weak_from_this().lock());
            if (!self || !self->KeyDown.HasHandlers()) {
                return false;
            }
            args.OriginalSource(self);
            self->KeyDown.Raise(Box(self), args);
            return args.Handled();
        }
        default:
            return false;
        }
    }

private:
    template <class Args> bool Raise(Event<Args>& event, Args& args, QPointF global) {
        auto self = std::static_pointer_cast<UIElement>(_element->weak_from_this().lock());
        if (!self || !event.HasHandlers()) {
            return false;
        }
        args.GlobalPosition({global.x(), global.y()});
        args.OriginalSource(self);
        event.Raise(Box(self), args);
        return args.Handled();
    }

    UIElement* _element;
    bool _pressed = false;
    bool _afterDoubleClick = false;
    QPointF _pressPosition;
};

} // namespace

Point PointerRoutedEventArgsBase::GetPosition(const std::shared_ptr<UIElement>& relativeTo) const {
    QPoint global(static_cast<int>(_globalPosition.X), static_cast<int>(_globalPosition.Y));
    QPointF fraction(_globalPosition.X - global.x(), _globalPosition.Y - global.y());
    QWidget* widget = relativeTo ? relativeTo->Widget() : Window::Current().ContentArea();
    if (!widget) {
        return _globalPosition;
    }
    auto local = QPointF(widget->mapFromGlobal(global)) + fraction;
    return {local.x(), local.y()};
}

UIElement::UIElement(QWidget* widget) : _widget(widget) {
    InstallInputFilter();
}

UIElement::~UIElement() {
    auto widget = _widget.data();
    // Without an application object (process exit) Qt can no longer delete widgets safely; the process
    // is ending anyway.
    if (!widget || !QCoreApplication::instance()) {
        return;
    }
    // Quiet while going: a widget's own signals must not reach handlers of an object that is half
    // destroyed.
    widget->blockSignals(true);
    if (auto filter = static_cast<InputFilter*>(_inputFilter.data())) {
        filter->Detach();
    }
    // The element may go inside one of its widget's own event handlers (a tap that navigates away from
    // the page holding it), where deleting the widget at once would pull it from under Qt.
    widget->hide();
    widget->deleteLater();
}

void UIElement::InstallInputFilter() {
    if (auto widget = _widget.data()) {
        auto filter = new InputFilter(widget, this);
        _inputFilter = filter;
        widget->installEventFilter(filter);
    }
}

void UIElement::Visibility(platform::xaml::Visibility value) {
    _visibility = value;
    ApplyVisibility();
}

void UIElement::ApplyVisibility() {
    auto widget = _widget.data();
    if (!widget) {
        return;
    }
    bool visible = _visibility == platform::xaml::Visibility::Visible;
    if (widget->parentWidget() || !visible) {
        widget->setVisible(visible);
    }
}

void UIElement::SetAttachedValue(const std::string& name, std::any value) {
    _attached[name] = std::move(value);
}

const std::any* UIElement::GetAttachedValue(const std::string& name) const {
    auto it = _attached.find(name);
    return it == _attached.end() ? nullptr : &it->second;
}

} // namespace platform::xaml
