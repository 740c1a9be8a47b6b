/*
 * Turns markup text into a tree of nodes and applies that tree to live elements. ParseMarkup
 * checks the XML structure and namespaces; LoadContext then works through the nodes with the
 * handlers found in ElementRegistry. Apply sets up one element and calls Build for its children,
 * and Build creates an element and calls Apply on it. LoadMarkupInto runs both stages on an
 * existing component and calls its connector last, when the whole tree stands. Value converters
 * throw plain exceptions without a position, which the loading code turns into XamlParseException.
 */
#include "platform/xaml/Markup.h"

#include "platform/xaml/ComponentConnector.h"
#include "platform/xaml/Control.h"
#include "platform/xaml/Metadata.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

#include <charconv>
#include <cmath>

namespace platform::xaml::markup {

namespace {

// These are compared as plain identifiers. Elements must be in the first namespace, x: attributes
// are in the second, and attributes in the last two are accepted and ignored.
const QLatin1String PresentationNamespace("http://schemas.microsoft.com/winfx/2006/xaml/presentation");
const QLatin1String XamlNamespace("http://schemas.microsoft.com/winfx/2006/xaml");
const QLatin1String CompatibilityNamespace("http://schemas.openxmlformats.org/markup-compatibility/2006");
const QLatin1String DesignNamespace("http://schemas.microsoft.com/expression/blend/2008");

// Gives, for example, "Main.xaml:3:12: " in front of a message.
std::string Prefix(const SourcePosition& p) {
    return p.File + ":" + std::to_string(p.Line) + ":" + std::to_string(p.Column) + ": ";
}

std::string Trim(std::string_view text) {
    auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos) {
        return {};
    }
    auto end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(begin, end - begin + 1));
}

// Commas and white space separate alike and empty pieces are dropped, so "1, 2  3" gives 1, 2 and
// 3. Blank text gives an empty list rather than an error, so callers must check the count.
std::vector<double> ParseNumberList(const std::string& text) {
    std::vector<double> values;
    auto parts = QString::fromStdString(text).split(QRegularExpression("[,\\s]+"), Qt::SkipEmptyParts);
    for (auto& part : parts) {
        bool ok = false;
        double value = part.toDouble(&ok);
        if (!ok || !std::isfinite(value)) {
            throw std::invalid_argument("not a number: \"" + part.toStdString() + "\"");
        }
        values.push_back(value);
    }
    return values;
}

} // namespace

XamlParseException::XamlParseException(const SourcePosition& position, const std::string& message)
    : std::runtime_error(Prefix(position) + message), _position(position) {}

// ---- attribute values --------------------------------------------------------------------------------

