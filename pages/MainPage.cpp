#include "pages/MainPage.h"

#include "pages/MovieDetailPage.h"
#include "platform/xaml/ContentDialog.h"
#include "platform/xaml/Frame.h"
#include "platform/xaml/Grid.h"
#include "platform/xaml/GridView.h"
#include "platform/xaml/Image.h"
#include "platform/xaml/Object.h"
#include "platform/xaml/ProgressRing.h"
#include "platform/xaml/TextBox.h"
#include "services/MovieService.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <exception>

namespace Pellumar {

using namespace platform::xaml;

namespace {

// The key that starts a search: virtual-key code 13.
static_assert(static_cast<int>(VirtualKey::Enter) == 13);

// Blank means empty or nothing but Unicode white space: blanks, tabs, line breaks, no-break spaces and the
// other space separators.
bool IsBlank(const std::string& text) {
    auto characters = QString::fromStdString(text);
    return std::all_of(characters.cbegin(), characters.cend(), [](QChar c) { return c.isSpace(); });
}

std::string MessageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

} // namespace

MainPage::MainPage() {
    InitializeComponent();

    _movieService = std::make_unique<MovieService>();
    _movies = std::make_shared<MovieList>();
    MoviesGrid->ItemsSource(_movies);

    auto dialog = std::make_shared<ContentDialog>();
    dialog->Title(std::string("Error"));
    dialog->PrimaryButtonText("OK");
    _errorDialog = dialog;

    Loaded.Add([this](const std::any& sender, RoutedEventArgs& e) { MainPage_Loaded(sender, e); });
}

MainPage::~MainPage() = default;

void MainPage::MovieCard_Tapped(const std::any& sender, TappedRoutedEventArgs&) {
    auto card = TryAs<Grid>(sender);
    if (!card) {
        return;
    }
    auto context = card->DataContext();
    auto movie = std::any_cast<std::shared_ptr<Models::Movie>>(&context);
    if (!movie || !*movie) {
        return;
    }
    NavigateToMovie(**movie);
}

void MainPage::MoviesGrid_ItemClick(const std::any&, ItemClickEventArgs& e) {
    auto movie = std::any_cast<std::shared_ptr<Models::Movie>>(&e.ClickedItem());
    if (!movie || !*movie) {
        return;
    }
    NavigateToMovie(**movie);
}

void MainPage::NavigateToMovie(const Models::Movie& movie) {
    // A film that cannot be opened leaves the grid as it is, without a word; a page outside any frame has
    // nowhere to go.
    try {
        auto frame = Frame();
        if (!frame) {
            return;
        }
        // The id goes as it came: a text, or an absent text.
        std::any parameter = movie.Id ? std::any(*movie.Id) : std::any(movie.Id);
        frame->Navigate(typeid(MovieDetailPage), std::move(parameter));
    } catch (...) {
    }
}

void MainPage::Image_ImageFailed(const std::any& sender, ExceptionRoutedEventArgs& e) {
    Image_ImageOpened(sender, e);
}

// A card's picture that loads, or fails to, changes nothing on the page.
void MainPage::Image_ImageOpened(const std::any&, RoutedEventArgs&) {}

std::shared_ptr<MainPage> MainPage::Self() {
    return std::static_pointer_cast<MainPage>(shared_from_this());
}

platform::async::FireAndForget MainPage::MainPage_Loaded(const std::any&, RoutedEventArgs&) {
    auto self = Self();
    auto load = LoadMovies();
    co_await load;
}

platform::async::FireAndForget MainPage::SearchButton_Click(const std::any&, RoutedEventArgs&) {
    auto self = Self();
    auto search = SearchMovies();
    co_await search;
}

platform::async::FireAndForget MainPage::SearchBox_KeyDown(const std::any&, KeyRoutedEventArgs& e) {
    // The arguments belong to the event being raised: read before the first suspension, and the event is
    // left unclaimed so that the box still gets the key.
    VirtualKey key = e.Key();
    auto self = Self();
    if (key == VirtualKey::Enter) {
        auto search = SearchMovies();
        co_await search;
    }
}

platform::async::Task<> MainPage::LoadMovies() {
    auto self = Self();
    auto load = RunListRequest(
        [this] {
            LoadingIndicator->IsActive(true);
            _movies->Clear();
            LogoImage->Visibility(Visibility::Visible);
            SearchGrid->Visibility(Visibility::Visible);
            MoviesGrid->Visibility(Visibility::Visible);
        },
        [this] { return _movieService->GetMoviesAsync(); }, "Failed to load movies: ");
    co_await load;
}

platform::async::Task<> MainPage::SearchMovies() {
    auto self = Self();
    if (IsBlank(SearchBox->Text())) {
        LogoImage->Visibility(Visibility::Visible);
        MoviesGrid->Visibility(Visibility::Visible);
        auto load = LoadMovies();
        co_await load;
        co_return;
    }
    auto search = RunListRequest(
        [this] {
            LogoImage->Visibility(Visibility::Collapsed);
            MoviesGrid->Visibility(Visibility::Visible);
            LoadingIndicator->IsActive(true);
            _movies->Clear();
        },
        // Read again here and sent as typed, blanks included.
        [this] { return _movieService->SearchMoviesAsync(SearchBox->Text()); }, "Failed to search movies: ");
    co_await search;
}

// The shape that a load and a search share: their own first steps and request, then the films or a
// message, all guarded; the failure's message after the guard; the indicator off when everything ends.
// The latest load or search owns the grid, the dialog and the ring: once a later one has started (or the
// page has been left), whatever this one has still to do is dropped, so that an answer that arrives late
// neither mixes its films into the newer ones nor turns the ring off under a request still pending.
platform::async::Task<> MainPage::RunListRequest(std::function<void()> firstSteps,
                                                 std::function<ListRequest()> startRequest,
                                                 std::string failurePrefix) {
    auto self = Self();
    const std::uint64_t request = ++_latestRequest;
    auto isLatest = [this, request] { return request == _latestRequest; };
    std::exception_ptr failure;
    try {
        firstSteps();
        // Named, not a temporary (platform/async/Task.h says why).
        auto pending = startRequest();
        auto response = co_await pending;
        if (!isLatest()) {
            co_return;
        }
        if (!response) {
            auto shown = ShowError("No response from server");
            co_await shown;
        } else if (response->Films) {
            for (const auto& movie : *response->Films) {
                _movies->Append(movie);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }

    if (failure && isLatest()) {
        // Only this message's own failure can come out here; the indicator still goes off.
        try {
            auto shown = ShowError(failurePrefix + MessageOf(failure));
            co_await shown;
        } catch (...) {
            if (isLatest()) {
                LoadingIndicator->IsActive(false);
            }
            throw;
        }
    }
    if (isLatest()) {
        LoadingIndicator->IsActive(false);
    }
}

// A page that is no longer shown has nothing more to say: its pending requests end without a trace, and
// no message of theirs opens over the page shown now.
void MainPage::OnNavigatedFrom(NavigationEventArgs& e) {
    Page::OnNavigatedFrom(e);
    ++_latestRequest;
}

platform::async::Task<> MainPage::ShowError(std::string message) {
    auto self = Self();
    // A dialog that cannot open (one is open already) keeps showing, now with this message.
    try {
        _errorDialog->Content(std::any(message));
        auto shown = _errorDialog->ShowAsync();
        co_await shown;
    } catch (...) {
    }
}

} // namespace Pellumar
