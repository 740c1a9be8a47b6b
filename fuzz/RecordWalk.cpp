/*
 * Turns a reading's record into one string by walking the field descriptions, so that fuzz targets
 * can compare two readings as plain text. Dump gives the answer to a fresh Writer, whose overloads
 * are picked by each member's type and call one another for nested lists, maps and records, all
 * appending to one buffer. Counts and lengths stand before what they cover, so lists and maps need
 * no closing mark.
 */
#include "fuzz/RecordWalk.h"

#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace Pellumar::Fuzz {
namespace {

using namespace Models;

// A record type that enters the walk without a letter here fails to compile instead of sharing
// another's.
template <typename R> constexpr char Letter() {
    if constexpr (std::is_same_v<R, Movie>)
        return 'M';
    else if constexpr (std::is_same_v<R, SimilarFilms> || std::is_same_v<R, SimilarMovies>)
        return 'S'; // the same three lists under the keys of either answer
    else if constexpr (std::is_same_v<R, VideoInfo>)
        return 'V';
    else {
        static_assert(std::is_same_v<R, DetailedMovie>, "a record the walk lacks");
        return 'D';
    }
}

class Writer {
public:
    // An absent text gives "~" and an empty one "0:", so the two stay apart.
    void Write(const Text& text) {
        if (!text) {
            _out += '~';
            return;
        }
        _out += std::to_string(text->size());
        _out += ':';
        _out += *text;
    }

    // The closing ";" keeps the number off a length that follows: 7 and then "ab" give "#7;2:ab".
    void Write(std::int32_t number) {
        _out += '#';
        _out += std::to_string(number);
        _out += ';';
    }

    void Write(const MovieList& list) {
        if (!list) {
            _out += '~';
            return;
        }
        // A missing entry still counts: a list holding one empty pointer gives "[1:~".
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
        // Entries go out in insertion order, so the same entries added in another order give a
        // different text.
        for (const auto& [key, value] : *map) {
            Write(Text(key));
            Write(value);
        }
    }

    // A record: its letter, then every field of its description in order.
    template <typename R> void Write(const std::shared_ptr<R>& record) {
        if (!record) {
            _out += '~';
            return;
        }
        _out += Letter<R>();
        ForEachField<R>([&](const auto& field) { Write((*record).*field.Pointer); });
        // The derived addresses are worked out on every read; they belong to what a card shows.
        if constexpr (std::is_same_v<R, Movie>) {
            Write(record->FullImagePath());
            Write(record->FullPosterPath());
        }
    }

    // The two answers are written without a letter of their own.
    template <typename R> void WriteFields(const R& record) {
        ForEachField<R>([&](const auto& field) { Write(record.*field.Pointer); });
    }

    // Moves the buffer out, so it has to be the last call on a Writer.
    std::string Take() { return std::move(_out); }

private:
    std::string _out;
};

} // namespace

std::string Dump(const ApiResponse* response) {
    if (response == nullptr)
        return "-";
    Writer writer;
    writer.WriteFields(*response);
    return writer.Take();
}

std::string Dump(const DetailedMovieResponse* response) {
    if (response == nullptr)
        return "-";
    Writer writer;
    writer.WriteFields(*response);
    return writer.Take();
}

// Unlike assert, this still stops the process in builds with NDEBUG.
void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

} // namespace Pellumar::Fuzz
