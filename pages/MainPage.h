// The catalogue page: the front list or a search result as a grid of film cards, the search box, the
// loading indicator and the error dialog; a card opens the film page. The page owns its service, its list
// of films and its dialog; it lives in a frame, and all of it runs on the UI thread. Its operations hold
// the page until they end. The members that a markup compiler would generate are in MainPage.g.cpp.
#pragma once

#include "models/ApiResponse.h"
#include "models/Movie.h"
#include "pages/MainPage.g.h"
#include "platform/async/FireAndForget.h"
#include "platform/async/Task.h"
#include "platform/xaml/ComponentConnector.h"
#include "platform/xaml/ObservableVector.h"
#include "platform/xaml/Page.h"
#include "platform/xaml/RoutedEventArgs.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform::xaml {
class Button;
class ContentDialog;
class Grid;
class GridView;
class Image;
class ItemClickEventArgs;
class ProgressRing;
class TextBox;
} // namespace platform::xaml

namespace Pellumar {

class MovieService;

class MainPage final : public platform::xaml::Page,
                       public platform::xaml::IComponentConnector,
                       public platform::xaml::IComponentConnector2 {
public:
    // Loading the markup must connect the film grid before the constructor binds _movies to it;
    // with no grid it throws std::logic_error.
    MainPage();
    ~MainPage() override;

    void OnNavigatedFrom(platform::xaml::NavigationEventArgs& e) override;

    // Generated from the markup (MainPage.g.cpp).
    void InitializeComponent();
    // Ids 5 and 6 only get handlers and are not kept in a field; an unknown id is ignored.
    void Connect(int connectionId, const std::any& target) override;
    std::shared_ptr<platform::xaml::IComponentConnector> GetBindingConnector(int connectionId,
                                                                             const std::any& target) override;

private:
    using MovieList = platform::xaml::ObservableVector<std::shared_ptr<Models::Movie>>;

    void MovieCard_Tapped(const std::any& sender, platform::xaml::TappedRoutedEventArgs& e);
    void MoviesGrid_ItemClick(const std::any& sender, platform::xaml::ItemClickEventArgs& e);
    void Image_ImageFailed(const std::any& sender, platform::xaml::ExceptionRoutedEventArgs& e);
    void Image_ImageOpened(const std::any& sender, platform::xaml::RoutedEventArgs& e);
    // With an absent id the film page still opens, but its OnNavigatedTo returns before loading a
    // film.
    void NavigateToMovie(const Models::Movie& movie);

    platform::async::FireAndForget MainPage_Loaded(const std::any& sender,
                                                   platform::xaml::RoutedEventArgs& e);
    platform::async::FireAndForget SearchButton_Click(const std::any& sender,
                                                      platform::xaml::RoutedEventArgs& e);
    platform::async::FireAndForget SearchBox_KeyDown(const std::any& sender,
                                                     platform::xaml::KeyRoutedEventArgs& e);
    platform::async::Task<> LoadMovies();
    // Blank text, such as two spaces, runs LoadMovies instead, which brings back the logo that a
    // search collapses.
    platform::async::Task<> SearchMovies();
    platform::async::Task<> ShowError(std::string message);
    using ListRequest = platform::async::Task<std::shared_ptr<Models::ApiResponse>>;
    // firstSteps runs inside the guard, so its exceptions are reported too: one saying "timeout"
    // during a load shows "Failed to load movies: timeout". A null response gets its own message
    // without the prefix, and a response without Films leaves the list empty.
    platform::async::Task<> RunListRequest(std::function<void()> firstSteps,
                                           std::function<ListRequest()> startRequest,
                                           std::string failurePrefix);

    // Keeps the page alive across the awaits of its operations.
    std::shared_ptr<MainPage> Self();

    std::unique_ptr<MovieService> _movieService;
    std::shared_ptr<MovieList> _movies;
    std::shared_ptr<platform::xaml::ContentDialog> _errorDialog;
    // The named elements of the markup, set by Connect; the markup's tree owns them.
    std::shared_ptr<platform::xaml::Image> LogoImage;
    std::shared_ptr<platform::xaml::Grid> SearchGrid;
    std::shared_ptr<platform::xaml::GridView> MoviesGrid;
    std::shared_ptr<platform::xaml::ProgressRing> LoadingIndicator;
    std::shared_ptr<platform::xaml::TextBox> SearchBox;
    std::shared_ptr<platform::xaml::Button> SearchButton;
    // Set once the markup load has begun (and by every Connect); never reset.
    bool _contentLoaded = false;
    // The number of the latest load or search; a later start, or leaving the page, supersedes the rest.
    std::uint64_t _latestRequest = 0;
};

} // namespace Pellumar