bool AttributeValue::AsBool() const {
    // The text is compared as it stands, without trimming, but in any letter case.
    auto text = QString::fromStdString(Text());
    if (text.compare("true", Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (text.compare("false", Qt::CaseInsensitive) == 0) {
        return false;
    }
    throw std::invalid_argument("expected True or False");
}

int AttributeValue::AsInt() const {
    auto text = Trim(Text());
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end must be checked as well:
    // "12px" parses as 12 but leaves "px" and is refused. A number too large for int sets error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        throw std::invalid_argument("expected a whole number");
    }
    return value;
}

double AttributeValue::AsDouble() const {
    if (QString::fromStdString(Text()).compare("Auto", Qt::CaseInsensitive) == 0) {
        // Unset stands for "no size given", so a caller must test for it before calculating with
        // the result.
        return Unset;
    }
    auto values = ParseNumberList(Text());
    if (values.size() != 1) {
        throw std::invalid_argument("expected one number");
    }
    return values[0];
}

Thickness AttributeValue::AsThickness() const {
    auto v = ParseNumberList(Text());
    switch (v.size()) {
    case 1:
        return {v[0], v[0], v[0], v[0]};
    case 2:
        // Two numbers alternate: "10,5" becomes 10, 5, 10, 5.
        return {v[0], v[1], v[0], v[1]};
    case 4:
        return {v[0], v[1], v[2], v[3]};
    default:
        throw std::invalid_argument("expected 1, 2 or 4 numbers");
    }
}

CornerRadius AttributeValue::AsCornerRadius() const {
    auto v = ParseNumberList(Text());
    switch (v.size()) {
    case 1:
        return {v[0], v[0], v[0], v[0]};
    case 4:
        return {v[0], v[1], v[2], v[3]};
    default:
        throw std::invalid_argument("expected 1 or 4 numbers");
    }
}

// "Auto" gives a factor of 1 with unit Auto, "*" a share of 1, "2*" a share of 2 and "120" a
// length of 120 pixels. Zero is allowed; negative numbers are not.
GridLength AttributeValue::AsGridLength() const {
    auto text = Trim(Text());
    if (QString::fromStdString(text).compare("Auto", Qt::CaseInsensitive) == 0) {
        return {1, GridUnitType::Auto};
    }
    if (!text.empty() && text.back() == '*') {
        auto factor = text.substr(0, text.size() - 1);
        if (factor.empty()) {
            return {1, GridUnitType::Star};
        }
        auto v = ParseNumberList(factor);
        // The count check refuses text such as "1 2*", which leaves two numbers once the star is
        // cut off.
        if (v.size() != 1 || v[0] < 0) {
            throw std::invalid_argument("expected Auto, *, a share such as 2* or a number of pixels");
        }
        return {v[0], GridUnitType::Star};
    }
    auto v = ParseNumberList(text);
    if (v.size() != 1 || v[0] < 0) {
        throw std::invalid_argument("expected Auto, *, a share such as 2* or a number of pixels");
    }
    return {v[0], GridUnitType::Pixel};
}

QColor AttributeValue::AsColor() const {
    QColor color(QString::fromStdString(Trim(Text())));
    if (!color.isValid()) {
        throw std::invalid_argument("expected a colour such as #RRGGBB, #AARRGGBB or a colour name");
    }
    return color;
}

std::string AttributeValue::EnumError(std::size_t) const {
    return "not one of the allowed values";
}

const XamlNodePtr& PropertyContent::Single(LoadContext& context) const {
    // Fail throws, so the return below is reached only when there is exactly one child.
    if (_element.Children.size() != 1) {
        context.Fail(_element.Position,
                     "property element " + _element.Name + " must hold exactly one element");
    }
    return _element.Children.front();
}

// ---- registry --------------------------------------------------------------------------------------

ElementRegistry& ElementRegistry::Instance() {
    // Created on first use, so static registrations in other source files can call this whatever
    // order they are initialised in.
    static ElementRegistry registry;
    return registry;
}

void ElementRegistry::Register(ElementType type) {
    // Registering a name again replaces the earlier type.
    auto name = type.Name;
    _types[name] = std::move(type);
}

void ElementRegistry::RegisterAttached(std::string fullName, AttachedSetter setter) {
    _attached[std::move(fullName)] = std::move(setter);
}

const ElementType* ElementRegistry::Find(std::string_view name) const {
    auto it = _types.find(name);
    return it == _types.end() ? nullptr : &it->second;
}

const AttributeEntry* ElementRegistry::FindAttribute(const ElementType& type, std::string_view name) const {
    // The type's own entry is found before an inherited one, so a derived type can replace a
    // base's attribute. Bases are held by name and looked up during the walk, so a base may be
    // registered after the types that inherit from it. A base name that is not registered ends the
    // walk.
    for (auto current = &type; current;
         current = current->BaseName.empty() ? nullptr : Find(current->BaseName)) {
        if (auto it = current->Attributes.find(name); it != current->Attributes.end()) {
            return &it->second;
        }
    }
    return nullptr;
}

const PropertyElementHandler* ElementRegistry::FindPropertyElement(const ElementType& type,
                                                                   std::string_view name) const {
    // The same walk as for attributes: the nearest type with a handler wins.
    for (auto current = &type; current;
         current = current->BaseName.empty() ? nullptr : Find(current->BaseName)) {
        if (auto it = current->PropertyElements.find(name); it != current->PropertyElements.end()) {
            return &it->second;
        }
    }
    return nullptr;
}

const AttachedSetter* ElementRegistry::FindAttached(std::string_view fullName) const {
    auto it = _attached.find(fullName);
    return it == _attached.end() ? nullptr : &it->second;
}

// ---- parsing ---------------------------------------------------------------------------------------

namespace {

// Both read methods start with the reader on a StartElement and return once its EndElement is
// consumed. Each loop therefore sees only the tokens of its own level, and nesting is handled by
// recursion.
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
        // This also refuses elements written without a namespace, so the markup's root has to
        // declare the presentation one.
        if (ns != PresentationNamespace) {
            Fail(node->Position, "unknown element '" + Reader.qualifiedName().toString().toStdString() + "'" +
                                     (ns.isEmpty() ? " (no namespace)" : ""));
        }
        node->TypeName = name;
        for (auto& attribute : Reader.attributes()) {
            auto attributeNs = attribute.namespaceUri().toString();
            auto attributeName = attribute.name().toString().toStdString();
            auto value = attribute.value().toString().toStdString();
            // In XML an attribute without a prefix has no namespace, even where the element takes
            // a default one, so these are the ordinary properties. They get the element's position
            // because the reader offers none for attributes.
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
                    // parentType is null only in the call from ParseMarkup, which is how the root
                    // is recognised. The class name itself is not kept.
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
                // A dotted name is a property of the element around it, not a child. With any
                // other namespace it goes to ReadElement, which refuses it.
                if (dot != std::string::npos && Reader.namespaceUri() == PresentationNamespace) {
                    ReadPropertyElement(*node, childName, dot);
                } else {
                    node->Children.push_back(ReadElement(&node->TypeName));
                }
            } else if (token == QXmlStreamReader::Characters && !Reader.isWhitespace()) {
                // Text may arrive in several pieces, with child elements between them. The pieces
                // are joined here and only the ends are trimmed, after the loop.
                text += Reader.text().toString().toStdString();
            } else if (token == QXmlStreamReader::EndElement) {
                break;
            }
        }
        // A reader error makes atEnd true and so ends the loop above like a normal end. Without
        // this check a cut-off element would pass as complete.
        if (Reader.hasError()) {
            Fail(Here(), Reader.errorString().toStdString());
        }
        // Blank text leaves Text unset, and Apply relies on that: an element that takes no text
        // would otherwise fail on mere indentation.
        if (auto trimmed = Trim(text); !trimmed.empty()) {
            node->Text = trimmed;
        }
        return node;
    }

    void ReadPropertyElement(XamlNode& owner, const std::string& name, std::size_t dot) {
        XamlPropertyElement property;
        property.Position = Here();
        // "Grid.RowDefinitions" has its dot at 4 and splits into owner "Grid" and property
        // "RowDefinitions". The owner must be the exact type name of the enclosing element, not
        // that of a base type.
        auto ownerType = name.substr(0, dot);
        property.Name = name.substr(dot + 1);
        if (ownerType != owner.TypeName) {
            Fail(property.Position, "property element '" + name + "' inside '" + owner.TypeName + "'");
        }
        if (!Reader.attributes().isEmpty()) {
            Fail(property.Position, "a property element takes no attributes");
        }
        // If the reader meets an error here the loop just ends; the enclosing ReadElement finds
        // atEnd true and reports it.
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
            // This consumes the whole root element, so the loop afterwards sees only what follows
            // it.
            root = parser.ReadElement(nullptr);
        } else if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
            // A document type declaration can stand only before the root element, so it is always
            // met in this loop and not inside ReadElement.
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

