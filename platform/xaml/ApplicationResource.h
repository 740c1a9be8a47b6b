// Application resources: files built into the binary as Qt resources under ":/ms-appx/" (pages/*.xaml,
// pages/Assets), addressed "ms-appx:///Name" as markup and pictures name them.
#pragma once

#include <QString>

#include <optional>
#include <string_view>

namespace platform::xaml {

// The Qt resource path of an application resource address: ":/ms-appx/Assets/Logo.png" for
// "ms-appx:///Assets/Logo.png". Empty for an address of another scheme; the bare "ms-appx:///" maps to the
// resource root, which no file can be read from.
std::optional<QString> ApplicationResourcePath(std::string_view address);

} // namespace platform::xaml
