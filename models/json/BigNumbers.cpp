/*
 * Finds JSON numbers too large for a double and puts them in quotes, so that a text whose reading
 * stopped on one can be read again with the number as a string. QuoteOverflowingNumbers walks the
 * text once, measures each number with JsonNumberLength and asks OverflowsDouble about it.
 * Everything else is copied unchanged.
 */
#include "models/json/BigNumbers.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <system_error>

namespace Pellumar::Models::Json {

// Gives the length of the JSON number at the start of the text, or 0 when there is none. A
// fraction or exponent counts only with a digit in it, so "1.x" and "1e+" both give 1; "012" gives
// 1 too, because a leading zero stands alone.
std::size_t JsonNumberLength(std::string_view text) {
    auto digit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-')
        ++i;
    if (!digit(i))
        return 0;
    if (text[i] == '0') {
        ++i;
    } else {
        while (digit(i))
            ++i;
    }
    if (i < text.size() && text[i] == '.' && digit(i + 1)) {
        ++i;
        while (digit(i))
            ++i;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (digit(j)) {
            while (digit(j))
                ++j;
            i = j;
        }
    }
    return i;
}

bool OverflowsDouble(std::string_view token) {
    double ignored;
    auto result = std::from_chars(token.data(), token.data() + token.size(), ignored);
    if (result.ec != std::errc::result_out_of_range)
        return false;
    // Out of range one way or the other; the decimal exponent of the leading digit tells which.
    auto digit = [&](std::size_t i) { return i < token.size() && token[i] >= '0' && token[i] <= '9'; };
    std::size_t i = token[0] == '-' ? 1 : 0;
    while (digit(i) && token[i] == '0')
        ++i;
    // Decimal exponent of the first non-zero digit: "0.001e400" goes from -1 to -3 over the zeros
    // and then to 397, an overflow, while "1e-400" ends at -400, an underflow.
    std::int64_t magnitude = -1;
    while (digit(i)) {
        ++magnitude;
        ++i;
    }
    if (magnitude < 0 && i < token.size() && token[i] == '.') {
        for (++i; digit(i) && token[i] == '0'; ++i)
            --magnitude;
    }
    while (i < token.size() && token[i] != 'e' && token[i] != 'E')
        ++i;
    if (i < token.size()) {
        ++i;
        bool negative = false;
        if (i < token.size() && (token[i] == '+' || token[i] == '-'))
            negative = token[i++] == '-';
        std::int64_t exponent = 0;
        // The cap keeps a very long exponent from overflowing the integer.
        for (; digit(i); ++i)
            exponent = std::min<std::int64_t>(exponent * 10 + (token[i] - '0'), 1'000'000'000);
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude > 0;
}

std::string QuoteOverflowingNumbers(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 64);
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '"') {
            std::size_t end = i + 1;
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string. This can step past the end of an unclosed string; the min below brings it
            // back.
            while (end < text.size() && text[end] != '"')
                end += text[end] == '\\' ? 2 : 1;
            end = std::min(end + 1, text.size());
            quoted.append(text.substr(i, end - i));
            i = end;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            // A "-" without digits has length 0; taking at least 1 keeps the loop moving.
            std::size_t length = std::max<std::size_t>(JsonNumberLength(text.substr(i)), 1);
            std::string_view token = text.substr(i, length);
            // A number that runs to the end of the text may have been cut off; it stays as it is, so
            // the reading meets it again and leaves the member at its default.
            if (i + length < text.size() && OverflowsDouble(token)) {
                // For example, {"a":1e999,"b":2} becomes {"a":"1e999","b":2}.
                quoted += '"';
                quoted.append(token);
                quoted += '"';
            } else {
                quoted.append(token);
            }
            i += length;
        } else {
            quoted += c;
            ++i;
        }
    }
    return quoted;
}

} // namespace Pellumar::Models::Json