// ---- building --------------------------------------------------------------------------------------

void LoadContext::Fail(const SourcePosition& position, const std::string& message) const {
    throw XamlParseException(position, message);
}

namespace {

// "{Binding}", "{Binding Member}", "{Binding Path=Member}", with an optional ", Mode=OneWay".
std::optional<std::string> ParseBinding(const std::string& text, bool& isBinding) {
    // The one captured group is the member name: "{Binding Path=Title, Mode=OneWay}" gives
    // "Title". "{Binding}" gives an empty name, meaning the data context itself. A dotted path
    // such as "{Binding A.B}" does not match.
    static const QRegularExpression pattern(
        R"(^\{\s*Binding(?:\s+(?:Path\s*=\s*)?([A-Za-z_][A-Za-z0-9_]*))?\s*(?:,\s*Mode\s*=\s*(?:OneWay|OneTime)\s*)?\}$)");
    auto match = pattern.match(QString::fromStdString(text));
    isBinding = match.hasMatch();
    if (!isBinding) {
        return std::nullopt;
    }
    return match.captured(1).toStdString();
}

void InstallBinding(FrameworkElement& element, ValueSetter bind, std::string path) {
    auto target = &element; // the handler lives in the element's own event, so it never outlives it
    // bind and path are captured by value because the handler runs long after this call has
    // returned.
    auto evaluate = [target, bind, path]() {
        auto context = target->DataContext();
        // With no context the setter receives the empty value, so it must cope with one.
        bind(*target, path.empty() || !context.has_value() ? context : ReadMember(context, path));
    };
    element.DataContextChanged.Add([evaluate](const std::any&, DataContextChangedEventArgs&) { evaluate(); });
    // Without a context yet, the property is left as it is until the first DataContextChanged.
    if (element.DataContext().has_value()) {
        evaluate();
    }
}

} // namespace

