/*
 * Pairs the film with its related films, both held by pointers that start empty and need a test
 * before use; the member names serve as JSON keys.
 */
#pragma once
// The answer of the film request.

#include <memory>

#include "models/DetailedMovie.h"
#include "models/SimilarMovies.h"

namespace Pellumar::Models {

struct DetailedMovieResponse {
    std::shared_ptr<DetailedMovie> Film;
    std::shared_ptr<SimilarMovies> Similar;
};

template <> struct Description<DetailedMovieResponse> {
    static constexpr auto Fields = std::tuple{
        Field("Film", &DetailedMovieResponse::Film),
        Field("Similar", &DetailedMovieResponse::Similar),
    };
};

} // namespace Pellumar::Models
