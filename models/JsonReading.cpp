#include "models/JsonReading.h"

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "models/JsonReadingSettings.h"
#include "models/json/BigNumbers.h"
#include "models/json/RecordReader.h"
#include "models/json/RecordTables.h"

namespace Pellumar::Models {

void IgnoreJsonErrors(JsonErrorContext& context) {
    context.Handled = true;
}

namespace {

template <typename T>
std::shared_ptr<T> ReadRecord(std::string_view text, const JsonReadingSettings& settings) {
    try {
        // Most answers are read once. A text the parser cannot go on with is mended and read again from
        // the start; the handler has seen the errors before the fault already, and the mended text has
        // the same ones there, so the new pass passes over that many. Each mend is made at most once.
        std::string mended;
        Json::PassState state;
        for (;;) {
            auto record = std::make_shared<T>();
            Json::PassResult pass =
                Json::ReadPass(Json::RecordTable<T>::Info, record.get(), text, settings, state);
            switch (pass.Result) {
            case Json::Outcome::Record:
                return record;
            case Json::Outcome::NoRecord:
                return nullptr;
            case Json::Outcome::NumberOverflow:
                mended = Json::QuoteOverflowingNumbers(text);
                state.OverflowsQuoted = true;
                break;
            case Json::Outcome::BadText:
                mended = std::move(pass.MendedText);
                state.Mended = true;
                break;
            }
            text = mended;
            state.ErrorsAlreadyReported = pass.ErrorsReported;
        }
    } catch (const nlohmann::json::exception&) {
        // What the library cannot read is no record; anything else (no memory, a handler's own
        // failure) is no matter of the answer and goes to the caller.
        return nullptr;
    }
}

} // namespace

template <>
std::shared_ptr<ApiResponse> ReadJson<ApiResponse>(std::string_view text,
                                                   const JsonReadingSettings& settings) {
    return ReadRecord<ApiResponse>(text, settings);
}

template <>
std::shared_ptr<DetailedMovieResponse> ReadJson<DetailedMovieResponse>(std::string_view text,
                                                                       const JsonReadingSettings& settings) {
    return ReadRecord<DetailedMovieResponse>(text, settings);
}

template <> std::shared_ptr<ApiResponse> ReadJson<ApiResponse>(std::string_view text) {
    JsonReadingSettings settings{.Error = IgnoreJsonErrors};
    return ReadJson<ApiResponse>(text, settings);
}

template <> std::shared_ptr<DetailedMovieResponse> ReadJson<DetailedMovieResponse>(std::string_view text) {
    JsonReadingSettings settings{.Error = IgnoreJsonErrors};
    return ReadJson<DetailedMovieResponse>(text, settings);
}

} // namespace Pellumar::Models
