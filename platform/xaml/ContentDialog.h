// A modal dialog drawn inside the current window over its content. Only one dialog is open at a time in
// the whole application: ShowAsync while one is open fails at once (throws from the call itself).
#pragma once

#include "platform/async/Task.h"
#include "platform/xaml/DependencyObject.h"

#include <any>
#include <memory>
#include <string>

class QWidget;

namespace platform::xaml {

enum class ContentDialogResult { None, Primary, Secondary };

class ContentDialog : public DependencyObject {
public:
    ContentDialog();
    ~ContentDialog() override;

    // Texts are shown as text; an element is shown as itself.
    const std::any& Title() const { return _title; }
    void Title(std::any value);
    const std::any& Content() const { return _content; }
    void Content(std::any value);
    const std::string& PrimaryButtonText() const { return _primaryButtonText; }
    void PrimaryButtonText(std::string value);

    // Opens the dialog in Window::Current() and finishes when the user closes it: the primary button or
    // Enter give Primary, Escape gives None. Throws std::logic_error when a dialog is already open.
    // Changes of Title and Content while it is open show at once.
    platform::async::Task<ContentDialogResult> ShowAsync();
    // Closes the open dialog with None.
    void Hide();

    bool IsOpen() const;
    // The dialog's widget while open (object names "ContentDialog", "ContentDialogTitle",
    // "ContentDialogContent", "ContentDialogPrimaryButton"), for tests.
    QWidget* OverlayWidget() const;

    struct State;

private:
    std::shared_ptr<State> _state;
    std::any _title, _content;
    std::string _primaryButtonText;
};

} // namespace platform::xaml
