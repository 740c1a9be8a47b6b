// A frame shows one page at a time and keeps the pages before it as a back stack of (page type,
// parameter). Going back makes a new instance of the previous page type with its parameter (pages are not
// cached), so it loads afresh as it did the first time.
#pragma once

#include "platform/xaml/Control.h"
#include "platform/xaml/Navigation.h"

#include <typeindex>
#include <vector>

namespace platform::xaml {

class Page;

struct PageStackEntry {
    TypeName SourcePageType;
    std::any Parameter;
};

class Frame : public Control {
public:
    Frame();
    ~Frame() override;

    // The page shown, or empty.
    std::shared_ptr<UIElement> Content() const;

    // Makes a page of pageType through the current application's IXamlMetadataProvider
    // (GetXamlType(pageType)->ActivateInstance()), calls the shown page's OnNavigatedFrom, shows the new
    // page, calls its OnNavigatedTo with parameter, and raises its Loaded once the event loop has placed it.
    // When the page cannot be made (type unknown to the provider, no provider, its constructor failed, not a
    // Page), NavigationFailed is raised with the type and the error and the frame is left as it was; the
    // result is then false, unless a NavigationFailed handler threw: that exception leaves Navigate.
    bool Navigate(std::type_index pageType, std::any parameter = {});

    bool CanGoBack() const { return !_backStack.empty(); }
    // Navigates to the last entry of the back stack (NavigationMode::Back) and removes it. Throws
    // std::logic_error when CanGoBack is false. A page that cannot be made is handled as in Navigate.
    void GoBack();
    const std::vector<PageStackEntry>& BackStack() const { return _backStack; }

    Event<NavigationFailedEventArgs> NavigationFailed;
    // After each completed navigation (also back), with the new page's navigation arguments.
    Event<NavigationEventArgs> Navigated;

    std::vector<std::shared_ptr<FrameworkElement>> LogicalChildren() const override;

private:
    bool NavigateCore(TypeName pageType, std::any parameter, NavigationMode mode);
    void ReleaseAfterNextPaint(std::shared_ptr<Page> left);
    void ReleaseLeftPages();
    std::shared_ptr<Page> _content;
    std::any _contentParameter;
    TypeName _contentType;
    std::vector<PageStackEntry> _backStack;
    // Pages navigated away from while the frame was shown, held until the window has painted what
    // replaced them.
    std::vector<std::shared_ptr<Page>> _leftPages;
};

} // namespace platform::xaml
