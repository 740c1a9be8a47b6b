/*
 * Builds the application's main window, a strip with a back button above an area that shows one
 * element, and keeps it fitted to its screen. Current creates the window on first use, Content
 * swaps the element shown, and Activate fits and shows the window. Back requests from the button,
 * the keyboard and the mouse all end in RequestBack. When the content is a Frame, its Navigated
 * event makes UpdateBackButton ask CanGoBack again, so the button's visibility follows the frame.
 */
#include "platform/xaml/Window.h"

#include "platform/xaml/Button.h"
#include "platform/xaml/ElementLayout.h"
#include "platform/xaml/Frame.h"
#include "platform/xaml/SurfaceWidget.h"
#include "platform/xaml/SystemNavigationManager.h"
#include "platform/xaml/Theme.h"
#include "platform/xaml/UIElement.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWindow>

namespace platform::xaml {

namespace detail {
bool IsDialogOpen(); // ContentDialog.cpp
}

namespace {

QString StyleSheet() {
    auto hex = [](const QColor& c) { return c.name(QColor::HexRgb); };
    auto accent = hex(Theme::Accent());
    auto raised = hex(Theme::SurfaceRaised());
    auto outline = hex(Theme::Outline());
    auto text = hex(Theme::Text());
    auto surface = hex(Theme::Surface());
    // The single arg call replaces the markers in one pass, in argument order: %1 raised, %2
    // outline, %3 accent, %4 text, %5 surface. Reordering the arguments would recolour the rules.
    return QStringLiteral(R"(
QLineEdit { background: %1; color: %4; border: 1px solid %2; border-radius: 8px; padding: 7px 12px;
            selection-background-color: %3; selection-color: #141414; }
QPushButton { background: %1; color: %4; border: 1px solid %2; border-radius: 8px; padding: 7px 16px; }
QPushButton:hover { border-color: %3; }
QPushButton:pressed { background: %5; }
QPushButton:disabled { color: #6a6864; }
QPushButton#ContentDialogPrimaryButton { background: %3; color: #141414; border: none; font-weight: bold; }
QPushButton#BackButton { background: transparent; border: none; border-radius: 8px; padding: 0px;
                         font-size: 18px; }
QPushButton#BackButton:hover { background: %1; }
QComboBox { background: %1; color: %4; border: 1px solid %2; border-radius: 8px; padding: 6px 12px; }
QComboBox QAbstractItemView { background: %5; color: %4; border: 1px solid %2;
                              selection-background-color: %1; selection-color: %3; outline: none; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: %2; border-radius: 3px; min-height: 32px; }
QScrollBar::handle:vertical:hover { background: #55565b; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle:horizontal { background: %2; border-radius: 3px; min-width: 32px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QToolTip { background: %5; color: %4; border: 1px solid %2; padding: 4px; }
)")
        .arg(raised, outline, accent, text, surface);
}

QPalette DarkPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, Theme::WindowBackground());
    palette.setColor(QPalette::WindowText, Theme::Text());
    palette.setColor(QPalette::Base, Theme::SurfaceRaised());
    palette.setColor(QPalette::AlternateBase, Theme::Surface());
    palette.setColor(QPalette::Text, Theme::Text());
    palette.setColor(QPalette::Button, Theme::SurfaceRaised());
    palette.setColor(QPalette::ButtonText, Theme::Text());
    palette.setColor(QPalette::Highlight, Theme::Accent());
    palette.setColor(QPalette::HighlightedText, Theme::WindowBackground());
    palette.setColor(QPalette::PlaceholderText, Theme::SecondaryText());
    palette.setColor(QPalette::ToolTipBase, Theme::Surface());
    palette.setColor(QPalette::ToolTipText, Theme::Text());
    return palette;
}

// The size below which the pages stop laying out well, unless the screen itself is smaller (a small
// screen, or a large scale factor).
constexpr QSize MinimumSize(720, 520);

// Keeps the window within the available area of its screen: the minimum gives way to a smaller screen,
// and a window larger than the screen is made to fit it.
void FitToScreen(QWidget* window) {
    auto screen = window->screen();
    if (!screen) {
        return;
    }
    const QSize available = screen->availableSize();
    // The minimum must shrink first, since resize does not go below it. With 1024 x 500 available,
    // the minimum becomes 720 x 500 and a 1280 x 820 window becomes 1024 x 500; under the old
    // minimum it would stay 520 high.
    window->setMinimumSize(MinimumSize.boundedTo(available));
    if (!window->isMaximized() && !window->isFullScreen()) {
        window->resize(window->size().boundedTo(available));
    }
}

// Null gives false, because qobject_cast passes null through; the filter relies on this when no
// widget has the focus. A combo box counts only while its text can be edited.
bool IsTextInput(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           (qobject_cast<const QComboBox*>(widget) && static_cast<const QComboBox*>(widget)->isEditable());
}

// Turns the back inputs anywhere in the window into back requests: Alt+Left, the mouse's back button, and
// Backspace unless a text input has the focus (where it deletes text). Each input is claimed where it is
// first delivered, so its propagation to parent widgets does not request twice.
class BackInputFilter final : public QObject {
public:
    explicit BackInputFilter(QWidget* window) : QObject(window), _window(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress) {
            return false;
        }
        auto widget = qobject_cast<QWidget*>(watched);
        // The application passes events for its other objects here too, so whatever is not a
        // widget of this window goes through untouched. An open dialog suspends back requests.
        if (!widget || widget->window() != _window || detail::IsDialogOpen()) {
            return false;
        }
        if (type == QEvent::MouseButtonPress) {
            if (static_cast<QMouseEvent*>(event)->button() != Qt::BackButton) {
                return false;
            }
        } else {
            auto key = static_cast<QKeyEvent*>(event);
            // Arrow keys on the numeric keypad carry KeypadModifier, so it is masked out and Alt
            // with that Left counts too. The remaining modifiers must match exactly:
            // Shift+Backspace is no back request.
            auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
            bool altLeft = key->key() == Qt::Key_Left && modifiers == Qt::AltModifier;
            bool backspace = key->key() == Qt::Key_Backspace && modifiers == Qt::NoModifier;
            if (!altLeft && !backspace) {
                return false;
            }
            if (backspace) {
                auto focus = QApplication::focusWidget();
                // A key the focused input does not accept is offered to its parents next, so the
                // receiving widget may be a plain container; checking the focus widget as well
                // keeps that key from going back.
                if (IsTextInput(focus) || IsTextInput(widget)) {
                    return false;
                }
            }
        }
        SystemNavigationManager::GetForCurrentView().RequestBack();
        // Both steps are needed: returning true keeps the event from the widget and its own
        // filters, and accepting it stops Qt from offering it to the parent widget, where it would
        // request back again.
        event->accept();
        return true;
    }

private:
    QWidget* _window;
};

} // namespace

