// What Application::LoadComponent does with a page's markup: reads it from the application's resources,
// parses it and builds it into the component, then connects.
#pragma once

#include "platform/xaml/DependencyObject.h"
#include "platform/xaml/markup/XamlNode.h"

#include <string>
#include <string_view>

namespace platform::xaml::markup {

// Builds the tree of root (whose kind must be that of component or one of its bases: "Page" for a page),
// makes the content element the component's Content, then connects.
void LoadMarkupInto(DependencyObject* component, std::string_view text, const std::string& file);

// Reads an application resource addressed "ms-appx:///Name.xaml". Throws XamlParseException when there is
// none.
std::string ReadApplicationResource(const std::string& address);

} // namespace platform::xaml::markup
