/*
 * Reads the film list from a JSON file once, checks it entry by entry, and turns it into ready
 * answer texts for the list, search and single-film requests. Loading fills the film vector first
 * and then two maps from ids to positions in it, so the order of those steps matters. After that
 * the queries only read: they gather pointers into the vector and hand them to shared helpers that
 * build the JSON. The short film form is the same in lists and in the similar films of a record,
 * while the record itself uses its own member names.
 */
#include "Catalogue.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "CaseFolding.h"

namespace Pellumar::SampleSite {
namespace {

using Json = nlohmann::ordered_json;

// What a PHP site with notices switched on prints before its output; it holds no brace, so a client
// that cuts the answer down to its outermost object still finds the record.
constexpr std::string_view WarningPrefix = "<br />\n<b>Warning</b>:  Undefined array key \"trailer\" in "
                                           "<b>/var/www/pellumar/api/film.php</b> on line "
                                           "<b>12</b><br />\n";

constexpr std::string_view JsonType = "application/json; charset=utf-8";
// PHP has already sent its default type by the time a warning is printed.
constexpr std::string_view HtmlType = "text/html; charset=UTF-8";

// Caps each of the three similar lists separately, so one record can carry up to 18 entries.
constexpr std::size_t SimilarCount = 6;

// Serves both as the default for an entry that names no qualities and as the set of accepted ones.
// Routes.cpp keeps its own list with the same values, so a new quality has to be added in both
// places.
const std::vector<std::string> KnownQualities = {"480", "720", "1080"};

// Checks presence and type only; an empty text passes.
std::string RequireText(const Json& film, const char* key, const std::string& where) {
    const auto it = film.find(key);
    if (it == film.end() || !it->is_string())
        throw std::runtime_error(where + ": \"" + key + "\" must be a text");
    return it->get<std::string>();
}

// A JSON null counts as present and is refused, because it is not a string; only a missing key
// gives nullopt.
std::optional<std::string> OptionalText(const Json& film, const char* key, const std::string& where) {
    const auto it = film.find(key);
    if (it == film.end())
        return std::nullopt;
    if (!it->is_string())
        throw std::runtime_error(where + ": \"" + key + "\" must be a text when present");
    return it->get<std::string>();
}

// Splits at commas, trims spaces and drops empty items, so "Drama, , Crime" gives "Drama" and
// "Crime". The loop also runs with start equal to the size, where substr still is valid and yields
// an empty item; the step to end + 1 then ends it.
std::vector<std::string> SplitList(std::string_view text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view item = text.substr(start, end - start);
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        if (!item.empty())
            items.emplace_back(item);
        start = end + 1;
    }
    return items;
}

// Compares whole items with case, so "Drama" does not match a film listed as "Melodrama".
bool HasGenre(const Film& film, std::string_view genre) {
    for (const auto& g : SplitList(film.Genres))
        if (g == genre)
            return true;
    return false;
}

bool SharesActor(const Film& a, const Film& b) {
    const auto mine = SplitList(a.Actors);
    for (const auto& actor : SplitList(b.Actors))
        for (const auto& m : mine)
            if (m == actor)
                return true;
    return false;
}

// Throws on the first bad member. The index counts from zero but messages count from one, so the
// first entry is reported as "film #1".
Film ReadFilm(const Json& entry, std::size_t index) {
    const std::string where = "film #" + std::to_string(index + 1);
    if (!entry.is_object())
        throw std::runtime_error(where + " is not an object");
    Film film;
    film.Id = RequireText(entry, "id", where);
    // Digits only, since the number is computed from this text below. The id itself stays text, so
    // "007" and "7" are different films.
    if (film.Id.empty() || film.Id.find_first_not_of("0123456789") != std::string::npos)
        throw std::runtime_error(where + ": the id must be digits");
    film.Title = RequireText(entry, "title", where);
    film.OriginalTitle = RequireText(entry, "orig_title", where);
    film.Year = RequireText(entry, "year", where);
    film.Duration = RequireText(entry, "duration", where);
    film.Genres = RequireText(entry, "genres", where);
    film.Director = RequireText(entry, "director", where);
    film.Writer = RequireText(entry, "writer", where);
    film.Actors = RequireText(entry, "actors", where);
    film.Description = RequireText(entry, "description", where);
    film.Poster = OptionalText(entry, "poster", where);
    film.Image = OptionalText(entry, "image", where);
    film.PhpWarning = entry.value("php_warning", false);

    // A missing "video" key means the film has one. With false, Qualities stays empty, which is
    // what HasVideo tests, and both video ids stay empty too.
    if (entry.value("video", true)) {
        film.Qualities = entry.value("qualities", KnownQualities);
        for (const auto& q : film.Qualities)
            if (std::find(KnownQualities.begin(), KnownQualities.end(), q) == KnownQualities.end())
                throw std::runtime_error(where + ": unknown quality \"" + q + "\"");
        if (film.Qualities.empty())
            throw std::runtime_error(where + ": a video needs at least one quality");
        // The site files videos under a group (its upload batch) and an id of their own.
        const unsigned long number = std::stoul(film.Id);
        // Id "17" gives group 40 + 17 % 6 = 45 and video id "917". As film ids are unique, the
        // video ids are unique as well.
        film.GroupId = std::to_string(40 + number % 6);
        film.VideoId = "9" + film.Id;
    }
    return film;
}

// The JSON type keeps insertion order, so the order of these assignments is the order of members
// in the answer. The base address is joined without a separator and must end in a slash.
Json MovieJson(const Film& film, const std::string& baseUrl) {
    Json movie;
    movie["id"] = film.Id;
    movie["title"] = film.Title;
    movie["orig_title"] = film.OriginalTitle;
    movie["year"] = film.Year;
    movie["duration"] = film.Duration;
    if (film.Image)
        movie["image_path"] = *film.Image;
    movie["url"] = baseUrl + "api/film.php?id=" + film.Id;
    movie["genres"] = film.Genres;
    movie["director"] = film.Director;
    movie["writer"] = film.Writer;
    movie["actors"] = film.Actors;
    if (film.Poster)
        movie["poster"] = *film.Poster;
    movie["description"] = film.Description;
    movie["full_info"] = film.Year + " · " + film.Genres + " · " + film.Duration + " · " + film.Director;
    return movie;
}

Json MovieArray(const std::vector<const Film*>& films, const std::string& baseUrl) {
    // Starts as an explicit array so that no films print as [] and not as null.
    Json array = Json::array();
    for (const Film* film : films)
        array.push_back(MovieJson(*film, baseUrl));
    return array;
}

} // namespace

