#pragma once
// One scalar JSON value as the parser hands it over, and what each kind of field makes of it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "models/Movie.h"

namespace Pellumar::Models::Json {

// One scalar JSON value as the parser hands it over.
struct Scalar {
    enum class Type { Null, Boolean, Integer, Unsigned, Float, String } Kind;
    bool Boolean = false;
    std::int64_t Integer = 0;
    std::uint64_t Unsigned = 0;
    double Float = 0;
    // The string's text, or the token of a floating-point number as it stood in the answer.
    const std::string* Token = nullptr;
};

// A text field's value: the string unchanged, absent for null, a number in plain culture-independent
// form (integers digit for digit, whatever their size), "true" or "false".
Text ScalarText(const Scalar& value);

// An integer field's value: an integral number in 32-bit range, or a string in plain integer form;
// nothing for anything else.
std::optional<std::int32_t> ScalarInteger(const Scalar& value);

// Plain integer form: white space around, an optional sign, decimal digits only, in 32-bit range.
std::optional<std::int32_t> ParsePlainInteger(std::string_view text);

// The value as an error message names it: "the number 12", "the string \"many\"".
std::string Describe(const Scalar& value);

} // namespace Pellumar::Models::Json
