#include "platform/uri/Uri.h"

#include <QString>
#include <QStringDecoder>
#include <QUrl>

namespace platform::uri {

namespace {

[[noreturn]] void Fail(std::string_view text, std::string_view why) {
    std::string message = "Invalid URI: ";
    message += why;
    message += " (\"";
    message += text;
    message += "\")";
    throw UriFormatException(message);
}

int DefaultPort(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws")
        return 80;
    if (scheme == "https" || scheme == "wss")
        return 443;
    if (scheme == "ftp")
        return 21;
    return -1;
}

// The components of a reference as RFC 3986 appendix B splits it. Only applied to text that QUrl has
// already accepted in strict mode, where the first "?" starts the query and the first "#" ends it.
struct RawParts {
    std::string_view Path;
    std::string_view Query; // with its "?", or empty
};

RawParts SplitRaw(std::string_view text) {
    std::string_view rest = text.substr(0, text.find('#'));
    std::size_t colon = rest.find(':');
    rest.remove_prefix(colon + 1);
    if (rest.starts_with("//")) {
        std::size_t authorityEnd = rest.find_first_of("/?", 2);
        rest.remove_prefix(authorityEnd == std::string_view::npos ? rest.size() : authorityEnd);
    }
    std::size_t question = rest.find('?');
    if (question == std::string_view::npos)
        return {rest, {}};
    return {rest.substr(0, question), rest.substr(question)};
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// After the authority (in the path, query or fragment) some characters that RFC 3986 leaves out of an
// address are taken as the data they are and escaped on the wire, as browsers and the platform's own
// address type do: a site's picture path may hold a blank or braces, a stream's signature a "|", and a
// "%" that starts no escape is a percent sign (%25). Anywhere before (scheme, host) they still make the
// text no address; control characters and bytes that are not UTF-8 make it no address anywhere.
std::string EscapeDataAfterAuthority(std::string_view text) {
    std::size_t start = 0;
    std::size_t colon = text.find(':');
    if (colon != std::string_view::npos) {
        start = colon + 1;
        if (text.substr(start).starts_with("//")) {
            std::size_t end = text.find_first_of("/?#", start + 2);
            start = end == std::string_view::npos ? text.size() : end;
        }
    }
    constexpr std::string_view Escaped = " \"<>^`{|}";
    constexpr char HexDigits[] = "0123456789ABCDEF";
    std::string result(text.substr(0, start));
    for (std::size_t i = start; i < text.size(); ++i) {
        char c = text[i];
        bool lonePercent =
            c == '%' && !(i + 2 < text.size() && IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2]));
        if (lonePercent || Escaped.find(c) != std::string_view::npos) {
            auto byte = static_cast<unsigned char>(c);
            result += '%';
            result += HexDigits[byte >> 4];
            result += HexDigits[byte & 0x0F];
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace

Uri::Uri(std::string_view text) : _originalString(text) {
    // QUrl would quietly turn malformed UTF-8 into replacement characters, which is not the address given.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    std::string wire = EscapeDataAfterAuthority(text);
    QString decoded = decoder.decode(QByteArrayView(wire.data(), static_cast<qsizetype>(wire.size())));
    if (decoder.hasError())
        Fail(text, "the text is not valid UTF-8");

    QUrl url(decoded, QUrl::StrictMode);
    if (!url.isValid())
        Fail(text, url.errorString().toStdString());
    if (url.isRelative())
        Fail(text, "the address is relative");

    _scheme = url.scheme().toStdString();
    bool isHttp = _scheme == "http" || _scheme == "https";
    // An http address names a server; one without a host cannot be requested (RFC 9110, 4.2.1).
    if (isHttp && url.host().isEmpty())
        Fail(text, "the address has no host");
    if (url.path().isEmpty() && url.authority().isEmpty())
        Fail(text, "the address has neither an authority nor a path");

    _host = url.host(QUrl::FullyEncoded).toStdString();
    if (_host.find(':') != std::string::npos)
        _host = "[" + _host + "]";
    _port = url.port(DefaultPort(_scheme));

    RawParts raw = SplitRaw(text);
    _path = raw.Path;
    _query = raw.Query;

    if (isHttp && url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    _absoluteUri = url.toEncoded(QUrl::FullyEncoded).toStdString();
}

} // namespace platform::uri
