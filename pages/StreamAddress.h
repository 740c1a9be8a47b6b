#pragma once
// From a stream entry of the film answer to the address of the site's streaming proxy: the query parser
// and the address builder that the film page plays through.

#include <optional>
#include <string>
#include <unordered_map>

namespace Pellumar {

using QueryTable = std::unordered_map<std::string, std::string>;

// The query's pieces: one leading "?" dropped, split at every "&", each piece with exactly one "=" kept
// under its raw key with its value percent-decoded, the last occurrence winning. Never fails.
QueryTable ParseQueryString(const std::optional<std::string>& query);

// The proxy address for quality's entry address: "group_id" and "video_id" taken from its query, each
// value and the quality escaped as data. Empty when either value is empty; throws when the entry is not
// an absolute address or its query lacks either key.
std::optional<std::string> BuildPlaybackUrl(const std::string& quality, const std::string& entryAddress);
// The same, from the entry address's query as ParseQueryString gave it; throws when it lacks either key.
std::optional<std::string> BuildPlaybackUrl(const std::string& quality, const QueryTable& query);

} // namespace Pellumar
