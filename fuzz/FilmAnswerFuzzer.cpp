// Any text as the body of a film answer, down the whole road to the address the player is given:
// MovieService's trimming and stream-address rewriting, the reading of the trimmed text, and for every
// rewritten address the film page's playback step (the address parsed, its query taken apart, the proxy
// address built from the ids and parsed again).
//
// The query parsing and the proxy address are the film page's own (pages/StreamAddress), which need
// no user-interface layer.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include "fuzz/RecordWalk.h"
#include "models/JsonReading.h"
#include "pages/StreamAddress.h"
#include "platform/uri/Uri.h"
#include "services/Config.h"
#include "services/MovieService.h"

namespace {

using namespace Pellumar;
using Pellumar::Fuzz::Check;
using platform::uri::Uri;

void PlaybackStep(const std::string& quality, const std::string& address) {
    std::optional<std::string> playbackUrl;
    QueryTable table;
    try {
        Uri entry(address);
        Check(entry.Query().empty() || entry.Query().front() == '?',
              "a query that does not start with \"?\"");
        table = ParseQueryString(entry.Query());
        playbackUrl = BuildPlaybackUrl(quality, address);
    } catch (const platform::uri::UriFormatException&) {
        return; // the page's guard drops it; the player keeps its source
    } catch (const std::out_of_range&) {
        return; // a key is missing: the same
    }
    if (!playbackUrl) {
        return;
    }
    // Whatever the site sent, the proxy address is one the player can open, with exactly the three
    // parameters, which the proxy decodes back to the values taken from the answer.
    std::optional<Uri> playback;
    try {
        playback.emplace(*playbackUrl);
    } catch (const platform::uri::UriFormatException&) {
        Check(false, "the proxy address built from escaped values is not a valid address");
    }
    QueryTable sent = ParseQueryString(playback->Query());
    Check(sent.size() == 3, "the proxy address carries other parameters than its three");
    Check(sent["group_id"] == table.at("group_id") && sent["video_id"] == table.at("video_id") &&
              sent["quality"] == quality,
          "the proxy would decode other values than the answer's");
}

std::size_t CountOccurrences(std::string_view text, std::string_view word) {
    std::size_t count = 0;
    for (std::size_t at = text.find(word); at != std::string_view::npos;
         at = text.find(word, at + word.size()))
        ++count;
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);

    const std::optional<std::string> trimmed = MovieService::TrimToJsonObject(body);
    const std::size_t open = body.find('{');
    const std::size_t close = body.rfind('}');
    if (!trimmed) {
        Check(open == std::string_view::npos || close == std::string_view::npos || close < open,
              "a body with a \"{\" and a later \"}\" was not trimmed");
        return 0;
    }
    Check(open != std::string_view::npos && close != std::string_view::npos && close > open &&
              body.substr(open, close - open + 1) == *trimmed,
          "the trimmed text is not the body from its first \"{\" to its last \"}\"");

    auto response = Models::ReadJson<Models::DetailedMovieResponse>(*trimmed);
    Fuzz::Dump(response.get());
    if (!response || !response->Film || !response->Film->Video) {
        return 0;
    }
    const Models::TextMap& urls = response->Film->Video->Urls;
    if (!urls) {
        return 0; // the service gives no result
    }
    Models::OrderedMap<Models::Text> rewritten;
    for (const auto& [quality, address] : *urls) {
        if (!address) {
            return 0; // the service gives no result
        }
        std::string proxied = MovieService::RewriteVideoUrl(*address);
        Check(proxied.size() + 3 * CountOccurrences(*address, "pellumar.php") == address->size(),
              "the rewriting replaced something other than each \"pellumar.php\"");
        rewritten.Set(quality, std::move(proxied));
    }
    Check(rewritten.Count() == urls->Count(), "the rewriting lost or added a quality");

    for (const auto& [quality, address] : rewritten) {
        PlaybackStep(quality, *address);
    }
    return 0;
}
