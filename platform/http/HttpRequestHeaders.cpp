/*
 * Keeps the headers as an ordered list with one entry per name, each holding its values. Add
 * validates the name, then the value, and stores the trimmed value; ToLines later joins the values
 * of an entry into one line. Validation rests on small readers that advance a shared position
 * through the text. A reader that returns false may already have moved the position, so its
 * callers give up at the first false.
 */
#include "platform/http/HttpRequestHeaders.h"

#include <algorithm>
#include <stdexcept>

namespace platform::http {
namespace {

// Written as ASCII ranges so that the locale has no say; bytes from 0x80 up are refused.
bool IsTokenChar(unsigned char c) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
        return true;
    }
    switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '`':
    case '|':
    case '~':
        return true;
    default:
        return false;
    }
}

bool IsWhiteSpace(unsigned char c) {
    return c == ' ' || c == '\t';
}

// Every control character but the tab, which HTTP counts as white space.
bool IsForbiddenControl(unsigned char c) {
    return (c < 0x20 && c != '\t') || c == 0x7f;
}

// Folds ASCII letters only. The lengths must match too, so "Accept" does not equal
// "Accept-Language".
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        auto lower = [](unsigned char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
        };
        return lower(x) == lower(y);
    });
}

// The result is a view into the caller's text and lives no longer than that text. Text of blanks
// alone becomes empty.
std::string_view TrimWhiteSpace(std::string_view text) {
    while (!text.empty() && IsWhiteSpace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsWhiteSpace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

// Reads a token at position; returns false when none starts there.
bool ReadToken(std::string_view text, std::size_t& position) {
    std::size_t start = position;
    while (position < text.size() && IsTokenChar(static_cast<unsigned char>(text[position]))) {
        ++position;
    }
    return position > start;
}

// product = token ["/" token]
bool ReadProduct(std::string_view text, std::size_t& position) {
    if (!ReadToken(text, position)) {
        return false;
    }
    if (position < text.size() && text[position] == '/') {
        // Once the slash is read a version has to follow: "app" passes, "app/" does not.
        ++position;
        return ReadToken(text, position);
    }
    return true;
}

// comment = "(" *( ctext / quoted-pair / comment ) ")", nested comments included.
bool ReadComment(std::string_view text, std::size_t& position) {
    if (position >= text.size() || text[position] != '(') {
        return false;
    }
    ++position;
    // Counts the open parentheses: "(a(b)c)" goes 1, 2, 1, 0, and the comment ends only at the
    // last one.
    int depth = 1;
    while (position < text.size()) {
        auto c = static_cast<unsigned char>(text[position]);
        if (IsForbiddenControl(c)) {
            return false;
        }
        // A backslash takes the next character with it, so an escaped parenthesis does not change
        // the depth. A backslash at the very end has nothing to escape and fails.
        if (c == '\\') {
            if (position + 1 >= text.size() ||
                IsForbiddenControl(static_cast<unsigned char>(text[position + 1]))) {
                return false;
            }
            position += 2;
            continue;
        }
        ++position;
        if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            return true;
        }
    }
    // The text ran out with a parenthesis still open.
    return false;
}

// User-Agent = product *( RWS ( product / comment ) )
bool IsValidUserAgent(std::string_view value) {
    std::size_t position = 0;
    if (!ReadProduct(value, position)) {
        return false;
    }
    // For "app/1.0 (x)" the product ends at position 7, the blank moves it to 8 and the comment
    // ends at 11, the length of the text.
    while (position < value.size()) {
        std::size_t spaceStart = position;
        while (position < value.size() && IsWhiteSpace(static_cast<unsigned char>(value[position]))) {
            ++position;
        }
        // Parts need white space between them, so "app(x)" fails, and white space needs a part
        // after it.
        if (position == spaceStart || position == value.size()) {
            return false;
        }
        if (value[position] == '(') {
            if (!ReadComment(value, position)) {
                return false;
            }
        } else if (!ReadProduct(value, position)) {
            return false;
        }
    }
    return true;
}

bool IsUserAgent(std::string_view name) {
    return EqualsIgnoringCase(name, "User-Agent");
}

} // namespace

// The token has to reach the end of the name, so "My Header" fails at the blank. An empty name
// fails as well, because ReadToken wants at least one character.
bool IsValidHeaderName(std::string_view name) {
    std::size_t position = 0;
    return ReadToken(name, position) && position == name.size();
}

bool IsValidHeaderValue(std::string_view name, std::string_view value) {
    // Trimming removes spaces and tabs only. A CR or LF at either end therefore stays and is
    // refused by the check below instead of being quietly dropped.
    value = TrimWhiteSpace(value);
    if (std::any_of(value.begin(), value.end(),
                    [](char c) { return IsForbiddenControl(static_cast<unsigned char>(c)); })) {
        return false;
    }
    if (IsUserAgent(name)) {
        return IsValidUserAgent(value);
    }
    return true;
}

// Both checks come before any change, so a throw leaves the headers as they were.
void HttpRequestHeaders::Add(std::string_view name, std::string_view value) {
    if (!IsValidHeaderName(name)) {
        throw std::invalid_argument("The header name '" + std::string(name) + "' is not a valid HTTP token.");
    }
    if (!IsValidHeaderValue(name, value)) {
        throw std::invalid_argument("The format of value for the header '" + std::string(name) +
                                    "' is invalid.");
    }
    std::string kept(TrimWhiteSpace(value));
    auto found = std::find_if(_headers.begin(), _headers.end(),
                              [&](const Header& header) { return EqualsIgnoringCase(header.Name, name); });
    // A known name gets one more value and keeps its first spelling and place: "accept" added
    // after "Accept" goes under "Accept". This is what holds the list to one entry per name.
    if (found == _headers.end()) {
        _headers.push_back(Header{std::string(name), {std::move(kept)}});
    } else {
        found->Values.push_back(std::move(kept));
    }
}

bool HttpRequestHeaders::Contains(std::string_view name) const {
    return GetValues(name).has_value();
}

// Returns a copy, so the caller may change it without touching what is sent.
std::optional<std::vector<std::string>> HttpRequestHeaders::GetValues(std::string_view name) const {
    auto found = std::find_if(_headers.begin(), _headers.end(),
                              [&](const Header& header) { return EqualsIgnoringCase(header.Name, name); });
    if (found == _headers.end()) {
        return std::nullopt;
    }
    return found->Values;
}

// Drops the name with all its values; adding it again later puts it at the end of the order.
bool HttpRequestHeaders::Remove(std::string_view name) {
    auto found = std::find_if(_headers.begin(), _headers.end(),
                              [&](const Header& header) { return EqualsIgnoringCase(header.Name, name); });
    if (found == _headers.end()) {
        return false;
    }
    _headers.erase(found);
    return true;
}

void HttpRequestHeaders::Clear() {
    _headers.clear();
}

std::vector<std::string> HttpRequestHeaders::ToLines() const {
    std::vector<std::string> lines;
    lines.reserve(_headers.size());
    for (const Header& header : _headers) {
        // Product tokens and comments of User-Agent are a list separated by white space; other
        // headers list their values with commas.
        std::string_view separator = IsUserAgent(header.Name) ? " " : ", ";
        // Values "a" and "b" of Accept give "Accept: a, b"; "app/1.0" and "(x)" of User-Agent give
        // "User-Agent: app/1.0 (x)".
        std::string line = header.Name + ":";
        for (std::size_t i = 0; i < header.Values.size(); ++i) {
            line += i == 0 ? " " : separator;
            line += header.Values[i];
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace platform::http
