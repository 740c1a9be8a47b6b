// Every page's markup, as it is built into the program: it loads without an unknown element, attribute or
// value, its bindings name members the records have, and the pictures it names are built in.
#include "app/XamlTypeInfoProvider.h"
#include "platform/xaml/BitmapImage.h"
#include "platform/xaml/Image.h"
#include "platform/xaml/Page.h"
#include "platform/xaml/Theme.h"
#include "platform/xaml/markup/MarkupLoader.h"
#include "platform/xaml/markup/XamlParser.h"
#include "tests/pages/PageTesting.h"

#include <QFile>
#include <QResource>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

// The pages' built-in markup, taken out of the resources and put back (the resource functions are declared
// at namespace scope by the macros, hence here).
static void RemoveBuiltInMarkup() {
    Q_CLEANUP_RESOURCE(pellumar_pages_resources);
}
// Must follow each RemoveBuiltInMarkup, or later tests would find no page markup.
static void RestoreBuiltInMarkup() {
    Q_INIT_RESOURCE(pellumar_pages_resources);
}

namespace Pellumar::Tests {
namespace {

using namespace platform::xaml;

// The names come from the source directory, not from the resources, so a page that was added there
// but not built in is still tested and fails. Subdirectories are not entered. The order in which
// directory_iterator lists entries is unspecified; sorting makes runs alike.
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

// Gives file:line:column, for example MainPage.xaml:12:5.
std::string Where(const markup::SourcePosition& position) {
    return position.File + ":" + std::to_string(position.Line) + ":" + std::to_string(position.Column);
}

// Walks depth first: a node's own attributes, then its child elements, then the elements written
// inside its property elements. Without that last loop, bindings nested in a property element
// would go unchecked.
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
    // Google Test calls this before a suite's first test, so Application::Current() already gives
    // the object that the tests cast to a metadata provider. MissingElementTest inherits it.
    static void SetUpTestSuite() { UseProgramApp(); }
};

TEST_F(MarkupTest, EveryPageIsBuiltInAndLoads) {
    auto files = MarkupFiles();
    ASSERT_FALSE(files.empty());
    for (auto& file : files) {
        auto name = file.filename().string();
        SCOPED_TRACE(name);
        EXPECT_TRUE(QFile::exists(QString::fromStdString(":/ms-appx/" + name))) << name << " is not built in";
        // The page type is found by the file's stem: MainPage.xaml leads to Pellumar.MainPage. A
        // null result ends the whole test at the assertion below, not just this file's turn.
        auto type = Application::Current() ? dynamic_cast<IXamlMetadataProvider*>(Application::Current())
                                                 ->GetXamlType("Pellumar." + file.stem().string())
                                           : nullptr;
        ASSERT_NE(type, nullptr) << "no page type for " << name;
        try {
            auto page = type->ActivateInstance();
            EXPECT_TRUE(page.has_value());
        } catch (const markup::XamlParseException& e) {
            // This exception carries a position in the markup, so it has a handler ahead of the
            // general one. Both record the failure and let the loop go on to the next file.
            ADD_FAILURE() << e.File() << ":" << e.Line() << ":" << e.Column() << ": " << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << name << ": " << e.what();
        }
    }
}

TEST_F(MarkupTest, BindingsAndPicturesNameWhatExists) {
    auto provider = dynamic_cast<IXamlMetadataProvider*>(Application::Current());
    ASSERT_NE(provider, nullptr);
    // A binding does not say which record it will meet, so it is enough that one of the record
    // types has the member.
    auto isMember = [&](const std::string& member) {
        for (auto& record : Pellumar::XamlTypeInfoProvider::RecordTypeNames()) {
            auto type = provider->GetXamlType(record);
            if (type && type->GetMember(member)) {
                return true;
            }
        }
        return false;
    };
    // The whole value must match. {Binding Title} and {Binding Path=Title} both capture Title; a
    // dotted path, or further arguments after a comma, does not match and ends in the unknown
    // extension branch.
    const std::regex binding(R"(^\{Binding\s+(?:Path=)?(\w+)\s*\}$)");
    const std::regex themeResource(R"(^\{ThemeResource\s+(\w+)\s*\}$)");
    for (auto& file : MarkupFiles()) {
        auto name = file.filename().string();
        auto text = markup::ReadApplicationResource("ms-appx:///" + name);
        auto root = markup::ParseMarkup(text, name);
        ForEachAttribute(*root, [&](const markup::XamlAttribute& attribute) {
            std::smatch match;
            if (std::regex_match(attribute.Value, match, binding)) {
                EXPECT_TRUE(isMember(match[1].str()))
                    << Where(attribute.Position) << ": no record has the member " << match[1].str();
            } else if (std::regex_match(attribute.Value, match, themeResource)) {
                EXPECT_TRUE(Theme::FindColor(match[1].str()).has_value())
                    << Where(attribute.Position) << ": no theme colour is named " << match[1].str();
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

// While it lives, the page's markup is the built-in one without one connection id.
class MarkupWithout {
public:
    MarkupWithout(const std::string& page, int connectionId)
        : _file(QString::fromStdString(std::string(PELLUMAR_MARKUP_WITHOUT_DIR) + "/" + page + "-" +
                                       std::to_string(connectionId) + ".rcc")) {
        // The built-in collection goes first, so that the page's path can lead only to the
        // replacement, for example MainPage-1.rcc. A failed registration does not throw here; the
        // caller has to ask Registered().
        RemoveBuiltInMarkup();
        _registered = QResource::registerResource(_file);
    }
    // Undoes the constructor in reverse order. It also runs when a failed assertion or an
    // exception leaves the scope, so later tests get the full markup back.
    ~MarkupWithout() {
        if (_registered) {
            QResource::unregisterResource(_file);
        }
        RestoreBuiltInMarkup();
    }
    bool Registered() const { return _registered; }

private:
    QString _file;
    bool _registered = false;
};

// Stops at the first picture still loading. An image without a source does not count, nor does one
// in another load state. The element must not be null.
bool AnyPictureLoading(const std::shared_ptr<FrameworkElement>& element) {
    if (auto image = std::dynamic_pointer_cast<Image>(element);
        image && image->Source() && image->Source()->LoadState() == BitmapImage::State::Loading) {
        return true;
    }
    for (auto& child : element->LogicalChildren()) {
        if (AnyPictureLoading(child)) {
            return true;
        }
    }
    return false;
}

// One row: taking connection 1 out of MainPage must give the error "MainPage.xaml has no LogoImage
// (connection 1)". Page serves as type name, markup file name and first part of the .rcc name.
struct MissingCase {
    const char* Name;
    const char* Page;
    int ConnectionId;
    const char* Element;
};

// Names the row in test listings.
void PrintTo(const MissingCase& row, std::ostream* out) {
    *out << row.Name;
}

class MissingElementTest : public MarkupTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingElementTest, ThePageIsNotMadeAndTheErrorNamesTheElement) {
    auto& row = GetParam();
    auto type = dynamic_cast<IXamlMetadataProvider*>(Application::Current())
                    ->GetXamlType(std::string("Pellumar.") + row.Page);
    ASSERT_NE(type, nullptr);
    // Stays empty if nothing is thrown, and then the comparison below fails. The inner scope ends
    // the replacement before the second activation.
    std::string message;
    {
        MarkupWithout markup(row.Page, row.ConnectionId);
        ASSERT_TRUE(markup.Registered());
        try {
            type->ActivateInstance();
        } catch (const std::logic_error& e) {
            message = e.what();
        }
    }
    EXPECT_EQ(message, std::string(row.Page) + ".xaml has no " + row.Element + " (connection " +
                           std::to_string(row.ConnectionId) + ")");
    // With its own markup back the page is made again. Its pictures decode on a pool of their own, which
    // must not still be at work when the process ends.
    std::any made;
    ASSERT_NO_THROW(made = type->ActivateInstance());
    auto page =
        std::dynamic_pointer_cast<FrameworkElement>(std::any_cast<std::shared_ptr<DependencyObject>>(made));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(RunUntil([&] { return !AnyPictureLoading(page); }));
}

// Connection ids count per page: 1 is LogoImage on MainPage but VideoPlayer on MovieDetailPage.
// Each row needs its own .rcc file, such as MovieDetailPage-2.rcc. The last argument makes Name
// the test's suffix, so names must be unique and without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Elements, MissingElementTest,
    ::testing::Values(MissingCase{"CatalogueLogo", "MainPage", 1, "LogoImage"},
                      MissingCase{"CatalogueSearchArea", "MainPage", 2, "SearchGrid"},
                      MissingCase{"CatalogueGrid", "MainPage", 3, "MoviesGrid"},
                      MissingCase{"CatalogueRing", "MainPage", 4, "LoadingIndicator"},
                      MissingCase{"CatalogueSearchBox", "MainPage", 7, "SearchBox"},
                      MissingCase{"CatalogueSearchButton", "MainPage", 8, "SearchButton"},
                      MissingCase{"FilmPlayer", "MovieDetailPage", 1, "VideoPlayer"},
                      MissingCase{"FilmQualityChooser", "MovieDetailPage", 2, "QualityComboBox"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace Pellumar::Tests
