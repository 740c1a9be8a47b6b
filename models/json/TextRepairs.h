#pragma once
// Repairs of a text the parser cannot go on with although only one character of one member is wrong.
// They run only when the parser has stopped in a text: most answers need neither.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Pellumar::Models::Json {

// The parser stops at the first byte that is no UTF-8, so one stray byte in one film's text would lose
// the rest of the answer. Each ill-formed sequence (its maximal ill-formed subpart) becomes U+FFFD, so
// the film keeps its text and the reading goes on. Nothing when the text is UTF-8.
std::optional<std::string> ReplaceInvalidUtf8(std::string_view text);

// The parser also stops at a \u escape of half a surrogate pair with no other half, which JSON's
// grammar allows but no text can hold. Such an escape becomes the escape of U+FFFD, of the same length,
// so that only that character is lost. Nothing when there is none.
std::optional<std::string> ReplaceLoneSurrogateEscapes(std::string_view text);

// Both repairs, in that order: nothing when neither finds anything to mend.
std::optional<std::string> MendText(std::string_view text);

} // namespace Pellumar::Models::Json
