#include "pages/MovieDetailPage.h"
#include "pages/MarkupElements.h"
#include "pages/StreamAddress.h"

#include "models/DetailedMovie.h"
#include "models/DetailedMovieResponse.h"
#include "platform/async/FireAndForget.h"
#include "platform/uri/Uri.h"
#include "platform/xaml/Application.h"
#include "platform/xaml/BitmapImage.h"
#include "platform/xaml/ComboBox.h"
#include "platform/xaml/Frame.h"
#include "platform/xaml/Image.h"
#include "platform/xaml/MediaElement.h"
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
// A double tap left of this fraction of the player's width seeks back, anywhere else forward.
constexpr double SeekSplitFactor = 0.5;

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
    // The player half uses these two without a test; the text blocks and the poster are each tested before
    // use, and a markup without one of them is a page without that detail.
    RequireConnected(VideoPlayer, "MovieDetailPage.xaml", "VideoPlayer", 1);
    RequireConnected(QualityComboBox, "MovieDetailPage.xaml", "QualityComboBox", 2);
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
    case 1:
        VideoPlayer = xaml::As<xaml::MediaElement>(target);
        VideoPlayer->DoubleTapped.Add([this](const std::any& sender, xaml::DoubleTappedRoutedEventArgs& e) {
            VideoPlayer_DoubleTapped(sender, e);
        });
        break;
    case 2:
        QualityComboBox = xaml::As<xaml::ComboBox>(target);
        QualityComboBox->SelectionChanged.Add(
            [this](const std::any& sender, xaml::SelectionChangedEventArgs& e) {
                QualityComboBox_SelectionChanged(sender, e);
            });
        break;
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
        // The task is named: GCC 12 can destroy the temporaries of a co_await expression twice.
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
    std::optional<std::string> playbackUrl = BuildPlaybackUrl(quality, address);
    if (!playbackUrl) {
        return;
    }
    _currentVideoUrl = *playbackUrl;
    VideoPlayer->Source(Uri(*playbackUrl));
}

QueryTable MovieDetailPage::ParseQueryString(const std::optional<std::string>& query) {
    return Pellumar::ParseQueryString(query);
}

void MovieDetailPage::QualityComboBox_SelectionChanged(const std::any&, xaml::SelectionChangedEventArgs&) {
    if (!QualityComboBox->SelectedValue().has_value()) {
        return;
    }
    if (!_movie || !_movie->Video) {
        return;
    }
    try {
        std::optional<std::string> quality = xaml::ToText(QualityComboBox->SelectedValue());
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

void MovieDetailPage::VideoPlayer_DoubleTapped(const std::any&, xaml::DoubleTappedRoutedEventArgs& e) {
    xaml::Point point = e.GetPosition(VideoPlayer);
    double width = VideoPlayer->ActualWidth();
    // Unclamped: the player itself keeps a position inside the media.
    if (point.X < width * SeekSplitFactor) {
        VideoPlayer->Position(VideoPlayer->Position() - SeekStep);
    } else {
        VideoPlayer->Position(VideoPlayer->Position() + SeekStep);
    }
}

} // namespace Pellumar
