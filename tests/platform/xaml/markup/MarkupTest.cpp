// Markup loading: errors name file, line and column; connections arrive in document order, also for each
// instance of an item template; bindings follow the data context.
#include "tests/platform/xaml/XamlTestSupport.h"

#include "platform/uri/Uri.h"

namespace Pellumar::Tests {

namespace {

using namespace platform::xaml;
using markup::AttributeValue;
using markup::LoadContext;
using markup::PropertyContent;

// An element that hosts an item template the way a list control does, registered through the same
// extension interface the list controls use.
class TemplateHost : public Control {
public:
    TemplateHost() : Control(new QWidget) {}
    // Stays null until the property element below has been read, so tests check it before they
    // call LoadContent.
    std::shared_ptr<DataTemplate> ItemTemplate;
};

// A namespace-scope object, so its constructor registers the element during static initialization,
// before a test loads markup. The string, not the C++ class name, is what markup has to spell.
const markup::ElementRegistration<TemplateHost> templateHostRegistration("TemplateHost", [](auto& type) {
    type.Inherits("Control");
    type.PropertyElement("ItemTemplate",
                         [](TemplateHost& host, const PropertyContent& content, LoadContext& context) {
                             // Single takes the property element's one child, here the
                             // DataTemplate element. The same context goes on to FromMarkup, and
                             // the elements later made from the template connect to the page that
                             // was being loaded.
                             host.ItemTemplate = DataTemplate::FromMarkup(content.Single(context), context);
                         });
});

// Both members are optional so that a test can leave one out: an absent Title has to read as empty
// text and an absent Poster as no image source.
struct Film {
    std::optional<std::string> Title;
    std::optional<std::string> Poster;
};

class MarkupTest : public ::testing::Test {
protected:
    // The type is registered under std::shared_ptr<Film>, not Film, because the tests hand the
    // data context a shared pointer. The field names are the ones that markup uses, as in {Binding
    // Title}. A context of an unregistered type, such as std::string, finds no fields and reads as
    // nothing.
    MarkupTest() {
        auto filmType = std::make_shared<XamlType>("Tests.Film", nullptr);
        filmType->AddField("Title", &Film::Title);
        filmType->AddField("Poster", &Film::Poster);
        _app.Register(typeid(std::shared_ptr<Film>), filmType);
    }
    // As a base-class member it is built before the members of derived fixtures and destroyed
    // after them, so the page that TemplateTest holds never outlives the application object.
    TestApplication _app;
};

struct BadMarkupCase {
    const char* Name;
    std::string Content; // inside the page; the page's first line of content is line 3
    // Counted over the whole page, not over Content: for "<Grid>\n  <Gird/>\n</Grid>" the mistake
    // is on the second content line, so the value is 4.
    long long Line;
    // Only a piece of the message is compared, so a case pins the wording that matters to it and
    // leaves the rest free.
    const char* MessagePart;
};

// Names the case in test lists instead of a dump of its bytes.
[[maybe_unused]] void PrintTo(const BadMarkupCase& c, std::ostream* out) {
    *out << c.Name;
}

class BadMarkupTest : public MarkupTest, public ::testing::WithParamInterface<BadMarkupCase> {};

TEST_P(BadMarkupTest, FailsNamingFileLineAndColumn) {
    auto& c = GetParam();
    auto page = std::make_shared<RecordingPage>();
    try {
        // The file name given here is the one the exception must report, both through File() and
        // at the start of its message.
        page->Load(PageMarkup(c.Content), "Broken.xaml");
        // FAIL returns from the test, so the check on connections below runs only after the
        // expected exception.
        FAIL() << "loaded markup that should fail";
    } catch (const markup::XamlParseException& e) {
        EXPECT_EQ(e.File(), "Broken.xaml");
        EXPECT_EQ(e.Line(), c.Line) << e.what();
        EXPECT_GT(e.Column(), 0) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.MessagePart), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).rfind("Broken.xaml:" + std::to_string(c.Line) + ":", 0), 0u)
            << e.what();
    }
    // A load that throws must not have called Connect: page code would otherwise receive elements
    // of a tree that was never finished.
    EXPECT_TRUE(page->Connections.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadMarkupTest,
    ::testing::Values(
        BadMarkupCase{"UnknownElement", "<Grid>\n  <Gird/>\n</Grid>", 4, "unknown element 'Gird'"},
        BadMarkupCase{"UnknownAttribute", "<Grid Colour=\"Red\"/>", 3,
                      "unknown attribute 'Colour' of 'Grid'"},
        BadMarkupCase{"BadNumber", "<TextBlock FontSize=\"big\"/>", 3,
                      "bad value \"big\" for attribute 'FontSize'"},
        BadMarkupCase{"BadEnumValue", "<Grid Visibility=\"Hidden\"/>", 3, "bad value \"Hidden\""},
        BadMarkupCase{"BadColour", "<Grid Background=\"#12\"/>", 3, "bad value \"#12\""},
        BadMarkupCase{"UnknownAttachedProperty", "<Grid>\n<TextBlock Grid.Rowz=\"1\"/>\n</Grid>", 4,
                      "unknown attribute 'Grid.Rowz'"},
        BadMarkupCase{"NegativeRow", "<Grid>\n<TextBlock Grid.Row=\"-1\"/>\n</Grid>", 4, "bad value \"-1\""},
        BadMarkupCase{"UnknownPropertyElement", "<Grid>\n<Grid.Rows/>\n</Grid>", 4,
                      "unknown property element"},
        BadMarkupCase{"BadRowHeight",
                      "<Grid>\n<Grid.RowDefinitions>\n<RowDefinition Height=\"tall\"/>\n"
                      "</Grid.RowDefinitions>\n</Grid>",
                      5, "bad value \"tall\""},
        BadMarkupCase{"BindingOnPlainAttribute", "<Grid Width=\"{Binding Size}\"/>", 3, "cannot be bound"},
        BadMarkupCase{"UnknownMarkupExtension", "<TextBlock Text=\"{StaticResource Title}\"/>", 3,
                      "only {Binding Member}"},
        BadMarkupCase{"UnknownThemeResource", "<TextBlock Foreground=\"{ThemeResource Pink}\"/>", 3,
                      "unknown theme resource 'Pink'"},
        BadMarkupCase{"ThemeColourForANumber", "<TextBlock FontSize=\"{ThemeResource Accent}\"/>", 3,
                      "bad value \"{ThemeResource Accent}\" for attribute 'FontSize'"},
        BadMarkupCase{"TextInsidePanel", "<Grid>hello</Grid>", 3, "takes no text content"},
        BadMarkupCase{"TwoChildrenInBorder", "<Border>\n<Grid/>\n<Grid/>\n</Border>", 5, "only one child"},
        BadMarkupCase{"MalformedXml", "<Grid>\n<TextBlock>\n</Grid>", 5, "Broken.xaml"},
        BadMarkupCase{"ForeignNamespace", "<f:Grid xmlns:f=\"urn:other\"/>", 3, "unknown element 'f:Grid'"},
        BadMarkupCase{"UnknownXamlDirective", "<Grid x:Key=\"a\"/>", 3, "unknown attribute 'x:Key'"},
        BadMarkupCase{"BadConnectionId", "<Grid x:ConnectionId=\"one\"/>", 3, "x:ConnectionId"},
        BadMarkupCase{"MistakeInsideItemTemplate",
                      "<TemplateHost>\n<TemplateHost.ItemTemplate>\n<DataTemplate>\n"
                      "<Grid><TextBlock Foo=\"1\"/></Grid>\n</DataTemplate>\n</TemplateHost.ItemTemplate>\n"
                      "</TemplateHost>",
                      6, "unknown attribute 'Foo' of 'TextBlock'"}),
    [](const auto& info) { return std::string(info.param.Name); });

