// The film grid with many films next to the grid with few, in one run: the cost of filling the list one
// film at a time, the cards that exist afterwards, the memory each film costs beyond its record, and the
// time of one scroll step on the way from the top to the bottom, beside the same step of a plain QListView
// that shows the same films' two texts in cells of the same size.

#include "models/Movie.h"
#include "platform/widgets/VirtualWrapGrid.h"
#include "platform/xaml/Application.h"
#include "platform/xaml/ComponentConnector.h"
#include "platform/xaml/GridView.h"
#include "platform/xaml/Metadata.h"
#include "platform/xaml/ObservableVector.h"
#include "platform/xaml/Page.h"
#include "platform/xaml/XamlType.h"
#include "platform/xaml/markup/MarkupLoader.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QListView>
#include <QScrollBar>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace {

using namespace platform::xaml;
using Pellumar::Models::Movie;
using MovieList = ObservableVector<std::shared_ptr<Movie>>;

constexpr QSize WindowSize{1280, 800};

// A card like the catalogue's: a fixed-size root with the title and the poster address bound.
constexpr const char* Markup = R"(<Page xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation"
      xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml">
  <GridView x:ConnectionId="3" IsItemClickEnabled="True" SelectionMode="None">
    <GridView.ItemTemplate>
      <DataTemplate>
        <Grid x:ConnectionId="5" Width="180" Height="320">
          <StackPanel>
            <TextBlock Text="{Binding Title}"/>
            <TextBlock Text="{Binding FullPosterPath}"/>
          </StackPanel>
        </Grid>
      </DataTemplate>
    </GridView.ItemTemplate>
  </GridView>
</Page>)";

class BenchApplication final : public Application, public IXamlMetadataProvider {
public:
    BenchApplication() : _movie(std::make_shared<XamlType>("Pellumar.Models.Movie", nullptr)) {
        _movie->AddField("Title", &Movie::Title);
        _movie->AddMember(
            std::make_shared<XamlMember>("FullPosterPath", [](const std::any& instance) -> std::any {
                auto movie = std::any_cast<std::shared_ptr<Movie>>(&instance);
                return movie && *movie ? std::any((*movie)->FullPosterPath()) : std::any();
            }));
    }
    std::shared_ptr<IXamlType> GetXamlType(std::type_index type) override {
        return type == typeid(std::shared_ptr<Movie>) ? _movie : nullptr;
    }
    std::shared_ptr<IXamlType> GetXamlType(std::string_view name) override {
        return name == _movie->FullName() ? _movie : nullptr;
    }
    std::vector<XmlnsDefinition> GetXmlnsDefinitions() override { return {}; }

private:
    std::shared_ptr<XamlType> _movie;
};

class GridPage final : public Page, public IComponentConnector {
public:
    GridPage() { markup::LoadMarkupInto(this, Markup, "GridBench.xaml"); }
    void Connect(int connectionId, const std::any& target) override {
        if (connectionId == 3)
            Films = As<GridView>(target);
        else if (connectionId == 5)
            ++CardsConnected;
    }
    std::shared_ptr<GridView> Films;
    int CardsConnected = 0;
};

std::vector<std::shared_ptr<Movie>> MakeMovies(std::int64_t count) {
    std::vector<std::shared_ptr<Movie>> movies;
    movies.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        auto movie = std::make_shared<Movie>();
        movie->Id = std::to_string(i);
        movie->Title = "Film number " + std::to_string(i);
        movie->Poster = "posters/" + std::to_string(i) + ".jpg";
        movies.push_back(std::move(movie));
    }
    return movies;
}

// A shown page whose grid shows a list.
struct ShownGrid {
    ShownGrid() {
        Page->Films->ItemsSource(List);
        Page->Widget()->resize(WindowSize);
        Page->Widget()->show();
        QCoreApplication::processEvents();
    }
    ~ShownGrid() { Page->Widget()->hide(); }
    void Fill(const std::vector<std::shared_ptr<Movie>>& movies) {
        for (const auto& movie : movies)
            List->Append(movie);
        QCoreApplication::processEvents();
    }
    platform::widgets::VirtualWrapGrid& Grid() const { return *Page->Films->Grid(); }

    std::shared_ptr<GridPage> Page = std::make_shared<GridPage>();
    std::shared_ptr<MovieList> List = std::make_shared<MovieList>();
};