// Plain pointers, because Qt's parent-child tree owns the widgets: the others all sit under
// Window.
struct Window::Parts {
    QWidget* Window = nullptr;
    QWidget* TitleStrip = nullptr;
    QPushButton* BackButton = nullptr;
    SurfaceWidget* ContentArea = nullptr;
    bool WatchesScreen = false;
};

Window& Window::Current() {
    // Lives until the process ends; Application::Start releases its content before Qt goes.
    static auto window = new Window;
    return *window;
}

Window::Window() : _parts(std::make_unique<Parts>()) {
    auto window = new QWidget;
    window->setObjectName("PellumarWindow");
    window->setWindowTitle("Pellumar");
    window->resize(1280, 820);
    window->setMinimumSize(MinimumSize);
    window->setPalette(DarkPalette());
    window->setFont(Theme::Font());
    window->setAutoFillBackground(true);
    window->setStyleSheet(StyleSheet());

    auto strip = new QWidget(window);
    strip->setObjectName("TitleStrip");
    strip->setFixedHeight(36);
    strip->setAutoFillBackground(true);
    auto stripPalette = strip->palette();
    stripPalette.setColor(QPalette::Window, Theme::Surface());
    strip->setPalette(stripPalette);
    auto stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(6, 3, 12, 3);
    stripLayout->setSpacing(8);
    // A push button of the controls' kind: Enter and Space click it, and keyboard focus shows the ring. It
    // takes the focus by Tab only, so a click on it leaves the focus in the page.
    auto back = detail::NewPushButton(QString::fromUtf8("\u2190"), strip);
    back->setObjectName("BackButton");
    back->setToolTip("Back");
    back->setFixedSize(40, 30);
    back->setCursor(Qt::PointingHandCursor);
    back->setFocusPolicy(Qt::TabFocus);
    back->hide();
    QObject::connect(back, &QPushButton::clicked, back,
                     [] { SystemNavigationManager::GetForCurrentView().RequestBack(); });
    auto title = new QLabel("Pellumar", strip);
    auto titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, Theme::SecondaryText());
    title->setPalette(titlePalette);
    stripLayout->addWidget(back);
    stripLayout->addWidget(title);
    stripLayout->addStretch(1);

    auto content = new SurfaceWidget(window);
    content->setObjectName("ContentArea");
    content->SetBackground(Theme::WindowBackground());
    // Passing the parent installs this as the area's layout, which Content fetches through
    // layout() and casts to ElementLayout unchecked; a different layout here would break that
    // cast.
    new ElementLayout(content);

    auto layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(strip);
    layout->addWidget(content, 1);

    // Installed on the application because a filter on the window alone would miss the keys and
    // clicks that its child widgets accept.
    qApp->installEventFilter(new BackInputFilter(window));

    _parts->Window = window;
    _parts->TitleStrip = strip;
    _parts->BackButton = back;
    _parts->ContentArea = content;
}

