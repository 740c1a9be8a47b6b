/*
 * Plays films from a test media site through a real VideoPlayerView in a visible window and checks
 * what the view reports and what its child widgets show. The fixture first makes the site's
 * authority trusted, then builds a new window and view for each test. A typical test hands the
 * view a source, runs the event loop until a position, status or failure message appears, and then
 * looks at the rest of the state. Tables of named cases cover failures, redirects, seeks and
 * focus, while the site and its request count are shared by the tests. Two plain tests at the end
 * check clock text and the rejection of bad certificates without a player.
 */
#include "platform/media/VideoPlayerView.h"
#include "platform/media/TransportControls.h"
#include "platform/media/TrustedAuthorities.h"
#include "tests/platform/media/MediaTestSite.h"
#include "tests/support/Deadline.h"

#include <QAudioOutput>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

#include <gtest/gtest.h>

#include <ostream>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace Pellumar::Tests {

namespace {

using namespace std::chrono_literals;
using platform::media::VideoPlayerView;

// The app plays through the GStreamer backend; name it so that a machine with other backends installed
// tests the same pipeline. Set before the test main makes the application.
const bool GStreamerChosen = [] { return qputenv("QT_MEDIA_BACKEND", "gstreamer"); }();

constexpr auto Deadline = DefaultDeadline;
// The film's exact length in whole seconds. The literal "0:20" in the transport bar test and the
// seek to 15 s in the redirect test rely on it being 20 s, so a film of another length means
// changing them too.
constexpr auto Film = std::chrono::seconds(MediaTestSite::FilmSeconds);

// Runs the Qt event loop while polling, so player signals, timers and deferred deletions are
// handled during the wait. Returns true as soon as the condition holds and false when the deadline
// passes. Many callers add "|| FailureMessage()" to their condition: a failed stream then ends the
// wait at once, and the next expectation reports the reason instead of a bare timeout.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = Deadline) {
    return QTest::qWaitFor(done, static_cast<int>(deadline.count()));
}

// Both parts are needed: the status says that the media can be played, the duration that its
// length is known. A stream that is still loading, has stalled or has reached its end does not
// count as loaded.
bool IsLoaded(const VideoPlayerView& view) {
    return view.Duration() > 0ms && (view.MediaStatus() == QMediaPlayer::LoadedMedia ||
                                     view.MediaStatus() == QMediaPlayer::BufferedMedia);
}

class VideoPlayerViewTest : public ::testing::Test {
protected:
    // Runs once for each suite, and the parameterised fixtures derived from this one inherit it.
    // TrustItsAuthority is therefore called several times in one process and has to tolerate that.
    static void SetUpTestSuite() {
        MediaTestSite::TrustItsAuthority();
        // qputenv returns false when the variable could not be set. The suite then stops here
        // rather than testing some other backend.
        ASSERT_TRUE(GStreamerChosen);
    }

    void SetUp() override {
        // A margin around the player so that points relative to the player differ from the window's.
        auto* layout = new QVBoxLayout(&_window);
        layout->setContentsMargins(40, 30, 40, 30);
        _view = new VideoPlayerView(&_window);
        layout->addWidget(_view);
        // With the margins above, 400 x 340 leaves the layout 320 x 280 for the player: 400 - 2 *
        // 40 and 340 - 2 * 30. Left and top margins differ, so swapped axes show up in mapped
        // points as well.
        _window.resize(400, 340);
        _window.show();
        // The tests read visibility, geometry and painted pixels and send input, all of which need
        // a window that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&_window));
    }

    // One instance serves the whole process, so its counters carry over from test to test. Compare
    // them with a value taken earlier in the same test, not with zero.
    const MediaTestSite& Site() const { return MediaTestSite::Get(); }

    QWidget _window;
    // Owned by _window as its parent, which deletes it at the end of the test; never delete it
    // here.
    VideoPlayerView* _view = nullptr;
};

TEST_F(VideoPlayerViewTest, PlaysFilmFromSiteSignedByAddedAuthority) {
    _view->SetSource(Site().TrustedUrl("/film.mp4"));

    ASSERT_TRUE(WaitUntil([&] { return _view->Position() >= 1500ms || _view->FailureMessage(); }));
    // The streamed text is evaluated only when the expectation fails, which is exactly when there
    // is a message to dereference.
    EXPECT_EQ(_view->FailureMessage(), std::nullopt) << _view->FailureMessage()->toStdString();
    EXPECT_EQ(_view->PlaybackState(), QMediaPlayer::PlayingState);
    EXPECT_EQ(_view->Duration(), Film);
}

