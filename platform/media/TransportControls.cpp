/*
 * Keeps a row of widgets in step with a media player and an audio output, and turns user input
 * into signals or direct calls. Play/pause, seeking and full window are only requested through
 * signals, and the owner carries them out. Volume and mute are written straight to the audio
 * output, whose change signals then update the widgets. The connections to the player are stored
 * apart from the others, so SetPlayer can swap the player while the widgets and their own
 * connections stay.
 */
#include "platform/media/TransportControls.h"

#include <QAudioOutput>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace platform::media {
namespace {

// Qt style sheets write the :: of a namespaced class as --, so the first selector has to change
// along with the class or its namespace.
constexpr auto BarStyle = R"(
platform--media--TransportControls { background: rgba(16, 16, 16, 190); }
QToolButton { color: #f0f0f0; background: transparent; border: none; padding: 4px; }
QToolButton:hover { background: rgba(255, 255, 255, 40); border-radius: 3px; }
QLabel { color: #e0e0e0; }
QSlider::groove:horizontal { height: 4px; background: rgba(255, 255, 255, 70); border-radius: 2px; }
QSlider::sub-page:horizontal { background: #d0d0d0; border-radius: 2px; }
QSlider::handle:horizontal { width: 12px; margin: -4px 0; background: #ffffff; border-radius: 6px; }
)";

// QSlider counts in int while the player reports 64-bit milliseconds. Clamping keeps a long stream
// from wrapping negative: the slider tops out at 2,147,483,647 ms, roughly 24.8 days.
int ToSliderValue(qint64 milliseconds) {
    return static_cast<int>(std::clamp<qint64>(milliseconds, 0, std::numeric_limits<int>::max()));
}

QToolButton* MakeButton(const QString& name, const QString& toolTip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// Part seconds are cut off, not rounded: 125,999 ms gives 125 s and reads "2:05". Negative times
// read "0:00".
QString FormatClock(std::chrono::milliseconds time) {
    const auto seconds = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(time).count());
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

TransportControls::TransportControls(QMediaPlayer* player, QAudioOutput* audio, QWidget* parent)
    : QWidget(parent), _player(player), _audio(audio) {
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QString::fromLatin1(BarStyle));

    _playPause = MakeButton(QStringLiteral("PlayPauseButton"), tr("Play"), this);
    _timeline = new QSlider(Qt::Horizontal, this);
    _timeline->setObjectName(QStringLiteral("TimelineSlider"));
    _timeline->setAccessibleName(tr("Timeline"));
    _timeline->setRange(0, 0);
    // Slider units are milliseconds, so one page step is ten seconds.
    _timeline->setPageStep(10'000);
    _time = new QLabel(this);
    _time->setObjectName(QStringLiteral("TimeLabel"));
    _mute = MakeButton(QStringLiteral("MuteButton"), tr("Mute"), this);
    _mute->setCheckable(true);
    _volume = new QSlider(Qt::Horizontal, this);
    _volume->setObjectName(QStringLiteral("VolumeSlider"));
    _volume->setAccessibleName(tr("Volume"));
    _volume->setRange(0, 100);
    _volume->setFixedWidth(80);
    _fullWindow = MakeButton(QStringLiteral("FullWindowButton"), tr("Full window"), this);
    _fullWindow->setCheckable(true);
    _fullWindow->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(6);
    row->addWidget(_playPause);
    row->addWidget(_timeline, 1);
    row->addWidget(_time);
    row->addWidget(_mute);
    row->addWidget(_volume);
    row->addWidget(_fullWindow);

    connect(_playPause, &QToolButton::clicked, this, &TransportControls::PlayPauseRequested);
    // Has to follow the creation of the button, timeline and label, because it fills all three.
    SetPlayer(player);
    // A drag only previews the time in the label; the seek is requested once, on release.
    connect(_timeline, &QSlider::sliderMoved, this,
            [this](int value) { UpdateTime(std::chrono::milliseconds(value)); });
    connect(_timeline, &QSlider::sliderReleased, this,
            [this] { emit SeekRequested(std::chrono::milliseconds(_timeline->value())); });
    connect(_timeline, &QSlider::actionTriggered, this, [this](int action) {
        // Clicks on the groove and keys step the slider without a drag; a drag ends in sliderReleased.
        if (action != QAbstractSlider::SliderMove && action != QAbstractSlider::SliderNoAction) {
            // At this signal the slider has moved its position but not yet its value. A page step
            // from 30,000 has sliderPosition() at 40,000 while value() still says 30,000.
            emit SeekRequested(std::chrono::milliseconds(_timeline->sliderPosition()));
        }
    });
    // Adding 0.5 rounds to the nearest percent: 0.496 becomes 50.1 and then 50, not 49. The value
    // is set before valueChanged is connected, so opening the bar does not write a rounded volume
    // back to the output.
    _volume->setValue(static_cast<int>(_audio->volume() * 100.0F + 0.5F));
    connect(_volume, &QSlider::valueChanged, this,
            [this](int value) { _audio->setVolume(static_cast<float>(value) / 100.0F); });
    connect(_audio, &QAudioOutput::volumeChanged, this, [this](float volume) {
        // Without the blocker, a volume of 0.496 set elsewhere would show as 50 and be written
        // back as 0.5.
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

// Paused and stopped look the same here: both offer "Play".
void TransportControls::UpdatePlaying(QMediaPlayer::PlaybackState state) {
    const bool playing = state == QMediaPlayer::PlayingState;
    _playPause->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    _playPause->setToolTip(playing ? tr("Pause") : tr("Play"));
    _playPause->setAccessibleName(_playPause->toolTip());
}

void TransportControls::SetFullWindow(bool fullWindow) {
    const QSignalBlocker blocker(_fullWindow);
    _fullWindow->setChecked(fullWindow);
    _fullWindow->setIcon(
        style()->standardIcon(fullWindow ? QStyle::SP_TitleBarNormalButton : QStyle::SP_TitleBarMaxButton));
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
        // Stops setChecked from emitting toggled, which would send the state just read back to the
        // output.
        const QSignalBlocker blocker(_mute);
        _mute->setChecked(muted);
    }
    _mute->setIcon(style()->standardIcon(muted ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
    _mute->setToolTip(muted ? tr("Unmute") : tr("Mute"));
    _mute->setAccessibleName(_mute->toolTip());
}

} // namespace platform::media
