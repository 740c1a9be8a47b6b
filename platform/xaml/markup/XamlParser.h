// Reads markup text into a XamlNode tree with QXmlStreamReader. It checks the XML, the namespaces and the
// x: directives; whether the element kinds and attributes exist is the LoadContext's check.
#pragma once

#include "platform/xaml/markup/XamlNode.h"

#include <string>
#include <string_view>

namespace platform::xaml::markup {

// Parses markup text (file names it in errors); throws XamlParseException at the first problem.
XamlNodePtr ParseMarkup(std::string_view text, const std::string& file);

// The text without XML white space (space, tab, carriage return, line feed) at either end.
std::string TrimXmlSpace(std::string_view text);

} // namespace platform::xaml::markup