Catalogue Catalogue::Load(const std::filesystem::path& file, std::string baseUrl) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open the catalogue " + file.string());
    Json root;
    try {
        root = Json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error("cannot read the catalogue " + file.string() + ": " + e.what());
    }

    Catalogue catalogue;
    catalogue._baseUrl = std::move(baseUrl);
    // The library's exceptions do not derive from std::runtime_error, so wrong types or a missing
    // "films" reach the first handler and the checks in ReadFilm reach the second. Both add the
    // file name.
    try {
        catalogue._perPage = root.value("per_page", std::size_t{24});
        catalogue._genreLists = root.value("genre_lists", std::vector<std::string>{});
        catalogue._genreListLength = root.value("genre_list_length", std::size_t{8});
        const Json& films = root.at("films");
        for (std::size_t i = 0; i < films.size(); ++i)
            catalogue._films.push_back(ReadFilm(films[i], i));
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error("malformed catalogue " + file.string() + ": " + e.what());
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("malformed catalogue " + file.string() + ": " + e.what());
    }
    // ListAnswer divides by this value.
    if (catalogue._perPage == 0)
        throw std::runtime_error("malformed catalogue " + file.string() + ": per_page must be positive");

    // The maps hold positions rather than pointers, so they stay correct when the catalogue is
    // moved or copied.
    for (std::size_t i = 0; i < catalogue._films.size(); ++i) {
        const Film& film = catalogue._films[i];
        // emplace leaves an existing key alone and returns false in second, which reveals a
        // duplicate id.
        if (!catalogue._byId.emplace(film.Id, i).second)
            throw std::runtime_error("malformed catalogue " + file.string() + ": id " + film.Id + " twice");
        if (film.HasVideo())
            catalogue._byVideo.emplace(std::make_pair(film.GroupId, film.VideoId), i);
    }
    return catalogue;
}