Window::~Window() = default;

QWidget* Window::Widget() const {
    return _parts->Window;
}
QWidget* Window::ContentArea() const {
    return _parts->ContentArea;
}
QPushButton* Window::BackButton() const {
    return _parts->BackButton;
}

// Null is allowed and leaves the area empty with the back button hidden. A value that is not a
// FrameworkElement is held but gets no place in the layout.
void Window::Content(std::shared_ptr<UIElement> value) {
    auto layout = static_cast<ElementLayout*>(_parts->ContentArea->layout());
    // Comes first so that the outgoing frame can no longer drive the back button.
    _navigatedRevoker.Revoke();
    if (auto old = std::dynamic_pointer_cast<FrameworkElement>(_content)) {
        layout->RemoveElement(old.get());
        if (auto widget = old->Widget()) {
            widget->hide();
            // Detaching takes the old widget out of the area's child tree, so an element that
            // others still hold can be shown again later.
            widget->setParent(nullptr);
        }
    }
    // This may destroy the old element if nothing else holds it, so its layout entry, removed by
    // raw pointer, has to be gone before.
    _content = std::move(value);
    if (auto element = std::dynamic_pointer_cast<FrameworkElement>(_content)) {
        layout->InsertElement(0, element);
    }
    if (auto frame = std::dynamic_pointer_cast<Frame>(_content)) {
        _navigatedRevoker = frame->Navigated.AddRevoker(
            [this](const std::any&, NavigationEventArgs&) { UpdateBackButton(); });
    }
    UpdateBackButton();
}

void Window::UpdateBackButton() {
    auto frame = std::dynamic_pointer_cast<Frame>(_content);
    _parts->BackButton->setVisible(frame && frame->CanGoBack());
}

void Window::Activate() {
    auto window = _parts->Window;
    FitToScreen(window);
    window->show();
    // The native window handle is certain to exist only after show, so the watching starts here;
    // the flag keeps later calls from connecting a second time.
    if (auto handle = window->windowHandle(); handle && !_parts->WatchesScreen) {
        _parts->WatchesScreen = true;
        // Moving to another screen refits at once and then follows that screen's available area
        // too. FitToScreen asks for the window's current screen, so a signal from one it has left
        // still fits it to the right one.
        QObject::connect(handle, &QWindow::screenChanged, window, [window](QScreen* screen) {
            FitToScreen(window);
            if (screen) {
                QObject::connect(screen, &QScreen::availableGeometryChanged, window,
                                 [window] { FitToScreen(window); });
            }
        });
        if (auto screen = handle->screen()) {
            QObject::connect(screen, &QScreen::availableGeometryChanged, window,
                             [window] { FitToScreen(window); });
        }
    }
    window->raise();
    window->activateWindow();
}

} // namespace platform::xaml
