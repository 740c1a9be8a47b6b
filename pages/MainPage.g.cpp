// The generated half of MainPage (see MainPage.g.h): loading the markup and connecting its elements.
#include "pages/MainPage.h"

#include "pages/MarkupElements.h"
#include "platform/uri/Uri.h"
#include "platform/xaml/Application.h"
#include "platform/xaml/Button.h"
#include "platform/xaml/Grid.h"
#include "platform/xaml/GridView.h"
#include "platform/xaml/Image.h"
#include "platform/xaml/Object.h"
#include "platform/xaml/ProgressRing.h"
#include "platform/xaml/TextBox.h"

#include <string>

namespace Pellumar {

using namespace platform::xaml;
using Markup = MainPageMarkup;

void MainPage::InitializeComponent() {
    // A second load would connect the elements again and add their handlers twice, so that one
    // click would start two searches.
    if (_contentLoaded) {
        return;
    }
    // Set before the load, so that a call made while the markup is loading returns at once.
    _contentLoaded = true;
    // The element fields are still null here; Connect fills them during this call, which is why
    // the checks can only follow it.
    Application::LoadComponent(this, platform::uri::Uri(Markup::Address),
                               ComponentResourceLocation::Application);
    // The page uses every named element without a test.
    RequireConnected(LogoImage, Markup::File, "LogoImage", Markup::LogoImage);
    // A failed check throws std::logic_error out of the constructor, which calls this method
    // before it creates the service and the film list.
    RequireConnected(SearchGrid, Markup::File, "SearchGrid", Markup::SearchGrid);
    RequireConnected(MoviesGrid, Markup::File, "MoviesGrid", Markup::MoviesGrid);
    RequireConnected(LoadingIndicator, Markup::File, "LoadingIndicator", Markup::LoadingIndicator);
    RequireConnected(SearchBox, Markup::File, "SearchBox", Markup::SearchBox);
    // The card and its picture have no check: they come from the item template, and the page keeps
    // no field for them.
    RequireConnected(SearchButton, Markup::File, "SearchButton", Markup::SearchButton);
}

// The handlers capture the page: the elements that raise them belong to the page's own tree, cards included.
void MainPage::Connect(int connectionId, const std::any& target) {
    switch (connectionId) {
    case Markup::LogoImage:
        LogoImage = As<Image>(target);
        break;
    case Markup::SearchGrid:
        SearchGrid = As<Grid>(target);
        break;
    case Markup::MoviesGrid:
        MoviesGrid = As<GridView>(target);
        // The field is set first, since the handler is added through it.
        MoviesGrid->ItemClick.Add(
            [this](const std::any& sender, ItemClickEventArgs& e) { MoviesGrid_ItemClick(sender, e); });
        break;
    case Markup::LoadingIndicator:
        LoadingIndicator = As<ProgressRing>(target);
        break;
    // A template's element can be connected once per card, so it stays in a local variable, and
    // the handler learns from its sender which card was tapped. The braces are needed because a
    // later case label may not jump past an initialised variable.
    case Markup::MovieCard: {
        auto card = As<Grid>(target);
        card->Tapped.Add(
            [this](const std::any& sender, TappedRoutedEventArgs& e) { MovieCard_Tapped(sender, e); });
        break;
    }
    case Markup::MovieCardImage: {
        auto image = As<Image>(target);
        image->ImageFailed.Add(
            [this](const std::any& sender, ExceptionRoutedEventArgs& e) { Image_ImageFailed(sender, e); });
        image->ImageOpened.Add(
            [this](const std::any& sender, RoutedEventArgs& e) { Image_ImageOpened(sender, e); });
        break;
    }
    case Markup::SearchBox:
        SearchBox = As<TextBox>(target);
        // This handler sees each key pressed in the box and itself picks out Enter, which starts
        // the same search as the button.
        SearchBox->KeyDown.Add(
            [this](const std::any& sender, KeyRoutedEventArgs& e) { SearchBox_KeyDown(sender, e); });
        break;
    case Markup::SearchButton:
        SearchButton = As<Button>(target);
        SearchButton->Click.Add(
            [this](const std::any& sender, RoutedEventArgs& e) { SearchButton_Click(sender, e); });
        break;
    // An unknown number is ignored here; if a named element is left unset by it, the checks after
    // the load report that.
    default:
        break;
    }
    // Reached for unknown numbers as well, because each case breaks out of the switch instead of
    // returning.
    _contentLoaded = true;
}

// The answer is null for whatever number and target are given, so a caller must test it before
// use.
std::shared_ptr<IComponentConnector> MainPage::GetBindingConnector(int, const std::any&) {
    return nullptr;
}

} // namespace Pellumar
