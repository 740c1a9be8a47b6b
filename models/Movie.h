#pragma once
// One film of a list answer, as the web API's "films" lists carry it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Pellumar::Models {

using Text = std::optional<std::string>;

struct Movie {
    Text Id;            // "id"
    Text Title;         // "title"
    Text OriginalTitle; // "orig_title"
    Text Year;          // "year"
    Text Duration;      // "duration"
    Text ImagePath;     // "image_path"
    Text Url;           // "url"
    Text Genres;        // "genres"
    Text Director;      // "director"
    Text Writer;        // "writer"
    Text Actors;        // "actors"
    Text Poster;        // "poster"
    Text Description;   // "description"
    Text FullInfo;      // "full_info"

    // Base address followed by the path; absent when the path is absent or empty.
    // Worked out anew on every read.
    Text FullImagePath() const;
    Text FullPosterPath() const;
};

// A list of films; the list itself may be absent, and so may any entry (an empty pointer).
using MovieList = std::optional<std::vector<std::shared_ptr<Movie>>>;

} // namespace Pellumar::Models
