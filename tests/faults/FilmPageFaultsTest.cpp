// The film page in a real frame and window offscreen, its film answer and poster from the loopback site:
// texts with bytes that are no UTF-8 are shown with U+FFFD in their place, and a poster that is no picture,
// or claims a gigantic size, leaves the page without a picture while its texts stay.
#include "pages/MovieDetailPage.h"
#include "platform/uri/Uri.h"
#include "platform/xaml/BitmapImage.h"
#include "platform/xaml/Image.h"
#include "platform/xaml/TextBlock.h"
#include "services/Config.h"
#include "tests/faults/FaultSupport.h"
#include "tests/pages/PageTesting.h"

#include <gtest/gtest.h>

#include <iostream>
#include <ostream>
#include <string>

namespace Pellumar::Tests {
namespace {

using namespace platform::xaml;
using Pellumar::MovieDetailPage;

const std::string Replacement = "\xEF\xBF\xBD";

class FilmPageFaults : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseProgramApp(); }

    void SetUp() override {
        BitmapImage::ClearCache();
        _frame = ShowFrameInWindow(_server);
    }

    void TearDown() override { Window::Current().Content(nullptr); }

    // The film page for id 42, once its title has changed from what the markup gave it.
    std::shared_ptr<MovieDetailPage> OpenFilled() {
        EXPECT_TRUE(_frame->Navigate(typeid(MovieDetailPage), std::any(std::string("42"))));
        auto page = std::dynamic_pointer_cast<MovieDetailPage>(_frame->Content());
        auto title = FindByName<TextBlock>(page, "TitleText");
        const std::string markup = title ? title->Text() : std::string();
        EXPECT_TRUE(title && RunUntil([&] { return title->Text() != markup; })) << "the film never arrived";
        return page;
    }

    HttpsTestServer _server;
    std::shared_ptr<Frame> _frame;
};

TEST_F(FilmPageFaults, TextsWithBytesThatAreNoUtf8AreShownReplaced) {
    _server.Route("/api/film.php", {.Body = "{\"Film\":{\"Id\":\"42\",\"Title\":\"Am\xE9lie\","
                                            "\"Director\":\"Jean-Pierre \xFF\xFE\",\"Year\":\"2001\"}}"});
    auto page = OpenFilled();
    EXPECT_EQ(FindByName<TextBlock>(page, "TitleText")->Text(), "Am" + Replacement + "lie");
    EXPECT_EQ(FindByName<TextBlock>(page, "DirectorText")->Text(),
              "Director: Jean-Pierre " + Replacement + Replacement);
    // What follows the bad bytes in the answer is read as well.
    EXPECT_EQ(FindByName<TextBlock>(page, "YearText")->Text(), "2001");
}

struct PosterFault {
    const char* Name;
    Reply Poster;
};

void PrintTo(const PosterFault& row, std::ostream* out) {
    *out << row.Name;
}

class FilmPosterFaults : public FilmPageFaults, public ::testing::WithParamInterface<PosterFault> {};

TEST_P(FilmPosterFaults, LeaveThePageWithoutAPicture) {
    _server.Route("/api/film.php",
                  {.Body = R"({"Film":{"Id":"42","Title":"The Night Ferry","Poster":"posters/42.jpg"}})"});
    _server.Route("/posters/42.jpg", GetParam().Poster);
    Memory::ResetPeak();
    Memory before = Memory::Now();
    auto page = OpenFilled();
    auto poster = FindByName<Image>(page, "PosterImage");
    ASSERT_TRUE(poster);
    ASSERT_TRUE(RunUntil([&] {
        return poster->Source() && poster->Source()->LoadState() == BitmapImage::State::Failed;
    })) << "the poster never failed";
    EXPECT_TRUE(poster->Source()->Image().isNull());
    EXPECT_EQ(poster->Source()->UriSource().OriginalString(),
              std::string(Pellumar::Config::ApiBaseUrl) + "posters/42.jpg");
    EXPECT_EQ(FindByName<TextBlock>(page, "TitleText")->Text(), "The Night Ferry");

    Memory after = Memory::Now();
    std::cout << "[ figures  ] " << GetParam().Name << ": resident set " << MiB(before.RssKiB)
              << " before the page, peak " << MiB(after.PeakRssKiB) << " until the poster had failed\n";
    RecordProperty("RssBeforeKiB", std::to_string(before.RssKiB));
    RecordProperty("PeakRssKiB", std::to_string(after.PeakRssKiB));
}

INSTANTIATE_TEST_SUITE_P(Posters, FilmPosterFaults,
                         ::testing::Values(PosterFault{"HtmlInsteadOfAPicture",
                                                       {.Body = "<html><body>Not found</body></html>",
                                                        .ContentType = "image/jpeg"}},
                                           PosterFault{"HeaderClaiming50000By50000Pixels",
                                                       {.Body = PngClaiming(50000, 50000),
                                                        .ContentType = "image/png"}}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace Pellumar::Tests
