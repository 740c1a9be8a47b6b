#include "platform/media/TransportControls.h"

#include <QAudioOutput>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace platform::media {
namespace {

// The bar is opaque, so every colour below is seen against the same background whatever the picture does.
// Glyphs and the focus ring keep at least 4.5:1 against what lies under them in every state, a disabled
// glyph included; the timeline's track keeps 3:1.
constexpr QRgb BarBackground = 0x101010;
constexpr QRgb Glyph = 0xf0f0f0;
constexpr QRgb GlyphDisabled = 0x8e8c88;
constexpr QRgb HoverFill = 0x2e2f33;
constexpr QRgb PressedFill = 0x45464b;
constexpr QRgb FocusRing = 0xe0a458; // the window's accent
constexpr QRgb Track = 0x6a6b70;
constexpr QRgb TrackDisabled = 0x3a3b3f;
constexpr QRgb HandlePressed = 0xf2c486;

constexpr int ButtonSize = 32;
constexpr double CornerRadius = 6;
constexpr int RingWidth = 2;

QString Hex(QRgb rgb) {
    return QColor(rgb).name(QColor::HexRgb);
}

// The sliders keep Qt's own geometry and mouse handling; only their look is set here. The transparent border
// is where the focus ring goes, so focusing moves nothing.
QString BarStyle() {
    return QStringLiteral(R"(
platform--media--TransportControls { background: %1; }
QLabel { color: %2; }
QSlider { background: transparent; border: 2px solid transparent; border-radius: 9px; padding: 0px 4px; }
QSlider:focus { border-color: %3; }
QSlider::groove:horizontal { height: 4px; background: %4; border-radius: 2px; }
QSlider::groove:horizontal:disabled { background: %5; }
QSlider::sub-page:horizontal { background: %2; border-radius: 2px; }
QSlider::sub-page:horizontal:disabled { background: %6; }
QSlider::handle:horizontal { width: 14px; margin: -5px 0px; background: #ffffff; border-radius: 7px; }
QSlider::handle:horizontal:hover { background: %3; }
QSlider::handle:horizontal:pressed { background: %7; }
QSlider::handle:horizontal:disabled { background: %6; }
)")
        .arg(Hex(BarBackground), Hex(Glyph), Hex(FocusRing), Hex(Track), Hex(TrackDisabled),
             Hex(GlyphDisabled), Hex(HandlePressed));
}

// QSlider counts in int while the player reports 64-bit milliseconds. Clamping keeps a long stream
// from wrapping negative: the slider tops out at 2,147,483,647 ms, roughly 24.8 days.
int ToSliderValue(qint64 milliseconds) {
    return static_cast<int>(std::clamp<qint64>(milliseconds, 0, std::numeric_limits<int>::max()));
}

// A slider that jumps to the clicked point and goes on as a drag from there, instead of stepping a page
// towards it: on a timeline a click means "play from here".
class JumpSlider final : public QSlider {
public:
    using QSlider::QSlider;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && maximum() > minimum()) {
            QStyleOptionSlider option;
            initStyleOption(&option);
            const QRect handle =
                style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
            const QPoint point = event->position().toPoint();
            if (!handle.contains(point)) {
                const QRect groove =
                    style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
                // The handle's centre travels over the groove less half a handle at each end.
                const int span = groove.width() - handle.width();
                const int offset = point.x() - groove.x() - handle.width() / 2;
                setSliderPosition(QStyle::sliderValueFromPosition(
                    minimum(), maximum(), std::clamp(offset, 0, span), span, option.upsideDown));
            }
        }
        // The handle is now under the pointer, so Qt takes the press as the start of a drag: the release
        // seeks, and moving before it drags as usual.
        QSlider::mousePressEvent(event);
    }
};

enum class Icon { Play, Pause, Volume, Muted, FullWindow, LeaveFullWindow };

