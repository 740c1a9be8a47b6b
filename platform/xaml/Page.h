// A page: the content a frame shows. Pages are made by the frame through the application's type-information
// provider, load their markup in their constructor, and learn of navigation through the two hooks.
#pragma once

#include "platform/xaml/Control.h"
#include "platform/xaml/Navigation.h"

namespace platform::xaml {

class Frame;

class Page : public UserControl {
public:
    Page();
    ~Page() override;

    // The frame that shows (or last showed) this page; empty for a page no frame has shown.
    std::shared_ptr<platform::xaml::Frame> Frame() const { return _frame.lock(); }

    // Called by the frame: before the page is replaced, and after it became the frame's content. The
    // defaults do nothing; overrides call them first.
    virtual void OnNavigatedFrom(NavigationEventArgs& e);
    virtual void OnNavigatedTo(NavigationEventArgs& e);

    // Kept by the frame.
    void SetFrame(const std::shared_ptr<platform::xaml::Frame>& frame) { _frame = frame; }

private:
    std::weak_ptr<platform::xaml::Frame> _frame;
};

} // namespace platform::xaml
