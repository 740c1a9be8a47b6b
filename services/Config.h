#pragma once
// The site's addresses. The base address is a deployment setting compiled into the build.

#include <string>
#include <string_view>

#include "BuildConfig.h"

namespace Pellumar {

struct Config {
    Config() = delete;

    // The site's root address: https, the host, and the path "/".
    static constexpr std::string_view ApiBaseUrl = PELLUMAR_API_BASE_URL;
    // The list and search endpoint, relative to the base address.
    static constexpr std::string_view ApiEndpoint = "api/index.php";

    // "{base}api/index.php?q={query}", the query percent-encoded as an RFC 3986 data string.
    static std::string GetSearchUrl(std::string_view query);
};

} // namespace Pellumar
