// The MediaElement as page markup makes it: its attributes, its width and its DoubleTapped with positions
// relative to the element, over the real player widget offscreen.
#include "platform/xaml/MediaElement.h"
#include "platform/media/TrustedAuthorities.h"
#include "platform/media/VideoPlayerView.h"
#include "tests/platform/media/MediaTestSite.h"
#include "tests/platform/xaml/XamlTestSupport.h"
#include "tests/support/Deadline.h"

#include <QVideoWidget>

namespace Pellumar::Tests {

namespace {

using namespace std::chrono_literals;
using namespace platform::xaml;

// Set during static initialisation, before main runs, so that the variable is in place when Qt
// Multimedia picks its backend. The result of qputenv is kept for SetUp to assert.
const bool GStreamerChosen = [] { return qputenv("QT_MEDIA_BACKEND", "gstreamer"); }();

class MediaElementTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GStreamerChosen);
        _page = std::make_shared<RecordingPage>();
        _page->Load(PageMarkup(
            R"(<MediaElement x:ConnectionId="1" AutoPlay="False" AreTransportControlsEnabled="True"/>)"));
        _page->Widget()->resize(400, 300);
        _page->Widget()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(_page->Widget()));
        // Forces the layout now, so that the element has its width of 400 before a test reads it.
        _page->Widget()->layout()->activate();
        ASSERT_EQ(_page->Connections.size(), 1U);
        // As works on boxed objects, so the recorded FrameworkElement is boxed first and then
        // converted to the MediaElement it is.
        _player = As<MediaElement>(Box(_page->Connections.front().Element));
    }

    std::shared_ptr<RecordingPage> _page;
    std::shared_ptr<MediaElement> _player;
};

TEST_F(MediaElementTest, TakesItsSettingsFromMarkup) {
    EXPECT_FALSE(_player->AutoPlay());
    EXPECT_TRUE(_player->AreTransportControlsEnabled());
    EXPECT_EQ(_player->ActualWidth(), 400);
    EXPECT_EQ(_player->Source(), std::nullopt);
}

struct TapCase {
    const char* Name;
    int X; // on the 400-wide player
    bool LeftHalf;
};

// Names the case in test lists instead of a dump of its bytes.
[[maybe_unused]] void PrintTo(const TapCase& c, std::ostream* out) {
    *out << c.Name;
}

class MediaElementTapTest : public MediaElementTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(MediaElementTapTest, DoubleClickReachesHandlerWithPositionOnPlayer) {
    std::vector<Point> taps;
    std::any sender;
    bool handledBefore = true;
    // The handler only records, and the checks follow after the click. If the event never came,
    // the count of taps would show it.
    _player->DoubleTapped.Add([&](const std::any& from, DoubleTappedRoutedEventArgs& e) {
        sender = from;
        handledBefore = e.Handled();
        taps.push_back(e.GetPosition(_player));
    });
    auto* picture = _player->Widget()->findChild<QVideoWidget*>();
    ASSERT_NE(picture, nullptr);

    // The click lands on the video widget inside the player, so the point is mapped from player to
    // picture coordinates, and GetPosition has to arrive back at the original numbers. mapFrom
    // needs the player's widget to be an ancestor, which findChild ensures.
    QTest::mouseDClick(picture, Qt::LeftButton, {},
                       picture->mapFrom(_player->Widget(), QPoint(GetParam().X, 40)));

    ASSERT_EQ(taps.size(), 1U);
    EXPECT_DOUBLE_EQ(taps[0].X, GetParam().X);
    EXPECT_DOUBLE_EQ(taps[0].Y, 40);
    // The comparison is strict: of 400 pixels, 199 is still in the left half, while 200 is not
    // less than 200 and counts as right.
    EXPECT_EQ(taps[0].X < _player->ActualWidth() * 0.5, GetParam().LeftHalf);
    EXPECT_EQ(TryAs<MediaElement>(sender), _player);
    EXPECT_FALSE(handledBefore);
}

// GoogleTest builds test names from these strings, so they must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Halves, MediaElementTapTest,
                         ::testing::Values(TapCase{"LeftEdge", 0, true}, TapCase{"JustLeftOfHalf", 199, true},
                                           TapCase{"ExactlyHalf", 200, false},
                                           TapCase{"RightEdge", 399, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MediaElementTest, SourcePlaysAndPositionIsKeptInsideMedia) {
    MediaTestSite::TrustItsAuthority();
    const QUrl film = MediaTestSite::Get().TrustedUrl("/film.mp4");

    // No source is set yet, and a negative position must still end at zero.
    _player->Position(-7s);
    EXPECT_EQ(_player->Position(), 0ms);
    _player->AutoPlay(true);
    _player->Source(platform::uri::Uri(film.toString().toStdString()));
    EXPECT_EQ(_player->Source()->OriginalString(), film.toString().toStdString());
    EXPECT_EQ(_player->Player()->Source(), film);

    // A failure message also ends the wait, so broken playback is reported by the next check at
    // once instead of after the full deadline.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return _player->Position() >= 1s || _player->Player()->FailureMessage(); },
                        static_cast<int>(DefaultDeadline.count())));
    EXPECT_EQ(_player->Player()->FailureMessage(), std::nullopt);
    // Ten minutes lie far beyond the end of the film, so the target has to be cut to its length.
    // The position is polled because the seek need not be finished when the call returns; the last
    // check sets the upper bound.
    _player->Position(_player->Position() + 10min);
    ASSERT_TRUE(QTest::qWaitFor([&] { return _player->Position() >= 18s; },
                                static_cast<int>(DefaultDeadline.count())));
    EXPECT_LE(_player->Position(), std::chrono::seconds(MediaTestSite::FilmSeconds));
}

} // namespace

} // namespace Pellumar::Tests
