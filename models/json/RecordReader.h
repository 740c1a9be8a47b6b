#pragma once
// One pass of nlohmann-json's event parser over an answer's text, filling a record while it reads, so
// that an answer that breaks off still gives what was read before the break and no document tree is
// built. A pass that meets a number beyond a double or a byte that is no UTF-8 ends early and says so;
// the caller mends the text and reads it again (see ReadJson).

#include <cstddef>
#include <string>
#include <string_view>

#include "models/JsonReadingSettings.h"
#include "models/json/RecordTables.h"

namespace Pellumar::Models::Json {

enum class Outcome {
    Record,         // the record is read, as far as the text went
    NoRecord,       // the text gives no record, or the handler left an error unhandled
    NumberOverflow, // read again with the overflowing numbers quoted
    BadText,        // read again with the pass's MendedText
};

// What earlier passes over the same answer did to it.
struct PassState {
    bool OverflowsQuoted = false;
    bool Mended = false;
    // The errors the handler has seen already; the pass meets them again and passes over them.
    std::size_t ErrorsAlreadyReported = 0;
};

struct PassResult {
    Outcome Result;
    // Every error the pass met, those passed over included.
    std::size_t ErrorsReported;
    // After Outcome::BadText: the text with its bytes that are no UTF-8 and its lone surrogate escapes
    // replaced.
    std::string MendedText;
};

// Fills root, a fresh record whose table is info. Reports errors to settings.Error; throws what
// allocation or the handler throws.
PassResult ReadPass(const RecordInfo& info, void* root, std::string_view text,
                    const JsonReadingSettings& settings, const PassState& state);

} // namespace Pellumar::Models::Json
