// Leaving a playing film: from the back key (Alt+Left, as the window receives it) until the catalogue
// page that the frame makes anew has been painted. Runs against the sample site at the compiled-in
// address (bench/pages/back.sh starts one in a network namespace of its own), with the program's own
// pages, in a real window (offscreen or a virtual display). Besides the whole figure it keeps where the
// time goes: the back request itself (the film page's teardown and the catalogue page's construction,
// all on the UI thread), from its return to the first paint, and when the film page was gone. A 1 ms
// heartbeat on the UI thread gives its longest stall in the second after the key, which is where a
// pipeline that winds down on the UI thread shows.

#include "app/App.h"
#include "models/Movie.h"
#include "pages/MainPage.h"
#include "pages/MovieDetailPage.h"
#include "platform/http/HttpClientHandler.h"
#include "platform/media/TrustedAuthorities.h"
#include "platform/media/VideoPlayerView.h"
#include "platform/xaml/Application.h"
#include "platform/xaml/Frame.h"
#include "platform/xaml/GridView.h"
#include "platform/xaml/MediaElement.h"
#include "platform/xaml/ObservableVector.h"
#include "platform/xaml/ProgressRing.h"
#include "platform/xaml/Window.h"
#include "sample-site/SampleSiteAuthority.h"
#include "tests/pages/PageTesting.h"
#include "tests/support/EventLoop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace platform::xaml;
using Clock = std::chrono::steady_clock;
using Pellumar::Tests::FindByName;
using Pellumar::Tests::RunUntil;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Notes the first paint of a widget or any widget inside it.
class FirstPaint final : public QObject {
public:
    QWidget* Watched = nullptr;
    std::optional<Clock::time_point> At;

    bool eventFilter(QObject* object, QEvent* event) override {
        if (!At && Watched && event->type() == QEvent::Paint) {
            auto widget = qobject_cast<QWidget*>(object);
            if (widget && (widget == Watched || Watched->isAncestorOf(widget))) {
                At = Clock::now();
            }
        }
        return false;
    }
};

// The longest gap between ticks of a timer due every millisecond: how long the UI thread took no events.
class Heartbeat final {
public:
    Heartbeat() {
        _timer.setTimerType(Qt::PreciseTimer);
        _timer.setInterval(1);
        QObject::connect(&_timer, &QTimer::timeout, [this] { Tick(); });
    }

    // Counts from the given moment, which may lie before the timer could first tick.
    void Start(Clock::time_point from) {
        _last = from;
        _longest = {};
        _timer.start();
    }

    Clock::duration Stop() {
        Tick();
        _timer.stop();
        return _longest;
    }

private:
    void Tick() {
        const auto now = Clock::now();
        _longest = std::max(_longest, now - _last);
        _last = now;
    }

    QTimer _timer;
    Clock::time_point _last;
    Clock::duration _longest{};
};

std::shared_ptr<FrameworkElement> Shown(Frame& frame) {
    return std::dynamic_pointer_cast<FrameworkElement>(frame.Content());
}

// Waits for the catalogue's front list in the page the frame shows; the first film's id.
std::string AwaitFrontList(Frame& frame) {
    auto page = Shown(frame);
    auto grid = FindByName<GridView>(page, "MoviesGrid");
    auto ring = FindByName<ProgressRing>(page, "LoadingIndicator");
    if (!RunUntil([&] { return !ring->IsActive() && grid->ItemsSource()->Size() > 0; })) {
        throw std::runtime_error("the front list did not arrive (is the sample site running?)");
    }
    auto movies = std::dynamic_pointer_cast<ObservableVector<std::shared_ptr<Pellumar::Models::Movie>>>(
        grid->ItemsSource());
    return movies->GetAt(0)->Id.value_or("");
}

void BM_BackFromPlayingFilm(benchmark::State& state) {
    auto& window = Window::Current();
    auto frame = std::make_shared<Frame>();
    window.Content(frame);
    window.Widget()->resize(1280, 800);
    window.Activate();
    frame->Navigate(typeid(Pellumar::MainPage));
    std::string id = AwaitFrontList(*frame);

    FirstPaint paint;
    qApp->installEventFilter(&paint);
    Heartbeat heartbeat;
    std::vector<double> whole, request, toPaint, released, stall;
    for (auto _ : state) {
        state.PauseTiming();
        frame->Navigate(typeid(Pellumar::MovieDetailPage), std::any(id));
        auto player = FindByName<MediaElement>(Shown(*frame), "VideoPlayer");
        auto view = static_cast<platform::media::VideoPlayerView*>(player->Widget());
        if (!RunUntil([&] { return view->Position() > std::chrono::milliseconds(500); })) {
            state.SkipWithError("the film did not play");
            break;
        }
        std::weak_ptr<FrameworkElement> film = Shown(*frame);
        player.reset();
        paint.At.reset();
        paint.Watched = nullptr;
        state.ResumeTiming();

        auto start = Clock::now();
        heartbeat.Start(start);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::AltModifier);
        QApplication::sendEvent(window.Widget(), &press);
        auto requested = Clock::now();
        auto page = Shown(*frame);
        paint.Watched = page ? page->Widget() : nullptr;
        if (!std::dynamic_pointer_cast<Pellumar::MainPage>(page) ||
            !RunUntil([&] { return paint.At.has_value(); })) {
            state.SkipWithError("the catalogue page was not painted");
            break;
        }
        whole.push_back(Ms(*paint.At - start));
        request.push_back(Ms(requested - start));
        toPaint.push_back(Ms(*paint.At - requested));
        state.SetIterationTime(std::chrono::duration<double>(*paint.At - start).count());

        state.PauseTiming();
        if (!RunUntil([&] { return film.expired(); })) {
            state.SkipWithError("the film page was not released");
            break;
        }
        released.push_back(Ms(Clock::now() - start));
        RunUntil([&] { return Clock::now() - start >= std::chrono::seconds(1); }, std::chrono::seconds(5));
        stall.push_back(Ms(heartbeat.Stop()));
        AwaitFrontList(*frame);
        state.ResumeTiming();
    }
    qApp->removeEventFilter(&paint);
    state.counters["median_ms"] = Median(whole);
    state.counters["request_ms"] = Median(request);
    state.counters["to_paint_ms"] = Median(toPaint);
    // Not part of the figure: when the film page (and its pipeline) had gone, counted from the key.
    state.counters["film_released_ms"] = Median(released);
    // Also not part of the figure: the UI thread's longest stall in the second after the key (the back
    // request itself included), median and worst of the rounds.
    state.counters["stall_ms"] = Median(stall);
    state.counters["stall_max_ms"] = stall.empty() ? 0 : *std::max_element(stall.begin(), stall.end());
    window.Content(nullptr);
}

BENCHMARK(BM_BackFromPlayingFilm)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // As the program starts: few allocator arenas, and the sample site's authority trusted.
    mallopt(M_ARENA_MAX, 2);
    std::string authority(Pellumar::SampleSite::SampleSiteAuthorityPem());
    platform::http::HttpClientHandler::AddTrustedAuthority(authority);
    platform::media::AddTrustedAuthority(authority);
    QApplication app(argc, argv);
    Pellumar::Tests::UseProgramApp();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
