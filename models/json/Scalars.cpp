#include "models/json/Scalars.h"

#include <charconv>
#include <limits>

namespace Pellumar::Models::Json {

namespace {

template <typename N> std::string DecimalText(N value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// A number token without a fraction or an exponent: an integer too large for 64 bits, which the
// parser can only hand over as a double. Its digits are exact; the double is not.
bool IsIntegralToken(const std::string& token) {
    std::size_t start = !token.empty() && token[0] == '-' ? 1 : 0;
    if (start == token.size())
        return false;
    for (std::size_t i = start; i < token.size(); ++i)
        if (token[i] < '0' || token[i] > '9')
            return false;
    return true;
}

// Shortest text that reads back as the same double, with "." and no grouping whatever the locale:
// 1.50 gives "1.5", 2.0 gives "2", 1e3 gives "1000", 1e21 gives "1e+21".
std::string FloatText(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool IsIntegerSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

Text ScalarText(const Scalar& value) {
    switch (value.Kind) {
    case Scalar::Type::Null:
        return std::nullopt;
    case Scalar::Type::Boolean:
        return std::string(value.Boolean ? "true" : "false");
    case Scalar::Type::Integer:
        return DecimalText(value.Integer);
    case Scalar::Type::Unsigned:
        return DecimalText(value.Unsigned);
    case Scalar::Type::Float:
        if (IsIntegralToken(*value.Token))
            return *value.Token;
        return FloatText(value.Float);
    case Scalar::Type::String:
        // A copy leaves the parser its buffer; moving would make it grow a new one for every string.
        return *value.Token;
    }
    return std::nullopt;
}

std::optional<std::int32_t> ParsePlainInteger(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsIntegerSpace(text[begin]))
        ++begin;
    while (end > begin && IsIntegerSpace(text[end - 1]))
        --end;
    bool negative = false;
    if (begin < end && (text[begin] == '+' || text[begin] == '-')) {
        negative = text[begin] == '-';
        ++begin;
    }
    if (begin == end)
        return std::nullopt;
    std::int64_t magnitude = 0;
    for (std::size_t i = begin; i < end; ++i) {
        char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            return std::nullopt;
    }
    std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> ScalarInteger(const Scalar& value) {
    constexpr std::int64_t Min = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t Max = std::numeric_limits<std::int32_t>::max();
    switch (value.Kind) {
    case Scalar::Type::Integer:
        if (value.Integer >= Min && value.Integer <= Max)
            return static_cast<std::int32_t>(value.Integer);
        return std::nullopt;
    case Scalar::Type::Unsigned:
        if (value.Unsigned <= static_cast<std::uint64_t>(Max))
            return static_cast<std::int32_t>(value.Unsigned);
        return std::nullopt;
    case Scalar::Type::String:
        return ParsePlainInteger(*value.Token);
    default:
        return std::nullopt;
    }
}

std::string Describe(const Scalar& value) {
    switch (value.Kind) {
    case Scalar::Type::Null:
        return "null";
    case Scalar::Type::Boolean:
        return value.Boolean ? "true" : "false";
    case Scalar::Type::Integer:
        return "the number " + DecimalText(value.Integer);
    case Scalar::Type::Unsigned:
        return "the number " + DecimalText(value.Unsigned);
    case Scalar::Type::Float:
        return "the number " + *value.Token;
    case Scalar::Type::String: {
        constexpr std::size_t Shown = 40;
        const std::string& text = *value.Token;
        return "the string \"" + text.substr(0, Shown) + (text.size() > Shown ? "...\"" : "\"");
    }
    }
    return {};
}

} // namespace Pellumar::Models::Json
