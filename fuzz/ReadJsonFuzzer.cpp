// Any text as a list answer and as a film answer. Besides what the sanitizers catch, each text is read
// three ways, and the readings must agree: with IgnoreJsonErrors, with a handler of our own that marks
// every error handled, and with one that leaves every error unhandled, which must give no record as
// soon as an error was met and the very same record when none was.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/RecordWalk.h"
#include "models/JsonReading.h"
#include "models/JsonReadingSettings.h"

namespace {

using namespace Pellumar;
using namespace Pellumar::Models;

template <typename T> void ReadThreeWays(std::string_view text) {
    const std::shared_ptr<T> lenient = ReadJson<T>(text);
    const std::string dump = Fuzz::Dump(lenient.get());

    std::size_t errors = 0;
    JsonReadingSettings counting{.Error = [&errors](JsonErrorContext& context) {
        ++errors;
        context.Handled = true;
    }};
    Fuzz::Check(Fuzz::Dump(ReadJson<T>(text, counting).get()) == dump,
                "a handler that marks every error handled reads as IgnoreJsonErrors does");

    std::size_t unhandled = 0;
    JsonReadingSettings strict{.Error = [&unhandled](JsonErrorContext&) { ++unhandled; }};
    const std::shared_ptr<T> strictRecord = ReadJson<T>(text, strict);
    Fuzz::Check(unhandled <= 1, "the reading goes on after an error left unhandled");
    Fuzz::Check((unhandled == 0) == (errors == 0), "the two handlers see a different first error");
    if (unhandled > 0)
        Fuzz::Check(strictRecord == nullptr, "an unhandled error still gave a record");
    else
        Fuzz::Check(Fuzz::Dump(strictRecord.get()) == dump,
                    "a reading without errors depends on the handler");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ReadThreeWays<ApiResponse>(text);
    ReadThreeWays<DetailedMovieResponse>(text);
    return 0;
}
