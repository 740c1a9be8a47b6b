// The application ends while released players are still winding down: its own teardown must finish them
// (a pipeline left running into the process's exit outlives the backend it calls into), and leave none.
// An executable of its own, because the test makes and ends the application itself.

#include "platform/media/TrustedAuthorities.h"
#include "platform/media/VideoPlayerView.h"
#include "tests/platform/media/MediaTestSite.h"
#include "tests/support/Deadline.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QVideoWidget>

#include <gtest/gtest.h>

#include <chrono>

namespace Pellumar::Tests {

namespace {

using namespace std::chrono_literals;
using platform::media::VideoPlayerView;

TEST(PlayerTeardownTest, ApplicationEndsCleanlyWhileReleasedPipelinesWindDown) {
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QPointer<QVideoWidget> released;
    QPointer<QVideoWidget> last;
    {
        int argc = 1;
        char name[] = "player-teardown";
        char* argv[] = {name, nullptr};
        QApplication app(argc, argv);
        platform::media::AddTrustedAuthority(MediaTestSite::Get().AuthorityPem());
        auto* view = new VideoPlayerView;
        view->resize(320, 240);
        view->show();
        view->SetSource(MediaTestSite::Get().TrustedUrl("/film.mp4"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->Position() >= 1000ms || view->FailureMessage(); },
                                    static_cast<int>(DefaultDeadline.count())));
        ASSERT_EQ(view->FailureMessage(), std::nullopt);
        released = view->findChild<QVideoWidget*>();
        view->ReleasePipeline();
        view->SetSource(MediaTestSite::Get().TrustedUrl("/film.mp4"));
        last = view->findChild<QVideoWidget*>();
        delete view;
        // No event is handled from here on: both players' releases are still pending as the application
        // goes.
        ASSERT_FALSE(released.isNull());
        ASSERT_FALSE(last.isNull());
    }
    EXPECT_TRUE(released.isNull()) << "a released player outlived the application";
    EXPECT_TRUE(last.isNull()) << "the player deleted with its view outlived the application";
}

} // namespace

} // namespace Pellumar::Tests
