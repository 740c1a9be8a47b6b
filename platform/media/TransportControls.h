#pragma once
// The player's bar of transport controls: play/pause, a timeline with the time, volume, mute and the
// full-window toggle, in the app's dark style. The buttons' icons are painted as vector shapes, so they are
// sharp at any scale and keep their contrast in every state; the bar lives on the UI thread.

#include <QMediaPlayer>
#include <QWidget>

#include <chrono>
#include <vector>

class QAudioOutput;
class QLabel;
class QSlider;
class QToolButton;

namespace platform::media {

class TransportButton;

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
    TransportButton* _playPause;
    QSlider* _timeline;
    QLabel* _time;
    TransportButton* _mute;
    QSlider* _volume;
    TransportButton* _fullWindow;
};

} // namespace platform::media
