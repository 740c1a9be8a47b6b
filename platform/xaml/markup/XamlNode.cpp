#include "platform/xaml/markup/XamlNode.h"

namespace platform::xaml::markup {

namespace {

std::string Prefix(const SourcePosition& p) {
    return p.File + ":" + std::to_string(p.Line) + ":" + std::to_string(p.Column) + ": ";
}

} // namespace

XamlParseException::XamlParseException(const SourcePosition& position, const std::string& message)
    : std::runtime_error(Prefix(position) + message), _position(position) {}

} // namespace platform::xaml::markup
