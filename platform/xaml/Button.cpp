/*
 * Wraps a Qt push button as an element whose content is either a label or another element. A mouse
 * click, Space or Enter ends in Qt's clicked signal, which the constructor turns into Click.
 * Content() first takes out the element shown before, then shows the new value; _contentElement is
 * set only while an element is shown, and the destructor and LogicalChildren rely on that.
 */
#include "platform/xaml/Button.h"

#include "platform/xaml/ElementLayout.h"
#include "platform/xaml/Theme.h"
#include "platform/xaml/markup/ElementRegistry.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace platform::xaml {

namespace {

class PushButton final : public QPushButton {
public:
    explicit PushButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
        detail::AddFocusRing(this, Theme::ControlCornerRadius());
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // A plain push button takes Enter only as a dialog's default button; Space is the base class's.
        const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
        // Enter on the number pad carries KeypadModifier, which is masked out above so that it
        // counts as plain. Ctrl+Enter still has a modifier left and goes to the base class.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            modifiers == Qt::NoModifier) {
            // Holding Enter down clicks once; the repeats are swallowed without a click.
            if (!event->isAutoRepeat()) {
                click();
            }
            event->accept();
            return;
        }
        QPushButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        // The focus ring shows the focus; the style's own focus box would be a square inside the rounded
        // button.
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.state &= ~QStyle::State_HasFocus;
        painter.drawControl(QStyle::CE_PushButton, option);
    }
};

} // namespace

QPushButton* detail::NewPushButton(const QString& text, QWidget* parent) {
    return new PushButton(text, parent);
}

Button::Button() : Control(detail::NewPushButton({})) {
    auto button = PushButton();
    button->setCursor(Qt::PointingHandCursor);
    // The widget dies with this element and is quiet while it goes, so `this` is valid whenever it signals.
    QObject::connect(button, &QPushButton::clicked, button, [this] {
        // Null when no shared_ptr owns the button; Click is then raised with an empty sender.
        auto self = std::static_pointer_cast<UIElement>(weak_from_this().lock());
        RoutedEventArgs args;
        args.OriginalSource(self);
        Click.Raise(self ? Box(self) : std::any(), args);
    });
}

Button::~Button() {
    if (_contentElement) {
        _contentElement->Detach();
    }
}

QPushButton* Button::PushButton() const {
    return static_cast<QPushButton*>(Widget());
}

void Button::Content(std::any value) {
    _content = std::move(value);
    auto button = PushButton();
    if (_contentElement) {
        // Qt deletes child widgets with their parent, so the old content's widget is taken out of
        // the button. _contentElement keeps that element alive up to the reset, since _content has
        // already been overwritten.
        if (auto widget = _contentElement->Widget()) {
            widget->hide();
            widget->setParent(nullptr);
        }
        _contentElement->Detach();
        _contentElement.reset();
    }
    if (!button) {
        return;
    }
    if (auto element = TryAs<FrameworkElement>(_content)) {
        button->setText({});
        // The layout is made for the first element and reused for later ones; a button that only
        // shows text never gets one.
        auto layout = static_cast<ElementLayout*>(button->layout());
        if (!layout) {
            layout = new ElementLayout(button);
        }
        layout->InsertElement(0, element);
        element->AttachTo(this);
        _contentElement = element;
        return;
    }
    // A value that has no text gives an empty label.
    button->setText(QString::fromStdString(ToText(_content).value_or(std::string())));
}

std::vector<std::shared_ptr<FrameworkElement>> Button::LogicalChildren() const {
    if (_contentElement) {
        return {_contentElement};
    }
    return {};
}

namespace {

using markup::AttributeValue;

const markup::ElementRegistration<Button> registration("Button", [](auto& type) {
    type.Inherits("Control");
    type.Attribute("Content", [](Button& e, const AttributeValue& v) { e.Content(std::string(v.Text())); });
    type.TextContent([](Button& e, const std::string& text) { e.Content(text); });
    type.Children(
        [](Button& e, std::shared_ptr<FrameworkElement> child) {
            // A std::any is read back by the exact type stored, so the pointer is widened to
            // DependencyObject before it is boxed.
            e.Content(std::any(std::static_pointer_cast<DependencyObject>(child)));
        },
        true);
});

} // namespace

} // namespace platform::xaml
