#pragma once
// The answer of the list and search requests.

#include <cstdint>
#include <memory>
#include <optional>

#include "models/Movie.h"
#include "models/OrderedMap.h"
#include "models/SimilarFilms.h"

namespace Pellumar::Models {

struct ApiResponse {
    MovieList Films;                                    // "films"
    MovieList NoPosterFilms;                            // "no_poster_films"
    std::optional<OrderedMap<MovieList>> GenreFilms;    // "genre_films"
    Text Total;                                         // "total"
    std::int32_t TotalPages = 0;                        // "total_pages"
    std::int32_t CurrentPage = 0;                       // "current_page"
    std::int32_t PerPage = 0;                           // "per_page"
    std::shared_ptr<Movie> Film;                        // "film"
    std::shared_ptr<SimilarFilms> Similar;              // "similar"
};

} // namespace Pellumar::Models