std::string Catalogue::ListAnswer(const std::vector<const Film*>& films,
                                  const std::vector<const Film*>& noPoster,
                                  const std::vector<std::pair<std::string, std::vector<const Film*>>>& genres,
                                  std::size_t total) const {
    Json answer;
    answer["films"] = MovieArray(films, _baseUrl);
    answer["no_poster_films"] = MovieArray(noPoster, _baseUrl);
    // An empty object keeps the member as {} when there are no genre lists.
    answer["genre_films"] = Json::object();
    for (const auto& [genre, list] : genres)
        answer["genre_films"][genre] = MovieArray(list, _baseUrl);
    // A PHP site counts rows as a string and pages as numbers.
    answer["total"] = std::to_string(total);
    // Rounds up: with 24 per page, 25 films give 48 / 24 = 2 pages, 24 give 1 and none give 0.
    answer["total_pages"] = (total + _perPage - 1) / _perPage;
    answer["current_page"] = 1;
    answer["per_page"] = _perPage;
    return answer.dump();
}

Answer Catalogue::FrontList() const {
    std::vector<const Film*> films;
    std::vector<const Film*> noPoster;
    for (const Film& film : _films) {
        // Only the main list stops at one page; films without a poster are collected from the
        // whole catalogue.
        if (films.size() < _perPage)
            films.push_back(&film);
        if (!film.HasPoster())
            noPoster.push_back(&film);
    }
    // Newest first, so a genre list mixes films of the first page with films from further on.
    std::vector<std::pair<std::string, std::vector<const Film*>>> genres;
    for (const auto& genre : _genreLists) {
        std::vector<const Film*> list;
        for (const Film& film : _films)
            if (HasGenre(film, genre))
                list.push_back(&film);
        // Years are compared as text, which matches numeric order for four-digit years. Equal
        // years keep their catalogue order, and sorting must come before the cut so that the
        // newest films remain.
        std::stable_sort(list.begin(), list.end(),
                         [](const Film* a, const Film* b) { return a->Year > b->Year; });
        // Without this test, resize would pad a short list with null pointers, which MovieArray
        // dereferences.
        if (list.size() > _genreListLength)
            list.resize(_genreListLength);
        genres.emplace_back(genre, std::move(list));
    }
    return {ListAnswer(films, noPoster, genres, _films.size()), std::string(JsonType)};
}

// An empty query would match every film, but the route sends that case to FrontList. Matches keep
// catalogue order and are not cut to one page.
Answer Catalogue::Search(std::string_view query) const {
    std::vector<const Film*> films;
    std::vector<const Film*> noPoster;
    for (const Film& film : _films) {
        if (!ContainsIgnoringCase(film.Title, query) && !ContainsIgnoringCase(film.OriginalTitle, query))
            continue;
        films.push_back(&film);
        if (!film.HasPoster())
            noPoster.push_back(&film);
    }
    std::vector<std::pair<std::string, std::vector<const Film*>>> genres;
    for (const auto& genre : _genreLists) {
        std::vector<const Film*> list;
        for (const Film* film : films)
            if (HasGenre(*film, genre))
                list.push_back(film);
        // Genres without a match are left out here, whereas FrontList keeps them as empty arrays.
        if (!list.empty())
            genres.emplace_back(genre, std::move(list));
    }
    return {ListAnswer(films, noPoster, genres, films.size()), std::string(JsonType)};
}

