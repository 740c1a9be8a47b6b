#pragma once
// The full record of one film, as the film request gives it (keys are the field names).

#include <memory>

#include "models/Movie.h"
#include "models/VideoInfo.h"

namespace Pellumar::Models {

struct DetailedMovie {
    Text Id;
    Text Title;
    Text OriginalTitle;
    Text Year;
    Text Description;
    Text Director;
    Text Writer;
    Text Actors;
    Text Duration;
    Text Genres;
    Text Poster;
    std::shared_ptr<VideoInfo> Video;
};

} // namespace Pellumar::Models
