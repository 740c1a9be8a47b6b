// The generated half of MovieDetailPage (see MovieDetailPage.g.h): loading the markup and connecting its
// elements.
#include "pages/MovieDetailPage.h"

#include "pages/MarkupElements.h"
#include "platform/uri/Uri.h"
#include "platform/xaml/Application.h"
#include "platform/xaml/ComboBox.h"
#include "platform/xaml/Image.h"
#include "platform/xaml/MediaElement.h"
#include "platform/xaml/Object.h"
#include "platform/xaml/TextBlock.h"

namespace Pellumar {

using namespace platform::xaml;
using Markup = MovieDetailPageMarkup;

// A second call returns before the load, so the tree is not built again and no handler is
// subscribed twice. The checks at the end must follow LoadComponent, because the fields they test
// are filled by the Connect calls made during the load.
void MovieDetailPage::InitializeComponent() {
    if (_contentLoaded) {
        return;
    }
    // Set before the load rather than after it, so that a nested call made while the markup loads
    // returns at once.
    _contentLoaded = true;
    Application::LoadComponent(this, platform::uri::Uri(Markup::Address),
                               ComponentResourceLocation::Application);
    // The player half uses these two without a test; the text blocks and the poster are each tested before
    // use, and a markup without one of them is a page without that detail.
    RequireConnected(VideoPlayer, Markup::File, "VideoPlayer", Markup::VideoPlayer);
    RequireConnected(QualityComboBox, Markup::File, "QualityComboBox", Markup::QualityComboBox);
}

// Stores one markup element per call in the field that its number selects: 4, for example, fills
// TitleText. The constants need their Markup:: prefix because the page's fields have the same
// names.
void MovieDetailPage::Connect(int connectionId, const std::any& target) {
    switch (connectionId) {
    case Markup::VideoPlayer:
        VideoPlayer = As<MediaElement>(target);
        // The handler holds a bare this and must not run once the page is gone; a shared pointer
        // here would close a cycle from page to player to handler and back. Connecting the same
        // number twice would add a second handler, and one double tap would then be handled twice.
        VideoPlayer->DoubleTapped.Add([this](const std::any& sender, DoubleTappedRoutedEventArgs& e) {
            VideoPlayer_DoubleTapped(sender, e);
        });
        break;
    case Markup::QualityComboBox:
        QualityComboBox = As<ComboBox>(target);
        QualityComboBox->SelectionChanged.Add([this](const std::any& sender, SelectionChangedEventArgs& e) {
            QualityComboBox_SelectionChanged(sender, e);
        });
        break;
    case Markup::PosterImage:
        PosterImage = As<Image>(target);
        break;
    case Markup::TitleText:
        TitleText = As<TextBlock>(target);
        break;
    case Markup::OriginalTitleText:
        OriginalTitleText = As<TextBlock>(target);
        break;
    case Markup::YearText:
        YearText = As<TextBlock>(target);
        break;
    case Markup::DescriptionText:
        DescriptionText = As<TextBlock>(target);
        break;
    case Markup::DirectorText:
        DirectorText = As<TextBlock>(target);
        break;
    case Markup::WriterText:
        WriterText = As<TextBlock>(target);
        break;
    case Markup::ActorsText:
        ActorsText = As<TextBlock>(target);
        break;
    case Markup::GenresText:
        GenresText = As<TextBlock>(target);
        break;
    case Markup::DurationText:
        DurationText = As<TextBlock>(target);
        break;
    // A number without a case is ignored, so an element added to the markup stays unconnected
    // until it gets one here.
    default:
        break;
    }
    _contentLoaded = true;
}

// Null for each number: no element of this page has a connector of its own.
std::shared_ptr<IComponentConnector> MovieDetailPage::GetBindingConnector(int, const std::any&) {
    return nullptr;
}

} // namespace Pellumar