Answer Catalogue::FilmRecord(std::string_view id) const {
    const auto found = _byId.find(id);
    if (found == _byId.end())
        return {"{}", std::string(JsonType)};
    const Film& film = _films[found->second];

    Json record;
    record["Id"] = film.Id;
    record["Title"] = film.Title;
    record["OriginalTitle"] = film.OriginalTitle;
    record["Year"] = film.Year;
    record["Description"] = film.Description;
    record["Director"] = film.Director;
    record["Writer"] = film.Writer;
    record["Actors"] = film.Actors;
    record["Duration"] = film.Duration;
    record["Genres"] = film.Genres;
    // Unlike the list form, the record always has this member and sends null when the film has no
    // poster entry.
    record["Poster"] = film.Poster ? Json(*film.Poster) : Json(nullptr);
    if (film.HasVideo()) {
        const bool has720 =
            std::find(film.Qualities.begin(), film.Qualities.end(), "720") != film.Qualities.end();
        Json qualities = Json::object();
        Json urls = Json::object();
        for (const auto& q : film.Qualities) {
            qualities[q] = q + "p";
            // The site's own player page; clients point these at proxy.php themselves.
            urls[q] = _baseUrl + "pellumar.php?group_id=" + film.GroupId + "&video_id=" + film.VideoId +
                      "&quality=" + q;
        }
        Json video;
        video["GroupId"] = film.GroupId;
        video["VideoId"] = film.VideoId;
        video["Qualities"] = std::move(qualities);
        // Prefers 720 and otherwise takes the first one listed, so "480", "1080" gives the number
        // 480. ReadFilm has admitted only known numeric qualities, so the conversion succeeds.
        video["DefaultQuality"] = has720 ? 720 : std::stoi(film.Qualities.front());
        video["Urls"] = std::move(urls);
        record["Video"] = std::move(video);
    }

    // Only the first genre counts: a film with "Drama, Crime" is matched against other films on
    // "Drama" alone.
    const auto firstGenre = SplitList(film.Genres);
    std::vector<const Film*> byGenre;
    std::vector<const Film*> byDirector;
    std::vector<const Film*> byActors;
    for (const Film& other : _films) {
        // Both references point into the same vector, so equal addresses mean the same film.
        if (&other == &film)
            continue;
        // The three lists fill independently in catalogue order, so one film may appear in
        // several. Testing the size first skips the text splitting once a list is full.
        if (!firstGenre.empty() && byGenre.size() < SimilarCount && HasGenre(other, firstGenre.front()))
            byGenre.push_back(&other);
        // The director text is compared whole, not split at commas as the actors are.
        if (byDirector.size() < SimilarCount && other.Director == film.Director)
            byDirector.push_back(&other);
        if (byActors.size() < SimilarCount && SharesActor(film, other))
            byActors.push_back(&other);
    }
    Json similar;
    similar["ByGenre"] = MovieArray(byGenre, _baseUrl);
    similar["ByDirector"] = MovieArray(byDirector, _baseUrl);
    similar["ByActors"] = MovieArray(byActors, _baseUrl);

    Json answer;
    answer["Film"] = std::move(record);
    answer["Similar"] = std::move(similar);
    // The JSON after the prefix is unchanged; only the leading text and the content type differ.
    if (film.PhpWarning)
        return {std::string(WarningPrefix) + answer.dump(), std::string(HtmlType)};
    return {answer.dump(), std::string(JsonType)};
}

const Film* Catalogue::FindVideo(std::string_view groupId, std::string_view videoId) const {
    // This map has no transparent comparison, unlike the one by id, so the lookup needs a key of
    // real strings. The returned pointer refers to a film the catalogue still owns.
    const auto found = _byVideo.find(std::make_pair(std::string(groupId), std::string(videoId)));
    return found == _byVideo.end() ? nullptr : &_films[found->second];
}

} // namespace Pellumar::SampleSite
