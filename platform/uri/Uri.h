#pragma once
// Absolute addresses and RFC 3986 percent-encoding of data strings, as the pages and the HTTP client
// need them: an address is checked once when it is made, and its parts are read from then on.

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::uri {

// The text given to Uri is not a valid absolute address.
class UriFormatException : public std::invalid_argument {
public:
    using invalid_argument::invalid_argument;
};

class Uri {
public:
    // An absolute address: a scheme followed by an authority and/or a path. Throws UriFormatException
    // for a relative reference and for text that is not a valid address (control characters, bytes that
    // are not UTF-8, an unparsable authority or one holding blanks, an http or https address without a
    // host). After the authority, blanks, the characters " < > \ ^ ` { | } and a "%" that starts no
    // escape are taken as data: kept in the parts, percent-encoded on the wire.
    explicit Uri(std::string_view text);

    // The text exactly as it was given.
    const std::string& OriginalString() const { return _originalString; }
    // The canonical form sent on the wire: scheme and host in lower case, non-ASCII characters and the
    // data characters above percent-encoded (host in its IDNA form), "/" as the path of an http(s) address
    // that has none.
    const std::string& AbsoluteUri() const { return _absoluteUri; }

    const std::string& Scheme() const { return _scheme; }
    // Lower case; an IPv6 address keeps its brackets so that "host:port" stays unambiguous.
    const std::string& Host() const { return _host; }
    // The explicit port, else the scheme's default; -1 when neither is known.
    int Port() const { return _port; }
    // The path exactly as it stands in the address.
    const std::string& Path() const { return _path; }
    // "?" and the query exactly as they stand in the address (escapes untouched), or "" without one.
    // The fragment is never part of it.
    const std::string& Query() const { return _query; }

private:
    std::string _originalString;
    std::string _absoluteUri;
    std::string _scheme;
    std::string _host;
    int _port = -1;
    std::string _path;
    std::string _query;
};

// Every byte other than A-Z a-z 0-9 - . _ ~ becomes %XX with upper-case hex digits; the bytes of a
// UTF-8 sequence are written one by one, so "é" becomes "%C3%A9" and a space "%20".
std::string EscapeDataString(std::string_view text);

// Each %XX becomes the byte it names (runs of escapes thereby become UTF-8 characters); "+" stays "+";
// a "%" not followed by two hex digits is kept as it stands. Never fails.
std::string UnescapeDataString(std::string_view text);

} // namespace platform::uri
