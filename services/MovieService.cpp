#include "services/MovieService.h"

#include <functional>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "models/JsonReading.h"
#include "platform/uri/Uri.h"
#include "services/Config.h"

namespace Pellumar {
namespace {

constexpr std::string_view UserAgent = "Pellumar UWP App";
constexpr std::string_view StreamScript = "pellumar.php";
constexpr std::string_view ProxyScript = "proxy.php";

} // namespace

std::size_t MovieService::IdHash::operator()(const Models::Text& id) const noexcept {
    // Any fixed value serves for the absent id: equality, not the hash, keeps it apart from "".
    return id ? std::hash<std::string>{}(*id) : static_cast<std::size_t>(0x9e3779b97f4a7c15ULL);
}

MovieService::MovieService() = default;

platform::async::Task<std::shared_ptr<Models::ApiResponse>> MovieService::GetMoviesAsync() {
    std::string address(Config::ApiBaseUrl);
    address += Config::ApiEndpoint;
    // Awaited tasks are named, not temporaries, throughout (platform/async/Task.h says why).
    auto list = GetListAsync(std::move(address));
    co_return co_await list;
}

platform::async::Task<std::shared_ptr<Models::ApiResponse>>
MovieService::SearchMoviesAsync(std::string query) {
    std::string address = Config::GetSearchUrl(query);
    auto list = GetListAsync(std::move(address));
    co_return co_await list;
}

// The address is taken by value so that the coroutine keeps its own copy while it is suspended.
platform::async::Task<std::shared_ptr<Models::ApiResponse>> MovieService::GetListAsync(std::string address) {
    platform::uri::Uri uri(address);
    auto get = _httpClient.GetStringAsync(uri);
    std::string text = co_await get;
    if (text.empty()) {
        co_return std::shared_ptr<Models::ApiResponse>();
    }
    try {
        std::shared_ptr<Models::ApiResponse> response = Models::ReadJson<Models::ApiResponse>(text);
        if (!response) {
            co_return std::shared_ptr<Models::ApiResponse>();
        }
        response->Films = GetAllMovies(*response);
        co_return response;
    } catch (const nlohmann::json::exception&) {
        // Only the JSON library's own failures mean "no result"; every other one reaches the caller.
        co_return std::shared_ptr<Models::ApiResponse>();
    }
}

std::vector<std::shared_ptr<Models::Movie>> MovieService::GetAllMovies(const Models::ApiResponse& response) {
    // The seen ids are this merge's alone. Emptied here rather than when the request starts, so that a
    // request still awaited when another one answers never loses films to that other answer; the merge
    // runs to its end without a suspension, so no other merge can come between.
    _processedMovieIds.clear();
    std::vector<std::shared_ptr<Models::Movie>> movies;
    auto append = [&movies](std::vector<std::shared_ptr<Models::Movie>> part) {
        movies.insert(movies.end(), std::make_move_iterator(part.begin()),
                      std::make_move_iterator(part.end()));
    };
    if (response.Films) {
        append(GetUniqueMovies(response.Films));
    }
    if (response.NoPosterFilms) {
        append(GetUniqueMovies(response.NoPosterFilms));
    }
    if (response.GenreFilms) {
        for (const auto& [genre, films] : *response.GenreFilms) {
            append(GetUniqueMovies(films));
        }
    }
    return movies;
}

std::vector<std::shared_ptr<Models::Movie>> MovieService::GetUniqueMovies(const Models::MovieList& movies) {
    std::vector<std::shared_ptr<Models::Movie>> unique;
    if (!movies) {
        return unique;
    }
    unique.reserve(movies->size());
    for (const std::shared_ptr<Models::Movie>& movie : *movies) {
        if (!movie) {
            // Thrown before the id is read through the null pointer. It is no JSON exception, so
            // GetListAsync lets it reach the caller.
            throw std::runtime_error("The answer lists a film that is null.");
        }
        // One insert both tests and records the id. Films without an id all count as the same one,
        // so only the first of them is kept.
        if (_processedMovieIds.insert(movie->Id).second) {
            unique.push_back(movie);
        }
    }
    return unique;
}

platform::async::Task<std::shared_ptr<Models::DetailedMovieResponse>>
MovieService::GetDetailedMovieAsync(std::string movieId) {
    std::unique_ptr<platform::http::HttpClient> client;
    std::shared_ptr<Models::DetailedMovieResponse> result;
    try {
        // The id comes from an earlier answer of the site; encoded, it can only ever be the value of "id".
        std::string address(Config::ApiBaseUrl);
        address += "api/film.php?id=";
        address += platform::uri::EscapeDataString(movieId);
        client = std::make_unique<platform::http::HttpClient>();
        client->DefaultRequestHeaders().Add("User-Agent", UserAgent);
        platform::uri::Uri uri(address);
        auto get = client->GetStringAsync(uri);
        std::string text = co_await get;
        if (std::optional<std::string> trimmed = TrimToJsonObject(text)) {
            if (auto response = Models::ReadJson<Models::DetailedMovieResponse>(*trimmed)) {
                if (response->Film && response->Film->Video) {
                    RewriteVideoUrls(*response);
                }
                // Set only after the rewrite, so an exception from there leads to the empty
                // result.
                result = std::move(response);
            }
        }
    } catch (...) {
        // The film page shows nothing for a film it cannot have, whatever the reason.
        result = nullptr;
    }
    client.reset();
    co_return result;
}

std::optional<std::string> MovieService::TrimToJsonObject(std::string_view text) {
    std::size_t start = text.find('{');
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t end = text.rfind('}');
    // In "}{" the last "}" stands before the first "{", so the text is refused. A missing "}"
    // needs its own test because npos, the largest value, would pass the comparison.
    if (end == std::string_view::npos || end <= start) {
        return std::nullopt;
    }
    // For x{"a":1}y the positions are 1 and 7, and the 7 characters {"a":1} remain.
    return std::string(text.substr(start, end - start + 1));
}

std::string MovieService::RewriteVideoUrl(std::string_view address) {
    std::string rewritten;
    rewritten.reserve(address.size());
    std::size_t position = 0;
    // The search runs over the original text and resumes behind each match, so a replacement is
    // never scanned again: "a/pellumar.php?x" becomes "a/proxy.php?x".
    for (std::size_t found; (found = address.find(StreamScript, position)) != std::string_view::npos;) {
        rewritten.append(address.substr(position, found - position));
        rewritten.append(ProxyScript);
        position = found + StreamScript.size();
    }
    rewritten.append(address.substr(position));
    return rewritten;
}

void MovieService::RewriteVideoUrls(Models::DetailedMovieResponse& response) {
    // The caller has already tested Film and Video; here they are read unchecked.
    Models::VideoInfo& video = *response.Film->Video;
    // The player reads every quality's address without testing it, so a film whose addresses are
    // missing is not delivered at all.
    if (!video.Urls) {
        throw std::runtime_error("The film's video has no stream addresses.");
    }
    // Filled aside, so a null address throws while the record's own addresses are still unchanged.
    Models::OrderedMap<Models::Text> urls;
    for (const auto& [quality, address] : *video.Urls) {
        if (!address) {
            throw std::runtime_error("A stream address of the film's video is null.");
        }
        urls.Set(quality, RewriteVideoUrl(*address));
    }
    video.Urls = std::move(urls);
}

} // namespace Pellumar
