/*
 * Checks percent-encoding and its inverse on raw bytes. One table of inputs and expected outputs
 * drives the escaping test and a second one the unescaping test, and a last test runs the two
 * functions one after the other over each possible byte value. Bytes need not form valid UTF-8 to
 * pass either way.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/uri/Uri.h"

namespace Pellumar::Tests {

using namespace std::string_literals;
using platform::uri::EscapeDataString;
using platform::uri::UnescapeDataString;

namespace {

struct EscapeCase {
    const char* Name;
    // A std::string and not a C string, because some cases hold NUL bytes: "a\0b"s keeps its three
    // bytes, where a const char* would end after the a.
    std::string Text;
    std::string Escaped;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const EscapeCase& c, std::ostream* os) {
    *os << c.Name;
}

class EscapeDataStringTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeDataStringTest, EncodesEveryByteButTheUnreserved) {
    EXPECT_EQ(EscapeDataString(GetParam().Text), GetParam().Escaped);
}

// A byte outside letters, digits and -._~ becomes % and two upper-case hex digits, so é, the bytes
// C3 A9, gives %C3%A9. The closing lambda makes Name part of the test's name, so it has to be
// unique in the table and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeDataStringTest,
    testing::Values(EscapeCase{"Empty", "", ""}, EscapeCase{"UnreservedKept", "AZaz09-._~", "AZaz09-._~"},
                    EscapeCase{"SpaceIsPercent20NotPlus", "a b", "a%20b"},
                    EscapeCase{"SpacesAtBothEnds", " x ", "%20x%20"},
                    EscapeCase{"ReservedAllEncoded", "&=?#+/%", "%26%3D%3F%23%2B%2F%25"},
                    EscapeCase{"OtherDelimiters", ":@!$'()*,;[]", "%3A%40%21%24%27%28%29%2A%2C%3B%5B%5D"},
                    EscapeCase{"Utf8BytesOneByOne", "é", "%C3%A9"},
                    EscapeCase{"FourByteCharacter", "\xF0\x9F\x8E\xAC", "%F0%9F%8E%AC"},
                    EscapeCase{"EmbeddedNul", "a\0b"s, "a%00b"},
                    EscapeCase{"ControlAndHighBytes", "\x01\x7F\xFF", "%01%7F%FF"}),
    [](const auto& info) { return info.param.Name; });

struct UnescapeCase {
    const char* Name;
    std::string Text;
    std::string Unescaped;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const UnescapeCase& c, std::ostream* os) {
    *os << c.Name;
}

class UnescapeDataStringTest : public testing::TestWithParam<UnescapeCase> {};

TEST_P(UnescapeDataStringTest, DecodesEscapesAndKeepsTheRest) {
    EXPECT_EQ(UnescapeDataString(GetParam().Text), GetParam().Unescaped);
}

// A % without two hex digits after it is copied as it is, and decoding goes on at the next
// character: in %%41 the first % stays and %41 gives A. Output is not scanned again, so %2541 ends
// as %41.
INSTANTIATE_TEST_SUITE_P(Cases, UnescapeDataStringTest,
                         testing::Values(UnescapeCase{"Empty", "", ""}, UnescapeCase{"Space", "a%20b", "a b"},
                                         UnescapeCase{"PlusStaysPlus", "a+b", "a+b"},
                                         UnescapeCase{"EscapedPlus", "%2B", "+"},
                                         UnescapeCase{"EscapedSlash", "a%2Fb", "a/b"},
                                         UnescapeCase{"LowerCaseHex", "%2f%c3%a9", "/é"},
                                         UnescapeCase{"Utf8RunBecomesCharacter", "%C3%A9", "é"},
                                         UnescapeCase{"ReservedCharacters", "%26%3D%3F%23%25", "&=?#%"},
                                         UnescapeCase{"EscapedNul", "a%00b", "a\0b"s},
                                         UnescapeCase{"EmbeddedNulKept", "a\0%41"s, "a\0A"s},
                                         UnescapeCase{"LonePercent", "%", "%"},
                                         UnescapeCase{"PercentAtEnd", "ab%", "ab%"},
                                         UnescapeCase{"OneHexDigitAtEnd", "ab%4", "ab%4"},
                                         UnescapeCase{"NonHexDigits", "%ZZ%G1%1G", "%ZZ%G1%1G"},
                                         UnescapeCase{"PercentBeforeEscape", "%%41", "%A"},
                                         UnescapeCase{"DecodedOnlyOnce", "%2541", "%41"},
                                         UnescapeCase{"InvalidUtf8ByteStillDecoded", "%FF", "\xFF"}),
                         [](const auto& info) { return info.param.Name; });

TEST(EscapingTest, UnescapeReversesEscapeForEveryByte) {
    std::string all;
    // The counter is an int because an eight-bit char could not reach 256 and the loop would not
    // end.
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    // 66 of the 256 bytes are unreserved and stay single, the other 190 take three characters
    // each. The % byte is escaped too, as %25, so the decoder cannot take it for the start of an
    // escape.
    EXPECT_EQ(UnescapeDataString(EscapeDataString(all)), all);
}

} // namespace

} // namespace Pellumar::Tests
