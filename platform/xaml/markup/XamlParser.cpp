#include "platform/xaml/markup/XamlParser.h"

#include <QXmlStreamReader>

#include <charconv>

namespace platform::xaml::markup {

namespace {

const QLatin1String PresentationNamespace("http://schemas.microsoft.com/winfx/2006/xaml/presentation");
const QLatin1String XamlNamespace("http://schemas.microsoft.com/winfx/2006/xaml");
const QLatin1String CompatibilityNamespace("http://schemas.openxmlformats.org/markup-compatibility/2006");
const QLatin1String DesignNamespace("http://schemas.microsoft.com/expression/blend/2008");

struct Parser {
    QXmlStreamReader Reader;
    std::string File;

    SourcePosition Here() const { return {File, Reader.lineNumber(), Reader.columnNumber()}; }
    [[noreturn]] void Fail(const SourcePosition& position, const std::string& message) const {
        throw XamlParseException(position, message);
    }

    // Reads the element whose StartElement the reader is on, up to its EndElement.
    std::shared_ptr<XamlNode> ReadElement(const std::string* parentType) {
        auto node = std::make_shared<XamlNode>();
        node->Position = Here();
        auto name = Reader.name().toString().toStdString();
        auto ns = Reader.namespaceUri().toString();
        if (ns != PresentationNamespace) {
            Fail(node->Position, "unknown element '" + Reader.qualifiedName().toString().toStdString() + "'" +
                                     (ns.isEmpty() ? " (no namespace)" : ""));
        }
        node->TypeName = name;
        for (auto& attribute : Reader.attributes()) {
            auto attributeNs = attribute.namespaceUri().toString();
            auto attributeName = attribute.name().toString().toStdString();
            auto value = attribute.value().toString().toStdString();
            if (attributeNs.isEmpty()) {
                node->Attributes.push_back({attributeName, value, node->Position});
            } else if (attributeNs == XamlNamespace) {
                if (attributeName == "Name") {
                    node->XName = value;
                } else if (attributeName == "ConnectionId") {
                    int id = 0;
                    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), id);
                    if (value.empty() || error != std::errc() || end != value.data() + value.size()) {
                        Fail(node->Position,
                             "bad value \"" + value + "\" for x:ConnectionId: expected a number");
                    }
                    node->ConnectionId = id;
                } else if (attributeName == "Class") {
                    if (parentType) {
                        Fail(node->Position, "x:Class belongs on the root element");
                    }
                } else {
                    Fail(node->Position, "unknown attribute 'x:" + attributeName + "'");
                }
            } else if (attributeNs == CompatibilityNamespace || attributeNs == DesignNamespace) {
                // Design-time information (d:DesignWidth, mc:Ignorable="d") does not affect the running app.
            } else {
                Fail(node->Position,
                     "unknown attribute '" + attribute.qualifiedName().toString().toStdString() + "'");
            }
        }
        std::string text;
        while (!Reader.atEnd()) {
            auto token = Reader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                auto childName = Reader.name().toString().toStdString();
                auto dot = childName.find('.');
                if (dot != std::string::npos && Reader.namespaceUri() == PresentationNamespace) {
                    ReadPropertyElement(*node, childName, dot);
                } else {
                    node->Children.push_back(ReadElement(&node->TypeName));
                }
            } else if (token == QXmlStreamReader::Characters && !Reader.isWhitespace()) {
                text += Reader.text().toString().toStdString();
            } else if (token == QXmlStreamReader::EndElement) {
                break;
            }
        }
        if (Reader.hasError()) {
            Fail(Here(), Reader.errorString().toStdString());
        }
        if (auto trimmed = TrimXmlSpace(text); !trimmed.empty()) {
            node->Text = trimmed;
        }
        return node;
    }

    void ReadPropertyElement(XamlNode& owner, const std::string& name, std::size_t dot) {
        XamlPropertyElement property;
        property.Position = Here();
        auto ownerType = name.substr(0, dot);
        property.Name = name.substr(dot + 1);
        if (ownerType != owner.TypeName) {
            Fail(property.Position, "property element '" + name + "' inside '" + owner.TypeName + "'");
        }
        if (!Reader.attributes().isEmpty()) {
            Fail(property.Position, "a property element takes no attributes");
        }
        while (!Reader.atEnd()) {
            auto token = Reader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                property.Children.push_back(ReadElement(&owner.TypeName));
            } else if (token == QXmlStreamReader::Characters && !Reader.isWhitespace()) {
                Fail(Here(), "text inside property element '" + name + "'");
            } else if (token == QXmlStreamReader::EndElement) {
                break;
            }
        }
        owner.PropertyElements.push_back(std::move(property));
    }
};

} // namespace

XamlNodePtr ParseMarkup(std::string_view text, const std::string& file) {
    Parser parser;
    parser.File = file;
    parser.Reader.addData(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    std::shared_ptr<XamlNode> root;
    while (!parser.Reader.atEnd()) {
        auto token = parser.Reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (root) {
                parser.Fail(parser.Here(), "more than one root element");
            }
            root = parser.ReadElement(nullptr);
        } else if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
            parser.Fail(parser.Here(), "document type declarations and entities are not allowed");
        }
    }
    if (parser.Reader.hasError()) {
        parser.Fail(parser.Here(), parser.Reader.errorString().toStdString());
    }
    if (!root) {
        parser.Fail(parser.Here(), "no root element");
    }
    return root;
}

std::string TrimXmlSpace(std::string_view text) {
    auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos) {
        return {};
    }
    auto end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(begin, end - begin + 1));
}

} // namespace platform::xaml::markup
