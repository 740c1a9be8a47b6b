#pragma once
// The settings of one reading and the error handler they carry. ReadJson(text) reads with fresh
// settings whose handler is IgnoreJsonErrors; a reading that is given settings reports every error it
// meets to their handler, which decides whether the reading goes on.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "models/ApiResponse.h"
#include "models/DetailedMovieResponse.h"

namespace Pellumar::Models {

// One error met while reading, as the handler sees it.
struct JsonErrorContext {
    std::string Message;
    // Where the error arose, from the record's root: "films[2].id", "Film.Video.Urls.720"; empty for
    // the answer as a whole.
    std::string Path;
    // Set by the handler when the reading may go on; an error left unhandled ends the reading with
    // no record.
    bool Handled = false;
};

using JsonErrorHandler = std::function<void(JsonErrorContext&)>;

// Marks every error handled and does nothing else; it keeps no state, so one serves every reading.
void IgnoreJsonErrors(JsonErrorContext& context);

struct JsonReadingSettings {
    JsonErrorHandler Error = IgnoreJsonErrors;
};

// As ReadJson(text), reporting each error to settings.Error; an error the handler leaves unhandled
// gives no record. Throws only what allocation or the handler throws.
template <typename T> std::shared_ptr<T> ReadJson(std::string_view text, const JsonReadingSettings& settings);

template <>
std::shared_ptr<ApiResponse> ReadJson<ApiResponse>(std::string_view text,
                                                   const JsonReadingSettings& settings);
template <>
std::shared_ptr<DetailedMovieResponse> ReadJson<DetailedMovieResponse>(std::string_view text,
                                                                       const JsonReadingSettings& settings);

} // namespace Pellumar::Models
