#include "pages/StreamAddress.h"

#include <string_view>

#include "platform/uri/Uri.h"
#include "services/Config.h"

namespace Pellumar {

QueryTable ParseQueryString(const std::optional<std::string>& query) {
    QueryTable table;
    if (!query || query->empty()) {
        return table;
    }
    std::string_view rest = *query;
    if (rest.starts_with('?')) {
        rest.remove_prefix(1);
    }
    while (true) {
        std::size_t ampersand = rest.find('&');
        std::string_view piece = rest.substr(0, ampersand);
        std::size_t equals = piece.find('=');
        if (equals != std::string_view::npos && piece.find('=', equals + 1) == std::string_view::npos) {
            table[std::string(piece.substr(0, equals))] =
                platform::uri::UnescapeDataString(piece.substr(equals + 1));
        }
        if (ampersand == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(ampersand + 1);
    }
    return table;
}

std::optional<std::string> BuildPlaybackUrl(const std::string& quality, const std::string& entryAddress) {
    return BuildPlaybackUrl(quality, ParseQueryString(platform::uri::Uri(entryAddress).Query()));
}

std::optional<std::string> BuildPlaybackUrl(const std::string& quality, const QueryTable& query) {
    const std::string& groupId = query.at("group_id");
    const std::string& videoId = query.at("video_id");
    if (groupId.empty() || videoId.empty()) {
        return std::nullopt;
    }
    // The ids and the quality come from the site's answer. Escaped, none of them can add a parameter to the
    // proxy's address or change one; the proxy decodes them back to the very values taken here.
    return std::string(Config::ApiBaseUrl) +
           "proxy.php?group_id=" + platform::uri::EscapeDataString(groupId) +
           "&video_id=" + platform::uri::EscapeDataString(videoId) +
           "&quality=" + platform::uri::EscapeDataString(quality);
}

} // namespace Pellumar
