#pragma once
// Reading an answer's text into a record under the lenient rules IgnoreJsonErrors:
// every error the JSON library reports is marked handled and stays in the member where it arose.

#include <memory>
#include <string_view>

#include "models/ApiResponse.h"
#include "models/DetailedMovieResponse.h"

namespace Pellumar::Models {

// A new record read from text, or an empty pointer for "no record". No fault of the text makes it
// throw; only a failure to allocate memory rises.
// Defined for T = ApiResponse and T = DetailedMovieResponse.
template <typename T> std::shared_ptr<T> ReadJson(std::string_view text);

template <> std::shared_ptr<ApiResponse> ReadJson<ApiResponse>(std::string_view text);
template <> std::shared_ptr<DetailedMovieResponse> ReadJson<DetailedMovieResponse>(std::string_view text);

} // namespace Pellumar::Models
