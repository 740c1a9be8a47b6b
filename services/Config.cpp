/*
 * Joins the base address, endpoint and query; encoding keeps an "&" inside the query's value.
 */
#include "services/Config.h"

#include "platform/uri/Uri.h"

namespace Pellumar {

std::string Config::GetSearchUrl(std::string_view query) {
    std::string url(ApiBaseUrl);
    url += ApiEndpoint;
    url += "?q=";
    url += platform::uri::EscapeDataString(query);
    return url;
}

} // namespace Pellumar
