// Every page's markup, as it is built into the program: it loads without an unknown element, attribute or
// value, its bindings name members the records have, and the pictures it names are built in.
#include "app/XamlTypeInfo.h"
#include "page_testing.h"
#include "platform/xaml/Markup.h"

#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace pellumar::test::pages {
namespace {

using namespace platform::xaml;

// Lists the pages from the source directory, so a new .xaml file is tested without being named
// here. Sorted because directory_iterator gives its entries in no fixed order. Subdirectories are
// not entered.
std::vector<std::filesystem::path> MarkupFiles() {
    std::vector<std::filesystem::path> files;
    for (auto& entry : std::filesystem::directory_iterator(PELLUMAR_PAGES_SOURCE_DIR)) {
        if (entry.path().extension() == ".xaml") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string Where(const markup::SourcePosition& position) {
    return position.File + ":" + std::to_string(position.Line) + ":" + std::to_string(position.Column);
}

// Visits the node's own attributes, then goes down into its children and into the elements nested
// under its property elements, so values written in either form of nesting are checked.
void ForEachAttribute(const markup::XamlNode& node,
                      const std::function<void(const markup::XamlAttribute&)>& visit) {
    for (auto& attribute : node.Attributes) {
        visit(attribute);
    }
    for (auto& child : node.Children) {
        ForEachAttribute(*child, visit);
    }
    for (auto& property : node.PropertyElements) {
        for (auto& child : property.Children) {
            ForEachAttribute(*child, visit);
        }
    }
}

class MarkupTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseProgramApp(); }
};

TEST_F(MarkupTest, EveryPageIsBuiltInAndLoads) {
    auto files = MarkupFiles();
    // With no files found, the loop below would pass without checking anything.
    ASSERT_FALSE(files.empty());
    for (auto& file : files) {
        auto name = file.filename().string();
        SCOPED_TRACE(name);
        EXPECT_TRUE(QFile::exists(QString::fromStdString(":/ms-appx/" + name))) << name << " is not built in";
        // The type name comes from the file name: MainPage.xaml must have a registered type
        // Pellumar.MainPage.
        auto type = Application::Current() ? dynamic_cast<IXamlMetadataProvider*>(Application::Current())
                                                 ->GetXamlType("Pellumar." + file.stem().string())
                                           : nullptr;
        ASSERT_NE(type, nullptr) << "no page type for " << name;
        // Creating the page loads its markup, so mistakes arrive as exceptions. The parse error is
        // caught first because it carries a position in the file. Both handlers record a failure
        // without stopping, so the remaining pages are still tried.
        try {
            auto page = type->ActivateInstance();
            EXPECT_TRUE(page.has_value());
        } catch (const markup::XamlParseException& e) {
            ADD_FAILURE() << e.File() << ":" << e.Line() << ":" << e.Column() << ": " << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << name << ": " << e.what();
        }
    }
}

TEST_F(MarkupTest, BindingsAndPicturesNameWhatExists) {
    auto provider = dynamic_cast<IXamlMetadataProvider*>(Application::Current());
    ASSERT_NE(provider, nullptr);
    // The markup does not say which record an element will be bound to, so a member counts as
    // known if at least one record type has it.
    auto isMember = [&](const std::string& member) {
        for (auto& record : Pellumar::XamlTypeInfoProvider::RecordTypeNames()) {
            auto type = provider->GetXamlType(record);
            if (type && type->GetMember(member)) {
                return true;
            }
        }
        return false;
    };
    // Takes {Binding Title} and {Binding Path=Title}, capturing Title from both. A dotted path or
    // a further option does not match and is reported below as an unknown extension.
    const std::regex binding(R"(^\{Binding\s+(?:Path=)?(\w+)\s*\}$)");
    for (auto& file : MarkupFiles()) {
        auto name = file.filename().string();
        auto text = markup::ReadApplicationResource("ms-appx:///" + name);
        auto root = markup::ParseMarkup(text, name);
        ForEachAttribute(*root, [&](const markup::XamlAttribute& attribute) {
            std::smatch match;
            if (std::regex_match(attribute.Value, match, binding)) {
                EXPECT_TRUE(isMember(match[1].str()))
                    << Where(attribute.Position) << ": no record has the member " << match[1].str();
            } else if (attribute.Value.rfind("{", 0) == 0) {
                ADD_FAILURE() << Where(attribute.Position) << ": unknown markup extension "
                              << attribute.Value;
            }
            if (attribute.Value.rfind("ms-appx:///", 0) == 0) {
                EXPECT_TRUE(QFile::exists(QString::fromStdString(":/ms-appx/" + attribute.Value.substr(11))))
                    << Where(attribute.Position) << ": " << attribute.Value << " is not built in";
            }
        });
    }
}

} // namespace
} // namespace pellumar::test::pages
