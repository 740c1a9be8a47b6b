#pragma once
// The request headers a client sends with every request. Each value is checked against its
// header's rules when it is added, so nothing put in here can split or smuggle a header line.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::http {

class HttpRequestHeaders {
public:
    // Appends a value to the header of that name (names compare without regard to case).
    // Throws std::invalid_argument when the name is not an HTTP token or the value breaks the
    // header's rules: any control character other than a tab, CR and LF included; for
    // "User-Agent", anything but product tokens ("name" or "name/version") and comments ("(...)")
    // separated by white space, a product first. White space around the value is not kept.
    void Add(std::string_view name, std::string_view value);

    bool Contains(std::string_view name) const;
    // The values added under that name, in the order they were added; nullopt when there are none.
    std::optional<std::vector<std::string>> GetValues(std::string_view name) const;
    bool Remove(std::string_view name);
    void Clear();

    // The header lines to send, "Name: value", one per header, in the order the names were first
    // added; several values of one header are joined as that header's syntax wants them.
    std::vector<std::string> ToLines() const;

private:
    struct Header {
        std::string Name;
        std::vector<std::string> Values;
    };
    std::vector<Header> _headers;
};

// The checks Add applies, for callers that want to test a value without adding it.
bool IsValidHeaderName(std::string_view name);
bool IsValidHeaderValue(std::string_view name, std::string_view value);

} // namespace platform::http
