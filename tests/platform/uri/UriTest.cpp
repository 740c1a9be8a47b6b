/*
 * Checks how an absolute address is parsed, through two tables and one separate test. Each row of
 * the first table gives a text, the parts expected from it and the normalised form expected from
 * AbsoluteUri, so a row shows what stays as written and what changes on the wire. The second table
 * lists texts for which the constructor has to throw UriFormatException. The last test looks at
 * the message of that exception.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/uri/Uri.h"

namespace Pellumar::Tests {

using platform::uri::Uri;
using platform::uri::UriFormatException;

namespace {

struct UriCase {
    const char* Name;
    const char* Text;
    // The wire form: scheme and host in lower case, an international host in its xn-- form, an
    // empty path after a host turned into a slash, and characters an address may not hold
    // percent-encoded. Escapes of unreserved characters are undone here, so %5F becomes _ and %41
    // becomes A, while %2F and %2B stay.
    const char* AbsoluteUri;
    const char* Scheme;
    const char* Host;
    // The port written in the address, else the default of the scheme, 443 for https and 80 for
    // http. It is -1 where neither exists, as for ms-appx and mailto.
    int Port;
    const char* Path;
    // Starts with its question mark, which tells a missing query, the empty string, from an empty
    // one, "?". It stops before the fragment, and a question mark inside a fragment starts no
    // query, so /a#x?y has none.
    const char* Query;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const UriCase& c, std::ostream* os) {
    *os << c.Name;
}

class UriPartsTest : public testing::TestWithParam<UriCase> {};

TEST_P(UriPartsTest, SplitsTheAddress) {
    const UriCase& c = GetParam();
    // One object answers for all the parts, and EXPECT rather than ASSERT lets a failing row
    // report each part that is wrong.
    Uri uri(c.Text);
    EXPECT_EQ(uri.OriginalString(), c.Text);
    EXPECT_EQ(uri.AbsoluteUri(), c.AbsoluteUri);
    EXPECT_EQ(uri.Scheme(), c.Scheme);
    EXPECT_EQ(uri.Host(), c.Host);
    EXPECT_EQ(uri.Port(), c.Port);
    EXPECT_EQ(uri.Path(), c.Path);
    EXPECT_EQ(uri.Query(), c.Query);
}

// A % that starts no escape is itself encoded as %25 on the wire. For /a%%41 the first % has no
// two hex digits after it and becomes %25, then %41 is a real escape of an unreserved character
// and becomes A, giving /a%25A, while Path still returns /a%%41. In the same way ?q=%4 goes out as
// ?q=%254.
INSTANTIATE_TEST_SUITE_P(
    Cases, UriPartsTest,
    testing::Values(
        UriCase{"QueryWithItsQuestionMark", "https://site.test/pellumar.php?group_id=1&video_id=2",
                "https://site.test/pellumar.php?group_id=1&video_id=2", "https", "site.test", 443,
                "/pellumar.php", "?group_id=1&video_id=2"},
        UriCase{"NoQuery", "https://site.test/a/b", "https://site.test/a/b", "https", "site.test", 443,
                "/a/b", ""},
        UriCase{"EmptyQuery", "https://site.test/a?", "https://site.test/a?", "https", "site.test", 443, "/a",
                "?"},
        UriCase{"FragmentNotInQuery", "https://site.test/a?x=1#part", "https://site.test/a?x=1#part", "https",
                "site.test", 443, "/a", "?x=1"},
        UriCase{"FragmentWithoutQuery", "https://site.test/a#x?y", "https://site.test/a#x?y", "https",
                "site.test", 443, "/a", ""},
        UriCase{"DoubleQuestionMarkKeptInQuery", "https://site.test/a??group_id=1",
                "https://site.test/a??group_id=1", "https", "site.test", 443, "/a", "??group_id=1"},
        // The query keeps its escapes as written, even those of unreserved characters: a key spelled
        // with an escape must not turn into another key.
        UriCase{"EscapesInQueryUntouched", "https://site.test/a?group%5Fid=%2F%2B+%41",
                "https://site.test/a?group_id=%2F%2B+A", "https", "site.test", 443, "/a",
                "?group%5Fid=%2F%2B+%41"},
        UriCase{"ExplicitPort", "https://localhost:47443/proxy.php?q=1",
                "https://localhost:47443/proxy.php?q=1", "https", "localhost", 47443, "/proxy.php", "?q=1"},
        UriCase{"HttpDefaultPort", "http://site.test/", "http://site.test/", "http", "site.test", 80, "/",
                ""},
        UriCase{"SchemeAndHostLowerCased", "HTTPS://Site.TEST/Path", "https://site.test/Path", "https",
                "site.test", 443, "/Path", ""},
        UriCase{"EmptyPathBecomesSlashOnTheWire", "https://site.test", "https://site.test/", "https",
                "site.test", 443, "", ""},
        UriCase{"EmptyPathBeforeQuery", "https://site.test?a=1", "https://site.test/?a=1", "https",
                "site.test", 443, "", "?a=1"},
        UriCase{"NonAsciiEncodedOnTheWire", "https://site.test/é?q=é", "https://site.test/%C3%A9?q=%C3%A9",
                "https", "site.test", 443, "/é", "?q=é"},
        UriCase{"InternationalHostInIdnaForm", "https://café.test/", "https://xn--caf-dma.test/", "https",
                "xn--caf-dma.test", 443, "/", ""},
        UriCase{"Ipv6HostKeepsBrackets", "https://[::1]:8443/x", "https://[::1]:8443/x", "https", "[::1]",
                8443, "/x", ""},
        UriCase{"UserInfoNotInHost", "https://user:pw@site.test/x", "https://user:pw@site.test/x", "https",
                "site.test", 443, "/x", ""},
        // Blanks after the host are data: kept as written in the parts, escaped on the wire.
        UriCase{"BlanksInPathAndQuery", "https://site.test/a b?q=a b", "https://site.test/a%20b?q=a%20b",
                "https", "site.test", 443, "/a b", "?q=a b"},
        UriCase{"TrailingBlanks", "https://site.test/   ", "https://site.test/%20%20%20", "https",
                "site.test", 443, "/   ", ""},
        // So are the other characters that an address leaves out, and a "%" that starts no escape.
        UriCase{"BarInQuery", "https://site.test/pellumar.php?group_id=1&video_id=2&sig=a|b",
                "https://site.test/pellumar.php?group_id=1&video_id=2&sig=a%7Cb", "https", "site.test", 443,
                "/pellumar.php", "?group_id=1&video_id=2&sig=a|b"},
        UriCase{"BracesInPath", "https://site.test/posters/{1}.jpg", "https://site.test/posters/%7B1%7D.jpg",
                "https", "site.test", 443, "/posters/{1}.jpg", ""},
        UriCase{"LonePercentInPath", "https://site.test/posters/a%zz.jpg",
                "https://site.test/posters/a%25zz.jpg", "https", "site.test", 443, "/posters/a%zz.jpg", ""},
        UriCase{"PercentAtTheEnd", "https://site.test/a?q=%", "https://site.test/a?q=%25", "https",
                "site.test", 443, "/a", "?q=%"},
        UriCase{"PercentWithOneHexDigit", "https://site.test/a?q=%4", "https://site.test/a?q=%254", "https",
                "site.test", 443, "/a", "?q=%4"},
        UriCase{"MalformedEscapeInQuery", "https://site.test/?q=%ZZ", "https://site.test/?q=%25ZZ", "https",
                "site.test", 443, "/", "?q=%ZZ"},
        UriCase{"EscapeNextToALonePercent", "https://site.test/a%%41", "https://site.test/a%25A", "https",
                "site.test", 443, "/a%%41", ""},
        UriCase{"QuotesCaretBackquoteAngles", "https://site.test/a\"b^c`d<e>?q=\"^`<>",
                "https://site.test/a%22b%5Ec%60d%3Ce%3E?q=%22%5E%60%3C%3E", "https", "site.test", 443,
                "/a\"b^c`d<e>", "?q=\"^`<>"},
        UriCase{"InTheFragment", "https://site.test/a#{x|y}", "https://site.test/a#%7Bx%7Cy%7D", "https",
                "site.test", 443, "/a", ""},
        UriCase{"AppResourceAddress", "ms-appx:///MainPage.xaml", "ms-appx:///MainPage.xaml", "ms-appx", "",
                -1, "/MainPage.xaml", ""},
        UriCase{"SchemeWithPathOnly", "mailto:someone@site.test", "mailto:someone@site.test", "mailto", "",
                -1, "someone@site.test", ""}),
    [](const auto& info) { return info.param.Name; });

struct InvalidCase {
    const char* Name;
    // A std::string so that the text can carry a NUL byte past its middle.
    std::string Text;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const InvalidCase& c, std::ostream* os) {
    *os << c.Name;
}

class UriInvalidTest : public testing::TestWithParam<InvalidCase> {};

TEST_P(UriInvalidTest, Throws) {
    // An exception of a type not derived from UriFormatException fails the test as well as no
    // exception at all.
    EXPECT_THROW(Uri{GetParam().Text}, UriFormatException);
}

// Blanks, bars, braces and stray % signs that the first table accepts after the host are errors
// inside the scheme or host, and so is a blank before the scheme. NulByte passes its length
// because the plain constructor would stop at the NUL: 18 characters up to the slash, the NUL and
// the x make 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, UriInvalidTest,
    testing::Values(
        InvalidCase{"Empty", ""}, InvalidCase{"RelativePath", "relative/path"},
        InvalidCase{"AbsolutePathOnly", "/api/index.php"}, InvalidCase{"QueryOnly", "?group_id=1"},
        InvalidCase{"LeadingSpace", " https://site.test/"}, InvalidCase{"SpaceInHost", "https://site test/"},
        InvalidCase{"TabInHost", "https://site\t.test/"},
        InvalidCase{"ControlCharacterInQuery", "https://site.test/?q=\x01"},
        InvalidCase{"NulByte", std::string("https://site.test/\0x", 20)},
        InvalidCase{"BarInHost", "https://site|test/"}, InvalidCase{"BraceInHost", "https://{site}.test/"},
        InvalidCase{"LonePercentInHost", "https://site%zz.test/"},
        InvalidCase{"RelativeWithBar", "posters/a|b.jpg"}, InvalidCase{"BarInScheme", "ht|tp://site.test/"},
        InvalidCase{"PortOutOfRange", "https://site.test:99999/"},
        InvalidCase{"PortNotANumber", "https://site.test:port/"},
        InvalidCase{"HttpsWithoutHost", "https:///path"}, InvalidCase{"HttpsWithoutAuthority", "https:path"},
        InvalidCase{"SchemeOnly", "mailto:"}, InvalidCase{"InvalidUtf8", "https://site.test/\xFF"}),
    [](const auto& info) { return info.param.Name; });

TEST(UriTest, ErrorMessageNamesTheText) {
    try {
        Uri uri("relative/path");
        // FAIL records the failure and returns from the test, so the handler below does not run
        // for it.
        FAIL() << "no exception";
    } catch (const UriFormatException& e) {
        // Looks for the offending text anywhere in the message, which leaves the rest of the
        // wording free to change.
        EXPECT_NE(std::string(e.what()).find("relative/path"), std::string::npos) << e.what();
    }
}

} // namespace

} // namespace Pellumar::Tests
