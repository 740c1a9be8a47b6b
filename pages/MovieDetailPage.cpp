#include "pages/MovieDetailPage.h"

#include "models/DetailedMovie.h"
#include "models/DetailedMovieResponse.h"
#include "platform/async/FireAndForget.h"
#include "platform/uri/Uri.h"
#include "platform/xaml/Application.h"
#include "platform/xaml/BitmapImage.h"
#include "platform/xaml/Frame.h"
#include "platform/xaml/Image.h"
#include "platform/xaml/Object.h"
#include "platform/xaml/TextBlock.h"
#include "services/Config.h"
#include "services/MovieService.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace Pellumar {

namespace xaml = platform::xaml;
using platform::uri::Uri;

namespace {

constexpr std::string_view MarkupAddress = "ms-appx:///MovieDetailPage.xaml";

std::string OrNotAvailable(const Models::Text& text) {
    return text ? *text : std::string("N/A");
}

} // namespace

MovieDetailPage::MovieDetailPage() {
    if (!_contentLoaded) {
        _contentLoaded = true;
        xaml::Application::LoadComponent(this, Uri(MarkupAddress),
                                         xaml::ComponentResourceLocation::Application);
    }
    _movieService = std::make_unique<MovieService>();
    _backRequestedToken = xaml::SystemNavigationManager::GetForCurrentView().BackRequested.Add(
        [this](const std::any& sender, xaml::BackRequestedEventArgs& e) {
            // Going back replaces this page in its frame, which may release the last reference to it while
            // the handler still runs.
            auto keepAlive = weak_from_this().lock();
            MovieDetailPage_BackRequested(sender, e);
        });
}

MovieDetailPage::~MovieDetailPage() {
    // A page that is released without having been left (its frame or window went first) must not stay
    // subscribed to the process-wide back request.
    xaml::SystemNavigationManager::GetForCurrentView().BackRequested.Remove(_backRequestedToken);
}

void MovieDetailPage::InitializeComponent() {
    if (_contentLoaded) {
        return;
    }
    _contentLoaded = true;
    xaml::Application::LoadComponent(this, Uri(MarkupAddress), xaml::ComponentResourceLocation::Application);
}

void MovieDetailPage::Connect(int connectionId, const std::any& target) {
    switch (connectionId) {
    case 3:
        PosterImage = xaml::As<xaml::Image>(target);
        break;
    case 4:
        TitleText = xaml::As<xaml::TextBlock>(target);
        break;
    case 5:
        OriginalTitleText = xaml::As<xaml::TextBlock>(target);
        break;
    case 6:
        YearText = xaml::As<xaml::TextBlock>(target);
        break;
    case 7:
        DescriptionText = xaml::As<xaml::TextBlock>(target);
        break;
    case 8:
        DirectorText = xaml::As<xaml::TextBlock>(target);
        break;
    case 9:
        WriterText = xaml::As<xaml::TextBlock>(target);
        break;
    case 10:
        ActorsText = xaml::As<xaml::TextBlock>(target);
        break;
    case 11:
        GenresText = xaml::As<xaml::TextBlock>(target);
        break;
    case 12:
        DurationText = xaml::As<xaml::TextBlock>(target);
        break;
    default:
        break;
    }
    _contentLoaded = true;
}

std::shared_ptr<xaml::IComponentConnector> MovieDetailPage::GetBindingConnector(int, const std::any&) {
    return nullptr;
}

void MovieDetailPage::OnNavigatedTo(xaml::NavigationEventArgs& e) {
    Page::OnNavigatedTo(e);
    const std::any& parameter = e.Parameter();
    std::string movieId;
    if (auto text = std::any_cast<std::string>(&parameter)) {
        movieId = *text;
    } else if (auto optional = std::any_cast<std::optional<std::string>>(&parameter); optional && *optional) {
        movieId = **optional;
    } else {
        return;
    }
    LoadMovie(std::move(movieId));
}

platform::async::FireAndForget MovieDetailPage::LoadMovie(std::string movieId) {
    try {
        // The frame does not wait for the film, and the user may leave before it arrives: the page must
        // still be there to take it.
        auto self = std::static_pointer_cast<MovieDetailPage>(shared_from_this());
        auto response = co_await self->_movieService->GetDetailedMovieAsync(std::move(movieId));
        if (!response || !response->Film) {
            co_return;
        }
        self->_movie = response->Film;
        self->DisplayMovieDetails();
        self->SetupVideoPlayer();
    } catch (...) {
        // A film that cannot be shown leaves the page as far as it got.
    }
}

void MovieDetailPage::MovieDetailPage_BackRequested(const std::any&, xaml::BackRequestedEventArgs& e) {
    auto frame = Frame();
    if (frame && frame->CanGoBack()) {
        e.Handled(true);
        frame->GoBack();
    }
}

void MovieDetailPage::OnNavigatedFrom(xaml::NavigationEventArgs& e) {
    Page::OnNavigatedFrom(e);
    xaml::SystemNavigationManager::GetForCurrentView().BackRequested.Remove(_backRequestedToken);
}

void MovieDetailPage::DisplayMovieDetails() {
    if (!_movie) {
        return;
    }
    try {
        const Models::DetailedMovie& movie = *_movie;
        if (TitleText) {
            TitleText->Text(OrNotAvailable(movie.Title));
        }
        if (OriginalTitleText) {
            OriginalTitleText->Text(OrNotAvailable(movie.OriginalTitle));
        }
        if (YearText) {
            YearText->Text(OrNotAvailable(movie.Year));
        }
        if (DescriptionText) {
            DescriptionText->Text(OrNotAvailable(movie.Description));
        }
        if (DirectorText) {
            DirectorText->Text("Director: " + OrNotAvailable(movie.Director));
        }
        if (WriterText) {
            WriterText->Text("Writer: " + OrNotAvailable(movie.Writer));
        }
        if (ActorsText) {
            ActorsText->Text("Actors: " + OrNotAvailable(movie.Actors));
        }
        if (GenresText) {
            GenresText->Text("Genres: " + OrNotAvailable(movie.Genres));
        }
        if (DurationText) {
            DurationText->Text("Duration: " + OrNotAvailable(movie.Duration));
        }
        if (movie.Poster && !movie.Poster->empty() && PosterImage) {
            std::string address = std::string(Config::ApiBaseUrl) + *movie.Poster;
            PosterImage->Source(std::make_shared<xaml::BitmapImage>(Uri(address)));
        }
    } catch (...) {
        // What was shown stays shown; a poster address that is not an address leaves the image as it was.
    }
}

void MovieDetailPage::SetupVideoPlayer() {
    // The player and its quality chooser follow once their elements are in place.
}

} // namespace Pellumar
