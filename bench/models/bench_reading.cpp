// Reading a large list answer: the parser alone, a document tree filled into the records afterwards,
// and the reader that fills the records while it parses. On the console, the reader's speed is also
// given as a share of each of the other two (from the medians when the runs are repeated).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "models/JsonReading.h"

using namespace Pellumar::Models;

namespace {

// Appends one film as JSON text. The values vary with n, so n = 75 gives id 100075, year 1950 + 5
// = 1955 and duration 80 + 75 = 155 min. The strings mix plain ASCII, raw UTF-8 bytes and
// backslash escapes, so a reader has to decode and not merely copy.
void AppendFilm(std::string& out, int n) {
    std::string id = std::to_string(100000 + n);
    out += "{\"id\":\"" + id + "\",";
    out += "\"title\":\"Film n\\u00b0" + id + " \\\"The Return\\\" of the K\xC3\xB6nig\",";
    out += "\"orig_title\":"
           "\"\xD0\x92\xD0\xBE\xD0\xB7\xD0\xB2\xD1\x80\xD0\xB0\xD1\x89\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5 " +
           id + "\",";
    out += "\"year\":\"" + std::to_string(1950 + n % 70) + "\",";
    out += "\"duration\":\"" + std::to_string(80 + n % 90) + " min\",";
    out += "\"image_path\":\"images/films/" + id + "/frame.jpg\",";
    out += "\"url\":\"https://site.test/film/" + id + "-the-return\",";
    out += "\"genres\":\"Drama, Com\\u00e9die, Aventure\",";
    out += "\"director\":\"Jean-Pierre D\\u00e9sir\\u00e9\",";
    out += "\"writer\":\"Ana\xC3\xAFs Lef\xC3\xA8vre, Tom O'Brien\",";
    out += "\"actors\":\"Fran\xC3\xA7ois Cluzet, Zo\xC3\xA9 Kravitz, \xE6\x9D\x8E\xE5\xB0\x8F\xE9\xBE\x99, "
           "Mia Farrow\",";
    out += "\"poster\":\"posters/" + id + ".jpg\",";
    // The literal is split after the opening quotation mark's bytes because the A that follows is
    // a hex digit and would be taken as part of the escape.
    out +=
        "\"description\":\"A man returns home after twenty years.\\nHis family has changed, and so has he; "
        "the village keeps its secrets \\\\ and its silences. Nobody asks where he was; he does not say. "
        "Between the harvest and the first snow, old quarrels wake, a wedding is planned and called off, "
        "and a letter that never arrived is found at last. Filmed in the Alps and in Lyon, with a score "
        "that won the C\\u00e9sar. \xE2\x80\x9C"
        "A quiet triumph\xE2\x80\x9D, said the critics.\",";
    out += "\"full_info\":\"Country: France / Germany\\nLanguage: French\\nBudget: \xE2\x82\xAC" +
           std::to_string(1 + n % 40) + " million\\nRating: 7." + std::to_string(n % 10) + "\"}";
}

// Writes count films numbered from first, with commas only between them; a count of 0 gives an
// empty array.
void AppendList(std::string& out, int first, int count) {
    out += '[';
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += ',';
        AppendFilm(out, first + i);
    }
    out += ']';
}

// About 10 MB: 10,000 films, every member filled, over the three kinds of list.
const std::string& ListAnswer() {
    // Built on the first call and kept, so the benchmarks read the same bytes. Each of them
    // fetches the text before its timed loop, which keeps the building out of the figures.
    static const std::string text = [] {
        std::string out;
        // 11 << 20 is 11,534,336 bytes, room enough for the expected size without repeated growth.
        out.reserve(11 << 20);
        out += "{\"films\":";
        AppendList(out, 0, 6000);
        out += ",\"no_poster_films\":";
        AppendList(out, 6000, 2000);
        out += ",\"genre_films\":{";
        // Twenty genres of 100 films continue the numbering: genre 0 starts at 8000 and genre 19
        // at 9900, ending at 9999. With the 6000 and 2000 before them that makes the 10,000 that
        // ReadsWhole expects.
        for (int g = 0; g < 20; ++g) {
            if (g > 0)
                out += ',';
            out += "\"Genre " + std::to_string(g) + "\":";
            AppendList(out, 8000 + g * 100, 100);
        }
        // The total is a string and the other three are numbers, so the answer exercises both
        // TextOf and IntegerOf.
        out += "},\"total\":\"10000\",\"total_pages\":500,\"current_page\":1,\"per_page\":20}";
        return out;
    }();
    return text;
}

