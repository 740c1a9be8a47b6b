// The parsed form of markup: a tree of elements with their attributes, property elements and text, each
// with the place in the file it came from, and the one error type of the loader. A DataTemplate keeps its
// subtree for later instances, so nodes are shared and immutable once parsed.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::xaml::markup {

struct SourcePosition {
    std::string File; // the markup's file name ("MainPage.xaml")
    long long Line = 0;
    long long Column = 0;
};

// Markup that cannot be read or built: the message starts with "file:line:column: ".
class XamlParseException : public std::runtime_error {
public:
    XamlParseException(const SourcePosition& position, const std::string& message);
    const std::string& File() const { return _position.File; }
    long long Line() const { return _position.Line; }
    long long Column() const { return _position.Column; }

private:
    SourcePosition _position;
};

struct XamlAttribute {
    std::string Name; // as written: "Width", "Grid.Row"
    std::string Value;
    SourcePosition Position;
};

struct XamlNode;
using XamlNodePtr = std::shared_ptr<const XamlNode>;

struct XamlPropertyElement {
    std::string Name; // the member: "ItemTemplate" of "GridView.ItemTemplate"
    SourcePosition Position;
    std::vector<XamlNodePtr> Children;
};

// One parsed element.
struct XamlNode {
    std::string TypeName; // "Grid"
    SourcePosition Position;
    std::vector<XamlAttribute> Attributes; // without xmlns, x:Name, x:ConnectionId and ignorable ones
    std::optional<std::string> XName;
    std::optional<int> ConnectionId;
    std::vector<XamlNodePtr> Children;
    std::vector<XamlPropertyElement> PropertyElements;
    std::optional<std::string> Text; // text content, trimmed; absent when there is none
};

} // namespace platform::xaml::markup
