// The markup loader's headers in one, for the element files that have not yet moved to the headers of
// platform/xaml/markup/ they need.
#pragma once

#include "platform/xaml/markup/AttributeValue.h"
#include "platform/xaml/markup/ElementRegistry.h"
#include "platform/xaml/markup/LoadContext.h"
#include "platform/xaml/markup/MarkupLoader.h"
#include "platform/xaml/markup/XamlNode.h"
#include "platform/xaml/markup/XamlParser.h"
