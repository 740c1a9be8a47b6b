#pragma once
// The film page: one film's details and poster, and its video played in the quality the user picks. The
// page owns its service and the film it shows; it lives in a frame, and all of it runs on the UI thread. A
// film request holds the page until it ends. The members that a markup compiler would generate are in
// MovieDetailPage.g.cpp.

#include "pages/MovieDetailPage.g.h"
#include "pages/QualityItem.h"
#include "pages/StreamAddress.h"
#include "platform/xaml/ComponentConnector.h"
#include "platform/xaml/Event.h"
#include "platform/xaml/Navigation.h"
#include "platform/xaml/Page.h"
#include "platform/xaml/RoutedEventArgs.h"
#include "platform/xaml/SystemNavigationManager.h"

#include <any>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform::async {
class FireAndForget;
}

namespace platform::xaml {
class ComboBox;
class Image;
class MediaElement;
class SelectionChangedEventArgs;
class TextBlock;
} // namespace platform::xaml

namespace Pellumar {

namespace Models {
struct DetailedMovie;
}
class MovieService;

class MovieDetailPage : public platform::xaml::Page,
                        public platform::xaml::IComponentConnector,
                        public platform::xaml::IComponentConnector2 {
public:
    MovieDetailPage();
    ~MovieDetailPage() override;

    // The quality played first when the video offers it.
    static constexpr std::string_view PreferredQuality = "720";
    // How far one double tap on the player seeks.
    static constexpr std::chrono::seconds SeekStep{10};

    // Generated from the markup (MovieDetailPage.g.cpp).
    void InitializeComponent();
    void Connect(int connectionId, const std::any& target) override;
    std::shared_ptr<platform::xaml::IComponentConnector> GetBindingConnector(int connectionId,
                                                                             const std::any& target) override;

protected:
    void OnNavigatedFrom(platform::xaml::NavigationEventArgs& e) override;
    void OnNavigatedTo(platform::xaml::NavigationEventArgs& e) override;

private:
    friend class MovieDetailPageTestAccess;

    // Keeps the page alive across the awaits of its operations.
    std::shared_ptr<MovieDetailPage> Self();

    platform::async::FireAndForget LoadMovie(std::string movieId);
    void MovieDetailPage_BackRequested(const std::any& sender, platform::xaml::BackRequestedEventArgs& e);
    void DisplayMovieDetails();

    void SetupVideoPlayer();
    // The playback step: the proxy address of the entry's address for quality, into the player.
    void PlayQuality(const std::string& quality, const std::string& address);
    // A query's keys (as written) and decoded values; keys compare exactly.
    static QueryTable ParseQueryString(const std::optional<std::string>& query);
    void QualityComboBox_SelectionChanged(const std::any& sender,
                                          platform::xaml::SelectionChangedEventArgs& e);
    void VideoPlayer_DoubleTapped(const std::any& sender, platform::xaml::DoubleTappedRoutedEventArgs& e);

    std::shared_ptr<Models::DetailedMovie> _movie;
    std::unique_ptr<MovieService> _movieService;
    std::optional<std::string> _currentVideoUrl;
    // The named elements of the markup, set by Connect; the markup's tree owns them. Only the player and the
    // chooser are sure to be there.
    std::shared_ptr<platform::xaml::MediaElement> VideoPlayer;
    std::shared_ptr<platform::xaml::ComboBox> QualityComboBox;
    std::shared_ptr<platform::xaml::Image> PosterImage;
    std::shared_ptr<platform::xaml::TextBlock> TitleText;
    std::shared_ptr<platform::xaml::TextBlock> OriginalTitleText;
    std::shared_ptr<platform::xaml::TextBlock> YearText;
    std::shared_ptr<platform::xaml::TextBlock> DescriptionText;
    std::shared_ptr<platform::xaml::TextBlock> DirectorText;
    std::shared_ptr<platform::xaml::TextBlock> WriterText;
    std::shared_ptr<platform::xaml::TextBlock> ActorsText;
    std::shared_ptr<platform::xaml::TextBlock> GenresText;
    std::shared_ptr<platform::xaml::TextBlock> DurationText;
    // Set once the markup load has begun (and by every Connect); never reset.
    bool _contentLoaded = false;
    // The back request lives as long as the process; the subscription is taken back by its token.
    platform::xaml::EventToken _backRequestedToken;
};

} // namespace Pellumar
