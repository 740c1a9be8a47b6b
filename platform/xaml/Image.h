// Shows a BitmapImage, stretched as Stretch says, and passes on its ImageOpened and ImageFailed. In markup,
// Source takes an address text, also through "{Binding Member}" of a text member (an absent text clears it).
#pragma once

#include "platform/xaml/BitmapImage.h"
#include "platform/xaml/FrameworkElement.h"

namespace platform::xaml {

enum class Stretch { None, Fill, Uniform, UniformToFill };

class Image : public FrameworkElement {
public:
    Image();
    ~Image() override;

    std::shared_ptr<BitmapImage> Source() const { return _source; }
    // Starts loading the picture (scaled to this element's size) and shows it once opened.
    void Source(std::shared_ptr<BitmapImage> value);
    // An address text as markup and bindings give it: a valid absolute address becomes a BitmapImage, an
    // absent text or one that is not an address clears the source.
    void SourceFromText(const std::optional<std::string>& address);

    platform::xaml::Stretch Stretch() const { return _stretch; }
    void Stretch(platform::xaml::Stretch value);

    Event<RoutedEventArgs> ImageOpened;
    Event<ExceptionRoutedEventArgs> ImageFailed;

    // Rounds the picture's corners (cards).
    double CornerRadius() const { return _cornerRadius; }
    void CornerRadius(double value);

private:
    void Show();
    std::shared_ptr<BitmapImage> _source;
    EventRevoker _openedRevoker, _failedRevoker;
    platform::xaml::Stretch _stretch = platform::xaml::Stretch::Uniform;
    double _cornerRadius = 0;
};

} // namespace platform::xaml
