/*
 * Wraps a QLineEdit as an element: the widget holds the text, and the accessors convert between
 * its QString and UTF-8. A change to the text, typed or set from code, comes back through
 * textChanged and is raised as TextChanged. The registration at the end makes the class known to
 * markup, with attributes that call the same setters.
 */
#include "platform/xaml/TextBox.h"

#include "platform/xaml/Theme.h"
#include "platform/xaml/markup/ElementRegistry.h"

#include <QLineEdit>

namespace platform::xaml {

TextBox::TextBox() : Control(new QLineEdit) {
    auto edit = LineEdit();
    edit->setClearButtonEnabled(false);
    detail::AddFocusRing(edit, Theme::ControlCornerRadius());
    // The widget dies with this element and is quiet while it goes, so `this` is valid whenever it signals.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [this] {
        // Null while no shared_ptr owns the box, as during construction; handlers then get an
        // empty sender.
        auto self = weak_from_this().lock();
        TextChangedEventArgs args;
        TextChanged.Raise(self ? Box(self) : std::any(), args);
    });
}

QLineEdit* TextBox::LineEdit() const {
    return static_cast<QLineEdit*>(Widget());
}

std::string TextBox::Text() const {
    auto edit = LineEdit();
    return edit ? edit->text().toStdString() : std::string();
}

void TextBox::Text(std::string_view value) {
    if (auto edit = LineEdit()) {
        // The length goes along because a string_view need not end in a null character.
        edit->setText(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
    }
}

std::string TextBox::PlaceholderText() const {
    auto edit = LineEdit();
    return edit ? edit->placeholderText().toStdString() : std::string();
}

void TextBox::PlaceholderText(std::string_view value) {
    if (auto edit = LineEdit()) {
        edit->setPlaceholderText(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
    }
}

namespace {

using markup::AttributeValue;

const markup::ElementRegistration<TextBox> registration("TextBox", [](auto& type) {
    type.Inherits("Control");
    type.Attribute("Text", [](TextBox& e, const AttributeValue& v) { e.Text(v.Text()); });
    type.Attribute("PlaceholderText",
                   [](TextBox& e, const AttributeValue& v) { e.PlaceholderText(v.Text()); });
});

} // namespace

} // namespace platform::xaml
