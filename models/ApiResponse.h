/*
 * Holds what a list or search answer can carry and ties each member to its JSON key. The reading
 * fills a new record by the description, and the fuzz dump walks the same one. A new record starts
 * with its optionals absent, its pointers empty and its numbers at zero.
 */
#pragma once
// The answer of the list and search requests.

#include <cstdint>
#include <memory>
#include <optional>

#include "models/Movie.h"
#include "models/OrderedMap.h"
#include "models/SimilarFilms.h"

namespace Pellumar::Models {

using GenreMap = std::optional<OrderedMap<MovieList>>;

struct ApiResponse {
    MovieList Films;
    MovieList NoPosterFilms;
    GenreMap GenreFilms;
    Text Total;
    // Zero is also the starting value, so it does not tell a missing number from a 0 that was
    // sent.
    std::int32_t TotalPages = 0;
    std::int32_t CurrentPage = 0;
    std::int32_t PerPage = 0;
    std::shared_ptr<Movie> Film;
    std::shared_ptr<SimilarFilms> Similar;
};

template <> struct Description<ApiResponse> {
    static constexpr auto Fields = std::tuple{
        Field("Films", "films", &ApiResponse::Films),
        Field("NoPosterFilms", "no_poster_films", &ApiResponse::NoPosterFilms),
        Field("GenreFilms", "genre_films", &ApiResponse::GenreFilms),
        Field("Total", "total", &ApiResponse::Total),
        Field("TotalPages", "total_pages", &ApiResponse::TotalPages),
        Field("CurrentPage", "current_page", &ApiResponse::CurrentPage),
        Field("PerPage", "per_page", &ApiResponse::PerPage),
        Field("Film", "film", &ApiResponse::Film),
        Field("Similar", "similar", &ApiResponse::Similar),
    };
};

} // namespace Pellumar::Models
