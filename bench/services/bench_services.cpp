// The merge of a list answer, and a list request's whole round trip against the loopback server
// next to the bare transfer of the same body.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <string>

#include "platform/http/HttpClient.h"
#include "platform/uri/Uri.h"
#include "services/Config.h"
#include "services/MovieService.h"
#include "tests/support/EventLoop.h"
#include "tests/support/HttpsTestServer.h"

namespace Pellumar {

// Times the service's merge on an answer built in memory, then a list request through the service
// and a plain download of the same generated body. The last two share MakeBody, the route and the
// server set-up in Site, so the difference between their figures is what the service adds to the
// transfer. The merge needs no server; it goes through this struct, which reaches into the service
// to reset its state between rounds.
struct MovieServiceBenchAccess {
    static std::vector<std::shared_ptr<Models::Movie>> Merge(MovieService& service,
                                                             const Models::ApiResponse& response) {
        // The service remembers ids between calls; without this, every round after the first would
        // meet only ids it has already seen.
        service._processedMovieIds.clear();
        return service.GetAllMovies(response);
    }
};

} // namespace Pellumar

namespace {

using Pellumar::MovieService;
using Pellumar::Models::ApiResponse;
using Pellumar::Models::Movie;
using Pellumar::Models::MovieList;

std::shared_ptr<Movie> MakeMovie(int id) {
    auto movie = std::make_shared<Movie>();
    movie->Id = std::to_string(id);
    movie->Title = "Film " + std::to_string(id);
    return movie;
}

// 100,000 entries: half in "films", a quarter in "no_poster_films", a quarter over 20 genres;
// one entry in ten repeats an id of "films", as genre lists do.
ApiResponse MakeAnswer(int count) {
    ApiResponse response;
    response.Films.emplace();
    response.NoPosterFilms.emplace();
    response.GenreFilms.emplace();
    std::vector<std::vector<std::shared_ptr<Movie>>> genres(20);
    for (int i = 0; i < count; ++i) {
        // With count 100,000, entry 50,009 gets id 9 and so repeats a film of the first half. Only
        // the second half holds repeats, 5,000 in all, which leaves 95,000 distinct ids.
        int id = (i % 10 == 9) ? i % (count / 2) : i;
        if (i < count / 2) {
            response.Films->push_back(MakeMovie(i));
        } else if (i < count * 3 / 4) {
            response.NoPosterFilms->push_back(MakeMovie(id));
        } else {
            // Repeats have i ending in 9, so they fall into genres 9 and 19, which hold nothing
            // else; the other 18 hold new ids only.
            genres[static_cast<size_t>(i % 20)].push_back(MakeMovie(id));
        }
    }
    for (size_t g = 0; g < genres.size(); ++g) {
        response.GenreFilms->Set("genre " + std::to_string(g), std::move(genres[g]));
    }
    return response;
}

void BM_MergeFilms(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    ApiResponse answer = MakeAnswer(count);
    MovieService service;
    size_t merged = 0;
    for (auto _ : state) {
        auto films = Pellumar::MovieServiceBenchAccess::Merge(service, answer);
        merged = films.size();
        benchmark::DoNotOptimize(films.data());
    }
    state.counters["merged"] = static_cast<double>(merged);
    // The rate is films per second over all iterations, and inverting it gives seconds per film: a
    // 10 ms merge of 100,000 films shows as 100 ns.
    state.counters["per_film"] =
        benchmark::Counter(static_cast<double>(count),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MergeFilms)->Arg(100000)->Unit(benchmark::kMillisecond);

// A list answer of about the given size, in the web API's own shape.
std::string MakeBody(size_t bytes) {
    std::string body = R"({"films":[)";
    // The size is checked before each whole entry, so the body stays valid JSON and passes the
    // wanted size by less than one entry plus the closing brackets.
    for (int i = 0; body.size() < bytes; ++i) {
        if (i > 0) {
            body += ',';
        }
        body +=
            R"({"id":")" + std::to_string(i) + R"(","title":"Film )" + std::to_string(i) +
            R"(","orig_title":"Original","year":"2001","duration":"120","image_path":"images/)" +
            std::to_string(i) +
            R"(.jpg","url":"film.php?id=1","genres":"Drama","director":"Someone","writer":"Someone else",)"
            R"("actors":"A, B, C","poster":"posters/p.jpg","description":"A film.","full_info":"More."})";
    }
    body += "]}";
    return body;
}

struct Site {
    Site() {
        // Server is declared below but, as a member, is already constructed when this body runs.
        platform::uri::Uri base(Pellumar::Config::ApiBaseUrl);
        Server.RouteHere(base.Host(), base.Port());
    }
    Pellumar::Tests::HttpsTestServer Server;
};

// No slash is put between the parts, so ApiBaseUrl has to end with one.
const std::string ListAddress = std::string(Pellumar::Config::ApiBaseUrl) + "api/index.php";

void BM_GetMoviesRoundTrip(benchmark::State& state) {
    Site site;
    // The argument counts MiB: 1 becomes 1,048,576 bytes.
    std::string body = MakeBody(static_cast<size_t>(state.range(0)) << 20);
    site.Server.Route(platform::uri::Uri(ListAddress).Path(), {.Body = body});
    MovieService service;
    for (auto _ : state) {
        auto response = Pellumar::Tests::Await(service.GetMoviesAsync());
        benchmark::DoNotOptimize(response.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
// Wall time is used because CPU time would leave out the waiting for the server.
BENCHMARK(BM_GetMoviesRoundTrip)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareTransfer(benchmark::State& state) {
    Site site;
    std::string body = MakeBody(static_cast<size_t>(state.range(0)) << 20);
    site.Server.Route(platform::uri::Uri(ListAddress).Path(), {.Body = body});
    platform::http::HttpClient client;
    platform::uri::Uri address(ListAddress);
    for (auto _ : state) {
        std::string text = Pellumar::Tests::Await(client.GetStringAsync(address), std::chrono::minutes(2));
        // A cut-off body would pass for a fast transfer, so it fails the run; SkipWithError does
        // not leave the loop by itself, hence the break.
        if (text.size() != body.size()) {
            state.SkipWithError("the body arrived incomplete");
            break;
        }
        benchmark::DoNotOptimize(text.data());
    }
    // Counts the body only, not headers or encryption, the same way as the round trip, so the two
    // rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_BareTransfer)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
// A body far past the first reservation, to show it arrives whole; one pass is enough.
BENCHMARK(BM_BareTransfer)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Nothing here draws, so the core application is enough for Qt's event handling; it has to
    // exist before the benchmarks run.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
