#pragma once
// Numbers too large in magnitude for a double. nlohmann-json ends the whole reading at such a number,
// though it is well-formed JSON and concerns one member only; the reading then reads the text again
// with each such number written as a JSON string of its own token.

#include <cstddef>
#include <string>
#include <string_view>

namespace Pellumar::Models::Json {

// The length of the JSON number token at the start of text (the parser's own grammar), 0 for none.
std::size_t JsonNumberLength(std::string_view text);

// Whether a number token is too large in magnitude for a double (rather than too small).
bool OverflowsDouble(std::string_view token);

// The text with each number beyond a double's range outside strings written as a string of its token.
// That keeps every outcome of the reading rules: a text field gets the token, every other kind finds
// that the value does not convert, exactly as for the number. A number that runs to the end of the
// text may have been cut off and stays as it is.
std::string QuoteOverflowingNumbers(std::string_view text);

} // namespace Pellumar::Models::Json
