/*
 * Checks which header names and values HttpRequestHeaders::Add takes and which it refuses with
 * std::invalid_argument, then how values added under one name are joined into lines. A table of
 * cases drives the first check, each with a headers object of its own. The second follows a single
 * object through Add, ToLines and Remove.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

#include "platform/http/HttpRequestHeaders.h"

namespace Pellumar::Tests {

namespace {

using platform::http::HttpRequestHeaders;

// Name and Value are std::string rather than char pointers because a case may carry a NUL byte,
// which only a string with a stored length can hold.
struct HeaderCase {
    const char* Label;
    std::string Name;
    std::string Value;
    bool Accepted;

    // Names the case in test lists instead of a dump of its bytes.
    friend void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.Label; }
};

class HeaderValidation : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderValidation, AddAcceptsOnlyWhatTheHeadersRulesAllow) {
    const HeaderCase& c = GetParam();
    HttpRequestHeaders headers;
    if (c.Accepted) {
        EXPECT_NO_THROW(headers.Add(c.Name, c.Value));
        EXPECT_TRUE(headers.Contains(c.Name));
    } else {
        EXPECT_THROW(headers.Add(c.Name, c.Value), std::invalid_argument);
        // A refused Add must also leave nothing behind, so the name is looked up after the throw.
        EXPECT_FALSE(headers.Contains(c.Name));
    }
}

// The length 5 in NulInValue keeps the NUL and the x; without it the string would end at "App" and
// test no NUL. In NestedCommentAndEscape the value holds one backslash, so its parenthesis closes
// nothing: the depth goes 1, 2, 1, and the last one brings it to 0. An open parenthesis is refused
// in User-Agent but accepted in X-Note, while CR and LF are refused in both.
INSTANTIATE_TEST_SUITE_P(
    Headers, HeaderValidation,
    ::testing::Values(
        HeaderCase{"AppUserAgent", "User-Agent", "Pellumar UWP App", true},
        HeaderCase{"ProductWithVersion", "User-Agent", "Pellumar/1.0", true},
        HeaderCase{"ProductsAndComment", "User-Agent", "Mozilla/5.0 (X11; Linux x86_64) Pellumar/1.0", true},
        HeaderCase{"NestedCommentAndEscape", "User-Agent", "App (a (b) \\) c)", true},
        HeaderCase{"TabSeparates", "User-Agent", "Pellumar\tApp", true},
        HeaderCase{"NameInOtherCase", "user-agent", "Pellumar UWP App", true},
        HeaderCase{"EmptyUserAgent", "User-Agent", "", false},
        HeaderCase{"CommentFirst", "User-Agent", "(comment) App", false},
        HeaderCase{"UnclosedComment", "User-Agent", "App (open", false},
        HeaderCase{"SlashWithoutVersion", "User-Agent", "App/", false},
        HeaderCase{"SeparatorInProduct", "User-Agent", "App;1", false},
        HeaderCase{"CommentWithoutSpace", "User-Agent", "App(x)", false},
        HeaderCase{"CrLfInjection", "User-Agent", "App\r\nX-Injected: 1", false},
        HeaderCase{"LineFeedInComment", "User-Agent", "App (a\nb)", false},
        HeaderCase{"NulInValue", "User-Agent", std::string("App\0x", 5), false},
        HeaderCase{"OtherHeaderFreeText", "X-Note", "any text; even (this", true},
        HeaderCase{"OtherHeaderEmptyValue", "X-Note", "", true},
        HeaderCase{"OtherHeaderCrLf", "X-Note", "a\r\nb", false},
        HeaderCase{"OtherHeaderDelete", "X-Note", "a\x7f", false},
        HeaderCase{"NameWithSpace", "X Note", "a", false}, HeaderCase{"NameWithColon", "X-Note:", "a", false},
        HeaderCase{"NameWithNewLine", "X-Note\n", "a", false}, HeaderCase{"EmptyName", "", "a", false}));

TEST(HttpRequestHeaders, JoinsValuesAsEachHeaderListsThem) {
    HttpRequestHeaders headers;
    headers.Add("User-Agent", "Pellumar");
    headers.Add("Accept", "text/plain");
    // Differs in case and has outer spaces: the value must join the first entry, trimmed, and the
    // line keeps the first spelling.
    headers.Add("user-agent", " UWP/2 ");
    headers.Add("Accept", "application/json");
    EXPECT_EQ(headers.ToLines(), (std::vector<std::string>{"User-Agent: Pellumar UWP/2",
                                                           "Accept: text/plain, application/json"}));
    // One Remove takes away both joined values, whatever the case of the name.
    EXPECT_TRUE(headers.Remove("USER-AGENT"));
    EXPECT_EQ(headers.ToLines(), (std::vector<std::string>{"Accept: text/plain, application/json"}));
}

} // namespace

} // namespace Pellumar::Tests
