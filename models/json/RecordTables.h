#pragma once
// The reader's view of the records: for each record, a table of its fields in declared order with the
// JSON key, the kind of value and where the field lies in a record, made at compile time from the
// record's Description. The reader walks records through these tables without knowing their types.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

#include "models/ApiResponse.h"
#include "models/DetailedMovieResponse.h"

namespace Pellumar::Models::Json {

enum class FieldKind : std::uint8_t {
    Text,
    Integer,
    MovieList,
    TextMap,
    GenreMap,
    MovieRecord,
    SimilarFilmsRecord,
    DetailedMovieRecord,
    VideoInfoRecord,
    SimilarMoviesRecord,
};

struct FieldInfo {
    std::string_view Key;
    FieldKind Kind;
    void* (*Locate)(void* record);
};

struct RecordInfo {
    const FieldInfo* Fields;
    std::size_t Count;
};

template <typename M> constexpr FieldKind KindOf() {
    if constexpr (std::is_same_v<M, Text>)
        return FieldKind::Text;
    else if constexpr (std::is_same_v<M, std::int32_t>)
        return FieldKind::Integer;
    else if constexpr (std::is_same_v<M, MovieList>)
        return FieldKind::MovieList;
    else if constexpr (std::is_same_v<M, TextMap>)
        return FieldKind::TextMap;
    else if constexpr (std::is_same_v<M, GenreMap>)
        return FieldKind::GenreMap;
    else if constexpr (std::is_same_v<M, std::shared_ptr<Movie>>)
        return FieldKind::MovieRecord;
    else if constexpr (std::is_same_v<M, std::shared_ptr<SimilarFilms>>)
        return FieldKind::SimilarFilmsRecord;
    else if constexpr (std::is_same_v<M, std::shared_ptr<DetailedMovie>>)
        return FieldKind::DetailedMovieRecord;
    else if constexpr (std::is_same_v<M, std::shared_ptr<VideoInfo>>)
        return FieldKind::VideoInfoRecord;
    else {
        static_assert(std::is_same_v<M, std::shared_ptr<SimilarMovies>>, "a field kind the reader lacks");
        return FieldKind::SimilarMoviesRecord;
    }
}

constexpr char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Without regard to ASCII case only: no folding of other letters, whatever the locale.
constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

template <std::size_t N> constexpr bool KeysDistinctIgnoringCase(const std::array<FieldInfo, N>& fields) {
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = i + 1; j < N; ++j)
            if (EqualsIgnoringAsciiCase(fields[i].Key, fields[j].Key))
                return false;
    return true;
}

template <typename Record, std::size_t I> void* Locate(void* record) {
    return &(static_cast<Record*>(record)->*std::get<I>(Description<Record>::Fields).Pointer);
}

template <typename Record> class RecordTable {
    template <std::size_t... I> static constexpr auto Make(std::index_sequence<I...>) {
        return std::array<FieldInfo, sizeof...(I)>{
            FieldInfo{std::get<I>(Description<Record>::Fields).Key,
                      KindOf<typename std::remove_cvref_t<decltype(std::get<I>(
                          Description<Record>::Fields))>::MemberType>(),
                      &Locate<Record, I>}...};
    }

    static constexpr auto Fields = Make(std::make_index_sequence<FieldCount<Record>>{});

    // A member matches the field whose key equals its name exactly, else the one whose key equals it
    // without regard to ASCII case; with keys that differ even then, at most one field matches.
    static_assert(KeysDistinctIgnoringCase(Fields), "two keys of a record differ only in case");

public:
    static constexpr RecordInfo Info{Fields.data(), Fields.size()};
};

// The field a member name fills, or nullptr. previous: the field of the record's previous member that
// matched one, or nullptr. Answers name the members in the order of the table, so the field after it
// is tried first, by exact match.
const FieldInfo* FindField(const RecordInfo& record, std::string_view name, const FieldInfo* previous);

constexpr bool IsRecordKind(FieldKind kind) {
    return kind >= FieldKind::MovieRecord;
}

// Puts a new record of the field's class into the field (of a record kind) and returns it with its table.
std::pair<void*, const RecordInfo*> MakeRecord(FieldKind kind, void* field);

// Leaves the field (of a record kind) absent.
void ResetRecord(FieldKind kind, void* field);

// "a text", "a list of films": for error messages.
const char* KindName(FieldKind kind);

} // namespace Pellumar::Models::Json
