/*
 * A record tree is flattened into one string so that two readings can be compared as text. Dump
 * passes the members in a fixed order to one Writer, whose Write overloads call each other for
 * nested values and append to a shared buffer that Take hands over at the end. No member names are
 * written: a value is known by its place, so an absent one must leave a mark too. Check ends the
 * process when a comparison fails.
 */
#include "fuzz/RecordWalk.h"

#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace Pellumar::Fuzz {
namespace {

using namespace Models;

class Writer {
public:
    // "Film" becomes "4:Film", an empty text "0:" and an absent one "~". The length tells where a
    // text ends, so marks inside it cannot be mistaken for structure.
    void Write(const Text& text) {
        if (!text) {
            _out += '~';
            return;
        }
        _out += std::to_string(text->size());
        _out += ':';
        _out += *text;
    }

    void Write(std::int32_t number) {
        // The ";" keeps the number apart from a length that follows: without it, 1 before "ab" and
        // 12 before a text would both start "#12:".
        _out += '#';
        _out += std::to_string(number);
        _out += ';';
    }

    void Write(const std::shared_ptr<Movie>& movie) {
        // Lists can hold empty pointers, as the reader adds one for a null or an empty string.
        if (!movie) {
            _out += '~';
            return;
        }
        _out += 'M';
        // A field added to Movie has to be added here too, or readings that differ in it would
        // still compare equal.
        for (const Text* field :
             {&movie->Id, &movie->Title, &movie->OriginalTitle, &movie->Year, &movie->Duration,
              &movie->ImagePath, &movie->Url, &movie->Genres, &movie->Director, &movie->Writer,
              &movie->Actors, &movie->Poster, &movie->Description, &movie->FullInfo})
            Write(*field);
        // The derived addresses are worked out on every read; they belong to what a card shows.
        Write(movie->FullImagePath());
        Write(movie->FullPosterPath());
    }

    void Write(const MovieList& list) {
        if (!list) {
            _out += '~';
            return;
        }
        // The count stands in for a closing bracket: an empty list is "[0:", and one of two empty
        // pointers "[2:~~".
        _out += '[' + std::to_string(list->size()) + ':';
        for (const auto& movie : *list)
            Write(movie);
    }

    template <typename V> void Write(const std::optional<OrderedMap<V>>& map) {
        if (!map) {
            _out += '~';
            return;
        }
        _out += '{' + std::to_string(map->Count()) + ':';
        // Entries follow the map's own order, so the same entries in another order give another
        // dump.
        for (const auto& [key, value] : *map) {
            Write(Text(key));
            Write(value);
        }
    }

    // SimilarFilms and SimilarMovies: the same three lists under the keys of either answer.
    template <class Similar>
        requires std::is_same_v<Similar, SimilarFilms> || std::is_same_v<Similar, SimilarMovies>
    void Write(const std::shared_ptr<Similar>& similar) {
        if (!similar) {
            _out += '~';
            return;
        }
        _out += 'S';
        Write(similar->ByGenre);
        Write(similar->ByDirector);
        Write(similar->ByActors);
    }

    void Write(const std::shared_ptr<VideoInfo>& video) {
        if (!video) {
            _out += '~';
            return;
        }
        _out += 'V';
        Write(video->GroupId);
        Write(video->VideoId);
        Write(video->Qualities);
        Write(video->DefaultQuality);
        Write(video->Urls);
    }

    void Write(const std::shared_ptr<DetailedMovie>& film) {
        if (!film) {
            _out += '~';
            return;
        }
        _out += 'D';
        for (const Text* field :
             {&film->Id, &film->Title, &film->OriginalTitle, &film->Year, &film->Description, &film->Director,
              &film->Writer, &film->Actors, &film->Duration, &film->Genres, &film->Poster})
            Write(*field);
        Write(film->Video);
    }

    // Moves the buffer out, so it is called once, after the last Write.
    std::string Take() { return std::move(_out); }

private:
    std::string _out;
};

} // namespace

// A record with nothing set gives "~~~~#0;#0;#0;~~", which stays distinct from the "-" of no
// record.
std::string Dump(const ApiResponse* response) {
    if (response == nullptr)
        return "-";
    Writer writer;
    writer.Write(response->Films);
    writer.Write(response->NoPosterFilms);
    writer.Write(response->GenreFilms);
    writer.Write(response->Total);
    writer.Write(response->TotalPages);
    writer.Write(response->CurrentPage);
    writer.Write(response->PerPage);
    writer.Write(response->Film);
    writer.Write(response->Similar);
    return writer.Take();
}

std::string Dump(const DetailedMovieResponse* response) {
    if (response == nullptr)
        return "-";
    Writer writer;
    writer.Write(response->Film);
    writer.Write(response->Similar);
    return writer.Take();
}

// Aborting rather than throwing keeps a caller's catch block from swallowing the failure.
void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

} // namespace Pellumar::Fuzz
