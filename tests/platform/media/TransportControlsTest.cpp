// The player as it is seen and clicked: contrast of every transport control in every state, read from
// rendered pixels at the scale the executable was built for; a click on the timeline seeking to the
// clicked point of a real film; the picture drawn again when it is resized after the film has ended.
#include "platform/media/TransportControls.h"
#include "platform/media/TrustedAuthorities.h"
#include "platform/media/VideoPlayerView.h"
#include "tests/platform/media/MediaTestSite.h"

#include <QApplication>
#include <QAudioOutput>
#include <QCursor>
#include <QImage>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#ifndef PELLUMAR_TEST_SCALE
#define PELLUMAR_TEST_SCALE 1
#endif

namespace Pellumar::Tests {

namespace {

using namespace std::chrono_literals;
using platform::media::TransportControls;
using platform::media::VideoPlayerView;

constexpr int Scale = PELLUMAR_TEST_SCALE;

// Both are read when the test main makes the application, so they are set before it.
const bool EnvironmentSet = [] {
    return qputenv("QT_SCALE_FACTOR", QByteArray::number(Scale)) && qputenv("QT_MEDIA_BACKEND", "gstreamer");
}();

std::string AtScale(const std::string& name) {
    return name + "AtScale" + std::to_string(Scale);
}

// Relative luminance and contrast ratio as the web's accessibility guidelines define them.
double Luminance(QRgb rgb) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double Contrast(QRgb a, QRgb b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most pixels of the area have: what a glyph is seen against.
QRgb MostCommon(const QImage& image, const QRect& area) {
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            ++counts[image.pixel(x, y) | 0xff000000U];
        }
    }
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

// The contrast that a glyph's body reaches against the background: the contrast of its pixels, taken at
// the pixel count a thin glyph covers at least, so that a few stray edge pixels do not count as a glyph.
double GlyphContrast(const QImage& image, const QRect& area, QRgb background) {
    std::vector<double> contrasts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            contrasts.push_back(Contrast(image.pixel(x, y), background));
        }
    }
    const std::size_t body = std::min<std::size_t>(contrasts.size(), 24 * Scale * Scale);
    std::nth_element(contrasts.begin(), contrasts.begin() + (body - 1), contrasts.end(), std::greater<>());
    return contrasts[body - 1];
}

enum class State { Normal, Hover, Pressed, Focused, Disabled };

struct LookCase {
    std::string Name;
    std::string Control; // object name in the bar
    State In;
};

[[maybe_unused]] void PrintTo(const LookCase& c, std::ostream* out) {
    *out << AtScale(c.Name);
}

// Where the pointer goes to hover or press a control: a slider's handle, a button's middle.
QPoint ActivePoint(QWidget* control) {
    if (auto* slider = qobject_cast<QSlider*>(control)) {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
        return slider->style()
            ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
            .center();
    }
    return control->rect().center();
}

class TransportLookTest : public ::testing::TestWithParam<LookCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnvironmentSet);
        auto* layout = new QVBoxLayout(&_window);
        layout->setContentsMargins(0, 0, 0, 0);
        _bar = new TransportControls(&_player, &_audio, &_window);
        layout->addWidget(_bar);
        // Inside the offscreen screen (800 x 600 pixels) at scale 2 as well, so the pointer reaches every
        // control.
        _window.resize(380, _bar->sizeHint().height());
        _window.move(0, 100);
        QCursor::setPos(10, 10); // off the window, so nothing is hovered as it appears
        _window.show();
        _window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&_window));
        ASSERT_EQ(_bar->devicePixelRatio(), Scale);
        // Activation hands the focus to the first control; each case gives it where it wants it.
        if (QWidget* focused = QApplication::focusWidget()) {
            focused->clearFocus();
        }
    }

    QWidget _window;
    QMediaPlayer _player;
    QAudioOutput _audio;
    TransportControls* _bar = nullptr;
};

