#pragma once
// Related films inside a film answer; their entries are read with the keys of Movie.

#include "models/Movie.h"

namespace Pellumar::Models {

struct SimilarMovies {
    MovieList ByGenre;
    MovieList ByDirector;
    MovieList ByActors;
};

template <> struct Description<SimilarMovies> {
    static constexpr auto Fields = std::tuple{
        Field("ByGenre", &SimilarMovies::ByGenre),
        Field("ByDirector", &SimilarMovies::ByDirector),
        Field("ByActors", &SimilarMovies::ByActors),
    };
};

} // namespace Pellumar::Models
