// The application object: it keeps the window's root frame, opens the catalogue page on launch, turns a
// navigation that cannot load its page into an error that names the page, and answers the markup loader's
// and the frame's questions about the program's types.
#pragma once

#include "platform/xaml/Application.h"
#include "platform/xaml/Metadata.h"
#include "platform/xaml/Navigation.h"

#include <any>
#include <memory>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Pellumar {

class XamlTypeInfoProvider;

class App final : public platform::xaml::Application, public platform::xaml::IXamlMetadataProvider {
public:
    App();
    ~App() override;

    void InitializeComponent();

    std::shared_ptr<platform::xaml::IXamlType> GetXamlType(std::type_index type) override;
    std::shared_ptr<platform::xaml::IXamlType> GetXamlType(std::string_view fullName) override;
    std::vector<platform::xaml::XmlnsDefinition> GetXmlnsDefinitions() override;

protected:
    void OnLaunched(platform::xaml::LaunchActivatedEventArgs& e) override;

private:
    void OnSuspending(const std::any& sender, platform::xaml::SuspendingEventArgs& e);
    [[noreturn]] void OnNavigationFailed(const std::any& sender,
                                         platform::xaml::NavigationFailedEventArgs& e);
    XamlTypeInfoProvider& Provider();

    bool _contentLoaded = false;
    std::unique_ptr<XamlTypeInfoProvider> _provider;
};

} // namespace Pellumar