// Bytes in use on the heap; the grid and its cards allocate on the UI thread, so the main arena is all.
std::int64_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
}

// Appending every film one at a time, then the one layout the appends were deferred to.
void BM_AppendFilms(benchmark::State& state) {
    const auto movies = MakeMovies(state.range(0));
    std::size_t cards = 0;
    int connected = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = std::make_unique<ShownGrid>();
        state.ResumeTiming();
        grid->Fill(movies);
        state.PauseTiming();
        cards = grid->Page->Films->CardCount();
        connected = grid->Page->CardsConnected;
        grid.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["cards"] = static_cast<double>(cards);
    state.counters["connects"] = connected;
}

// Heap growth from filling a shown grid, records excluded (they exist before), spread over the films.
void BM_MemoryPerFilm(benchmark::State& state) {
    const auto movies = MakeMovies(state.range(0));
    std::int64_t grown = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const std::int64_t before = HeapInUse();
        auto grid = std::make_unique<ShownGrid>();
        grid->Fill(movies);
        grown = HeapInUse() - before;
        state.PauseTiming();
        grid.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(grown);
    state.counters["bytes_per_film"] = static_cast<double>(grown) / static_cast<double>(state.range(0));
}

// One scroll step with the repaint it causes; the steps walk the list from the top to the bottom and
// start again at the top.
void BM_ScrollStep(benchmark::State& state) {
    const auto movies = MakeMovies(state.range(0));
    ShownGrid grid;
    grid.Fill(movies);
    QScrollBar* bar = grid.Grid().verticalScrollBar();
    const int made = grid.Page->CardsConnected;
    for (auto _ : state) {
        if (bar->value() >= bar->maximum()) {
            state.PauseTiming();
            bar->setValue(0);
            grid.Grid().viewport()->repaint();
            state.ResumeTiming();
        }
        bar->triggerAction(QScrollBar::SliderSingleStepAdd);
        grid.Grid().viewport()->repaint();
    }
    state.counters["steps_top_to_bottom"] =
        static_cast<double>((bar->maximum() + bar->singleStep() - 1) / std::max(1, bar->singleStep()));
    state.counters["cards"] = static_cast<double>(grid.Page->Films->CardCount());
    state.counters["cards_made_while_scrolling"] = grid.Page->CardsConnected - made;
}

// The films' two texts as one item each, made when the view asks for them, as the grid's cards bind.
class FilmModel final : public QAbstractListModel {
public:
    explicit FilmModel(const std::vector<std::shared_ptr<Movie>>& movies) : _movies(movies) {}
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(_movies.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const auto& movie = *_movies[static_cast<std::size_t>(index.row())];
        return QString::fromStdString(movie.Title.value_or("") + "\n" + movie.FullPosterPath().value_or(""));
    }

private:
    const std::vector<std::shared_ptr<Movie>>& _movies;
};

// The same walk as BM_ScrollStep through a QListView laid out in rows of cells as large as the cards, each
// step as many pixels as the film grid's single step.
void BM_ListViewScrollStep(benchmark::State& state) {
    const auto movies = MakeMovies(state.range(0));
    int step = 0;
    {
        ShownGrid grid;
        grid.Fill(movies);
        step = grid.Grid().verticalScrollBar()->singleStep();
    }
    FilmModel model(movies);
    QListView view;
    view.setViewMode(QListView::ListMode);
    view.setFlow(QListView::LeftToRight);
    view.setWrapping(true);
    view.setResizeMode(QListView::Adjust);
    view.setUniformItemSizes(true);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setGridSize(QSize(180 + 12, 320 + 12));
    view.setModel(&model);
    view.resize(WindowSize);
    view.show();
    QCoreApplication::processEvents();
    QScrollBar* bar = view.verticalScrollBar();
    for (auto _ : state) {
        if (bar->value() >= bar->maximum()) {
            state.PauseTiming();
            bar->setValue(0);
            view.viewport()->repaint();
            state.ResumeTiming();
        }
        bar->setValue(bar->value() + step);
        view.viewport()->repaint();
    }
    state.counters["steps_top_to_bottom"] =
        static_cast<double>((bar->maximum() + step - 1) / std::max(1, step));
}

BENCHMARK(BM_AppendFilms)->Arg(100)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryPerFilm)->Arg(100)->Arg(100'000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollStep)->Arg(100)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListViewScrollStep)->Arg(100'000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Application::Create<BenchApplication>();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
