// An item template: the parsed markup of one card, instantiated for each card the grid makes. Each instance
// calls the connector's Connect for its connected elements (so the page subscribes to that card's events),
// and its "{Binding Member}" attributes follow the instance root's DataContext: setting a new item re-binds a
// recycled card.
#pragma once

#include "platform/xaml/FrameworkElement.h"
#include "platform/xaml/markup/XamlNode.h"

#include <memory>
#include <string>

namespace platform::xaml {

class IComponentConnector;
namespace markup {
class LoadContext;
}

class DataTemplate {
public:
    DataTemplate(markup::XamlNodePtr root, std::string file, IComponentConnector* connector);

    // Made from the single element inside <DataTemplate> of a property element; checks the template's markup
    // (elements, attributes and values) at once, with the page's connector for its later instances.
    static std::shared_ptr<DataTemplate> FromMarkup(const markup::XamlNodePtr& dataTemplateNode,
                                                    markup::LoadContext& context);

    // A new element tree; Connect is called with the connector given at load (which must outlive the
    // instances: it is the page whose tree holds the template).
    std::shared_ptr<FrameworkElement> LoadContent() const;
    std::shared_ptr<FrameworkElement> LoadContent(IComponentConnector* connector) const;

    const markup::XamlNode& Root() const { return *_root; }

private:
    markup::XamlNodePtr _root;
    std::string _file;
    IComponentConnector* _connector;
};

} // namespace platform::xaml
