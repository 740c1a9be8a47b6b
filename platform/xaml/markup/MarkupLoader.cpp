#include "platform/xaml/markup/MarkupLoader.h"

#include "platform/xaml/ApplicationResource.h"
#include "platform/xaml/ComponentConnector.h"
#include "platform/xaml/markup/ElementRegistry.h"
#include "platform/xaml/markup/LoadContext.h"
#include "platform/xaml/markup/XamlParser.h"

#include <QFile>

namespace platform::xaml::markup {

void LoadMarkupInto(DependencyObject* component, std::string_view text, const std::string& file) {
    auto root = ParseMarkup(text, file);
    auto element = dynamic_cast<FrameworkElement*>(component);
    auto& registry = ElementRegistry::Instance();
    auto type = registry.Find(root->TypeName);
    if (!type) {
        throw XamlParseException(root->Position, "unknown element '" + root->TypeName + "'");
    }
    if (!element || !type->IsInstance || !type->IsInstance(*element)) {
        throw XamlParseException(root->Position,
                                 "the root element '" + root->TypeName + "' does not match the component");
    }
    if (root->ConnectionId) {
        throw XamlParseException(root->Position, "the root element cannot carry x:ConnectionId");
    }
    LoadContext context(file, dynamic_cast<IComponentConnector*>(component));
    context.Apply(*root, *type, *element);
    context.ConnectAll();
}

std::string ReadApplicationResource(const std::string& address) {
    auto path = ApplicationResourcePath(address);
    if (!path) {
        throw XamlParseException({address, 0, 0}, "not an application resource address");
    }
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw XamlParseException({address, 0, 0}, "no such application resource");
    }
    auto bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace platform::xaml::markup
