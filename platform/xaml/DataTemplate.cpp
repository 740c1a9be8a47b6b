/*
 * Checks a template's markup once and builds a fresh element tree from it on each LoadContent. The
 * parsed nodes are shared and not copied, and every build gets its own LoadContext, so instances
 * have no load state in common.
 */
#include "platform/xaml/DataTemplate.h"

#include "platform/xaml/markup/LoadContext.h"

namespace platform::xaml {

DataTemplate::DataTemplate(markup::XamlNodePtr root, std::string file, IComponentConnector* connector)
    : _root(std::move(root)), _file(std::move(file)), _connector(connector) {}

std::shared_ptr<DataTemplate> DataTemplate::FromMarkup(const markup::XamlNodePtr& node,
                                                       markup::LoadContext& context) {
    if (node->TypeName != "DataTemplate") {
        context.Fail(node->Position, "unknown element '" + node->TypeName + "' (expected DataTemplate)");
    }
    if (!node->Attributes.empty()) {
        context.Fail(node->Attributes.front().Position,
                     "unknown attribute '" + node->Attributes.front().Name + "' of 'DataTemplate'");
    }
    // Children.front() below relies on this check.
    if (!node->PropertyElements.empty() || node->Text || node->Children.size() != 1) {
        context.Fail(node->Position, "a DataTemplate holds exactly one element");
    }
    if (node->XName || node->ConnectionId) {
        context.Fail(node->Position, "a DataTemplate cannot be named or connected itself");
    }
    auto root = node->Children.front();
    // Build one instance now, unconnected and unbound, so that a mistake in the template fails the load of
    // the page rather than the first card.
    markup::LoadContext check(context.File(), nullptr);
    // The trial tree is dropped right away, and its null connector keeps it from reaching the
    // page's code. The template itself is given the connector of the outer context.
    check.CheckOnly(true);
    check.Build(*root);
    return std::make_shared<DataTemplate>(root, context.File(), context.Connector());
}

std::shared_ptr<FrameworkElement> DataTemplate::LoadContent() const {
    return LoadContent(_connector);
}

std::shared_ptr<FrameworkElement> DataTemplate::LoadContent(IComponentConnector* connector) const {
    markup::LoadContext context(_file, connector);
    auto element = context.Build(*_root);
    // Connecting waits until the whole tree is built, so the connector does not meet a half-made
    // instance.
    context.ConnectAll();
    return element;
}

} // namespace platform::xaml