struct ThemeResourceCase {
    const char* Name;
    std::string Element; // one element with x:ConnectionId="1"
    // Gives an optional so that a colour that was never set differs from every real colour. The
    // casts in the cases are to references, so an element of the wrong type throws instead of
    // yielding null.
    std::function<std::optional<QColor>(FrameworkElement&)> Read;
    QColor Expected;
};

[[maybe_unused]] void PrintTo(const ThemeResourceCase& c, std::ostream* out) {
    *out << c.Name;
}

class ThemeResourceTest : public MarkupTest, public ::testing::WithParamInterface<ThemeResourceCase> {};

TEST_P(ThemeResourceTest, TakesTheThemeColour) {
    auto& c = GetParam();
    auto page = std::make_shared<RecordingPage>();
    // The connection id has no meaning of its own here: it makes the page record the element,
    // which is how the test gets hold of it.
    page->Load(PageMarkup(c.Element));
    ASSERT_EQ(page->Connections.size(), 1u);
    EXPECT_EQ(c.Read(*page->Connections[0].Element), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThemeResourceTest,
    ::testing::Values(
        ThemeResourceCase{"TextForeground",
                          R"(<TextBlock x:ConnectionId="1" Foreground="{ThemeResource SecondaryText}"/>)",
                          [](FrameworkElement& e) { return dynamic_cast<TextBlock&>(e).Foreground(); },
                          Theme::SecondaryText()},
        ThemeResourceCase{
            "PanelBackground", R"(<Grid x:ConnectionId="1" Background="{ThemeResource Surface}"/>)",
            [](FrameworkElement& e) { return dynamic_cast<Grid&>(e).Background(); }, Theme::Surface()}),
    [](const auto& info) { return std::string(info.param.Name); });

// The markup is well-formed and Grid is a known element. What must fail is loading it into a page
// object, whose markup needs a page as its root.
TEST_F(MarkupTest, RootElementMustMatchTheComponent) {
    auto page = std::make_shared<RecordingPage>();
    EXPECT_THROW(page->Load(R"(<Grid xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation"/>)"),
                 markup::XamlParseException);
}

// A resource that cannot be found raises the same exception type as faulty markup, so a caller
// needs just one handler for both.
TEST_F(MarkupTest, MissingResourceFails) {
    auto page = std::make_shared<RecordingPage>();
    EXPECT_THROW(Application::LoadComponent(page.get(), platform::uri::Uri("ms-appx:///Nowhere.xaml")),
                 markup::XamlParseException);
}

TEST_F(MarkupTest, LoadComponentBuildsTheTreeThenConnectsInDocumentOrder) {
    auto page = std::make_shared<RecordingPage>();
    Application::LoadComponent(page.get(), platform::uri::Uri("ms-appx:///ConnectedPage.xaml"),
                               ComponentResourceLocation::Application);

    auto root = std::dynamic_pointer_cast<Grid>(page->Content());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Name(), "Root");
    // Three connections inside the panel part of the page and one for the status text. The
    // assertion has to stop the test here, because the fixed indexes below rely on the count.
    ASSERT_EQ(page->Connections.size(), 3u + 1u);
    std::vector<int> ids;
    for (auto& c : page->Connections) {
        ids.push_back(c.Id);
        // Connected elements are already in the tree when Connect sees them.
        EXPECT_TRUE(c.Element->Parent()) << c.Id;
    }
    // Ids show document order, not numeric order: the element with id 1 stands last in the page.
    // Index 0 below is therefore id 2, index 1 is id 3 and index 3 is id 1.
    EXPECT_EQ(ids, (std::vector<int>{2, 3, 4, 1}));
    EXPECT_TRUE(std::dynamic_pointer_cast<StackPanel>(page->Connections[0].Element));
    auto box = std::dynamic_pointer_cast<TextBox>(page->Connections[1].Element);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->Name(), "SearchBox");
    EXPECT_EQ(box->PlaceholderText(), "Search");
    auto status = std::dynamic_pointer_cast<TextBlock>(page->Connections[3].Element);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->Text(), "Ready");
    // The row is an attached property: it is written on the text block but read through Grid's
    // static accessor.
    EXPECT_EQ(Grid::GetRow(*status), 1);
}