std::shared_ptr<FrameworkElement> LoadContext::Build(const XamlNode& node) {
    auto& registry = ElementRegistry::Instance();
    auto type = registry.Find(node.TypeName);
    // A type may be registered without a factory, for instance to serve as a base; it cannot be
    // written as an element.
    if (!type || !type->Factory) {
        Fail(node.Position, "unknown element '" + node.TypeName + "'");
    }
    std::shared_ptr<FrameworkElement> element;
    try {
        element = type->Factory();
    } catch (const XamlParseException&) {
        throw;
    } catch (const std::exception& e) {
        Fail(node.Position, "cannot create '" + node.TypeName + "': " + e.what());
    }
    // Recorded before Apply goes on to the children, so a parent is connected before its children.
    if (node.ConnectionId) {
        _connections.emplace_back(*node.ConnectionId, element);
    }
    Apply(node, *type, *element);
    return element;
}

// The order is fixed: name, attributes as written, property elements, children, then text.
// Handlers for children and text can therefore rely on the attributes being set.
void LoadContext::Apply(const XamlNode& node, const ElementType& type, FrameworkElement& element) {
    auto& registry = ElementRegistry::Instance();
    if (node.XName) {
        element.Name(*node.XName);
    }
    for (auto& attribute : node.Attributes) {
        auto describe = "attribute '" + attribute.Name + "' of '" + node.TypeName + "'";
        // A dot marks an attached property, which is looked up by its full name and not among the
        // element's own types. Grid.Row="-1" on a TextBlock ends as: bad value "-1" for attribute
        // 'Grid.Row' of 'TextBlock': must not be negative.
        if (attribute.Name.find('.') != std::string::npos) {
            auto attached = registry.FindAttached(attribute.Name);
            if (!attached) {
                Fail(attribute.Position, "unknown " + describe);
            }
            try {
                (*attached)(element, AttributeValue(attribute));
            } catch (const std::exception& e) {
                Fail(attribute.Position,
                     "bad value \"" + attribute.Value + "\" for " + describe + ": " + e.what());
            }
            continue;
        }
        auto entry = registry.FindAttribute(type, attribute.Name);
        if (!entry) {
            Fail(attribute.Position, "unknown " + describe);
        }
        auto& value = attribute.Value;
        // A leading "{}" marks the rest as literal, so "{}{Title}" sets "{Title}". It must be
        // tested before the brace check below, which would refuse it as a malformed binding.
        if (value.rfind("{}", 0) == 0) {
            XamlAttribute literal = attribute;
            literal.Value = value.substr(2);
            entry->Set(element, AttributeValue(literal));
            continue;
        }
        if (!value.empty() && value.front() == '{') {
            bool isBinding = false;
            auto path = ParseBinding(value, isBinding);
            if (!isBinding) {
                Fail(attribute.Position,
                     "bad value \"" + value + "\" for " + describe + ": only {Binding Member} is understood");
            }
            // Only attributes registered with a Bind setter can take a binding; the others accept
            // literal text alone.
            if (!entry->Bind) {
                Fail(attribute.Position, describe + " cannot be bound");
            }
            // A check-only run still verifies the binding's syntax and that the attribute can be
            // bound, but attaches nothing to the element.
            if (!_checkOnly) {
                InstallBinding(element, entry->Bind, *path);
            }
            continue;
        }
        try {
            entry->Set(element, AttributeValue(attribute));
        } catch (const XamlParseException&) {
            throw;
        } catch (const std::exception& e) {
            Fail(attribute.Position, "bad value \"" + value + "\" for " + describe + ": " + e.what());
        }
    }
    for (auto& property : node.PropertyElements) {
        auto handler = registry.FindPropertyElement(type, property.Name);
        if (!handler) {
            Fail(property.Position, "unknown property element '" + node.TypeName + "." + property.Name + "'");
        }
        try {
            (*handler)(element, PropertyContent(property), *this);
        } catch (const XamlParseException&) {
            throw;
        } catch (const std::exception& e) {
            Fail(property.Position,
                 "bad property element '" + node.TypeName + "." + property.Name + "': " + e.what());
        }
    }
    if (!node.Children.empty()) {
        const ElementType* adder = nullptr;
        // The nearest type in the chain that accepts children decides, along with its own
        // SingleChild rule.
        for (auto current = &type; current && !adder;
             current = current->BaseName.empty() ? nullptr : registry.Find(current->BaseName)) {
            if (current->AddChild) {
                adder = current;
            }
        }
        if (!adder) {
            Fail(node.Children.front()->Position, "'" + node.TypeName + "' takes no child elements");
        }
        if (adder->SingleChild && node.Children.size() > 1) {
            // Reported at the second child, the first one too many.
            Fail(node.Children[1]->Position, "'" + node.TypeName + "' takes only one child element");
        }
        for (auto& child : node.Children) {
            // Built outside the try, so an error within the child keeps its own position. The
            // child is complete, with its own children, before the parent receives it.
            auto childElement = Build(*child);
            try {
                adder->AddChild(element, childElement);
            } catch (const std::exception& e) {
                Fail(child->Position, e.what());
            }
        }
    }
    if (node.Text) {
        const ElementType* setter = nullptr;
        // Text is handled like children: the nearest type with a text setter takes it.
        for (auto current = &type; current && !setter;
             current = current->BaseName.empty() ? nullptr : registry.Find(current->BaseName)) {
            if (current->SetText) {
                setter = current;
            }
        }
        if (!setter) {
            Fail(node.Position, "'" + node.TypeName + "' takes no text content");
        }
        setter->SetText(element, *node.Text);
    }
}

