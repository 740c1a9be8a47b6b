#include "models/json/RecordTables.h"

namespace Pellumar::Models::Json {

namespace {

template <typename T> void* MakeRecordIn(void* field) {
    auto& slot = *static_cast<std::shared_ptr<T>*>(field);
    slot = std::make_shared<T>();
    return slot.get();
}

} // namespace

const FieldInfo* FindField(const RecordInfo& record, std::string_view name, const FieldInfo* previous) {
    // As no two keys are equal even without regard to case, a field that matches exactly is the only
    // one that matches.
    const FieldInfo* next = previous == nullptr ? record.Fields : previous + 1;
    if (next < record.Fields + record.Count && next->Key == name)
        return next;
    for (std::size_t i = 0; i < record.Count; ++i) {
        const FieldInfo& field = record.Fields[i];
        if (EqualsIgnoringAsciiCase(field.Key, name))
            return &field;
    }
    return nullptr;
}

std::pair<void*, const RecordInfo*> MakeRecord(FieldKind kind, void* field) {
    switch (kind) {
    case FieldKind::MovieRecord:
        return {MakeRecordIn<Movie>(field), &RecordTable<Movie>::Info};
    case FieldKind::SimilarFilmsRecord:
        return {MakeRecordIn<SimilarFilms>(field), &RecordTable<SimilarFilms>::Info};
    case FieldKind::DetailedMovieRecord:
        return {MakeRecordIn<DetailedMovie>(field), &RecordTable<DetailedMovie>::Info};
    case FieldKind::VideoInfoRecord:
        return {MakeRecordIn<VideoInfo>(field), &RecordTable<VideoInfo>::Info};
    case FieldKind::SimilarMoviesRecord:
        return {MakeRecordIn<SimilarMovies>(field), &RecordTable<SimilarMovies>::Info};
    default:
        return {nullptr, nullptr};
    }
}

void ResetRecord(FieldKind kind, void* field) {
    switch (kind) {
    case FieldKind::MovieRecord:
        static_cast<std::shared_ptr<Movie>*>(field)->reset();
        break;
    case FieldKind::SimilarFilmsRecord:
        static_cast<std::shared_ptr<SimilarFilms>*>(field)->reset();
        break;
    case FieldKind::DetailedMovieRecord:
        static_cast<std::shared_ptr<DetailedMovie>*>(field)->reset();
        break;
    case FieldKind::VideoInfoRecord:
        static_cast<std::shared_ptr<VideoInfo>*>(field)->reset();
        break;
    case FieldKind::SimilarMoviesRecord:
        static_cast<std::shared_ptr<SimilarMovies>*>(field)->reset();
        break;
    default:
        break;
    }
}

const char* KindName(FieldKind kind) {
    switch (kind) {
    case FieldKind::Text:
        return "a text";
    case FieldKind::Integer:
        return "a 32-bit integer";
    case FieldKind::MovieList:
        return "a list of films";
    case FieldKind::TextMap:
    case FieldKind::GenreMap:
        return "a dictionary";
    default:
        return "a record";
    }
}

} // namespace Pellumar::Models::Json
