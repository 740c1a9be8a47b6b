// Streams that are no video, played by the MediaElement that the film page plays its proxy address in,
// over the real Qt Multimedia pipeline and the loopback HTTPS server: the player shows its message in
// its own area, and nothing else happens.
//
// The film page's own address starts with the sample site's base address, which the media pipeline
// connects to directly (the test routes reach only the HTTP client), so the element is fed the proxy's
// path on the test server instead.
#include "platform/media/TrustedAuthorities.h"
#include "platform/media/VideoPlayerView.h"
#include "platform/uri/Uri.h"
#include "platform/xaml/MediaElement.h"
#include "tests/support/EventLoop.h"
#include "tests/support/HttpsTestServer.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>

namespace Pellumar::Tests {
namespace {

using namespace std::chrono_literals;
using platform::xaml::MediaElement;

const std::string StreamTarget = "/proxy.php?group_id=4&video_id=9&quality=720";

struct StreamFault {
    const char* Name;
    Reply Stream;
};

void PrintTo(const StreamFault& row, std::ostream* out) {
    *out << row.Name;
}

class StreamFaults : public ::testing::TestWithParam<StreamFault> {
protected:
    static void SetUpTestSuite() { platform::media::AddTrustedAuthority(GetTestCertificates().AuthorityPem); }

    void SetUp() override {
        _player = std::make_shared<MediaElement>();
        _player->Widget()->resize(480, 270);
        _player->Widget()->show();
    }

    HttpsTestServer _server;
    std::shared_ptr<MediaElement> _player;
};

TEST_P(StreamFaults, ShowThePlayersMessage) {
    _server.Route(StreamTarget, GetParam().Stream);
    _player->Source(platform::uri::Uri("https://127.0.0.1:" + std::to_string(_server.Port()) + StreamTarget));

    platform::media::VideoPlayerView* view = _player->Player();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(RunUntil([&] { return view->FailureMessage().has_value(); }, DefaultDeadline))
        << "no message; the player is " << static_cast<int>(view->MediaStatus());
    const std::string message = view->FailureMessage()->toStdString();
    EXPECT_EQ(message.rfind("Cannot play this video: ", 0), 0u) << message;
    EXPECT_GT(message.size(), std::string("Cannot play this video: ").size())
        << "the message names no reason";
    RecordProperty("Message", message);
    // The element itself goes on: seeking, as a double tap does, is taken without a failure.
    EXPECT_NO_THROW(_player->Position(_player->Position() + 10s));
}

// The first bytes of an MP4 file, whose boxes then break off into noise.
std::string BrokenMp4() {
    std::string bytes("\x00\x00\x00\x18"
                      "ftypisom\x00\x00\x02\x00isomiso2"
                      "\x00\x00\x10\x00moov",
                      32);
    for (int i = 0; i < 64 * 1024; ++i) {
        bytes += static_cast<char>((i * 7919 + 13) % 251);
    }
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Streams, StreamFaults,
    ::testing::Values(
        StreamFault{"HtmlPageServedAsVideo",
                    {.Body = "<!DOCTYPE html><html><body><h1>Video unavailable</h1></body></html>",
                     .ContentType = "video/mp4"}},
        StreamFault{"JsonErrorAsText",
                    {.Body = R"({"error":"quality not found"})", .ContentType = "text/plain"}},
        StreamFault{"Mp4HeaderThenNoise", {.Body = BrokenMp4(), .ContentType = "video/mp4"}},
        StreamFault{"EmptyBody", {.Body = "", .ContentType = "video/mp4"}},
        StreamFault{"NotFound", {.Status = 404, .Body = "not found", .ContentType = "text/plain"}},
        StreamFault{"ConnectionReset", {.End = Reply::Ending::Reset}}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace Pellumar::Tests
