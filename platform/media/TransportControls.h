#pragma once
// The player's bar of transport controls: play/pause, a timeline with the time, volume, mute and the
// full-window toggle, in the app's dark style.

#include <QMediaPlayer>
#include <QWidget>

#include <chrono>
#include <vector>

class QAudioOutput;
class QLabel;
class QSlider;
class QToolButton;

namespace platform::media {

// "m:ss" with the minutes unbounded, so a two-hour film reads "120:00".
QString FormatClock(std::chrono::milliseconds time);

class TransportControls : public QWidget {
    Q_OBJECT

public:
    // Follows the player's state; the player and the output must outlive the bar, or be replaced first.
    TransportControls(QMediaPlayer* player, QAudioOutput* audio, QWidget* parent = nullptr);

    void SetPlayer(QMediaPlayer* player);
    void SetFullWindow(bool fullWindow);

signals:
    // Seeks go back to the owner so that they are clamped like any other position.
    void SeekRequested(std::chrono::milliseconds position);
    void PlayPauseRequested();
    void FullWindowToggled();

private:
    void UpdatePlaying(QMediaPlayer::PlaybackState state);
    void UpdateTime(std::chrono::milliseconds position);
    void UpdateMute();

    QMediaPlayer* _player = nullptr;
    std::vector<QMetaObject::Connection> _playerConnections;
    QAudioOutput* _audio;
    QToolButton* _playPause;
    QSlider* _timeline;
    QLabel* _time;
    QToolButton* _mute;
    QSlider* _volume;
    QToolButton* _fullWindow;
};

} // namespace platform::media
