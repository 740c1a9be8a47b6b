/*
 * Gives pages navigation hooks that do nothing by default, and registers Page with the markup as a
 * type that inherits from UserControl.
 */
#include "platform/xaml/Page.h"

#include "platform/xaml/Theme.h"
#include "platform/xaml/markup/ElementRegistry.h"

namespace platform::xaml {

Page::Page() = default;

Page::~Page() = default;

void Page::OnNavigatedFrom(NavigationEventArgs&) {}

void Page::OnNavigatedTo(NavigationEventArgs&) {}

namespace {

const markup::ElementRegistration<Page> registration(
    "Page", [](auto& type) { type.Inherits("UserControl"); }, true);

} // namespace

} // namespace platform::xaml
