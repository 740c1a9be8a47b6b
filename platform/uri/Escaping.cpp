/*
 * Converts between raw bytes and percent escapes one byte at a time, so neither direction checks
 * that the text is valid UTF-8.
 */
#include "platform/uri/Uri.h"

namespace platform::uri {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::string EscapeDataString(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char ch : text) {
        // Where char is signed, byte 0xC3 would be negative and index outside HexDigits; as
        // unsigned it gives 12 and 3, hence "%C3".
        auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            escaped += ch;
        } else {
            escaped += '%';
            escaped += HexDigits[c >> 4];
            escaped += HexDigits[c & 0x0F];
        }
    }
    return escaped;
}

std::string UnescapeDataString(std::string_view text) {
    std::string unescaped;
    unescaped.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The length test comes before either digit is read, so a trailing "%4" is copied as it
        // stands.
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            unescaped += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            // Skipping both digits keeps decoding to one pass: "%2541" becomes "%41", not "A".
            i += 2;
        } else {
            unescaped += text[i];
        }
    }
    return unescaped;
}

} // namespace platform::uri