// Takes the parser's events and keeps nothing, which leaves only the cost of parsing. Returning
// true tells the parser to go on; parse_error returns false, so sax_parse reports failure for
// malformed text.
struct NothingHandler {
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(std::int64_t) { return true; }
    bool number_unsigned(std::uint64_t) { return true; }
    bool number_float(double, const std::string&) { return true; }
    bool string(std::string&) { return true; }
    bool binary(nlohmann::json::binary_t&) { return true; }
    bool start_object(std::size_t) { return true; }
    bool key(std::string&) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }
};

// The usual way: a document tree first, then the records filled from it member by member.
bool SameIgnoringCase(const std::string& a, const char* b) {
    // Only a is folded to lower case, and only its ASCII letters, so b must already be lower case:
    // "Title" matches "title", but nothing with a capital in b can match.
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
        if (x != b[i])
            return false;
    }
    // Both must end together; otherwise "total_pages" would match "total".
    return i == a.size() && b[i] == '\0';
}

// Numbers and booleans become their JSON spelling, so 1950 gives "1950". An object or array gives
// no text, just as null does.
Text TextOf(const nlohmann::json& value) {
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_null())
        return std::nullopt;
    if (value.is_number() || value.is_boolean())
        return value.dump();
    return std::nullopt;
}

// Only whole numbers that fit 32 bits are kept. 2147483648 gives 0, and so do 1.5 and the string
// "5".
std::int32_t IntegerOf(const nlohmann::json& value) {
    if (value.is_number_integer()) {
        auto n = value.get<std::int64_t>();
        if (n >= INT32_MIN && n <= INT32_MAX)
            return static_cast<std::int32_t>(n);
    }
    return 0;
}

// Tries each member name against the table and ignores names that are not in it. The tree iterates
// in byte order, so if an object has both "Id" and "id", the lower-case one comes later and its
// value stays.
std::shared_ptr<Movie> MovieOf(const nlohmann::json& object) {
    auto movie = std::make_shared<Movie>();
    // Static, so the table is set up once and not for each film.
    static const std::pair<const char*, Text Movie::*> keys[] = {
        {"id", &Movie::Id},
        {"title", &Movie::Title},
        {"orig_title", &Movie::OriginalTitle},
        {"year", &Movie::Year},
        {"duration", &Movie::Duration},
        {"image_path", &Movie::ImagePath},
        {"url", &Movie::Url},
        {"genres", &Movie::Genres},
        {"director", &Movie::Director},
        {"writer", &Movie::Writer},
        {"actors", &Movie::Actors},
        {"poster", &Movie::Poster},
        {"description", &Movie::Description},
        {"full_info", &Movie::FullInfo},
    };
    for (const auto& [name, value] : object.items())
        for (const auto& [key, field] : keys)
            if (SameIgnoringCase(name, key)) {
                (*movie).*field = TextOf(value);
                // Leaves only the inner loop; the keys are distinct, so no later one could match
                // this name.
                break;
            }
    return movie;
}

// Keeps a missing list apart from an empty one: a value that is not an array gives no list, while
// [] gives a list of size 0. Null and "" elements keep their place as empty pointers, and other
// non-objects are dropped, so [{}, null, "", 5] gives three entries.
MovieList ListOf(const nlohmann::json& array) {
    if (!array.is_array())
        return std::nullopt;
    MovieList list(std::in_place);
    for (const auto& element : array) {
        if (element.is_object())
            list->push_back(MovieOf(element));
        else if (element.is_null() || (element.is_string() && element.get_ref<const std::string&>().empty()))
            list->emplace_back();
    }
    return list;
}

// Returns null when the text is malformed or its top level is not an object. With exceptions
// turned off, a failed parse yields a discarded value, which is not an object either.
std::shared_ptr<ApiResponse> FillFromTree(const std::string& text) {
    nlohmann::json tree = nlohmann::json::parse(text, nullptr, false);
    if (!tree.is_object())
        return nullptr;
    auto response = std::make_shared<ApiResponse>();
    for (const auto& [name, value] : tree.items()) {
        if (SameIgnoringCase(name, "films")) {
            response->Films = ListOf(value);
        } else if (SameIgnoringCase(name, "no_poster_films")) {
            response->NoPosterFilms = ListOf(value);
        } else if (SameIgnoringCase(name, "genre_films") && value.is_object()) {
            // Creates the map before the loop, so an empty object gives a map with no genres
            // instead of no map. A value of another kind fails the condition above and leaves
            // GenreFilms untouched.
            response->GenreFilms.emplace();
            for (const auto& [genre, list] : value.items())
                response->GenreFilms->Set(genre, ListOf(list));
        } else if (SameIgnoringCase(name, "total")) {
            response->Total = TextOf(value);
        } else if (SameIgnoringCase(name, "total_pages")) {
            response->TotalPages = IntegerOf(value);
        } else if (SameIgnoringCase(name, "current_page")) {
            response->CurrentPage = IntegerOf(value);
        } else if (SameIgnoringCase(name, "per_page")) {
            response->PerPage = IntegerOf(value);
        }
    }
    return response;
}