// Draws the icon in a 20 x 20 box at the painter's origin. Coordinates are whole numbers and strokes two
// units wide, so edges fall on pixel boundaries at scale 1 and stay sharp at any other.
void PaintIcon(QPainter& painter, Icon icon, const QColor& color) {
    QPen stroke(color, 2.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    const auto speaker = [&] {
        QPainterPath body;
        body.moveTo(2, 7);
        body.lineTo(6, 7);
        body.lineTo(11, 3);
        body.lineTo(11, 17);
        body.lineTo(6, 13);
        body.lineTo(2, 13);
        body.closeSubpath();
        painter.fillPath(body, color);
    };
    switch (icon) {
    case Icon::Play: {
        QPainterPath triangle;
        triangle.moveTo(5, 3);
        triangle.lineTo(17, 10);
        triangle.lineTo(5, 17);
        triangle.closeSubpath();
        painter.fillPath(triangle, color);
        break;
    }
    case Icon::Pause:
        painter.fillRect(QRectF(4, 3, 4, 14), color);
        painter.fillRect(QRectF(12, 3, 4, 14), color);
        break;
    case Icon::Volume: {
        speaker();
        painter.setPen(QPen(color, 1.75, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(QRectF(8, 6, 8, 8), -50 * 16, 100 * 16);
        painter.drawArc(QRectF(6, 3, 14, 14), -50 * 16, 100 * 16);
        break;
    }
    case Icon::Muted:
        speaker();
        painter.setPen(QPen(color, 1.75, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(13.5, 7.5), QPointF(18.5, 12.5));
        painter.drawLine(QPointF(18.5, 7.5), QPointF(13.5, 12.5));
        break;
    case Icon::FullWindow:
    case Icon::LeaveFullWindow: {
        // Four corners, pointing out to enlarge and in to shrink.
        const bool out = icon == Icon::FullWindow;
        QPainterPath corners;
        const auto corner = [&](QPointF tip, double dx, double dy) {
            corners.moveTo(tip + QPointF(0, dy));
            corners.lineTo(tip);
            corners.lineTo(tip + QPointF(dx, 0));
        };
        if (out) {
            corner({3, 3}, 5, 5);
            corner({17, 3}, -5, 5);
            corner({17, 17}, -5, -5);
            corner({3, 17}, 5, -5);
        } else {
            corner({8, 8}, -5, -5);
            corner({12, 8}, 5, -5);
            corner({12, 12}, 5, 5);
            corner({8, 12}, -5, 5);
        }
        painter.strokePath(corners, stroke);
        break;
    }
    }
}

} // namespace

// A flat round-cornered button that paints its icon itself: a fill shows hover and press, an accent ring
// follows the corners while it has the focus.
class TransportButton final : public QToolButton {
public:
    TransportButton(const QString& name, const QString& toolTip, Icon icon, QWidget* parent)
        : QToolButton(parent), _icon(icon) {
        setObjectName(name);
        setToolTip(toolTip);
        setAccessibleName(toolTip);
        setAutoRaise(true);
        setAttribute(Qt::WA_Hover, true);
        setFixedSize(ButtonSize, ButtonSize);
    }

    void SetIcon(Icon icon) {
        _icon = icon;
        update();
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape =
            QRectF(rect()).adjusted(RingWidth / 2.0, RingWidth / 2.0, -RingWidth / 2.0, -RingWidth / 2.0);
        if (isEnabled() && (isDown() || underMouse())) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(isDown() ? PressedFill : HoverFill));
            painter.drawRoundedRect(shape, CornerRadius, CornerRadius);
        }
        if (hasFocus()) {
            painter.setPen(QPen(QColor(FocusRing), RingWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(shape, CornerRadius, CornerRadius);
        }
        painter.translate((width() - 20) / 2, (height() - 20) / 2);
        PaintIcon(painter, _icon, QColor(isEnabled() ? Glyph : GlyphDisabled));
    }

private:
    Icon _icon;
};

// Part seconds are cut off, not rounded: 125,999 ms gives 125 s and reads "2:05". Negative times
// read "0:00".
QString FormatClock(std::chrono::milliseconds time) {
    const auto seconds = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(time).count());
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

TransportControls::TransportControls(QMediaPlayer* player, QAudioOutput* audio, QWidget* parent)
    : QWidget(parent), _player(player), _audio(audio) {
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(BarStyle());

    _playPause = new TransportButton(QStringLiteral("PlayPauseButton"), tr("Play"), Icon::Play, this);
    _timeline = new JumpSlider(Qt::Horizontal, this);
    _timeline->setObjectName(QStringLiteral("TimelineSlider"));
    _timeline->setAccessibleName(tr("Timeline"));
    _timeline->setRange(0, 0);
    _timeline->setPageStep(10'000);
    _timeline->setFixedHeight(ButtonSize);
    _time = new QLabel(this);
    _time->setObjectName(QStringLiteral("TimeLabel"));
    _mute = new TransportButton(QStringLiteral("MuteButton"), tr("Mute"), Icon::Volume, this);
    _mute->setCheckable(true);
    _volume = new QSlider(Qt::Horizontal, this);
    _volume->setObjectName(QStringLiteral("VolumeSlider"));
    _volume->setAccessibleName(tr("Volume"));
    _volume->setRange(0, 100);
    _volume->setFixedSize(88, ButtonSize);
    _fullWindow =
        new TransportButton(QStringLiteral("FullWindowButton"), tr("Full window"), Icon::FullWindow, this);
    _fullWindow->setCheckable(true);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(4);
    row->addWidget(_playPause);
    row->addWidget(_timeline, 1);
    row->addWidget(_time);
    row->addWidget(_mute);
    row->addWidget(_volume);
    row->addWidget(_fullWindow);

    connect(_playPause, &QToolButton::clicked, this, &TransportControls::PlayPauseRequested);
    SetPlayer(player);
    connect(_timeline, &QSlider::sliderMoved, this,
            [this](int value) { UpdateTime(std::chrono::milliseconds(value)); });
    connect(_timeline, &QSlider::sliderReleased, this,
            [this] { emit SeekRequested(std::chrono::milliseconds(_timeline->value())); });
    connect(_timeline, &QSlider::actionTriggered, this, [this](int action) {
        // Clicks on the groove and keys step the slider without a drag; a drag ends in sliderReleased.
        if (action != QAbstractSlider::SliderMove && action != QAbstractSlider::SliderNoAction) {
            emit SeekRequested(std::chrono::milliseconds(_timeline->sliderPosition()));
        }
    });
    _volume->setValue(static_cast<int>(_audio->volume() * 100.0F + 0.5F));
    connect(_volume, &QSlider::valueChanged, this,
            [this](int value) { _audio->setVolume(static_cast<float>(value) / 100.0F); });
    connect(_audio, &QAudioOutput::volumeChanged, this, [this](float volume) {
        const QSignalBlocker blocker(_volume);
        _volume->setValue(static_cast<int>(volume * 100.0F + 0.5F));
    });
    connect(_mute, &QToolButton::toggled, _audio, &QAudioOutput::setMuted);
    connect(_audio, &QAudioOutput::mutedChanged, this, &TransportControls::UpdateMute);
    UpdateMute();

    connect(_fullWindow, &QToolButton::clicked, this, &TransportControls::FullWindowToggled);
}

void TransportControls::SetPlayer(QMediaPlayer* player) {
    // Drops just the old player's connections; otherwise its late signals would still move the
    // timeline. The list is empty on the first call.
    for (const QMetaObject::Connection& connection : _playerConnections) {
        disconnect(connection);
    }
    _player = player;
    UpdatePlaying(_player->playbackState());
    // The range comes before the value because QSlider clamps to its range: with 0 to 0 still in
    // place, a position of 5,000 would end up as 0.
    _timeline->setRange(0, ToSliderValue(_player->duration()));
    _timeline->setValue(ToSliderValue(_player->position()));
    UpdateTime(std::chrono::milliseconds(_player->position()));
    _playerConnections = {
        connect(_player, &QMediaPlayer::playbackStateChanged, this, &TransportControls::UpdatePlaying),
        connect(_player, &QMediaPlayer::durationChanged, this,
                [this](qint64 duration) {
                    _timeline->setRange(0, ToSliderValue(duration));
                    // The label also shows the total, so it needs refreshing even when the
                    // position has not moved.
                    UpdateTime(std::chrono::milliseconds(_player->position()));
                }),
        connect(_player, &QMediaPlayer::positionChanged, this,
                [this](qint64 position) {
                    // While the handle is held, it shows where the user is about to go, not where playback
                    // is.
                    if (!_timeline->isSliderDown()) {
                        _timeline->setValue(ToSliderValue(position));
                        UpdateTime(std::chrono::milliseconds(position));
                    }
                }),
    };
}

void TransportControls::UpdatePlaying(QMediaPlayer::PlaybackState state) {
    const bool playing = state == QMediaPlayer::PlayingState;
    _playPause->SetIcon(playing ? Icon::Pause : Icon::Play);
    _playPause->setToolTip(playing ? tr("Pause") : tr("Play"));
    _playPause->setAccessibleName(_playPause->toolTip());
}

void TransportControls::SetFullWindow(bool fullWindow) {
    const QSignalBlocker blocker(_fullWindow);
    _fullWindow->setChecked(fullWindow);
    _fullWindow->SetIcon(fullWindow ? Icon::LeaveFullWindow : Icon::FullWindow);
    _fullWindow->setToolTip(fullWindow ? tr("Leave full window") : tr("Full window"));
    _fullWindow->setAccessibleName(_fullWindow->toolTip());
}

// The position is passed in because during a drag it is the handle's, not the player's. At 65,000
// of 600,000 ms the label reads "1:05 / 10:00".
void TransportControls::UpdateTime(std::chrono::milliseconds position) {
    _time->setText(FormatClock(position) + QStringLiteral(" / ") +
                   FormatClock(std::chrono::milliseconds(_player->duration())));
}

void TransportControls::UpdateMute() {
    const bool muted = _audio->isMuted();
    {
        const QSignalBlocker blocker(_mute);
        _mute->setChecked(muted);
    }
    _mute->SetIcon(muted ? Icon::Muted : Icon::Volume);
    _mute->setToolTip(muted ? tr("Unmute") : tr("Mute"));
    _mute->setAccessibleName(_mute->toolTip());
}

} // namespace platform::media
