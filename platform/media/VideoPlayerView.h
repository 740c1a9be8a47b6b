#pragma once
// A video player widget over Qt Multimedia: opens a stream by address, clamps every seek into the media,
// reports double clicks and double taps on the picture, shows failures in its own area and, when enabled,
// a bar of transport controls. Streams stay on TLS (a redirect is followed only to an https:// address),
// and a stream that makes no progress for StallTimeout ends with the player's message.

#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QPointF>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class QAudioOutput;
class QLabel;
class QStackedWidget;
class QTimer;
class QVideoWidget;

namespace platform::media {

class TransportControls;

class VideoPlayerView : public QWidget {
    Q_OBJECT

public:
    explicit VideoPlayerView(QWidget* parent = nullptr);
    ~VideoPlayerView() override;

    // Opens the stream at the address in place of any earlier one and clears a shown failure; an empty
    // address stops and leaves the player without a source. The address it already plays (or opens),
    // when nothing failed, changes nothing.
    void SetSource(const QUrl& source);

    // Ends playback and frees the media pipeline without waiting for it: it winds down on another thread
    // and what is left of it goes later on the UI thread. The player is then as new, without a source.
    void ReleasePipeline();
    QUrl Source() const;

    // Whether a newly set source starts playing by itself; on by default.
    void SetAutoPlay(bool autoPlay);
    bool AutoPlay() const;

    // Shows or hides the transport bar under the picture; off by default.
    void SetTransportControlsEnabled(bool enabled);
    bool TransportControlsEnabled() const;

    // Any position is accepted. It is clamped into [0, duration - EndMargin] before it reaches the player,
    // because a seek at or past the end stalls the GStreamer pipeline. Until the duration is known the
    // position is kept and applied once the media has loaded; Position() reports it meanwhile.
    void SetPosition(std::chrono::milliseconds position);
    std::chrono::milliseconds Position() const;
    std::chrono::milliseconds Duration() const;

    void Play();
    void Pause();
    QMediaPlayer::PlaybackState PlaybackState() const;
    QMediaPlayer::MediaStatus MediaStatus() const;

    // How long a stream may make no progress (the media neither loads nor plays on) before it ends with
    // the player's message; the HTTP client's time-out by default.
    void SetStallTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds StallTimeout() const;
    static constexpr std::chrono::milliseconds DefaultStallTimeout{std::chrono::seconds(100)};

    // The failure text shown in the player's area, absent while nothing failed.
    std::optional<QString> FailureMessage() const;

    // Full window: the picture and its bar cover the whole top-level window until toggled again or Escape.
    void SetFullWindow(bool fullWindow);
    bool FullWindow() const;

    static constexpr std::chrono::milliseconds EndMargin{500};

signals:
    // A double click or double tap on the picture, at that point relative to this widget's top-left corner
    // (also while full window, when the picture is elsewhere).
    void DoubleTapped(QPointF position);
    void PositionChanged(qint64 milliseconds);
    void FailureShown(QString message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AttachNewPlayer();
    void RetirePlayer();
    bool CanSeek() const;
    std::chrono::milliseconds Clamp(std::chrono::milliseconds position) const;
    void ApplyPendingPosition();
    void ShowFailure(QMediaPlayer::Error error, const QString& reason);
    bool ExpectsProgress() const;
    void WatchProgress();
    void ClearFailure();
    QPointF ToView(const QWidget* surface, QPointF point) const;
    void WatchSurface(QWidget* widget);
    bool HandleTouch(QWidget* surface, QEvent* event);
    void PaintStageRing();

    // The player, its pipeline (when it could be found) and its outputs, owned here until retired; a
    // retired player winds down elsewhere and is deleted on the UI thread once its pipeline has stopped.
    QMediaPlayer* _player = nullptr;
    std::shared_ptr<void> _pipeline;
    QAudioOutput* _playerAudio = nullptr;
    QVideoWidget* _video = nullptr;
    // The volume and mute the user sets (the transport bar's); every player's output follows it.
    QAudioOutput* _audio;
    QPointer<QWidget> _stage; // leaves this widget while full window
    QStackedWidget* _surface;
    QLabel* _failure;
    TransportControls* _controls = nullptr;
    QTimer* _stallTimer;
    std::chrono::milliseconds _stallTimeout = DefaultStallTimeout;
    bool _autoPlay = true;
    bool _controlsEnabled = false;
    bool _fullWindow = false;
    bool _stageRing = false; // the stage has the focus from the keyboard
    std::optional<std::chrono::milliseconds> _pendingPosition;
    std::optional<QString> _failureMessage;

    // The first tap of a possible double tap: where (relative to this widget) and when it ended.
    std::optional<QPointF> _lastTapPoint;
    qint64 _lastTapEnd = 0;
    QElapsedTimer _tapClock;
    QPointF _touchStart;
};

} // namespace platform::media
