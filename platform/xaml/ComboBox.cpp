#include "platform/xaml/ComboBox.h"

#include "platform/async/FireAndForget.h"
#include "platform/xaml/Metadata.h"
#include "platform/xaml/Theme.h"
#include "platform/xaml/markup/ElementRegistry.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QWheelEvent>

#include <stdexcept>

namespace platform::xaml {

namespace {

// Entries are often long stream addresses whose distinctive part is at the end, so the text in the closed
// box is cut in the middle, as the list's entries are; the whole text is in the tool tip.
//
// A choice is made in the open list only (a click, or Enter on the highlighted entry): a closed box ignores
// the wheel, so scrolling past it does not switch the stream, and the keys that would step the selection
// open the list instead.
class ElidingComboBox final : public QComboBox {
public:
    ElidingComboBox() {
        setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        setMinimumContentsLength(12);
        view()->setTextElideMode(Qt::ElideMiddle);
        detail::AddFocusRing(this, Theme::ControlCornerRadius());
    }

    void showPopup() override {
        // The list is a window of its own, which takes no colours from ours: give it the chooser's, so
        // its frame is not a light band around the dark entries.
        if (QWidget* popup = view()->window(); popup != window()) {
            popup->setPalette(palette());
        }
        QComboBox::showPopup();
        KeepPopupInWindow();
    }

protected:
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) {
                event->ignore();
            } else {
                showPopup();
                event->accept();
            }
            return;
        default:
            // Typing on the closed box would select the next entry starting with that text.
            if (const QString text = event->text();
                !text.isEmpty() && text.at(0).isPrint() && event->key() != Qt::Key_Space) {
                event->ignore();
                return;
            }
            break;
        }
        QComboBox::keyPressEvent(event);
    }

    // Draws the frame and the label in separate steps, because the text has to be shortened in the
    // style option between them.
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        // An index of -1 means nothing is selected. The placeholder then takes the text's place,
        // in its own colour, and is elided like an entry.
        if (currentIndex() < 0 && !placeholderText().isEmpty()) {
            option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
            option.currentText = placeholderText();
        }
        // The style knows how much room the frame and the arrow leave for the text.
        const QRect field =
            style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        option.currentText =
            option.fontMetrics.elidedText(option.currentText, Qt::ElideMiddle, field.width());
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }

private:
    // The list is as wide as its longest entry, which for stream addresses runs far past the window: keep
    // it inside the window (the entries are then cut in the middle, whole in their tool tips).
    void KeepPopupInWindow() {
        QWidget* popup = view()->window();
        if (!popup || popup == window()) {
            return;
        }
        constexpr int margin = 8;
        const QWidget* top = window();
        const QRect area =
            QRect(top->mapToGlobal(QPoint(0, 0)), top->size()).adjusted(margin, margin, -margin, -margin);
        QRect list = popup->geometry();
        if (list.width() > area.width()) {
            list.setWidth(area.width());
        }
        if (list.right() > area.right()) {
            list.moveRight(area.right());
        }
        if (list.left() < area.left()) {
            list.moveLeft(area.left());
        }
        if (list.height() > area.height()) {
            list.setHeight(area.height());
        }
        if (list.bottom() > area.bottom()) {
            list.moveBottom(area.bottom());
        }
        if (list.top() < area.top()) {
            list.moveTop(area.top());
        }
        if (list != popup->geometry()) {
            popup->setGeometry(list);
        }
    }
};

QString ToQString(const std::optional<std::string>& text) {
    return text ? QString::fromStdString(*text) : QString();
}

const markup::ElementRegistration<ComboBox> registration("ComboBox", [](auto& type) {
    type.Inherits("Control");
    type.Attribute("PlaceholderText",
                   [](ComboBox& e, const markup::AttributeValue& v) { e.PlaceholderText(v.Text()); });
    type.Attribute("DisplayMemberPath",
                   [](ComboBox& e, const markup::AttributeValue& v) { e.DisplayMemberPath(v.Text()); });
    type.Attribute("SelectedValuePath",
                   [](ComboBox& e, const markup::AttributeValue& v) { e.SelectedValuePath(v.Text()); });
});

} // namespace

ComboBox::ComboBox() : Control(new ElidingComboBox) {
    auto* combo = static_cast<QComboBox*>(Widget());
    // With the widget as context, the connection ends when the widget is destroyed, so the
    // captured pointer is not used after that.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                     [this](int index) { Widget_CurrentIndexChanged(index); });
}

ComboBox::~ComboBox() = default;

