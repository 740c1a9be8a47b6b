/*
 * Turns a Range header and a resource size into one span of bytes. The text is trimmed, checked
 * for its unit and for a single range, then read as first-last, first- or -count. Malformed text
 * or a list of ranges gives a default request, a well-formed range that selects no bytes is
 * Unsatisfiable, and Partial carries inclusive offsets within the resource.
 */
#include "ByteRange.h"

#include <charconv>
#include <cstdint>
#include <optional>

namespace Pellumar::SampleSite {
namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Empty, partly numeric or overflowing text gives nullopt.
std::optional<std::uint64_t> Number(std::string_view digits) {
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

// Only text is lowered, so prefix must already be in lower case.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

} // namespace

ByteRangeRequest ParseByteRange(std::string_view header, std::uint64_t size) {
    using Kind = ByteRangeRequest::Kind;
    header = Trim(header);
    constexpr std::string_view Unit = "bytes=";
    if (!StartsWithIgnoringCase(header, Unit))
        return {};
    const std::string_view spec = Trim(header.substr(Unit.size()));
    if (spec.find(',') != std::string_view::npos)
        return {};
    const auto dash = spec.find('-');
    if (dash == std::string_view::npos)
        return {};
    // from_chars would take a sign; ranges have none.
    if (spec.find_first_not_of("0123456789-") != std::string_view::npos ||
        spec.find('-', dash + 1) != spec.npos)
        return {};
    const std::string_view firstText = spec.substr(0, dash);
    const std::string_view lastText = spec.substr(dash + 1);
    // Only digits remain, so a number that does not parse is one too large for 64 bits.
    constexpr std::uint64_t Huge = UINT64_MAX;

    if (firstText.empty()) {
        // "-n": the last n bytes.
        if (lastText.empty())
            return {};
        const std::uint64_t count = Number(lastText).value_or(Huge);
        if (count == 0 || size == 0)
            return {Kind::Unsatisfiable};
        // With size 1000, "-300" gives 700 to 999, and "-2000" gives the whole 0 to 999.
        return {Kind::Partial, count < size ? size - count : 0, size - 1};
    }
    const std::uint64_t first = Number(firstText).value_or(Huge);
    const std::uint64_t last = lastText.empty() ? Huge : Number(lastText).value_or(Huge);
    // Tested before the size, so "9-3" gives the default request even for a 5-byte resource.
    if (last < first)
        return {};
    // Also catches size 0, so size - 1 below cannot wrap.
    if (first >= size)
        return {Kind::Unsatisfiable};
    // With size 1000, "500-" and "500-4999" both end at 999.
    return {Kind::Partial, first, last >= size ? size - 1 : last};
}

} // namespace Pellumar::SampleSite
