/*
 * Shows a modal panel over the current window and lets a coroutine wait for its result. ShowAsync
 * builds the widgets, records them in a shared State and returns a task that waits on that State.
 * The primary button, the keys, Hide and the destructor all end in Close, which stores the result,
 * takes the widgets down and resumes the waiter last. The setters keep their value for the next
 * opening and touch widgets just while the dialog is open.
 */
#include "platform/xaml/ContentDialog.h"

#include "platform/xaml/Button.h"
#include "platform/xaml/FrameworkElement.h"
#include "platform/xaml/SurfaceWidget.h"
#include "platform/xaml/Theme.h"
#include "platform/xaml/Window.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>
#include <stdexcept>

namespace platform::xaml {

// Shared by the dialog and the waiting coroutine, so the result can still be read after the
// ContentDialog itself is gone. The raw widget pointers belong to the overlay's widget tree and
// may be used only while Open is true.
struct ContentDialog::State {
    // A QPointer, because the window owns the overlay as its child and may delete it first; it
    // then reads as null.
    QPointer<QWidget> Overlay;
    QLabel* Title = nullptr;
    QLabel* ContentText = nullptr;
    QVBoxLayout* Body = nullptr;
    QPushButton* Primary = nullptr;
    std::shared_ptr<FrameworkElement> ContentElement;
    // Room for one waiting coroutine; empty until somebody suspends on the dialog.
    std::coroutine_handle<> Waiter;
    ContentDialogResult Result = ContentDialogResult::None;
    bool Open = false;
};

namespace {

// Null when no dialog is open. ShowAsync sets it and Close clears it; it is compared and tested
// but does not own the State.
ContentDialog::State* openDialog = nullptr;

// Dims the window and holds the dialog's panel in its middle; it covers the whole window so nothing under
// it takes clicks while it is open.
class Overlay final : public QWidget {
public:
    // Set by ShowAsync once the State is filled in and emptied by Close, so a key that arrives
    // before the deferred deletion does nothing.
    std::function<void(ContentDialogResult)> close;

    explicit Overlay(QWidget* window) : QWidget(window) {
        setObjectName("ContentDialog");
        // Without this, mouse events on the overlay would travel on to the window under it.
        setAttribute(Qt::WA_NoMousePropagation);
        setFocusPolicy(Qt::StrongFocus);
        window->installEventFilter(this);
        setGeometry(window->rect());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 150));
    }
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (close) {
                close(ContentDialogResult::Primary);
            }
            return;
        case Qt::Key_Escape:
            if (close) {
                close(ContentDialogResult::None);
            }
            return;
        default:
            event->accept(); // keys stay inside the dialog
        }
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The overlay is not in a layout of the window, so it has to follow the window's size
        // itself.
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
        }
        // False lets the window go on to handle its own event.
        return false;
    }
};

// Suspends a coroutine until Close runs. It shares ownership of the State, which therefore lives
// at least as long as the wait.
struct ClosedAwaiter {
    std::shared_ptr<ContentDialog::State> State;
    // When the dialog was closed before the task got here, there is nobody left to resume it; the
    // coroutine goes straight on and reads the stored Result.
    bool await_ready() const noexcept { return !State->Open; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { State->Waiter = handle; }
    ContentDialogResult await_resume() const noexcept { return State->Result; }
};

platform::async::Task<ContentDialogResult> WaitClosedAsync(std::shared_ptr<ContentDialog::State> state) {
    ClosedAwaiter closed{std::move(state)};
    co_return co_await closed;
}

// The single way out of the open state. A second call, such as the destructor after a button
// click, finds Open false and changes nothing, so the first result stands.
void Close(const std::shared_ptr<ContentDialog::State>& state, ContentDialogResult result) {
    if (!state->Open) {
        return;
    }
    // Cleared before any widget is touched, so that a nested call caused by the steps below
    // returns at once.
    state->Open = false;
    state->Result = result;
    if (openDialog == state.get()) {
        openDialog = nullptr;
    }
    // The content's widget is taken out of the panel first; as a child of the overlay it would be
    // deleted along with it, although the element still refers to it.
    if (state->ContentElement) {
        if (auto widget = state->ContentElement->Widget()) {
            widget->hide();
            widget->setParent(nullptr);
        }
        state->ContentElement.reset();
    }
    if (auto overlay = state->Overlay.data()) {
        static_cast<Overlay*>(overlay)->close = nullptr;
        overlay->hide();
        overlay->deleteLater(); // we may be inside its button's click
    }
    // Resumed last, because the waiting code runs inside this call and may open the next dialog at
    // once, which needs openDialog to be null. The exchange empties the handle first, so it cannot
    // be resumed twice.
    if (auto waiter = std::exchange(state->Waiter, nullptr)) {
        waiter.resume();
    }
}

// A value without a text form, an empty one included, gives an empty string.
QString TextOf(const std::any& value) {
    return QString::fromStdString(ToText(value).value_or(std::string()));
}

} // namespace

namespace detail {
bool IsDialogOpen() {
    return openDialog != nullptr;
}
} // namespace detail

