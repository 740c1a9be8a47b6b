#pragma once
// The web API's service: the front list, a search, and one film's full record.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "models/ApiResponse.h"
#include "models/DetailedMovieResponse.h"
#include "models/Movie.h"
#include "platform/async/Task.h"
#include "platform/http/HttpClient.h"

namespace Pellumar {

class MovieService {
public:
    MovieService();

    // The front list, its films merged into one list in which no id repeats. An empty pointer
    // when the answer is empty or cannot be read; a failed request or a null film entry fails.
    platform::async::Task<std::shared_ptr<Models::ApiResponse>> GetMoviesAsync();
    // The films matching the query, merged as GetMoviesAsync merges them.
    platform::async::Task<std::shared_ptr<Models::ApiResponse>> SearchMoviesAsync(std::string query);
    // One film's full record with its stream addresses pointing at the site's proxy; an empty
    // pointer on every failure. Never fails.
    platform::async::Task<std::shared_ptr<Models::DetailedMovieResponse>>
    GetDetailedMovieAsync(std::string movieId);

    // The steps of the film request that work on text alone.
    // The text from the first "{" to the last "}", both kept; nullopt when there is no such pair.
    static std::optional<std::string> TrimToJsonObject(std::string_view text);
    // Every "pellumar.php" in the address replaced by "proxy.php", left to right.
    static std::string RewriteVideoUrl(std::string_view address);

private:
    // Lets the benchmarks time the merge on its own, apart from the transfer and the reading.
    friend struct MovieServiceBenchAccess;

    // An absent id is a value of its own, distinct from every text, the empty one included.
    struct IdHash {
        std::size_t operator()(const Models::Text& id) const noexcept;
    };

    platform::async::Task<std::shared_ptr<Models::ApiResponse>> GetListAsync(std::string address);
    std::vector<std::shared_ptr<Models::Movie>> GetAllMovies(const Models::ApiResponse& response);
    std::vector<std::shared_ptr<Models::Movie>> GetUniqueMovies(const Models::MovieList& movies);
    static void RewriteVideoUrls(Models::DetailedMovieResponse& response);

    platform::http::HttpClient _httpClient;
    // The ids already taken by the merge under way; emptied when each merge starts. Only repeats within
    // one answer are dropped, however the requests of this service overlap.
    std::unordered_set<Models::Text, IdHash> _processedMovieIds;
};

} // namespace Pellumar
