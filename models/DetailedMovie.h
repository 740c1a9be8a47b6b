/*
 * Carries one film's texts, each of which may be absent, and its video as a nested record held by
 * pointer. The description below the struct gives the reading its keys and the fuzz dump its
 * order.
 */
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
    // Empty until a video is read, so test it before reaching for Urls.
    std::shared_ptr<VideoInfo> Video;
};

// The name serves as the JSON key too, so changing one here changes which member of the answer
// fills the field.
template <> struct Description<DetailedMovie> {
    static constexpr auto Fields = std::tuple{
        Field("Id", &DetailedMovie::Id),
        Field("Title", &DetailedMovie::Title),
        Field("OriginalTitle", &DetailedMovie::OriginalTitle),
        Field("Year", &DetailedMovie::Year),
        Field("Description", &DetailedMovie::Description),
        Field("Director", &DetailedMovie::Director),
        Field("Writer", &DetailedMovie::Writer),
        Field("Actors", &DetailedMovie::Actors),
        Field("Duration", &DetailedMovie::Duration),
        Field("Genres", &DetailedMovie::Genres),
        Field("Poster", &DetailedMovie::Poster),
        Field("Video", &DetailedMovie::Video),
    };
};

} // namespace Pellumar::Models
