#pragma once
// What the film page's tests share: an application whose type information is the program's own plus a
// blank page to go back to, a frame, and the loopback HTTPS server standing in for the site.

#include "app/XamlTypeInfoProvider.h"
#include "pages/MovieDetailPage.h"
#include "platform/uri/Uri.h"
#include "platform/xaml/Application.h"
#include "platform/xaml/ComboBox.h"
#include "platform/xaml/Frame.h"
#include "platform/xaml/Image.h"
#include "platform/xaml/MediaElement.h"
#include "platform/xaml/Page.h"
#include "platform/xaml/TextBlock.h"
#include "platform/xaml/XamlType.h"
#include "services/Config.h"
#include "tests/support/EventLoop.h"
#include "tests/support/HttpsTestServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Pellumar {

// The page's private state, as far as the tests look at it.
class MovieDetailPageTestAccess {
public:
    static const std::shared_ptr<Models::DetailedMovie>& Movie(const MovieDetailPage& page) {
        return page._movie;
    }
    static const std::optional<std::string>& CurrentVideoUrl(const MovieDetailPage& page) {
        return page._currentVideoUrl;
    }
    static const std::shared_ptr<platform::xaml::MediaElement>& VideoPlayer(const MovieDetailPage& page) {
        return page.VideoPlayer;
    }
    static const std::shared_ptr<platform::xaml::ComboBox>& QualityComboBox(const MovieDetailPage& page) {
        return page.QualityComboBox;
    }
    static const std::shared_ptr<platform::xaml::Image>& PosterImage(const MovieDetailPage& page) {
        return page.PosterImage;
    }
    // The nine text blocks in the order the page fills them.
    static std::vector<std::shared_ptr<platform::xaml::TextBlock>> TextBlocks(const MovieDetailPage& page) {
        return {page.TitleText,       page.OriginalTitleText, page.YearText,
                page.DescriptionText, page.DirectorText,      page.WriterText,
                page.ActorsText,      page.GenresText,        page.DurationText};
    }
    static bool ContentLoaded(const MovieDetailPage& page) { return page._contentLoaded; }
    // As if the markup had no title block, no genres block and no poster image.
    static void ForgetTitleGenresAndPoster(MovieDetailPage& page) {
        page.TitleText = nullptr;
        page.GenresText = nullptr;
        page.PosterImage = nullptr;
    }
};

} // namespace Pellumar

namespace Pellumar::Tests {

using Access = Pellumar::MovieDetailPageTestAccess;
using Json = nlohmann::ordered_json;

// Somewhere to go back to that makes no request of its own.
class StartPage : public platform::xaml::Page {};

class FilmTestApp final : public platform::xaml::Application, public platform::xaml::IXamlMetadataProvider {
public:
    FilmTestApp()
        : _start(platform::xaml::XamlType::ForElement<StartPage>("PellumarTests.StartPage", nullptr)) {}
    std::shared_ptr<platform::xaml::IXamlType> GetXamlType(std::type_index type) override {
        return type == typeid(StartPage) ? _start : _program.GetXamlType(type);
    }
    std::shared_ptr<platform::xaml::IXamlType> GetXamlType(std::string_view fullName) override {
        return fullName == _start->FullName() ? _start : _program.GetXamlType(fullName);
    }
    std::vector<platform::xaml::XmlnsDefinition> GetXmlnsDefinitions() override {
        return _program.GetXmlnsDefinitions();
    }

private:
    Pellumar::XamlTypeInfoProvider _program;
    std::shared_ptr<platform::xaml::XamlType> _start;
};

// The base address as text, for the addresses the page builds.
inline std::string Base() {
    return std::string(Pellumar::Config::ApiBaseUrl);
}

// The address the player was last given, absent while it has none.
inline std::optional<std::string> PlayerSource(const platform::xaml::MediaElement& player) {
    auto source = player.Source();
    if (!source) {
        return std::nullopt;
    }
    return source->OriginalString();
}

// A stream address of the site, before the service points it at the proxy.
inline std::string StreamAddress(const std::string& query) {
    return Base() + "pellumar.php" + query;
}

class FilmPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static const auto app = platform::xaml::Application::Create<FilmTestApp>();
        (void)app;
    }

    void SetUp() override {
        platform::uri::Uri base(Base());
        _server.RouteHere(base.Host(), base.Port());
        _frame = std::make_shared<platform::xaml::Frame>();
    }

    // The film answer: {"Film": film}.
    void ServeFilm(const Json& film) { Serve(Json{{"Film", film}}.dump()); }
    void Serve(std::string body) { _server.Route("/api/film.php", {.Body = std::move(body)}); }

    // A film whose video offers the given quality keys and addresses, in that order.
    static Json FilmWithUrls(const std::vector<std::pair<std::string, std::string>>& urls) {
        Json map = Json::object();
        for (auto& [quality, address] : urls) {
            map[quality] = address;
        }
        return Json{{"Title", "Clockwork Harbour"}, {"Video", {{"Urls", map}}}};
    }

    std::shared_ptr<Pellumar::MovieDetailPage> Open(std::any parameter) {
        EXPECT_TRUE(_frame->Navigate(typeid(Pellumar::MovieDetailPage), std::move(parameter)));
        return std::dynamic_pointer_cast<Pellumar::MovieDetailPage>(_frame->Content());
    }

    // Opens the page with the id and waits until its film has arrived and been shown.
    std::shared_ptr<Pellumar::MovieDetailPage> OpenFilm(const std::string& id = "42") {
        auto page = Open(id);
        if (page && !RunUntil([&] { return Access::Movie(*page) != nullptr; })) {
            ADD_FAILURE() << "the film did not arrive";
        }
        return page;
    }

    std::vector<std::string> RequestedIds() const {
        std::vector<std::string> ids;
        for (auto& request : _server.Requests()) {
            if (request.Path == "/api/film.php") {
                ids.push_back(request.Query);
            }
        }
        return ids;
    }

    HttpsTestServer _server;
    std::shared_ptr<platform::xaml::Frame> _frame;
};

} // namespace Pellumar::Tests
