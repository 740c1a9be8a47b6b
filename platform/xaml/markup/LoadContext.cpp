/*
 * Builds live elements from a parsed markup tree, checking names and values against the
 * ElementRegistry on the way. Build creates one element, notes its connection id and lets Apply
 * set attributes, property elements, children and text; children go through Build again, so the
 * tree is made by recursion. ConnectAll then hands the noted elements to the connector and
 * therefore has to run after Build. Failures of lookups, factories and conversions leave as
 * XamlParseException with a position. In check-only mode elements are still created and values
 * set, but bindings are not installed and nothing is connected.
 */
#include "platform/xaml/markup/LoadContext.h"

#include "platform/xaml/ComponentConnector.h"
#include "platform/xaml/Metadata.h"
#include "platform/xaml/Theme.h"

#include <QRegularExpression>
#include <QString>

#include <optional>

namespace platform::xaml::markup {

namespace {

// "{Binding}", "{Binding Member}", "{Binding Path=Member}", with an optional ", Mode=OneWay".
std::optional<std::string> ParseBinding(const std::string& text, bool& isBinding) {
    // Group 1 is the member: "{Binding Path=Title, Mode=OneWay}" gives "Title" and a plain
    // "{Binding}" gives an empty string. The mode is matched but not passed on. A dotted path or
    // another mode does not match, and the caller then reports a bad value.
    static const QRegularExpression pattern(
        R"(^\{\s*Binding(?:\s+(?:Path\s*=\s*)?([A-Za-z_][A-Za-z0-9_]*))?\s*(?:,\s*Mode\s*=\s*(?:OneWay|OneTime)\s*)?\}$)");
    auto match = pattern.match(QString::fromStdString(text));
    isBinding = match.hasMatch();
    if (!isBinding) {
        return std::nullopt;
    }
    return match.captured(1).toStdString();
}

// "{ThemeResource Name}": the resource's name, or empty when text is not that form.
std::optional<std::string> ParseThemeResource(const std::string& text) {
    static const QRegularExpression pattern(R"(^\{\s*ThemeResource\s+([A-Za-z_][A-Za-z0-9_]*)\s*\}$)");
    auto match = pattern.match(QString::fromStdString(text));
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return match.captured(1).toStdString();
}

// Subscribes bind to the element's DataContext. The lambda holds its own copies of bind and path
// because it runs long after this call has returned.
void InstallBinding(FrameworkElement& element, ValueSetter bind, std::string path) {
    auto target = &element; // the handler lives in the element's own event, so it never outlives it
    auto evaluate = [target, bind, path]() {
        auto context = target->DataContext();
        // An empty path binds the context itself. A missing context is passed on as the empty any,
        // so the setter also hears when the context goes away.
        bind(*target, path.empty() || !context.has_value() ? context : ReadMember(context, path));
    };
    element.DataContextChanged.Add([evaluate](const std::any&, DataContextChangedEventArgs&) { evaluate(); });
    // The handler covers later changes; a context already in place is read here. Without one, bind
    // is not called yet and the attribute keeps its present value.
    if (element.DataContext().has_value()) {
        evaluate();
    }
}

std::string Describe(const XamlNode& node, const XamlAttribute& attribute) {
    return "attribute '" + attribute.Name + "' of '" + node.TypeName + "'";
}

} // namespace

// Does not return: callers dereference pointers right after a failed check has called it.
void LoadContext::Fail(const SourcePosition& position, const std::string& message) const {
    throw XamlParseException(position, message);
}

std::shared_ptr<FrameworkElement> LoadContext::Build(const XamlNode& node) {
    auto& registry = ElementRegistry::Instance();
    auto type = registry.Find(node.TypeName);
    // A kind without a factory, such as an abstract base, is registered but cannot be written in
    // markup, so it is reported like an unknown name.
    if (!type || !type->Factory) {
        Fail(node.Position, "unknown element '" + node.TypeName + "'");
    }
    std::shared_ptr<FrameworkElement> element;
    try {
        element = type->Factory();
    } catch (const XamlParseException&) {
        // Already carries a position, which wrapping it again would replace with this node's.
        throw;
    } catch (const std::exception& e) {
        Fail(node.Position, "cannot create '" + node.TypeName + "': " + e.what());
    }
    // Noted before Apply builds the children, so a parent comes ahead of its descendants: a parent
    // with id 1 around a child with id 2 is connected as 1, 2.
    if (node.ConnectionId) {
        _connections.emplace_back(*node.ConnectionId, element);
    }
    Apply(node, *type, *element);
    return element;
}

// The element has no parent yet at this point, since AddChildren attaches it only after its own
// Build has returned. Its attributes are set before its children are added.
void LoadContext::Apply(const XamlNode& node, const ElementType& type, FrameworkElement& element) {
    if (node.XName) {
        element.Name(*node.XName);
    }
    for (auto& attribute : node.Attributes) {
        ApplyAttribute(node, type, attribute, element);
    }
    for (auto& property : node.PropertyElements) {
        ApplyPropertyElement(node, type, property, element);
    }
    AddChildren(node, type, element);
    SetTextContent(node, type, element);
}

void LoadContext::ApplyAttribute(const XamlNode& node, const ElementType& type,
                                 const XamlAttribute& attribute, FrameworkElement& element) {
    // A dot marks an attached property such as "Grid.Row". This branch comes before the brace
    // tests, so an attached value reaches its setter as written, with no escape, binding or theme
    // resource.
    if (attribute.Name.find('.') != std::string::npos) {
        ApplyAttachedAttribute(node, attribute, element);
        return;
    }
    auto entry = ElementRegistry::Instance().FindAttribute(type, attribute.Name);
    if (!entry) {
        Fail(attribute.Position, "unknown " + Describe(node, attribute));
    }
    auto& value = attribute.Value;
    // "{}" escapes a text that starts with a brace.
    if (value.rfind("{}", 0) == 0) {
        // AttributeValue keeps only a reference, so the changed copy needs a name and must live
        // until Set returns. "{}{Title}" is set as "{Title}".
        XamlAttribute literal = attribute;
        literal.Value = value.substr(2);
        entry->Set(element, AttributeValue(literal));
        return;
    }
    // Has to follow the "{}" test, because an escaped text starts with a brace as well.
    if (!value.empty() && value.front() == '{') {
        ApplyMarkupExtension(node, attribute, *entry, element);
        return;
    }
    try {
        entry->Set(element, AttributeValue(attribute));
    } catch (const XamlParseException&) {
        throw;
    } catch (const std::exception& e) {
        Fail(attribute.Position,
             "bad value \"" + value + "\" for " + Describe(node, attribute) + ": " + e.what());
    }
}

void LoadContext::ApplyAttachedAttribute(const XamlNode& node, const XamlAttribute& attribute,
                                         FrameworkElement& element) {
    auto attached = ElementRegistry::Instance().FindAttached(attribute.Name);
    if (!attached) {
        Fail(attribute.Position, "unknown " + Describe(node, attribute));
    }
    try {
        (*attached)(element, AttributeValue(attribute));
    } catch (const std::exception& e) {
        Fail(attribute.Position,
             "bad value \"" + attribute.Value + "\" for " + Describe(node, attribute) + ": " + e.what());
    }
}

void LoadContext::ApplyMarkupExtension(const XamlNode& node, const XamlAttribute& attribute,
                                       const AttributeEntry& entry, FrameworkElement& element) {
    auto& value = attribute.Value;
    if (auto name = ParseThemeResource(value)) {
        auto colour = Theme::FindColor(*name);
        if (!colour) {
            Fail(attribute.Position,
                 "unknown theme resource '" + *name + "' in " + Describe(node, attribute));
        }
        // The resource goes through the attribute's own conversion, so an attribute that takes no colour
        // reports the value as wrong for it.
        XamlAttribute resolved = attribute;
        // HexArgb writes "#AARRGGBB", which keeps the transparency that the default name() would
        // drop; opaque red becomes "#ffff0000".
        resolved.Value = colour->name(QColor::HexArgb).toStdString();
        try {
            entry.Set(element, AttributeValue(resolved));
        } catch (const XamlParseException&) {
            throw;
        } catch (const std::exception& e) {
            // Quotes the text from the markup, not the resolved colour, so the message matches
            // what the page's writer sees.
            Fail(attribute.Position,
                 "bad value \"" + value + "\" for " + Describe(node, attribute) + ": " + e.what());
        }
        return;
    }
    bool isBinding = false;
    auto path = ParseBinding(value, isBinding);
    if (!isBinding) {
        Fail(attribute.Position, "bad value \"" + value + "\" for " + Describe(node, attribute) +
                                     ": only {Binding Member} and {ThemeResource Name} are understood");
    }
    if (!entry.Bind) {
        Fail(attribute.Position, Describe(node, attribute) + " cannot be bound");
    }
    // The form and the attribute's bindability have been checked by now, so a check-only load
    // still reports those mistakes.
    if (!_checkOnly) {
        InstallBinding(element, entry.Bind, *path);
    }
}

void LoadContext::ApplyPropertyElement(const XamlNode& node, const ElementType& type,
                                       const XamlPropertyElement& property, FrameworkElement& element) {
    auto handler = ElementRegistry::Instance().FindPropertyElement(type, property.Name);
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

void LoadContext::AddChildren(const XamlNode& node, const ElementType& type, FrameworkElement& element) {
    if (node.Children.empty()) {
        return;
    }
    // The lookup returns the whole kind instead of just its adder, so that SingleChild is read
    // from the same kind that supplies AddChild.
    auto adder = ElementRegistry::Instance().FirstInBases(
        type, [](const ElementType& kind) { return kind.AddChild ? &kind : nullptr; });
    if (!adder) {
        Fail(node.Children.front()->Position, "'" + node.TypeName + "' takes no child elements");
    }
    // Checked before any child is built, and reported at the second child, the first one too many.
    if (adder->SingleChild && node.Children.size() > 1) {
        Fail(node.Children[1]->Position, "'" + node.TypeName + "' takes only one child element");
    }
    for (auto& child : node.Children) {
        // Kept outside the try block so that an error deeper in the tree keeps its own position;
        // only a refusal by the parent is reported at this child.
        auto childElement = Build(*child);
        try {
            adder->AddChild(element, childElement);
        } catch (const std::exception& e) {
            Fail(child->Position, e.what());
        }
    }
}

void LoadContext::SetTextContent(const XamlNode& node, const ElementType& type, FrameworkElement& element) {
    if (!node.Text) {
        return;
    }
    auto setter = ElementRegistry::Instance().FirstInBases(
        type, [](const ElementType& kind) { return kind.SetText ? &kind : nullptr; });
    if (!setter) {
        Fail(node.Position, "'" + node.TypeName + "' takes no text content");
    }
    setter->SetText(element, *node.Text);
}

void LoadContext::ConnectAll() {
    if (!_connector || _checkOnly) {
        return;
    }
    // The whole tree exists by now, so a connector may use any element it has already received.
    // The list is not cleared, so a second call would connect everything again.
    for (auto& [id, element] : _connections) {
        _connector->Connect(id, Box(element));
    }
}

} // namespace platform::xaml::markup