TEST_F(VideoPlayerViewTest, SameSourceAgainPlaysOnAndReleasedPlayerStartsAfresh) {
    const QUrl film = Site().TrustedUrl("/film.mp4");
    _view->SetSource(film);
    ASSERT_TRUE(WaitUntil([&] { return _view->Position() >= 1500ms || _view->FailureMessage(); }));

    // No event loop runs between this call and the checks below, so they see what the call itself
    // did. Setting an equal address must leave the running stream alone; reopening it would lose
    // the position.
    _view->SetSource(film);
    EXPECT_GE(_view->Position(), 1500ms) << "the stream was opened again";
    EXPECT_EQ(_view->PlaybackState(), QMediaPlayer::PlayingState);

    // Releasing also forgets the source, so the same address set again counts as new and opens a
    // stream. The position has to be back at 0, or the wait for 500 ms below would be met by the
    // old 1500 ms and prove nothing.
    _view->ReleasePipeline();
    EXPECT_TRUE(_view->Source().isEmpty());
    EXPECT_EQ(_view->MediaStatus(), QMediaPlayer::NoMedia);
    EXPECT_EQ(_view->Position(), 0ms);
    _view->SetSource(film);
    ASSERT_TRUE(WaitUntil([&] { return _view->Position() >= 500ms || _view->FailureMessage(); }));
    EXPECT_EQ(_view->FailureMessage(), std::nullopt);
}

// The released player keeps its picture while its pipeline winds down elsewhere, and both go afterwards;
// the view plays the next stream at once, into a picture of its own.
TEST_F(VideoPlayerViewTest, ReleasedPlayerWindsDownAfterReleaseWhileNextStreamPlays) {
    const QUrl film = Site().TrustedUrl("/film.mp4");
    _view->SetSource(film);
    ASSERT_TRUE(WaitUntil([&] { return _view->Position() >= 1500ms || _view->FailureMessage(); }));
    // QPointer becomes null when the widget is deleted, which lets the test watch the old
    // picture's lifetime without owning it.
    QPointer<QVideoWidget> released = _view->findChild<QVideoWidget*>();
    ASSERT_NE(released, nullptr);

    // ReleasePipeline must return before the old player is gone. Events are not processed until
    // the first WaitUntil below, so the old picture has to be alive but hidden here, and a lookup
    // in the view must already find its replacement.
    _view->ReleasePipeline();
    ASSERT_FALSE(released.isNull()) << "the release waited for the pipeline";
    EXPECT_FALSE(released->isVisible());
    auto* picture = _view->findChild<QVideoWidget*>();
    EXPECT_NE(picture, released.data());
    _view->SetSource(film);

    EXPECT_TRUE(WaitUntil([&] { return released.isNull(); })) << "the released player was never deleted";
    // A moving position alone would not show that the new picture receives anything, so a valid
    // frame in its own sink is required too.
    ASSERT_TRUE(WaitUntil([&] {
        return (_view->Position() >= 500ms && picture->videoSink()->videoFrame().isValid()) ||
               _view->FailureMessage();
    }));
    EXPECT_EQ(_view->FailureMessage(), std::nullopt);
    EXPECT_EQ(_view->PlaybackState(), QMediaPlayer::PlayingState);
}

TEST_F(VideoPlayerViewTest, AutoPlayOffLoadsWithoutPlaying) {
    _view->SetAutoPlay(false);
    _view->SetSource(Site().TrustedUrl("/film.mp4"));

    ASSERT_TRUE(WaitUntil([&] { return IsLoaded(*_view); }));
    // Stopped and paused are both accepted; what matters is that nothing plays and the position
    // stays at 0.
    EXPECT_NE(_view->PlaybackState(), QMediaPlayer::PlayingState);
    EXPECT_EQ(_view->Position(), 0ms);
}

// Address is a function because the parameter values are built before the tests run. The site is
// asked for the address only inside the test body.
struct FailureCase {
    const char* Name;
    std::function<QUrl(const MediaTestSite&)> Address;
};