// TryAs answers a wrong type with an empty result, while As throws InvalidCastException. As must
// throw the same exception for an element of another class, for an any that holds no element at
// all and for an empty any.
TEST_F(MarkupTest, ConnectTargetsConvertLoudlyOrQuietly) {
    auto page = std::make_shared<RecordingPage>();
    page->Load(PageMarkup(R"(<TextBlock x:ConnectionId="1"/>)"));
    ASSERT_EQ(page->Connections.size(), 1u);
    auto target = page->Connections[0].Element->AsObject();
    EXPECT_TRUE(TryAs<TextBlock>(target));
    EXPECT_FALSE(TryAs<Image>(target));
    EXPECT_THROW(As<Image>(target), platform::InvalidCastException);
    EXPECT_THROW(As<Image>(std::any(std::string("text"))), platform::InvalidCastException);
    EXPECT_THROW(As<Image>(std::any()), platform::InvalidCastException);
}

class TemplateTest : public MarkupTest {
protected:
    // Loads a page with a templated host and returns that host. It is connection 0 because the
    // elements inside the DataTemplate do not connect during Load. The cast gives null for another
    // type, so callers check the result before using it.
    std::shared_ptr<TemplateHost> LoadHost() {
        _page->Load(PageMarkup(R"(<Grid>
  <TemplateHost x:ConnectionId="3">
    <TemplateHost.ItemTemplate>
      <DataTemplate>
        <Grid x:Name="Card" x:ConnectionId="5">
          <TextBlock x:ConnectionId="6" Text="{Binding Title}"/>
          <Image x:ConnectionId="7" Source="{Binding Poster}"/>
        </Grid>
      </DataTemplate>
    </TemplateHost.ItemTemplate>
  </TemplateHost>
</Grid>)"));
        return std::dynamic_pointer_cast<TemplateHost>(_page->Connections.at(0).Element);
    }
    // Held by the fixture because instances made after LoadHost has returned still add their
    // connections to this page.
    std::shared_ptr<RecordingPage> _page = std::make_shared<RecordingPage>();
};

TEST_F(TemplateTest, EachInstanceIsConnectedAnew) {
    auto host = LoadHost();
    ASSERT_TRUE(host && host->ItemTemplate);
    ASSERT_EQ(_page->Connections.size(), 1u); // the template's elements wait for instances

    auto first = host->ItemTemplate->LoadContent();
    auto second = host->ItemTemplate->LoadContent();
    // One connection for the host plus three for each of the two instances: 1 + 2 * 3 = 7.
    ASSERT_EQ(_page->Connections.size(), 7u);
    std::vector<int> ids;
    // Starts at 1 to leave out the host, so only the ids from the template remain.
    for (std::size_t i = 1; i < _page->Connections.size(); ++i) {
        ids.push_back(_page->Connections[i].Id);
    }
    EXPECT_EQ(ids, (std::vector<int>{5, 6, 7, 5, 6, 7}));
    // Connections 1 to 3 belong to the first instance and 4 to 6 to the second; id 5 leads each
    // group and is the element that LoadContent returned.
    EXPECT_EQ(_page->Connections[1].Element, first);
    EXPECT_EQ(_page->Connections[4].Element, second);
    EXPECT_NE(first, second);
    // The name comes from the template, so instances share it and it cannot tell one from another.
    EXPECT_EQ(first->Name(), "Card");
}

TEST_F(TemplateTest, BindingsFollowTheDataContext) {
    auto host = LoadHost();
    auto card = host->ItemTemplate->LoadContent();
    // Index 0 is the host and 1 the card, so the text block with id 6 is at 2 and the image with
    // id 7 at 3.
    auto title = std::dynamic_pointer_cast<TextBlock>(_page->Connections.at(2).Element);
    auto image = std::dynamic_pointer_cast<Image>(_page->Connections.at(3).Element);
    ASSERT_TRUE(title && image);
    // Without a data context the binding gives empty text and does not fail.
    EXPECT_EQ(title->Text(), "");

    // Set on the card only; the text block and the image inside it have no context of their own
    // and follow their ancestor's.
    card->DataContext(std::make_shared<Film>(Film{"Alien", std::nullopt}));
    EXPECT_EQ(title->Text(), "Alien");
    EXPECT_FALSE(image->Source());

    // A recycled card: a new item replaces the old one and every binding reads again.
    card->DataContext(std::make_shared<Film>(Film{std::nullopt, "https://localhost:47443/p.jpg"}));
    // The missing title has to clear "Alien". Leaving the text alone would show the previous
    // film's title on a reused card.
    EXPECT_EQ(title->Text(), "");
    ASSERT_TRUE(image->Source());
    EXPECT_EQ(image->Source()->UriSource().OriginalString(), "https://localhost:47443/p.jpg");

    card->DataContext(std::make_shared<Film>(Film{"Brazil", "not an address"}));
    EXPECT_EQ(title->Text(), "Brazil");
    // Text that is no valid address leaves the image without a source, also clearing the earlier
    // one, and does not stop the title from being updated.
    EXPECT_FALSE(image->Source());

    // An object the provider does not know reads as nothing.
    card->DataContext(std::string("plain text"));
    EXPECT_EQ(title->Text(), "");
}

} // namespace

} // namespace Pellumar::Tests
