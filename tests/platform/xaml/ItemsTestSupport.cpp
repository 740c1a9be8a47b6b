/*
 * Supplies the type information through which element tests reach the fields of Film and Choice by
 * name. TestApplication builds one type record per struct when it is constructed and answers
 * lookups by C++ type or by full name from these same two records.
 */
#include "tests/platform/xaml/ItemsTestSupport.h"

#include "platform/xaml/Application.h"
#include "platform/xaml/Metadata.h"
#include "platform/xaml/XamlType.h"

#include <typeindex>

namespace Pellumar::Tests {

namespace {

using namespace platform::xaml;

class TestApplication final : public Application, public IXamlMetadataProvider {
public:
    TestApplication() {
        _film = std::make_shared<XamlType>("Tests.Film", nullptr);
        _film->AddField("Id", &Film::Id);
        _film->AddField("Title", &Film::Title);
        _choice = std::make_shared<XamlType>("Tests.Choice", nullptr);
        _choice->AddField("Quality", &Choice::Quality);
        _choice->AddField("Name", &Choice::Name);
    }

    std::shared_ptr<IXamlType> GetXamlType(std::type_index type) override {
        // Items are held as shared pointers, so that is the type asked for; a lookup of plain Film
        // gives null.
        if (type == typeid(std::shared_ptr<Film>))
            return _film;
        if (type == typeid(std::shared_ptr<Choice>))
            return _choice;
        return nullptr;
    }
    std::shared_ptr<IXamlType> GetXamlType(std::string_view fullName) override {
        if (fullName == _film->FullName())
            return _film;
        if (fullName == _choice->FullName())
            return _choice;
        return nullptr;
    }
    std::vector<XmlnsDefinition> GetXmlnsDefinitions() override { return {}; }

private:
    std::shared_ptr<XamlType> _film;
    std::shared_ptr<XamlType> _choice;
};

} // namespace

void UseTestApplication() {
    // The initialiser of a local static runs once, so every fixture can call this and there is
    // still one application.
    static const bool made = [] {
        Application::Create<TestApplication>();
        return true;
    }();
    (void)made;
}

} // namespace Pellumar::Tests
