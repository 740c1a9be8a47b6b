/*
 * Two scans over raw JSON text, each giving back a mended copy, or nothing when the text can stay
 * as it is, so that a sound text costs no allocation. The byte scan runs first and builds its copy
 * from the good stretches between replacements. The escape scan then reads that copy, or the input
 * if there was none, and looks only at what follows a backslash.
 */
#include "models/json/TextRepairs.h"

namespace Pellumar::Models::Json {

namespace {

// The length of the well-formed UTF-8 sequence at the start of text (Unicode, table 3-7), or, when
// there is none, of its maximal ill-formed subpart: the bytes that one replacement character stands for.
std::size_t Utf8SequenceLength(std::string_view text, bool& wellFormed) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    wellFormed = true;
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    // C0 and C1 could only begin overlong forms of ASCII, so they fall to the last branch together
    // with stray continuation bytes and F5 to FF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; // nothing past U+10FFFF
    } else {
        wellFormed = false;
        return 1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        unsigned char min = i == 1 ? low : 0x80, max = i == 1 ? high : 0xBF;
        // A sequence cut off by the end of the text is ill-formed too. The byte that breaks the
        // sequence is not counted, so the caller reads it again as a possible lead: E2 82 41 gives
        // 2 and the letter A survives, while ED A0 80 gives 1 and ends as three replacements.
        if (i >= text.size() || byte(i) < min || byte(i) > max) {
            wellFormed = false;
            return i;
        }
    }
    return length;
}

} // namespace

std::optional<std::string> ReplaceInvalidUtf8(std::string_view text) {
    std::optional<std::string> repaired;
    std::size_t copied = 0; // text before this is in repaired already
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        bool wellFormed;
        std::size_t length = Utf8SequenceLength(text.substr(i), wellFormed);
        if (!wellFormed) {
            if (!repaired) {
                repaired.emplace();
                repaired->reserve(text.size() + 16);
            }
            // The good bytes since the last replacement go in first; between two adjacent bad
            // sequences this stretch is empty.
            repaired->append(text.substr(copied, i - copied));
            repaired->append("\xEF\xBF\xBD");
            copied = i + length;
        }
        i += length;
    }
    if (repaired)
        repaired->append(text.substr(copied));
    return repaired;
}

std::optional<std::string> ReplaceLoneSurrogateEscapes(std::string_view text) {
    auto codeUnitAt = [&text](std::size_t at) -> int { // of "\uXXXX" at `at`, or -1
        // The length test comes before any indexing, so the caller may ask about a position past
        // the end.
        if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') {
            return -1;
        }
        int value = 0;
        for (std::size_t i = at + 2; i < at + 6; ++i) {
            char c = text[i];
            int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
            if (digit < 0) {
                return -1;
            }
            value = value * 16 + digit;
        }
        return value;
    };
    std::optional<std::string> repaired;
    for (std::size_t i = text.find('\\'); i != std::string_view::npos; i = text.find('\\', i)) {
        int unit = codeUnitAt(i);
        if (unit < 0) {
            i += 2; // another escape, or one the parser rejects by itself
            continue;
        }
        bool high = unit >= 0xD800 && unit <= 0xDBFF;
        bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high) {
            int next = codeUnitAt(i + 6);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                i += 12;
                continue;
            }
        }
        if (high || low) {
            if (!repaired) {
                repaired.emplace(text);
            }
            // Six characters replace six, so offsets found in text stay right in the copy.
            repaired->replace(i, 6, "\\ufffd");
        }
        i += 6;
    }
    return repaired;
}

std::optional<std::string> MendText(std::string_view text) {
    std::optional<std::string> repaired = ReplaceInvalidUtf8(text);
    std::optional<std::string> paired = ReplaceLoneSurrogateEscapes(repaired ? *repaired : text);
    // The second result was built from the first, so it holds both repairs.
    return paired ? std::move(paired) : std::move(repaired);
}

} // namespace Pellumar::Models::Json