TEST_P(TransportLookTest, GlyphStandsOutAndFocusRingFollowsShape) {
    const LookCase& row = GetParam();
    auto* control = _bar->findChild<QWidget*>(QString::fromStdString(row.Control));
    ASSERT_NE(control, nullptr);
    const QPoint point = ActivePoint(control);
    // The pointer starts on the bar's own background, away from every control.
    QTest::mouseMove(_bar, QPoint(1, 1));
    ASSERT_FALSE(control->underMouse());

    switch (row.In) {
    case State::Normal:
        break;
    case State::Hover:
        QTest::mouseMove(control, point);
        ASSERT_TRUE(QTest::qWaitFor([&] { return control->underMouse(); }, 5000));
        break;
    case State::Pressed:
        QTest::mouseMove(control, point);
        QTest::mousePress(control, Qt::LeftButton, {}, point);
        break;
    case State::Focused:
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus());
        break;
    case State::Disabled:
        control->setEnabled(false);
        break;
    }
    ASSERT_EQ(control->underMouse(), row.In == State::Hover || row.In == State::Pressed);
    const QImage shot = _bar->grab().toImage();
    if (row.In == State::Pressed) {
        QTest::mouseRelease(control, Qt::LeftButton, {}, point);
    }
    ASSERT_EQ(shot.devicePixelRatio(), Scale);

    // In device pixels, inside the two-unit band a focus ring may take.
    const QRect onBar(control->mapTo(_bar, QPoint(0, 0)) * Scale, control->size() * Scale);
    const QRect inner = onBar.adjusted(3 * Scale, 3 * Scale, -3 * Scale, -3 * Scale);
    const QRgb background = MostCommon(shot, inner);
    const double glyph = GlyphContrast(shot, inner, background);
    ::testing::Test::RecordProperty("contrast", QString::number(glyph, 'f', 2).toStdString());
    EXPECT_GE(glyph, 4.5) << "glyph against #" << std::hex << (background & 0xffffffU);

    // The ring runs along the middle of every side, in the band, and leaves the corners round.
    const QRgb bar = shot.pixel(0, 0);
    const int depth = Scale; // one unit into the band
    const std::vector<QPoint> sides{{onBar.center().x(), onBar.top() + depth},
                                    {onBar.center().x(), onBar.bottom() - depth},
                                    {onBar.left() + depth, onBar.center().y()},
                                    {onBar.right() - depth, onBar.center().y()}};
    for (const QPoint& side : sides) {
        const double ring = Contrast(shot.pixel(side), bar);
        if (row.In == State::Focused) {
            EXPECT_GE(ring, 4.5) << "no ring at " << side.x() << "," << side.y();
        } else if (row.In != State::Hover && row.In != State::Pressed) {
            EXPECT_LT(ring, 1.5) << "a ring without focus at " << side.x() << "," << side.y();
        }
    }
    if (row.In == State::Focused) {
        EXPECT_LT(Contrast(shot.pixel(onBar.topLeft()), bar), 1.5) << "a square corner";
    }
}

std::vector<LookCase> LookCases() {
    static const std::vector<std::pair<const char*, State>> states{{"Normal", State::Normal},
                                                                   {"Hover", State::Hover},
                                                                   {"Pressed", State::Pressed},
                                                                   {"Focused", State::Focused},
                                                                   {"Disabled", State::Disabled}};
    static const std::vector<std::string> controls{"PlayPauseButton", "TimelineSlider", "MuteButton",
                                                   "VolumeSlider", "FullWindowButton"};
    std::vector<LookCase> cases;
    for (const std::string& control : controls) {
        for (const auto& [state, value] : states) {
            cases.push_back({control + state, control, value});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Controls, TransportLookTest, ::testing::ValuesIn(LookCases()),
                         [](const auto& info) { return AtScale(info.param.Name); });

struct SeekCase {
    const char* Name;
    double From;    // where playback stands before the click, as a fraction of the film
    double Clicked; // where the timeline is clicked, as a fraction of its width
};

[[maybe_unused]] void PrintTo(const SeekCase& c, std::ostream* out) {
    *out << AtScale(c.Name);
}

class TimelineClickTest : public ::testing::TestWithParam<SeekCase> {
protected:
    static void SetUpTestSuite() { MediaTestSite::TrustItsAuthority(); }

    void SetUp() override {
        ASSERT_TRUE(EnvironmentSet);
        auto* layout = new QVBoxLayout(&_window);
        _view = new VideoPlayerView(&_window);
        layout->addWidget(_view);
        _view->SetTransportControlsEnabled(true);
        _window.resize(800, 360);
        _window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&_window));
    }

    QWidget _window;
    VideoPlayerView* _view = nullptr;
};