// Each way must read the whole answer, or its figure means nothing.
bool ReadsWhole(benchmark::State& state, std::size_t films) {
    if (films != 10000) {
        // Marks the run as failed, and RatioReporter then leaves it out of its figures. Callers
        // must return before their timed loop when this gives false.
        state.SkipWithError("the answer was not read whole");
        return false;
    }
    return true;
}

// Gives 0 when the response or one of its three parts is absent, so a partial read cannot pass
// ReadsWhole. A genre without a list adds nothing. Empty pointers in a list are counted, since
// only sizes are added.
std::size_t FilmCount(const std::shared_ptr<ApiResponse>& response) {
    if (!response || !response->Films || !response->NoPosterFilms || !response->GenreFilms)
        return 0;
    std::size_t count = response->Films->size() + response->NoPosterFilms->size();
    for (const auto& [genre, list] : *response->GenreFilms)
        count += list ? list->size() : 0;
    return count;
}

void BM_ParserAlone(benchmark::State& state) {
    const std::string& text = ListAnswer();
    NothingHandler check;
    // There are no records to count here, so a parse that succeeds stands for the full 10,000.
    if (!ReadsWhole(state,
                    nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &check) ? 10000 : 0))
        return;
    for (auto _ : state) {
        NothingHandler handler;
        bool parsed = nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &handler);
        benchmark::DoNotOptimize(parsed);
    }
    // The library turns this into the bytes_per_second counter, from which RatioReporter works out
    // its ratios.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The timed loop covers parsing the tree, filling the records and freeing both, since the tree
// dies inside FillFromTree and the response at the end of each round.
void BM_TreeThenRecords(benchmark::State& state) {
    const std::string& text = ListAnswer();
    if (!ReadsWhole(state, FilmCount(FillFromTree(text))))
        return;
    for (auto _ : state) {
        auto response = FillFromTree(text);
        benchmark::DoNotOptimize(response.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Checked and timed like BM_TreeThenRecords, with the records freed in each round too, so the two
// rates can be compared directly.
void BM_ReadJson(benchmark::State& state) {
    const std::string& text = ListAnswer();
    if (!ReadsWhole(state, FilmCount(ReadJson<ApiResponse>(text))))
        return;
    for (auto _ : state) {
        auto response = ReadJson<ApiResponse>(text);
        benchmark::DoNotOptimize(response.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["answer_bytes"] = static_cast<double>(text.size());
}

// RatioReporter finds its figures by these function names; renaming one here without changing
// Finalize would make the ratio line disappear.
BENCHMARK(BM_ParserAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeThenRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadJson)->Unit(benchmark::kMillisecond);

// The console report with the two ratios after it.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colour is used only when stdout is a terminal, so redirected output carries no colour codes.
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Color : OO_None) {}

    // Prints the runs as usual, then notes their rates. Failed runs and those without a byte rate
    // are passed over. Repetitions and their median share one function name and so land in the
    // same Figure, where a later repetition replaces Last.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto rate = run.counters.find("bytes_per_second");
            if (run.error_occurred || rate == run.counters.end())
                continue;
            Figure& figure = _figures[run.run_name.function_name];
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                figure.Median = rate->second.value;
            else if (run.run_type == Run::RT_Iteration)
                figure.Last = rate->second.value;
        }
    }

    // The base class finishes first so that the ratios come last. A benchmark that was filtered
    // out or failed has rate 0, and then no line is printed, which also avoids dividing by zero.
    // Rates of 400 for the parser, 150 for the tree and 300 for the reader print 0.75x and 2.00x.
    void Finalize() override {
        ConsoleReporter::Finalize();
        double parser = Rate("BM_ParserAlone"), tree = Rate("BM_TreeThenRecords"),
               reader = Rate("BM_ReadJson");
        if (parser > 0 && tree > 0 && reader > 0)
            std::printf("ReadJson: %.2fx the parser alone, %.2fx the tree then records\n", reader / parser,
                        reader / tree);
    }

private:
    struct Figure {
        double Median = 0;
        double Last = 0;
    };

    // Prefers the median, which stays 0 unless the library reported one, and otherwise uses the
    // last single run. An unknown name gives 0.
    double Rate(const std::string& name) const {
        auto found = _figures.find(name);
        if (found == _figures.end())
            return 0;
        return found->second.Median > 0 ? found->second.Median : found->second.Last;
    }

    std::map<std::string, Figure> _figures;
};

} // namespace

int main(int argc, char** argv) {
    // Another output format asked for on the command line gets the library's own reporter.
    bool console = true;
    // Must run before Initialize, which removes the flags it recognises from argv.
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument.starts_with("--benchmark_format=") && argument != "--benchmark_format=console")
            console = false;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (console) {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } else {
        // Without a reporter argument the library picks one from the format flag.
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