void LoadContext::ConnectAll() {
    // The component may have no connector, and a check-only run must not call into the page's
    // code.
    if (!_connector || _checkOnly) {
        return;
    }
    for (auto& [id, element] : _connections) {
        _connector->Connect(id, Box(element));
    }
}

void LoadMarkupInto(DependencyObject* component, std::string_view text, const std::string& file) {
    auto root = ParseMarkup(text, file);
    // A null component gives a null element, which the check below reports as a mismatch.
    auto element = dynamic_cast<FrameworkElement*>(component);
    auto& registry = ElementRegistry::Instance();
    auto type = registry.Find(root->TypeName);
    if (!type) {
        throw XamlParseException(root->Position, "unknown element '" + root->TypeName + "'");
    }
    // The root is not created from the markup but is the component itself, so it must be an
    // instance of the type the markup names. No factory is needed for that type.
    if (!element || !type->IsInstance || !type->IsInstance(*element)) {
        throw XamlParseException(root->Position,
                                 "the root element '" + root->TypeName + "' does not match the component");
    }
    // Ids are recorded only in Build, which the root does not pass through, so one given here
    // would never be connected.
    if (root->ConnectionId) {
        throw XamlParseException(root->Position, "the root element cannot carry x:ConnectionId");
    }
    LoadContext context(file, dynamic_cast<IComponentConnector*>(component));
    context.Apply(*root, *type, *element);
    // Comes after Apply so that Connect finds the finished tree, and is not reached if loading
    // failed.
    context.ConnectAll();
}

std::string ReadApplicationResource(const std::string& address) {
    constexpr std::string_view scheme = "ms-appx:///";
    // The search at position 0 is a prefix test. An address holding nothing after the scheme is
    // refused as well.
    if (address.rfind(scheme, 0) != 0 || address.size() == scheme.size()) {
        throw XamlParseException({address, 0, 0}, "not an application resource address");
    }
    // The rest of the address is a path in the Qt resources compiled into the application:
    // "Views/Main.xaml" after the scheme opens ":/ms-appx/Views/Main.xaml".
    QFile file(QString::fromStdString(":/ms-appx/" + address.substr(scheme.size())));
    if (!file.open(QIODevice::ReadOnly)) {
        throw XamlParseException({address, 0, 0}, "no such application resource");
    }
    auto bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace platform::xaml::markup
