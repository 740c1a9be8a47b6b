#pragma once
// Related films inside a film answer; their entries are read with the keys of Movie.

#include "models/Movie.h"

namespace Pellumar::Models {

struct SimilarMovies {
    MovieList ByGenre;
    MovieList ByDirector;
    MovieList ByActors;
};

} // namespace Pellumar::Models
