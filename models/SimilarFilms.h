#pragma once
// Related films inside a list answer.

#include "models/Movie.h"

namespace Pellumar::Models {

struct SimilarFilms {
    MovieList ByGenre;    // "by_genre"
    MovieList ByDirector; // "by_director"
    MovieList ByActors;   // "by_actors"
};

} // namespace Pellumar::Models