ContentDialog::ContentDialog() : _state(std::make_shared<State>()) {}

// Destroying an open dialog closes it, and its waiter gets None.
ContentDialog::~ContentDialog() {
    Close(_state, ContentDialogResult::None);
}

void ContentDialog::Title(std::any value) {
    _title = std::move(value);
    if (_state->Open && _state->Title) {
        _state->Title->setText(TextOf(_title));
    }
}

void ContentDialog::Content(std::any value) {
    _content = std::move(value);
    if (!_state->Open) {
        return;
    }
    // Take the previous element out before placing the new one, so the panel shows one content at
    // a time and the old widget is not deleted with it.
    if (_state->ContentElement) {
        if (auto widget = _state->ContentElement->Widget()) {
            widget->hide();
            widget->setParent(nullptr);
        }
        _state->ContentElement.reset();
    }
    if (auto element = TryAs<FrameworkElement>(_content); element && element->Widget()) {
        _state->ContentText->hide();
        _state->ContentElement = element;
        // Position 0 is the title, so 1 puts the element right under it, ahead of the hidden text
        // label and the button row.
        _state->Body->insertWidget(1, element->Widget());
        element->Widget()->show();
    } else {
        _state->ContentText->setText(TextOf(_content));
        _state->ContentText->show();
    }
}

void ContentDialog::PrimaryButtonText(std::string value) {
    _primaryButtonText = std::move(value);
    if (_state->Open && _state->Primary) {
        _state->Primary->setText(QString::fromStdString(_primaryButtonText));
        _state->Primary->setVisible(!_primaryButtonText.empty());
    }
}

bool ContentDialog::IsOpen() const {
    return _state->Open;
}

QWidget* ContentDialog::OverlayWidget() const {
    return _state->Open ? _state->Overlay.data() : nullptr;
}

void ContentDialog::Hide() {
    Close(_state, ContentDialogResult::None);
}

// Not a coroutine itself: the check and the building run during the call, and just the waiting is
// left to the returned task.
platform::async::Task<ContentDialogResult> ContentDialog::ShowAsync() {
    if (openDialog) {
        throw std::logic_error("a dialog is already open");
    }
    auto window = Window::Current().Widget();
    auto overlay = new Overlay(window);
    auto panel = new SurfaceWidget(overlay);
    panel->setObjectName("ContentDialogPanel");
    panel->SetBackground(Theme::Surface());
    panel->SetOutline(Theme::Outline(), 1);
    panel->SetCornerRadius(12);
    panel->setMinimumWidth(360);
    panel->setMaximumWidth(560);
    auto body = new QVBoxLayout(panel);
    body->setContentsMargins(24, 22, 24, 20);
    body->setSpacing(14);

    auto title = new QLabel(TextOf(_title), panel);
    title->setObjectName("ContentDialogTitle");
    title->setFont(Theme::Font(14, QFont::DemiBold));
    title->setWordWrap(true);
    auto content = new QLabel(panel);
    content->setObjectName("ContentDialogContent");
    content->setWordWrap(true);
    content->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto palette = content->palette();
    palette.setColor(QPalette::WindowText, Theme::Text());
    content->setPalette(palette);
    title->setPalette(palette);
    body->addWidget(title);
    body->addWidget(content);

    auto buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto primary = detail::NewPushButton(QString::fromStdString(_primaryButtonText), panel);
    primary->setObjectName("ContentDialogPrimaryButton");
    primary->setMinimumWidth(96);
    primary->setCursor(Qt::PointingHandCursor);
    // With no text there is no button to show, and the focus goes to the overlay at the end.
    primary->setVisible(!_primaryButtonText.empty());
    buttons->addWidget(primary);
    body->addLayout(buttons);

    auto center = new QVBoxLayout(overlay);
    center->addStretch(1);
    auto row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(panel, 0);
    row->addStretch(1);
    center->addLayout(row);
    center->addStretch(1);

    _state->Overlay = overlay;
    _state->Title = title;
    _state->ContentText = content;
    _state->Body = body;
    _state->Primary = primary;
    _state->Result = ContentDialogResult::None;
    // Must be set before the Content call below, which would otherwise store the value and return
    // without showing it.
    _state->Open = true;
    openDialog = _state.get();
    Content(_content);

    // The closures hold the State weakly, so the widgets do not keep it alive.
    std::weak_ptr<State> weak = _state;
    overlay->close = [weak](ContentDialogResult result) {
        if (auto state = weak.lock()) {
            Close(state, result);
        }
    };
    QObject::connect(primary, &QPushButton::clicked, overlay, [weak] {
        if (auto state = weak.lock()) {
            Close(state, ContentDialogResult::Primary);
        }
    });
    overlay->show();
    overlay->raise();
    // Asked after show(), since a child does not count as visible until its parents are shown.
    if (primary->isVisible()) {
        primary->setFocus();
    } else {
        overlay->setFocus();
    }
    return WaitClosedAsync(_state);
}

} // namespace platform::xaml
