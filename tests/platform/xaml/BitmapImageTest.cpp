// Pictures fetched over HTTPS from the loopback test server: opened for a picture, failed for a missing
// one, for bytes that are no picture and for a header claiming 50,000 by 50,000 pixels.
#include "tests/platform/xaml/XamlTestSupport.h"

#include "tests/support/EventLoop.h"
#include "tests/support/HttpsTestServer.h"
#include "tests/support/Pictures.h"

#include <QBuffer>
#include <QImage>

namespace Pellumar::Tests {

namespace {

using namespace platform::xaml;

// Fills the whole picture with one colour and encodes it into memory. A failed encoding is
// recorded by EXPECT_TRUE without stopping, so the caller still gets whatever bytes were written.
std::string Jpeg(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPG"));
    return bytes.toStdString();
}

// Every test gets its own server with three routes. /missing.jpg has none on purpose: the NotFound
// case relies on the server answering 404 for an unknown path.
class BitmapImageTest : public ::testing::Test {
protected:
    BitmapImageTest() {
        _server.RouteHere("localhost", 47443);
        _server.Route("/poster.jpg", {.Body = Jpeg(400, 600), .ContentType = "image/jpeg"});
        _server.Route("/text.jpg", {.Body = "<html>not a picture</html>", .ContentType = "image/jpeg"});
        // Taken at its word, this header would need 2.5 billion pixels, about 10 GB at four bytes
        // each, so the picture has to be refused before memory is set aside for it.
        _server.Route("/huge.png", {.Body = PngClaiming(50000, 50000), .ContentType = "image/png"});
        // The cache is static and outlives a test. Two tests here load the poster at 100x150, so
        // without clearing, the later one could be served by the earlier one's picture.
        BitmapImage::ClearCache();
    }
    HttpsTestServer _server;
};

// Filled by the two event handlers while the test waits on Done(). Failure is an optional, so a
// failure with an empty message still ends the wait.
struct Outcome {
    bool Opened = false;
    std::optional<std::string> Failure;
    bool Done() const { return Opened || Failure; }
};

struct PictureCase {
    const char* Name;
    const char* Path;
    bool Opens;
    // Text the error message has to contain; read only when Opens is false.
    const char* FailurePart;
};

// Names the case in test lists instead of a dump of its bytes.
[[maybe_unused]] void PrintTo(const PictureCase& c, std::ostream* out) {
    *out << c.Name;
}

class BitmapImageCaseTest : public BitmapImageTest, public ::testing::WithParamInterface<PictureCase> {};

// Registers both handlers before Load, runs the event loop until one of them reports, then
// compares the outcome with the case.
TEST_P(BitmapImageCaseTest, OpensOrFails) {
    auto& c = GetParam();
    auto picture =
        std::make_shared<BitmapImage>(platform::uri::Uri(std::string("https://localhost:47443") + c.Path));
    Outcome outcome;
    // The handler captures the shared pointer by reference. A copy would make the picture own
    // itself through its own event and never be freed.
    picture->ImageOpened.Add([&](const std::any& sender, RoutedEventArgs&) {
        EXPECT_EQ(TryAs<BitmapImage>(sender), picture);
        outcome.Opened = true;
    });
    picture->ImageFailed.Add(
        [&](const std::any&, ExceptionRoutedEventArgs& e) { outcome.Failure = e.ErrorMessage(); });
    picture->Load(QSize(100, 150));
    EXPECT_FALSE(outcome.Done()); // never during the call
    ASSERT_TRUE(RunUntil([&] { return outcome.Done(); }));
    EXPECT_EQ(outcome.Opened, c.Opens) << outcome.Failure.value_or("");
    if (c.Opens) {
        EXPECT_EQ(picture->LoadState(), BitmapImage::State::Opened);
        // Scaled while decoding to cover the requested size, not kept at full size.
        EXPECT_LE(picture->Image().width(), 200);
        // The 400x600 source has the shape of the requested 100x150, so a width of 100 already
        // covers it. Up to twice that is accepted.
        EXPECT_GE(picture->Image().width(), 100);
    } else {
        // Fatal, because the next line dereferences the optional.
        ASSERT_TRUE(outcome.Failure);
        EXPECT_NE(outcome.Failure->find(c.FailurePart), std::string::npos) << *outcome.Failure;
        EXPECT_TRUE(picture->Image().isNull());
    }
}

// The generator turns Name into part of the test's name, so names must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BitmapImageCaseTest,
                         ::testing::Values(PictureCase{"Jpeg", "/poster.jpg", true, ""},
                                           PictureCase{"NotFound", "/missing.jpg", false, "404"},
                                           PictureCase{"NotAPicture", "/text.jpg", false, "not a picture"},
                                           PictureCase{"HeaderClaimsHugeSize", "/huge.png", false,
                                                       "too large"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(BitmapImageTest, ImageElementShowsThePictureAndTheCacheServesItAgain) {
    auto page = std::make_shared<RecordingPage>();
    page->Load(PageMarkup(R"(<Image x:ConnectionId="6" Width="100" Height="150" Stretch="UniformToFill"/>)"));
    auto image = std::dynamic_pointer_cast<Image>(page->Connections.at(0).Element);
    int opened = 0;
    image->ImageOpened.Add([&](const std::any& sender, RoutedEventArgs&) {
        EXPECT_EQ(TryAs<Image>(sender), image);
        ++opened;
    });
    image->SourceFromText("https://localhost:47443/poster.jpg");
    ASSERT_TRUE(RunUntil([&] { return opened == 1; }));
    EXPECT_GT(BitmapImage::CacheSizeBytes(), 0u);
    // Compared as a before and after count, so the test does not depend on how many requests the
    // first load took.
    auto requests = _server.Requests().size();

    // The same address at the same size again: from the cache, no new request, still opened later.
    image->SourceFromText("https://localhost:47443/poster.jpg");
    // Even a cached picture must not report during the call; the second opening arrives only once
    // the event loop runs.
    EXPECT_EQ(opened, 1);
    ASSERT_TRUE(RunUntil([&] { return opened == 2; }));
    EXPECT_EQ(_server.Requests().size(), requests);
}

// The capacity is a static setting, so the old value is read first and put back on the last line.
TEST_F(BitmapImageTest, CacheStaysWithinItsCapacity) {
    auto capacity = BitmapImage::CacheCapacityBytes();
    // At four bytes a pixel the pictures take 60,000, 72,600, 86,400 and 101,400 bytes, 320,400
    // together. The limit is 153,600, so some must be dropped, while each single one fits.
    BitmapImage::CacheCapacityBytes(150 * 1024);
    int done = 0;
    std::vector<std::shared_ptr<BitmapImage>> pictures;
    for (int size : {100, 110, 120, 130}) { // 100x150 etc: 60-100 KB each decoded
        auto picture =
            std::make_shared<BitmapImage>(platform::uri::Uri("https://localhost:47443/poster.jpg"));
        picture->ImageOpened.Add([&](const std::any&, RoutedEventArgs&) { ++done; });
        picture->Load(QSize(size, size * 3 / 2));
        pictures.push_back(picture);
    }
    ASSERT_TRUE(RunUntil([&] { return done == 4; }));
    EXPECT_LE(BitmapImage::CacheSizeBytes(), 150u * 1024);
    EXPECT_GT(BitmapImage::CacheSizeBytes(), 0u);
    BitmapImage::CacheCapacityBytes(capacity);
}

} // namespace

} // namespace Pellumar::Tests
