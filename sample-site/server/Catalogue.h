#pragma once
// The sample site's films, read once from catalogue.json, and the JSON answers built from them.
// Everything here is immutable after loading, so request threads share one instance without locks.

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Pellumar::SampleSite {

struct Film {
    std::string Id;
    std::string Title;
    std::string OriginalTitle;
    std::string Year;
    std::string Duration;
    std::string Genres;
    std::string Director;
    std::string Writer;
    std::string Actors;
    std::string Description;
    // Absent means the answers leave the member out; an empty text is sent as "".
    std::optional<std::string> Poster;
    std::optional<std::string> Image;
    // Quality keys on offer, in the order the film answer lists them; empty when the film has no video.
    std::vector<std::string> Qualities;
    std::string GroupId;
    std::string VideoId;
    // The film answer starts with a PHP warning, as a site with a notice left on would print.
    bool PhpWarning = false;

    bool HasPoster() const { return Poster && !Poster->empty(); }
    bool HasVideo() const { return !Qualities.empty(); }
};

// A ready HTTP answer body with its content type.
struct Answer {
    std::string Body;
    std::string ContentType;
};

class Catalogue {
public:
    // Reads the catalogue file; throws std::runtime_error naming the file and the fault.
    // baseUrl is the site's root address ("https://host:port/"), used in the absolute addresses
    // the answers carry.
    static Catalogue Load(const std::filesystem::path& file, std::string baseUrl);

    const std::vector<Film>& Films() const { return _films; }

    // The front list of api/index.php.
    Answer FrontList() const;
    // api/index.php?q=: the films whose title or original title holds the query, ignoring case.
    Answer Search(std::string_view query) const;
    // api/film.php?id=: the film's full record, or "{}" for an id the site does not know.
    Answer FilmRecord(std::string_view id) const;

    // The film whose video has these ids, or nullptr.
    const Film* FindVideo(std::string_view groupId, std::string_view videoId) const;

private:
    Catalogue() = default;

    std::string ListAnswer(const std::vector<const Film*>& films, const std::vector<const Film*>& noPoster,
                           const std::vector<std::pair<std::string, std::vector<const Film*>>>& genres,
                           std::size_t total) const;

    std::string _baseUrl;
    std::vector<Film> _films;
    std::size_t _perPage = 24;
    std::vector<std::string> _genreLists;
    std::size_t _genreListLength = 8;
    std::map<std::string, std::size_t, std::less<>> _byId;
    std::map<std::pair<std::string, std::string>, std::size_t> _byVideo;
};

} // namespace Pellumar::SampleSite
