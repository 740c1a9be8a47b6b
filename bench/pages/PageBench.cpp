// The catalogue page with many films next to few: opening the page until the front list is in its grid
// (markup, request, reading, merging, appending and the first layout), and one layout pass of the shown
// page, the cost every resize pays.

#include "app/App.h"
#include "pages/MainPage.h"
#include "platform/uri/Uri.h"
#include "platform/xaml/Application.h"
#include "platform/xaml/Frame.h"
#include "platform/xaml/GridView.h"
#include "platform/xaml/ProgressRing.h"
#include "platform/xaml/Window.h"
#include "services/Config.h"
#include "tests/pages/PageTesting.h"
#include "tests/support/EventLoop.h"
#include "tests/support/HttpsTestServer.h"

#include <QApplication>
#include <QLayout>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace {

using namespace platform::xaml;

// Both benchmarks open the real catalogue page against a test server that stands in at the
// configured API address. main makes the application and the server, then publishes the server
// through this pointer; each benchmark routes a generated list of its own size and lets ShownPage
// navigate and wait for it. The window is shared by the whole process, so only one ShownPage may
// live at a time. The pointer is valid only while main runs the benchmarks.
Pellumar::Tests::HttpsTestServer* Site = nullptr;

std::string FrontList(long count) {
    auto films = nlohmann::json::array();
    // Ids are distinct, since ShownPage waits for exactly this many items and a film merged away
    // as a repeat would leave the grid short.
    for (long i = 0; i < count; ++i) {
        auto id = std::to_string(i);
        films.push_back({{"id", id}, {"title", "Film number " + id}, {"year", "2001"}});
    }
    return nlohmann::json{{"films", films}}.dump();
}

// A frame in the window showing a catalogue page whose front list has arrived.
struct ShownPage {
    std::shared_ptr<Frame> RootFrame = std::make_shared<Frame>();
    std::shared_ptr<GridView> Grid;

    explicit ShownPage(long count) {
        auto& window = Window::Current();
        window.Content(RootFrame);
        window.Widget()->resize(1280, 800);
        window.Activate();
        RootFrame->Navigate(typeid(Pellumar::MainPage));
        auto page = std::dynamic_pointer_cast<FrameworkElement>(RootFrame->Content());
        Grid = Pellumar::Tests::FindByName<GridView>(page, "MoviesGrid");
        auto ring = Pellumar::Tests::FindByName<ProgressRing>(page, "LoadingIndicator");
        // Runs the event loop until the ring rests and the exact count is in the grid, so a partly
        // appended list does not end the wait.
        Pellumar::Tests::RunUntil([&] {
            return ring->IsActive() == false &&
                   Grid->ItemsSource()->Size() == static_cast<std::size_t>(count);
        });
    }
    ~ShownPage() { Window::Current().Content(nullptr); }
};

void BM_OpenWithFrontList(benchmark::State& state) {
    // Built and routed once, ahead of the loop, so generating 100,000 films is not timed.
    Site->Route("/api/index.php", {.Body = FrontList(state.range(0))});
    for (auto _ : state) {
        ShownPage shown(state.range(0));
        benchmark::DoNotOptimize(shown.Grid);
        state.PauseTiming();
        { auto gone = std::move(shown.RootFrame); }
        state.ResumeTiming();
    }
}

void BM_LayoutPass(benchmark::State& state) {
    Site->Route("/api/index.php", {.Body = FrontList(state.range(0))});
    ShownPage shown(state.range(0));
    auto window = Window::Current().Widget();
    int width = 1280;
    for (auto _ : state) {
        // Alternates 1279, 1280, 1279: resizing to the size the window already has would give
        // nothing to lay out.
        width = width == 1280 ? 1279 : 1280;
        window->resize(width, 800);
        // Delivers the pending layout requests now, inside the timed pass, instead of leaving them
        // to an event loop that is not running here.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (auto layout = window->layout()) {
            layout->activate();
        }
    }
    state.counters["cards"] = static_cast<double>(shown.Grid->CardCount());
}

BENCHMARK(BM_OpenWithFrontList)->Arg(100)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutPass)->Arg(100)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must precede QApplication, which picks its platform plugin while being constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Application::Create<Pellumar::App>();
    Pellumar::Tests::HttpsTestServer site;
    platform::uri::Uri base{std::string(Pellumar::Config::ApiBaseUrl)};
    site.RouteHere(base.Host(), base.Port());
    Site = &site;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Clears the window while the application and the server, both locals of main, still exist.
    Window::Current().Content(nullptr);
    return 0;
}
