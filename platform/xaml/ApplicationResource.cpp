/*
 * Swaps the scheme prefix for the Qt resource root, without checking that the file exists.
 */
#include "platform/xaml/ApplicationResource.h"

namespace platform::xaml {

std::optional<QString> ApplicationResourcePath(std::string_view address) {
    constexpr std::string_view scheme = "ms-appx:///";
    // An address shorter than the scheme also fails here.
    if (address.substr(0, scheme.size()) != scheme) {
        return std::nullopt;
    }
    auto name = address.substr(scheme.size());
    return QStringLiteral(":/ms-appx/") + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace platform::xaml
