// How the catalogue's cards look as the page's markup makes them, in a real window offscreen: a card whose
// poster is missing, failed or still on its way shows the card's own surface where the poster goes.
#include "pages/MainPage.h"
#include "platform/xaml/GridView.h"
#include "platform/xaml/Image.h"
#include "platform/xaml/Theme.h"
#include "tests/pages/PageTesting.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Pellumar::Tests {
namespace {

using namespace platform::xaml;

std::string Jpeg(QColor colour) {
    QImage image(200, 300, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes.toStdString();
}

// Whether two colours are the same but for what JPEG and blending leave.
bool Near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
           std::abs(a.blue() - b.blue()) <= 6;
}

class CardLookTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseProgramApp(); }
    void TearDown() override { CloseDialogsAndClearWindow(); }
    HttpsTestServer _server;
};

TEST_F(CardLookTest, ACardWithoutItsPictureShowsTheCardSurface) {
    struct Case {
        const char* Name;
        const char* PosterMember; // the film's "poster" member, or empty for none
        bool Shown;               // whether the poster is on screen when the look is checked
    };
    const std::vector<Case> cases = {
        {"no poster", "", false},
        {"a poster that is not found", R"(,"poster":"posters/missing.jpg")", false},
        {"a poster still on its way", R"(,"poster":"posters/slow.jpg")", false},
        {"a poster shown", R"(,"poster":"posters/red.jpg")", true},
    };
    std::string films;
    for (std::size_t i = 0; i < cases.size(); ++i)
        films += std::string(i ? "," : "") + R"({"id":")" + std::to_string(i) + R"(","title":"Film")" +
                 cases[i].PosterMember + "}";
    _server.Route("/api/index.php", {.Body = R"({"films":[)" + films + "]}"});
    _server.Route("/posters/red.jpg", {.Body = Jpeg(QColor(200, 40, 40)), .ContentType = "image/jpeg"});
    _server.Route("/posters/slow.jpg",
                  {.Body = Jpeg(QColor(40, 200, 40)), .ContentType = "image/jpeg", .Gate = "slow"});
    auto frame = ShowFrameInWindow(_server);
    ASSERT_TRUE(frame->Navigate(typeid(Pellumar::MainPage), std::any(std::string())));
    auto grid =
        FindByName<GridView>(std::dynamic_pointer_cast<FrameworkElement>(frame->Content()), "MoviesGrid");
    ASSERT_TRUE(grid);

    auto imageOf = [&](std::size_t index) {
        auto card = grid->ContainerFromIndex(index);
        return card ? FindByName<Image>(card, "MovieCardImage") : nullptr;
    };
    auto settled = [&](std::size_t index, BitmapImage::State state) {
        auto image = imageOf(index);
        return image && image->Source() && image->Source()->LoadState() == state;
    };
    ASSERT_TRUE(RunUntil([&] {
        return settled(1, BitmapImage::State::Failed) && settled(2, BitmapImage::State::Loading) &&
               settled(3, BitmapImage::State::Opened);
    }));

    QWidget* window = Window::Current().Widget();
    const QImage shown = window->grab().toImage();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].Name);
        auto image = imageOf(i);
        ASSERT_TRUE(image);
        QWidget* area = image->Widget();
        ASSERT_GT(area->height(), 100);
        const QColor centre = shown.pixelColor(area->mapTo(window, area->rect().center()));
        if (cases[i].Shown) {
            EXPECT_TRUE(Near(centre, QColor(200, 40, 40))) << centre.name().toStdString();
        } else {
            EXPECT_TRUE(Near(centre, Theme::Surface())) << centre.name().toStdString();
        }
    }
    _server.OpenGate("slow");
}

} // namespace
} // namespace Pellumar::Tests