void ComboBox::ItemsSource(std::vector<std::any> items) {
    // The selected item is copied out before the list is replaced. SelectionChanged follows only
    // once the new entries are shown, so a handler already sees the new list with nothing
    // selected; if nothing was selected before, no event is raised.
    std::vector<std::any> removed;
    if (_selectedIndex >= 0)
        removed.push_back(_items[static_cast<std::size_t>(_selectedIndex)]);
    _items = std::move(items);
    _selectedIndex = -1;
    FillEntries();
    if (!removed.empty()) {
        SelectionChangedEventArgs args(std::move(removed), {});
        auto self = weak_from_this().lock();
        SelectionChanged.Raise(self ? Box(self) : std::any(), args);
    }
}

void ComboBox::DisplayMemberPath(std::string value) {
    _displayMemberPath = std::move(value);
    // Rebuilds the texts only: the selection stays as it is and no event is raised.
    FillEntries();
}

std::any ComboBox::SelectedValue() const {
    if (_selectedIndex < 0)
        return {};
    return ValueOf(_items[static_cast<std::size_t>(_selectedIndex)]);
}

void ComboBox::SelectedValue(const std::any& value) {
    // Values are compared by their text and the first match wins: among "a", "b" and "b", asking
    // for "b" selects index 1. A value without a text, or one that is not found, clears the
    // selection.
    const auto wanted = ToText(value);
    int found = -1;
    if (wanted) {
        for (std::size_t i = 0; i < _items.size(); ++i) {
            if (ToText(ValueOf(_items[i])) == wanted) {
                found = static_cast<int>(i);
                break;
            }
        }
    }
    Select(found);
}

void ComboBox::SelectedIndex(int value) {
    // With three items, -1 to 2 are accepted, -1 clearing the selection, and 3 throws. The size is
    // cast to int because -1 compared with an unsigned size would count as a huge number.
    if (value < -1 || value >= static_cast<int>(_items.size()))
        throw std::out_of_range("ComboBox::SelectedIndex: no item at " + std::to_string(value));
    Select(value);
}

std::any ComboBox::SelectedItem() const {
    return _selectedIndex < 0 ? std::any() : _items[static_cast<std::size_t>(_selectedIndex)];
}

void ComboBox::PlaceholderText(std::optional<std::string> value) {
    _placeholderText = std::move(value);
    if (auto* combo = static_cast<QComboBox*>(Widget()))
        combo->setPlaceholderText(ToQString(_placeholderText));
}

std::optional<std::string> ComboBox::DisplayText(const std::any& item) const {
    return ToText(_displayMemberPath.empty() ? item : ReadMember(item, _displayMemberPath));
}

std::any ComboBox::ValueOf(const std::any& item) const {
    return _selectedValuePath.empty() ? item : ReadMember(item, _selectedValuePath);
}

void ComboBox::FillEntries() {
    auto* combo = static_cast<QComboBox*>(Widget());
    if (!combo)
        return;
    // Clearing and adding entries can move Qt's current index by itself, which would otherwise
    // reach Select as if the user had chosen.
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (std::size_t i = 0; i < _items.size(); ++i) {
        const QString text = ToQString(DisplayText(_items[i]));
        combo->addItem(text);
        combo->setItemData(static_cast<int>(i), text, Qt::ToolTipRole);
    }
    ShowSelection();
}

void ComboBox::Select(int index) {
    // Selecting the current index again raises nothing.
    if (index == _selectedIndex)
        return;
    // The event gets copies of both items, so a handler may replace the list without disturbing
    // its arguments.
    std::vector<std::any> removed, added;
    if (_selectedIndex >= 0)
        removed.push_back(_items[static_cast<std::size_t>(_selectedIndex)]);
    if (index >= 0)
        added.push_back(_items[static_cast<std::size_t>(index)]);
    // Index and widget are updated before the event, so a handler that reads SelectedItem gets the
    // new item.
    _selectedIndex = index;
    ShowSelection();
    SelectionChangedEventArgs args(std::move(removed), std::move(added));
    auto self = weak_from_this().lock();
    SelectionChanged.Raise(self ? Box(self) : std::any(), args);
}

void ComboBox::ShowSelection() {
    auto* combo = static_cast<QComboBox*>(Widget());
    if (!combo)
        return;
    const QSignalBlocker quiet(combo);
    // Passing -1 empties the box, which lets the placeholder appear.
    combo->setCurrentIndex(_selectedIndex);
    combo->setToolTip(_selectedIndex < 0 ? QString() : combo->itemText(_selectedIndex));
}

void ComboBox::Widget_CurrentIndexChanged(int index) {
    // A choice of the user arrives from the event loop, where a failing handler has no caller to fail to.
    try {
        Select(index);
    } catch (...) {
        platform::async::detail::TerminateOnUnhandledException();
    }
}

} // namespace platform::xaml
