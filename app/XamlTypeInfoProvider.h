// The program's type information: which page types the frame can make (by C++ type or by full name such as
// "Pellumar.MainPage") and which members the markup may read by name from the records it shows (a card's
// bindings, the quality chooser's display and value paths).
#pragma once

#include "platform/xaml/Metadata.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Pellumar {

class XamlTypeInfoProvider final : public platform::xaml::IXamlMetadataProvider {
public:
    XamlTypeInfoProvider();

    std::shared_ptr<platform::xaml::IXamlType> GetXamlType(std::type_index type) override;
    std::shared_ptr<platform::xaml::IXamlType> GetXamlType(std::string_view fullName) override;
    std::vector<platform::xaml::XmlnsDefinition> GetXmlnsDefinitions() override;

    // The full names of the records whose members markup reads by name ("Pellumar.Models.Movie", ...).
    static const std::vector<std::string>& RecordTypeNames();

private:
    void Add(std::type_index type, std::shared_ptr<platform::xaml::IXamlType> xamlType);
    std::unordered_map<std::type_index, std::shared_ptr<platform::xaml::IXamlType>> _byType;
    std::map<std::string, std::shared_ptr<platform::xaml::IXamlType>, std::less<>> _byName;
};

} // namespace Pellumar