// Names the case in test lists instead of a dump of its bytes.
[[maybe_unused]] void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.Name;
}

class PlayerFailureTest : public VideoPlayerViewTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PlayerFailureTest, ShowsMessageInPlayerAreaUntilNewSource) {
    // Connected before the source is set, so that a failure reported during SetSource is counted
    // as well.
    QSignalSpy shown(_view, &VideoPlayerView::FailureShown);
    _view->SetSource(GetParam().Address(Site()));

    ASSERT_TRUE(WaitUntil([&] { return _view->FailureMessage().has_value(); }));
    const QString message = *_view->FailureMessage();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot play this video: "))) << message.toStdString();
    // The prefix alone is not enough; some reason has to follow it.
    EXPECT_GT(message.size(), QStringLiteral("Cannot play this video: ").size());
    auto* text = _view->findChild<QLabel*>(QStringLiteral("FailureText"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->text(), message);
    // One failed stream gives one signal, however many errors the pipeline raises on the way.
    EXPECT_EQ(shown.count(), 1);
    // The picture is a native window and would cover the text, so it has to be hidden while the
    // message shows.
    EXPECT_FALSE(_view->findChild<QVideoWidget*>()->isVisible());

    // The message and its label must go within this call: both are checked before any event is
    // processed.
    _view->SetSource(Site().TrustedUrl("/film.mp4"));
    EXPECT_EQ(_view->FailureMessage(), std::nullopt);
    EXPECT_FALSE(text->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return _view->Position() >= 500ms || _view->FailureMessage(); }));
    EXPECT_EQ(_view->FailureMessage().value_or(QString()).toStdString(), "");
}

// The last argument turns Name into part of the test's name, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Streams, PlayerFailureTest,
    ::testing::Values(
        FailureCase{"SiteSignedByUntrustedAuthority",
                    [](const auto& site) { return site.UntrustedUrl("/film.mp4"); }},
        FailureCase{"PageThatIsNotVideo", [](const auto& site) { return site.TrustedUrl("/notes.txt"); }},
        FailureCase{"MissingPage", [](const auto& site) { return site.TrustedUrl("/gone.mp4"); }}),
    [](const auto& info) { return std::string(info.param.Name); });

struct RedirectCase {
    const char* Name;
    const char* Path; // on the trusted server, answered with a redirect
    bool Plays;
};

// Names the case in test lists instead of a dump of its bytes.
[[maybe_unused]] void PrintTo(const RedirectCase& c, std::ostream* out) {
    *out << c.Name;
}

class PlayerRedirectTest : public VideoPlayerViewTest, public ::testing::WithParamInterface<RedirectCase> {};

// The stream plays on only through https:// addresses whose certificates check out; nothing is ever asked
// of a plain HTTP server.
TEST_P(PlayerRedirectTest, FollowsOnlyToHttps) {
    // Taken before the source is set, because earlier tests may have added to the shared count.
    // The check at the end covers playing and failing cases alike.
    const int plainBefore = Site().PlainHttpRequests();
    _view->SetSource(Site().TrustedUrl(GetParam().Path));

    ASSERT_TRUE(WaitUntil([&] { return _view->Position() >= 1500ms || _view->FailureMessage(); }));
    if (GetParam().Plays) {
        EXPECT_EQ(_view->FailureMessage(), std::nullopt) << _view->FailureMessage()->toStdString();
        EXPECT_EQ(_view->Duration(), Film);
        // A seek asks for a byte range, which follows the same redirect.
        _view->SetPosition(15s);
        // Waiting for 16 s rather than 15 s shows that data arrived and played after the seek, not
        // merely that the requested position was reported back.
        ASSERT_TRUE(WaitUntil([&] { return _view->Position() >= 16s || _view->FailureMessage(); }));
        EXPECT_EQ(_view->FailureMessage(), std::nullopt);
    } else {
        ASSERT_TRUE(_view->FailureMessage().has_value());
        EXPECT_TRUE(_view->FailureMessage()->startsWith(QStringLiteral("Cannot play this video: ")))
            << _view->FailureMessage()->toStdString();
        EXPECT_LT(_view->Position(), 1s);
    }
    EXPECT_EQ(Site().PlainHttpRequests(), plainBefore);
}

