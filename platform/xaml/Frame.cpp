#include "platform/xaml/Frame.h"

#include "platform/xaml/Application.h"
#include "platform/xaml/ElementLayout.h"
#include "platform/xaml/Metadata.h"
#include "platform/xaml/Page.h"
#include "platform/xaml/SurfaceWidget.h"
#include "platform/xaml/markup/ElementRegistry.h"

#include <QEvent>
#include <QMetaObject>
#include <QTimer>

#include <functional>

#include <stdexcept>

namespace platform::xaml {

namespace {

// Calls back once, after the window's next repaint (painting and flushing happen in one update request,
// so a call queued when it starts runs after the picture is out).
class AfterNextPaint final : public QObject {
public:
    AfterNextPaint(QWidget* window, std::function<void()> then)
        : QObject(window), _window(window), _then(std::move(then)) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _window && event->type() == QEvent::UpdateRequest) {
            _window->removeEventFilter(this);
            QMetaObject::invokeMethod(_window, std::move(_then), Qt::QueuedConnection);
            deleteLater();
        }
        return false;
    }

private:
    QWidget* _window;
    std::function<void()> _then;
};

// "Pellumar::MainPage" -> "Pellumar.MainPage", for types the provider cannot name.
std::string CppNameAsFullName(const std::string& cppName) {
    std::string result;
    for (std::size_t i = 0; i < cppName.size(); ++i) {
        if (cppName.compare(i, 2, "::") == 0) {
            result += '.';
            ++i;
        } else {
            result += cppName[i];
        }
    }
    return result;
}

} // namespace

// Constructing the layout with the widget as parent installs it there and gives the widget
// ownership. NavigateCore finds it again through the widget.
Frame::Frame() : Control(new SurfaceWidget) {
    new ElementLayout(Widget());
}

// The page may be held elsewhere and outlive the frame, so it is detached here.
Frame::~Frame() {
    if (_content) {
        _content->Detach();
    }
}

std::shared_ptr<UIElement> Frame::Content() const {
    return _content;
}

bool Frame::Navigate(std::type_index pageType, std::any parameter) {
    return NavigateCore({pageType, {}}, std::move(parameter), NavigationMode::New);
}

void Frame::GoBack() {
    if (_backStack.empty()) {
        throw std::logic_error("the frame cannot go back: its back stack is empty");
    }
    // The entry stays on the stack until the page has been created, so a failed attempt to go back
    // does not lose it.
    auto entry = _backStack.back();
    NavigateCore(entry.SourcePageType, entry.Parameter, NavigationMode::Back);
}

bool Frame::NavigateCore(TypeName pageType, std::any parameter, NavigationMode mode) {
    std::shared_ptr<Page> page;
    std::exception_ptr error;
    try {
        auto provider = dynamic_cast<IXamlMetadataProvider*>(Application::Current());
        std::shared_ptr<IXamlType> xamlType;
        if (provider) {
            xamlType = provider->GetXamlType(pageType.Type);
        }
        if (xamlType) {
            pageType.Name = xamlType->FullName();
        } else if (pageType.Name.empty()) {
            pageType.Name = CppNameAsFullName(detail::Demangle(pageType.Type.name()));
        }
        if (!provider) {
            throw std::runtime_error("the application has no type-information provider");
        }
        if (!xamlType) {
            throw std::runtime_error("the type-information provider does not know the page type");
        }
        auto instance = xamlType->ActivateInstance();
        page = TryAs<Page>(instance);
        if (!page) {
            throw InvalidCastException(pageType.Name + " is not a page");
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        NavigationFailedEventArgs failed(pageType, error);
        NavigationFailed.Raise(AsObject(), failed); // a handler's exception leaves Navigate from here
        return false;
    }

    NavigationEventArgs args(parameter, mode, pageType);
    auto old = _content;
    if (old) {
        old->OnNavigatedFrom(args);
    }
    if (mode == NavigationMode::Back) {
        _backStack.pop_back();
    } else if (old) {
        _backStack.push_back({_contentType, _contentParameter});
    }

    page->SetFrame(std::static_pointer_cast<platform::xaml::Frame>(shared_from_this()));
    ReplaceOnlyChild(*this, _content, page);
    _contentType = pageType;
    _contentParameter = parameter;
    ReleaseAfterNextPaint(std::move(old));

    page->OnNavigatedTo(args);
    Navigated.Raise(AsObject(), args);

    // Loaded follows once the event loop has laid the page out, as a layout pass would.
    std::weak_ptr<Page> weakPage = page;
    std::weak_ptr<DependencyObject> weakFrame = weak_from_this();
    QTimer::singleShot(0, Widget(), [weakPage, weakFrame] {
        auto shown = weakPage.lock();
        auto frame = std::static_pointer_cast<platform::xaml::Frame>(weakFrame.lock());
        if (shown && frame && frame->_content == shown) {
            shown->RaiseLoaded();
        }
    });
    return true;
}

// The page left may take a while to go (a film's media pipeline winds down for tens of milliseconds on this
// thread); in a shown window that happens once the page that replaced it is on screen, so leaving a page
// feels immediate. A frame that is not shown releases it at once, as nothing is waiting to be painted.
void Frame::ReleaseAfterNextPaint(std::shared_ptr<Page> left) {
    QWidget* widget = Widget();
    if (!left || widget == nullptr || !widget->isVisible()) {
        return;
    }
    _leftPages.push_back(std::move(left));
    if (_leftPages.size() > 1) {
        return; // a release is already waiting for the paint
    }
    std::weak_ptr<DependencyObject> weakFrame = weak_from_this();
    new AfterNextPaint(widget->window(), [weakFrame] {
        if (auto frame = std::static_pointer_cast<platform::xaml::Frame>(weakFrame.lock())) {
            frame->ReleaseLeftPages();
        }
    });
}

void Frame::ReleaseLeftPages() {
    // Moved out first: a page's destructor may navigate this frame again.
    auto left = std::move(_leftPages);
    _leftPages.clear();
    left.clear();
}

std::vector<std::shared_ptr<FrameworkElement>> Frame::LogicalChildren() const {
    if (_content) {
        return {_content};
    }
    return {};
}

namespace {

const markup::ElementRegistration<platform::xaml::Frame> registration("Frame", [](auto& type) {
    type.Inherits("Control");
});

} // namespace

} // namespace platform::xaml