TEST_P(TimelineClickTest, ClickSeeksToClickedPoint) {
    const SeekCase& row = GetParam();
    const std::chrono::milliseconds film = std::chrono::seconds(MediaTestSite::FilmSeconds);
    _view->SetAutoPlay(false);
    _view->SetSource(MediaTestSite::Get().TrustedUrl("/film.mp4"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return _view->Duration() == film; }, 30'000));
    auto* timeline = _view->findChild<QSlider*>(QStringLiteral("TimelineSlider"));
    ASSERT_NE(timeline, nullptr);
    const auto from = std::chrono::milliseconds(std::lround(row.From * film.count()));
    _view->SetPosition(from);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::chrono::abs(_view->Position() - from) < 500ms; }, 30'000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(timeline->value() - from.count()) < 500; }, 30'000));

    const QPoint point(static_cast<int>(row.Clicked * timeline->width()), timeline->height() / 2);
    QTest::mouseClick(timeline, Qt::LeftButton, {}, point);

    // The handle's travel is a little shorter than the slider, so the landing may differ by a few pixels.
    const auto target = std::chrono::milliseconds(std::lround(row.Clicked * film.count()));
    const auto near = [&] { return std::chrono::abs(_view->Position() - target) <= 1s; };
    EXPECT_TRUE(QTest::qWaitFor(near, 30'000))
        << "clicked at " << target.count() << " ms, landed at " << _view->Position().count() << " ms";
    EXPECT_LE(std::abs(timeline->value() - target.count()), 1000) << timeline->value();
}

INSTANTIATE_TEST_SUITE_P(Points, TimelineClickTest,
                         ::testing::Values(SeekCase{"AheadOfHandle", 0.0, 0.25},
                                           SeekCase{"FarAhead", 0.0, 0.8},
                                           SeekCase{"BehindHandle", 0.75, 0.1}),
                         [](const auto& info) { return AtScale(info.param.Name); });

TEST_F(TimelineClickTest, PictureFollowsResizeAfterFilmEnds) {
    const std::chrono::milliseconds film = std::chrono::seconds(MediaTestSite::FilmSeconds);
    _view->SetSource(MediaTestSite::Get().TrustedUrl("/film.mp4"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return _view->Duration() == film; }, 30'000));
    _view->SetPosition(film);
    ASSERT_TRUE(QTest::qWaitFor([&] { return _view->MediaStatus() == QMediaPlayer::EndOfMedia; }, 30'000));
    QVideoSink* sink = _view->findChild<QVideoWidget*>()->videoSink();
    ASSERT_TRUE(sink->videoFrame().isValid()) << "the last frame stays shown";

    // No frame arrives any more: the picture is redrawn at its new size only if the frame is handed over
    // again.
    QSignalSpy frames(sink, &QVideoSink::videoFrameChanged);
    _window.resize(_window.width() - 200, _window.height() - 60);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::any_of(frames.begin(), frames.end(), [](const QList<QVariant>& args) {
                return args.at(0).value<QVideoFrame>().isValid();
            });
        },
        10'000));
}

} // namespace

} // namespace Pellumar::Tests
