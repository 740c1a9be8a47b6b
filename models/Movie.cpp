#include "models/Movie.h"

#include "services/Config.h"

namespace Pellumar::Models {

namespace {

// Plain joining: the path is neither trimmed nor checked, so a leading "/" gives two slashes.
Text FullAddress(const Text& path) {
    if (!path || path->empty())
        return std::nullopt;
    std::string address(Config::ApiBaseUrl);
    address += *path;
    return address;
}

} // namespace

Text Movie::FullImagePath() const {
    return FullAddress(ImagePath);
}

Text Movie::FullPosterPath() const {
    return FullAddress(Poster);
}

} // namespace Pellumar::Models
