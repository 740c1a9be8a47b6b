#pragma once
// One film of a list answer, as the web API's "films" lists carry it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "models/RecordDescription.h"

namespace Pellumar::Models {

using Text = std::optional<std::string>;

struct Movie {
    Text Id;
    Text Title;
    Text OriginalTitle;
    Text Year;
    Text Duration;
    Text ImagePath;
    Text Url;
    Text Genres;
    Text Director;
    Text Writer;
    Text Actors;
    Text Poster;
    Text Description;
    Text FullInfo;

    // Base address followed by the path; absent when the path is absent or empty.
    // Worked out anew on every read.
    Text FullImagePath() const;
    Text FullPosterPath() const;
};

// A list of films; the list itself may be absent, and so may any entry (an empty pointer).
using MovieList = std::optional<std::vector<std::shared_ptr<Movie>>>;

// The web API's own member names. The derived addresses are no fields: no answer fills them.
template <> struct Description<Movie> {
    static constexpr auto Fields = std::tuple{
        Field("Id", "id", &Movie::Id),
        Field("Title", "title", &Movie::Title),
        Field("OriginalTitle", "orig_title", &Movie::OriginalTitle),
        Field("Year", "year", &Movie::Year),
        Field("Duration", "duration", &Movie::Duration),
        Field("ImagePath", "image_path", &Movie::ImagePath),
        Field("Url", "url", &Movie::Url),
        Field("Genres", "genres", &Movie::Genres),
        Field("Director", "director", &Movie::Director),
        Field("Writer", "writer", &Movie::Writer),
        Field("Actors", "actors", &Movie::Actors),
        Field("Poster", "poster", &Movie::Poster),
        Field("Description", "description", &Movie::Description),
        Field("FullInfo", "full_info", &Movie::FullInfo),
    };
};

} // namespace Pellumar::Models