INSTANTIATE_TEST_SUITE_P(Redirects, PlayerRedirectTest,
                         ::testing::Values(RedirectCase{"ToAnotherHttpsHost", "/elsewhere.mp4", true},
                                           RedirectCase{"RelativeLocation", "/relative.mp4", true},
                                           RedirectCase{"ToPlainHttp", "/plain.mp4", false},
                                           RedirectCase{"ToHttpsSignedByUntrustedAuthority", "/untrusted.mp4",
                                                        false},
                                           RedirectCase{"ToAnotherScheme", "/other-scheme.mp4", false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(VideoPlayerViewTest, StreamWithoutProgressEndsWithMessageAfterStallTimeout) {
    EXPECT_EQ(_view->StallTimeout(), VideoPlayerView::DefaultStallTimeout);
    // Shortened so that the message comes well before the wait gives up. It stays in force for the
    // second half of the test.
    _view->SetStallTimeout(2s);
    QSignalSpy shown(_view, &VideoPlayerView::FailureShown);
    _view->SetSource(Site().TrustedUrl("/trickle.mp4"));

    ASSERT_TRUE(WaitUntil([&] { return _view->FailureMessage().has_value(); }))
        << "still " << static_cast<int>(_view->MediaStatus());
    EXPECT_EQ(*_view->FailureMessage(),
              QStringLiteral("Cannot play this video: the video stopped arriving from the server"));
    EXPECT_EQ(shown.count(), 1);

    // A film that loads and then rests paused is no stall.
    _view->SetAutoPlay(false);
    _view->SetSource(Site().TrustedUrl("/film.mp4"));
    ASSERT_TRUE(WaitUntil([&] { return IsLoaded(*_view); }));
    // The wait of 3000 ms is longer than the stall timeout of 2 s, so a stall timer still running
    // for the paused film would fire within it. QSignalSpy::wait returns false when no signal
    // came, which is the wanted result.
    QSignalSpy again(_view, &VideoPlayerView::FailureShown);
    EXPECT_FALSE(again.wait(3000)) << _view->FailureMessage().value_or(QString()).toStdString();
}

enum class Landing { Start, End };

struct ClampCase {
    const char* Name;
    bool OnceLoaded; // asked after the duration is known, or while the stream still opens
    std::chrono::milliseconds Requested;
    Landing Lands;
};

// Names the case in test lists instead of a dump of its bytes.
[[maybe_unused]] void PrintTo(const ClampCase& c, std::ostream* out) {
    *out << c.Name;
}

class PositionClampTest : public VideoPlayerViewTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(PositionClampTest, LandsInsideMediaAndKeepsPlaying) {
    const ClampCase& row = GetParam();
    // Without automatic playback the position moves only through the seeks made here, until Play
    // is called.
    _view->SetAutoPlay(false);
    _view->SetSource(Site().TrustedUrl("/film.mp4"));
    if (row.OnceLoaded) {
        ASSERT_TRUE(WaitUntil([&] { return IsLoaded(*_view); }));
        // Start away from the start, so that a seek that was dropped shows.
        _view->SetPosition(5s);
        // One second of slack allows the seek to land a little before 5 s while still being far
        // from the start.
        ASSERT_TRUE(WaitUntil([&] { return _view->Position() >= 4s; }));
    }

    QSignalSpy reported(_view, &VideoPlayerView::PositionChanged);
    _view->SetPosition(row.Requested);
    // Checked before any event is processed: a request for -7 s must not be visible even for a
    // moment.
    EXPECT_GE(_view->Position(), 0ms);

    if (row.Lands == Landing::Start) {
        // IsLoaded is part of the condition because a stream that is still opening may already
        // report 0, which would end the wait before the request had been applied.
        ASSERT_TRUE(WaitUntil([&] { return IsLoaded(*_view) && _view->Position() <= 500ms; }))
            << "position " << _view->Position().count();
        _view->Play();
        ASSERT_TRUE(WaitUntil([&] { return _view->Position() >= 1s; })) << "playback stalled";
    } else {
        // The last position a seek may land on, which lies EndMargin before the end. A request for
        // Film + 60 s, that is 80 s, has to arrive there, with up to 1500 ms of slack below it and
        // none above.
        const auto last = Film - VideoPlayerView::EndMargin;
        ASSERT_TRUE(WaitUntil([&] {
            return IsLoaded(*_view) && _view->Position() >= last - 1500ms && _view->Position() <= last;
        })) << "position "
            << _view->Position().count();
        // Playback from the clamped position must still run out to the end of the media instead of
        // hanging there.
        _view->Play();
        ASSERT_TRUE(WaitUntil([&] { return _view->MediaStatus() == QMediaPlayer::EndOfMedia; }))
            << "playback stalled at " << _view->Position().count();
    }
    EXPECT_EQ(_view->FailureMessage(), std::nullopt);
    for (const QList<QVariant>& position : reported) {
        EXPECT_GE(position.at(0).toLongLong(), 0);
        // Positions are signalled in milliseconds while Film counts seconds. The conversion gives
        // 20000; Film.count() would give 20 and fail the check.
        EXPECT_LE(position.at(0).toLongLong(), std::chrono::milliseconds(Film).count());
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, PositionClampTest,
                         ::testing::Values(ClampCase{"SevenSecondsBeforeStart", true, -7s, Landing::Start},
                                           ClampCase{"AtEnd", true, Film, Landing::End},
                                           ClampCase{"MinuteAfterEnd", true, Film + 60s, Landing::End},
                                           ClampCase{"BeforeStartWhileOpening", false, -7s, Landing::Start},
                                           ClampCase{"AfterEndWhileOpening", false, Film + 60s,
                                                     Landing::End}),
                         [](const auto& info) { return std::string(info.param.Name); });

// With no media there is no duration to clamp to, so only the lower limit applies. The second
// request starts from the stored value: 0 + 10 s gives 10 s, whereas a kept -7 s would give 3 s.
TEST_F(VideoPlayerViewTest, PositionWithoutSourceIsKeptAndNeverNegative) {
    _view->SetPosition(-7s);
    EXPECT_EQ(_view->Position(), 0ms);
    _view->SetPosition(_view->Position() + 10s);
    EXPECT_EQ(_view->Position(), 10s);
}

TEST_F(VideoPlayerViewTest, DoubleClickOnPictureReportsPointInPlayer) {
    auto* picture = _view->findChild<QVideoWidget*>();
    ASSERT_NE(picture, nullptr);
    QSignalSpy tapped(_view, &VideoPlayerView::DoubleTapped);

    for (const QPoint point : {QPoint(5, 7), QPoint(picture->width() - 3, picture->height() / 2)}) {
        tapped.clear();
        QTest::mouseDClick(picture, Qt::LeftButton, {}, point);
        ASSERT_EQ(tapped.count(), 1);
        // The click is sent in the picture's coordinates and must be reported in the player's.
        // Window coordinates would be off by the layout's margins.
        EXPECT_EQ(tapped.at(0).at(0).toPointF(), QPointF(picture->mapTo(_view, point)));
    }
    // The spy still holds the one signal from the last round of the loop, so an unchanged count of
    // 1 means that this click added nothing.
    QTest::mouseDClick(picture, Qt::RightButton, {}, QPoint(5, 7));
    EXPECT_EQ(tapped.count(), 1) << "only the primary button double-clicks";
}

TEST_F(VideoPlayerViewTest, DoubleTapByTouchReportsPointOnce) {
    auto* picture = _view->findChild<QVideoWidget*>();
    ASSERT_NE(picture, nullptr);
    QPointingDevice* screen = QTest::createTouchDevice();
    QSignalSpy tapped(_view, &VideoPlayerView::DoubleTapped);
    // Each touchEvent call returns a temporary that sends its event when destroyed at the end of
    // the statement. Press and release therefore arrive as two separate events, as from a real
    // finger.
    const auto tap = [&](QPoint point) {
        QTest::touchEvent(&_window, screen).press(0, point, picture);
        QTest::touchEvent(&_window, screen).release(0, point, picture);
    };

    tap({60, 50});
    EXPECT_EQ(tapped.count(), 0);
    tap({61, 50});
    ASSERT_EQ(tapped.count(), 1);
    // The second tap's point is the one reported. The taps are 1 pixel apart and the tolerance is
    // 0.5, so reporting the first tap's x of 60 would fail.
    EXPECT_NEAR(tapped.at(0).at(0).toPointF().x(), picture->mapTo(_view, QPoint(61, 50)).x(), 0.5);
    EXPECT_NEAR(tapped.at(0).at(0).toPointF().y(), picture->mapTo(_view, QPoint(61, 50)).y(), 0.5);

    tap({60, 50}); // a third tap starts a new pair
    EXPECT_EQ(tapped.count(), 1);
    tap({picture->width() - 10, 50}); // far from the first tap: two single taps
    EXPECT_EQ(tapped.count(), 1);
}

TEST_F(VideoPlayerViewTest, TransportBarShowsTimeAndDrivesPlayer) {
    auto* bar = _view->findChild<platform::media::TransportControls*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible()) << "the bar is off until enabled";
    _view->SetTransportControlsEnabled(true);
    EXPECT_TRUE(bar->isVisible());

    _view->SetAutoPlay(false);
    _view->SetSource(Site().TrustedUrl("/film.mp4"));
    ASSERT_TRUE(WaitUntil([&] { return IsLoaded(*_view); }));
    auto* time = bar->findChild<QLabel*>(QStringLiteral("TimeLabel"));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->text(), QStringLiteral("0:00 / 0:20"));

    auto* playPause = bar->findChild<QToolButton*>(QStringLiteral("PlayPauseButton"));
    ASSERT_NE(playPause, nullptr);
    playPause->click();
    ASSERT_TRUE(WaitUntil([&] { return _view->PlaybackState() == QMediaPlayer::PlayingState; }));
    // The label shows 0:01 for about one second of playback, so the text has to be polled while
    // the film runs; reading it once after a fixed wait could miss it.
    ASSERT_TRUE(WaitUntil([&] { return time->text() == QStringLiteral("0:01 / 0:20"); }))
        << time->text().toStdString();
    playPause->click();
    ASSERT_TRUE(WaitUntil([&] { return _view->PlaybackState() == QMediaPlayer::PausedState; }));

    auto* audio = _view->findChild<QAudioOutput*>();
    ASSERT_NE(audio, nullptr);
    bar->findChild<QToolButton*>(QStringLiteral("MuteButton"))->click();
    EXPECT_TRUE(audio->isMuted());
}

TEST_F(VideoPlayerViewTest, FullWindowCoversWindowUntilEscape) {
    _view->SetTransportControlsEnabled(true);
    auto* bar = _view->findChild<platform::media::TransportControls*>();
    // Taken before the switch, because the stage leaves the view while it fills the window and is
    // put back afterwards. The pointer stays valid throughout.
    auto* stage = bar->parentWidget();

    bar->findChild<QToolButton*>(QStringLiteral("FullWindowButton"))->click();
    ASSERT_TRUE(_view->FullWindow());
    // Geometry is relative to the parent, so equality with the window's rectangle means that the
    // stage starts at the window's corner and ignores the layout's margins.
    EXPECT_EQ(stage->geometry(), _window.rect());
    _window.resize(500, 420);
    ASSERT_TRUE(WaitUntil([&] { return stage->geometry() == _window.rect(); }));

    // Sent straight to the stage, so the test does not depend on which widget has the focus.
    QTest::keyClick(stage, Qt::Key_Escape);
    EXPECT_FALSE(_view->FullWindow());
    EXPECT_EQ(stage->parentWidget(), _view);
    // The view may lay out the returned stage only once events are processed, hence the wait.
    ASSERT_TRUE(WaitUntil([&] { return stage->geometry() == _view->rect(); }));
}

// The picture is a native window that covers whatever is painted over it, so the stage's focus ring lies in
// a margin around it; it shows with the keyboard's focus only, as on the window's controls.
struct StageFocusCase {
    const char* Name;
    std::optional<Qt::FocusReason> Focus; // none: the focus is elsewhere
    bool Ring;
};

// GoogleTest prints the parameter through this operator, so test lists show the name instead of
// raw bytes.
std::ostream& operator<<(std::ostream& out, const StageFocusCase& c) {
    return out << c.Name;
}

class StageFocusRingTest : public VideoPlayerViewTest,
                           public ::testing::WithParamInterface<StageFocusCase> {};

TEST_P(StageFocusRingTest, RingAroundPictureOnlyWithKeyboardFocus) {
    // Gives the focus somewhere else to be. Without a second focusable widget the case with the
    // focus elsewhere could not be set up reliably.
    auto* other = new QToolButton(&_window);
    other->setFocusPolicy(Qt::StrongFocus);
    _window.layout()->addWidget(other);
    _window.activateWindow();
    // hasFocus is true only in the active window, so activation has to finish before the focus is
    // moved.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&_window));
    auto* stage = _view->findChild<QWidget*>(QStringLiteral("PlayerStage"));
    auto* picture = _view->findChild<QVideoWidget*>();
    ASSERT_NE(stage, nullptr);
    // The focus goes to the other button first in all cases. The stage then really gains it below
    // and receives a focus event with the reason under test; a widget that already has the focus
    // would get none.
    other->setFocus(Qt::TabFocusReason);
    if (GetParam().Focus) {
        stage->setFocus(*GetParam().Focus);
    }
    ASSERT_TRUE(WaitUntil([&] { return stage->hasFocus() == GetParam().Focus.has_value(); }));

    const QImage shot = stage->grab().toImage();
    const QPoint pictureAt = picture->mapTo(stage, QPoint(0, 0));
    ASSERT_GE(pictureAt.x(), 3) << "no margin left of the picture";
    ASSERT_GE(pictureAt.y(), 3) << "no margin above the picture";
    const qreal scale = shot.devicePixelRatio();
    // Takes logical coordinates and scales them, since the grabbed image has more pixels than the
    // widget on a high-density screen. The mask drops the alpha byte, so 0xffe8e6e3 compares equal
    // to 0xe8e6e3.
    const auto pixel = [&](int x, int y) { return shot.pixelColor(QPoint(x, y) * scale).rgb() & 0xffffff; };
    // The outer line, on each side of the picture, and the picture keeps its place.
    const int left = pictureAt.x() - 3;
    const int top = pictureAt.y() - 3;
    // The picture's last column is x + width - 1, so + 2 is the third pixel beyond it, matching
    // the 3 pixels on the left. A picture at x = 3 with width 100 covers 3 to 102, and the samples
    // lie at 0 and 105.
    const int right = pictureAt.x() + picture->width() + 2;
    const int middleY = pictureAt.y() + picture->height() / 2;
    const int middleX = pictureAt.x() + picture->width() / 2;
    for (const QPoint& at : {QPoint(left, middleY), QPoint(right, middleY), QPoint(middleX, top)}) {
        // Compares "has the ring's colour" with the expected answer, so the same points prove both
        // that the ring is there and that it is absent.
        EXPECT_EQ(pixel(at.x(), at.y()) == 0xe8e6e3u, GetParam().Ring)
            << "at " << at.x() << "," << at.y() << ": " << std::hex << pixel(at.x(), at.y());
    }
}

INSTANTIATE_TEST_SUITE_P(Focus, StageFocusRingTest,
                         ::testing::Values(StageFocusCase{"Elsewhere", std::nullopt, false},
                                           StageFocusCase{"ByTab", Qt::TabFocusReason, true},
                                           StageFocusCase{"ByClick", Qt::MouseFocusReason, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Fractions of a second are cut off, not rounded: 59,999 ms gives 0:59. Hours are not split out,
// so two hours read 120:00, and negative times show as 0:00.
TEST(FormatClockTest, MinutesAndSeconds) {
    struct Case {
        const char* Name;
        std::chrono::milliseconds Time;
        const char* Text;
    };
    for (const Case& row : {Case{"Start", 0ms, "0:00"}, Case{"JustUnderAMinute", 59'999ms, "0:59"},
                            Case{"OverAMinute", 61s, "1:01"}, Case{"TwoHours", 2h, "120:00"},
                            Case{"BeforeStart", -7s, "0:00"}}) {
        EXPECT_EQ(platform::media::FormatClock(row.Time), QString::fromLatin1(row.Text)) << row.Name;
    }
}

TEST(TrustedAuthorityTest, RejectsTextWithoutCertificate) {
    EXPECT_THROW(platform::media::AddTrustedAuthority(""), std::invalid_argument);
    // The BEGIN and END markers alone are not enough: a body that does not decode to a certificate
    // must be refused with the same exception.
    EXPECT_THROW(platform::media::AddTrustedAuthority("-----BEGIN CERTIFICATE-----\nnot base64\n"
                                                      "-----END CERTIFICATE-----\n"),
                 std::invalid_argument);
}

} // namespace

} // namespace Pellumar::Tests
