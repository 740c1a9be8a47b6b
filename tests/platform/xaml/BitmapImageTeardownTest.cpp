// Pictures still decoding while the application object goes: each case makes and destroys application
// objects of its own, so this suite has no shared one. The decodes are left running on purpose; the
// process must also end cleanly afterwards.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/xaml/BitmapImage.h"
#include "tests/support/EventLoop.h"
#include "tests/support/HttpsTestServer.h"

namespace Pellumar::Tests {

namespace {

using namespace std::chrono_literals;
using platform::xaml::BitmapImage;

int ArgumentCount = 1;
char ProgramName[] = "platform_xaml_bitmap_teardown_tests";
char* Arguments[] = {ProgramName, nullptr};

// A picture large enough that decoding it takes a while: a PNG decodes at full size before it is scaled.
std::string LargePng() {
    QImage image(1200, 1200, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            line[x] = qRgb((x * 7 + y) & 0xFF, (x ^ y) & 0xFF, (x * y) & 0xFF);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG", 0));
    return bytes.toStdString();
}

TEST(BitmapImageTeardown, DecodesRunningWhenTheApplicationGoesAreHarmless) {
    HttpsTestServer server;
    server.RouteHere("localhost", 47443);
    server.Route("/large.png", {.Body = LargePng(), .ContentType = "image/png"});
    constexpr int Pictures = 40;
    // Pictures kept past the end of their application: whatever their decodes left must not reach them
    // in the next application.
    std::vector<std::shared_ptr<BitmapImage>> outlived;
    int lateOpened = 0;
    for (int cycle = 0; cycle < 4; ++cycle) {
        BitmapImage::ClearCache();
        auto application = std::make_unique<QGuiApplication>(ArgumentCount, Arguments);
        std::vector<std::shared_ptr<BitmapImage>> pictures;
        int opened = 0;
        for (int i = 0; i < Pictures; ++i) {
            // A size of its own per picture, so none is served from the cache.
            auto picture =
                std::make_shared<BitmapImage>(platform::uri::Uri("https://localhost:47443/large.png"));
            picture->ImageOpened.Add(
                [&opened](const std::any&, platform::xaml::RoutedEventArgs&) { ++opened; });
            picture->Load(QSize(100 + i, 150 + i));
            pictures.push_back(std::move(picture));
        }
        // Once the first picture is shown, the others are being decoded or wait for a decoder.
        ASSERT_TRUE(RunUntil([&] { return opened > 0; }, 60s)) << "cycle " << cycle;
        ASSERT_LT(opened, Pictures) << "every decode ended before the application went, cycle " << cycle;
        int openedAtTheEnd = opened;
        EXPECT_EQ(lateOpened, 0) << "a picture opened in an application after its own, cycle " << cycle;
        // Half the pictures outlive the application, half go with it.
        pictures.resize(Pictures / 2);
        application.reset();
        EXPECT_EQ(opened, openedAtTheEnd) << "a decode finished into no application, cycle " << cycle;
        for (auto& picture : pictures) {
            if (picture->LoadState() == BitmapImage::State::Loading) {
                picture->ImageOpened.Add(
                    [&lateOpened](const std::any&, platform::xaml::RoutedEventArgs&) { ++lateOpened; });
                outlived.push_back(std::move(picture));
            }
        }
        pictures.clear();
    }
}

TEST(BitmapImageTeardown, PicturesLoadInTheNextApplication) {
    HttpsTestServer server;
    server.RouteHere("localhost", 47443);
    server.Route("/large.png", {.Body = LargePng(), .ContentType = "image/png"});
    BitmapImage::ClearCache();
    auto application = std::make_unique<QGuiApplication>(ArgumentCount, Arguments);
    auto picture = std::make_shared<BitmapImage>(platform::uri::Uri("https://localhost:47443/large.png"));
    picture->Load(QSize(80, 120));
    EXPECT_TRUE(RunUntil([&] { return picture->LoadState() != BitmapImage::State::Loading; }, 60s));
    EXPECT_EQ(picture->LoadState(), BitmapImage::State::Opened);
}

} // namespace

} // namespace Pellumar::Tests
