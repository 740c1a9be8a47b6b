/*
 * Groups related films in three lists, each of which may be absent on its own, under lower-case
 * keys, where SimilarMovies uses its member names.
 */
#pragma once
// Related films inside a list answer.

#include "models/Movie.h"

namespace Pellumar::Models {

struct SimilarFilms {
    MovieList ByGenre;
    MovieList ByDirector;
    MovieList ByActors;
};

template <> struct Description<SimilarFilms> {
    static constexpr auto Fields = std::tuple{
        Field("ByGenre", "by_genre", &SimilarFilms::ByGenre),
        Field("ByDirector", "by_director", &SimilarFilms::ByDirector),
        Field("ByActors", "by_actors", &SimilarFilms::ByActors),
    };
};

} // namespace Pellumar::Models
