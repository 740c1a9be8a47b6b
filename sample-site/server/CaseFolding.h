#pragma once
// Case-insensitive matching of UTF-8 text for the site's search: ASCII, Latin-1, Latin Extended-A,
// Greek and Cyrillic letters fold to lower case; other characters compare as they are.

#include <string>
#include <string_view>

namespace Pellumar::SampleSite {

// The text as code points with letters folded to lower case. Bytes that are not valid UTF-8
// become U+FFFD, so a broken query still matches nothing rather than matching by accident.
std::u32string FoldCase(std::string_view utf8);

// Whether the folded form of haystack holds the folded form of needle. An empty needle is held by anything.
bool ContainsIgnoringCase(std::string_view haystack, std::string_view needle);

} // namespace Pellumar::SampleSite
