#include "pages/MovieDetailPage.h"
#include "pages/StreamAddress.h"

#include "models/DetailedMovie.h"
#include "models/DetailedMovieResponse.h"
#include "platform/async/FireAndForget.h"
#include "platform/uri/Uri.h"
#include "platform/xaml/BitmapImage.h"
#include "platform/xaml/ComboBox.h"
#include "platform/xaml/Frame.h"
#include "platform/xaml/Image.h"
#include "platform/xaml/MediaElement.h"
#include "platform/xaml/Object.h"
#include "platform/xaml/TextBlock.h"
#include "services/Config.h"
#include "services/MovieService.h"

#include <utility>
#include <vector>

namespace Pellumar {

using namespace platform::xaml;
using platform::uri::Uri;

namespace {

// A double tap left of this fraction of the player's width seeks back, anywhere else forward.
constexpr double SeekSplitFactor = 0.5;

std::string OrNotAvailable(const Models::Text& text) {
    return text ? *text : std::string("N/A");
}

} // namespace

MovieDetailPage::MovieDetailPage() {
    InitializeComponent();
    _movieService = std::make_unique<MovieService>();
    _backRequestedToken = SystemNavigationManager::GetForCurrentView().BackRequested.Add(
        [this](const std::any& sender, BackRequestedEventArgs& e) {
            // Going back replaces this page in its frame, which may release the last reference to it while
            // the handler still runs.
            auto keepAlive = weak_from_this().lock();
            MovieDetailPage_BackRequested(sender, e);
        });
}

MovieDetailPage::~MovieDetailPage() {
    // A page that is released without having been left (its frame or window went first) must not stay
    // subscribed to the process-wide back request.
    SystemNavigationManager::GetForCurrentView().BackRequested.Remove(_backRequestedToken);
}

void MovieDetailPage::OnNavigatedTo(NavigationEventArgs& e) {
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
        auto self = Self();
        // Named, not a temporary (platform/async/Task.h says why).
        auto request = self->_movieService->GetDetailedMovieAsync(std::move(movieId));
        auto response = co_await request;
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

std::shared_ptr<MovieDetailPage> MovieDetailPage::Self() {
    return std::static_pointer_cast<MovieDetailPage>(shared_from_this());
}

void MovieDetailPage::MovieDetailPage_BackRequested(const std::any&, BackRequestedEventArgs& e) {
    auto frame = Frame();
    if (frame && frame->CanGoBack()) {
        e.Handled(true);
        frame->GoBack();
    }
}

void MovieDetailPage::OnNavigatedFrom(NavigationEventArgs& e) {
    Page::OnNavigatedFrom(e);
    SystemNavigationManager::GetForCurrentView().BackRequested.Remove(_backRequestedToken);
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
            PosterImage->Source(std::make_shared<BitmapImage>(Uri(address)));
        }
    } catch (...) {
        // What was shown stays shown; a poster address that is not an address leaves the image as it was.
    }
}

void MovieDetailPage::SetupVideoPlayer() {
    if (!_movie || !_movie->Video) {
        return;
    }
    try {
        const Models::OrderedMap<Models::Text>& urls = _movie->Video->Urls.value();

        std::vector<std::any> items;
        items.reserve(urls.Count());
        for (const auto& [quality, address] : urls) {
            items.emplace_back(std::make_shared<QualityItem>(QualityItem{quality, address}));
        }
        auto& chooser = *QualityComboBox;
        chooser.ItemsSource(std::move(items));
        chooser.DisplayMemberPath("Name");
        chooser.SelectedValuePath("Quality");

        std::optional<std::string> chosen;
        if (urls.ContainsKey(PreferredQuality)) {
            chosen = std::string(PreferredQuality);
        } else if (!urls.Empty()) {
            chosen = urls.begin()->first;
        }
        if (!chosen || chosen->empty()) {
            return;
        }

        // Selecting raises SelectionChanged, whose handler already plays this quality; playing it here as
        // well sets the same address a second time.
        chooser.SelectedValue(std::any(*chosen));
        PlayQuality(*chosen, urls.Find(*chosen)->value());
    } catch (...) {
        // No video then; the page's details stay shown.
    }
}

void MovieDetailPage::PlayQuality(const std::string& quality, const std::string& address) {
    std::optional<std::string> playbackUrl =
        BuildPlaybackUrl(quality, ParseQueryString(Uri(address).Query()));
    if (!playbackUrl) {
        return;
    }
    _currentVideoUrl = *playbackUrl;
    VideoPlayer->Source(Uri(*playbackUrl));
}

QueryTable MovieDetailPage::ParseQueryString(const std::optional<std::string>& query) {
    return Pellumar::ParseQueryString(query);
}

void MovieDetailPage::QualityComboBox_SelectionChanged(const std::any&, SelectionChangedEventArgs&) {
    if (!QualityComboBox->SelectedValue().has_value()) {
        return;
    }
    if (!_movie || !_movie->Video) {
        return;
    }
    try {
        std::optional<std::string> quality = ToText(QualityComboBox->SelectedValue());
        const Models::OrderedMap<Models::Text>& urls = _movie->Video->Urls.value();
        const Models::Text* address = quality ? urls.Find(*quality) : nullptr;
        if (!address) {
            return;
        }
        PlayQuality(*quality, address->value());
    } catch (...) {
        // The chooser shows the new entry; the player keeps what it played before.
    }
}

void MovieDetailPage::VideoPlayer_DoubleTapped(const std::any&, DoubleTappedRoutedEventArgs& e) {
    Point point = e.GetPosition(VideoPlayer);
    double width = VideoPlayer->ActualWidth();
    // Unclamped: the player itself keeps a position inside the media.
    if (point.X < width * SeekSplitFactor) {
        VideoPlayer->Position(VideoPlayer->Position() - SeekStep);
    } else {
        VideoPlayer->Position(VideoPlayer->Position() + SeekStep);
    }
}

} // namespace Pellumar
