#include "platform/media/VideoPlayerView.h"

#include "platform/media/StreamRedirects.h"
#include "platform/media/TransportControls.h"
#include "platform/media/TrustedAuthorities.h"

#include <QApplication>
#include <QAudioOutput>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QStyleHints>
#include <QThreadPool>
#include <QTimer>
#include <QTouchEvent>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

#include <malloc.h>

#include <algorithm>

namespace platform::media {
namespace {

using std::chrono::milliseconds;

// Statuses in which the pipeline knows the media and takes a seek at once.
bool IsSeekable(QMediaPlayer::MediaStatus status) {
    switch (status) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::StalledMedia:
    case QMediaPlayer::EndOfMedia:
        return true;
    default:
        return false;
    }
}

// The backends often give no text; the user still gets a reason.
QString FallbackReason(QMediaPlayer::Error error) {
    switch (error) {
    case QMediaPlayer::FormatError:
        return QObject::tr("the format is not supported");
    case QMediaPlayer::NetworkError:
        return QObject::tr("the network failed");
    case QMediaPlayer::AccessDeniedError:
        return QObject::tr("access was denied");
    case QMediaPlayer::ResourceError:
        return QObject::tr("the video could not be opened");
    default:
        return QObject::tr("an unknown error");
    }
}

} // namespace

VideoPlayerView::VideoPlayerView(QWidget* parent)
    : QWidget(parent), _audio(new QAudioOutput(this)), _stallTimer(new QTimer(this)) {
    _tapClock.start();
    _stallTimer->setSingleShot(true);
    connect(_stallTimer, &QTimer::timeout, this, [this] {
        if (ExpectsProgress()) {
            ShowFailure(QMediaPlayer::NetworkError, tr("the video stopped arriving from the server"));
            _player->stop();
        }
    });

    _stage = new QWidget(this);
    _stage->setObjectName(QStringLiteral("PlayerStage"));
    _stage->setAttribute(Qt::WA_StyledBackground, true);
    _stage->setStyleSheet(QStringLiteral("#PlayerStage { background: #000000; }"));
    _stage->setFocusPolicy(Qt::StrongFocus);
    _stage->installEventFilter(this);

    _surface = new QStackedWidget(_stage);
    _video = new QVideoWidget(_surface);
    _failure = new QLabel(_surface);
    _failure->setObjectName(QStringLiteral("FailureText"));
    _failure->setAlignment(Qt::AlignCenter);
    _failure->setWordWrap(true);
    _failure->setMargin(12);
    _failure->setStyleSheet(QStringLiteral("color: #e8e8e8; background: #101010;"));
    _surface->addWidget(_video);
    _surface->addWidget(_failure);
    AttachNewPlayer();
    WatchSurface(_video);
    WatchSurface(_failure);

    _controls = new TransportControls(_player, _audio, _stage);
    _controls->setVisible(_controlsEnabled);

    auto* stageLayout = new QVBoxLayout(_stage);
    stageLayout->setContentsMargins(0, 0, 0, 0);
    stageLayout->setSpacing(0);
    stageLayout->addWidget(_surface, 1);
    stageLayout->addWidget(_controls);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_stage);

    connect(_controls, &TransportControls::SeekRequested, this, &VideoPlayerView::SetPosition);
    connect(_controls, &TransportControls::PlayPauseRequested, this, [this] {
        if (_player->playbackState() == QMediaPlayer::PlayingState) {
            Pause();
        } else {
            Play();
        }
    });
    connect(_controls, &TransportControls::FullWindowToggled, this, [this] { SetFullWindow(!_fullWindow); });
}

void VideoPlayerView::AttachNewPlayer() {
    if (_player != nullptr) {
        _player->disconnect(this);
        _player->stop();
        _player->setVideoOutput(nullptr);
        _player->setAudioOutput(nullptr);
        _player->deleteLater();
    }
    _player = new QMediaPlayer(this);
    // GStreamer is set up with the first player, and the guard must be in place before a stream opens.
    GuardStreamRedirects();
    // With no sound device the backend's automatic sink falls back to a silent one, so the output is
    // always attached and the volume and mute controls always have something to act on.
    _player->setAudioOutput(_audio);
    _player->setVideoOutput(_video);
    if (_controls != nullptr) {
        _controls->SetPlayer(_player);
    }

    connect(_player, &QMediaPlayer::positionChanged, this, &VideoPlayerView::PositionChanged);
    connect(_player, &QMediaPlayer::positionChanged, this, &VideoPlayerView::WatchProgress);
    connect(_player, &QMediaPlayer::playbackStateChanged, this, &VideoPlayerView::WatchProgress);
    // The backend reports the status, the duration and whether the stream seeks in separate steps, in
    // either order; a kept position goes to the player once all three allow it.
    connect(_player, &QMediaPlayer::durationChanged, this, &VideoPlayerView::ApplyPendingPosition);
    connect(_player, &QMediaPlayer::seekableChanged, this, &VideoPlayerView::ApplyPendingPosition);
    connect(_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia) {
            ShowFailure(QMediaPlayer::FormatError, {});
        } else {
            ApplyPendingPosition();
        }
        WatchProgress();
    });
    connect(_player, &QMediaPlayer::errorOccurred, this, &VideoPlayerView::ShowFailure);
}

VideoPlayerView::~VideoPlayerView() {
    // Deleted while still attached: stopping it or detaching its video output first would wait on the
    // running pipeline (about 0.3 s for the video output) for nothing.
    _player->disconnect(this);
    delete _player;
    _player = nullptr;
    // While full window the stage belongs to the top-level window, which would otherwise keep it.
    if (_fullWindow && _stage != nullptr && _stage->parent() != this) {
        delete _stage.data();
    }
}

void VideoPlayerView::ReleasePipeline() {
    _stallTimer->stop();
    ClearFailure();
    _pendingPosition.reset();
    // The old player goes before the new one takes the picture: a player that is deleted lets go of the
    // video output it had, even when another player holds it by then.
    QMediaPlayer* old = _player;
    old->disconnect(this);
    delete old;
    _player = nullptr;
    AttachNewPlayer();
    // The pipeline's threads freed most of what they held; hand that back to the system rather than keep
    // it in the allocator's arenas, which otherwise grow with every film. Trimming walks every arena, so
    // it runs off the UI thread.
    QThreadPool::globalInstance()->start([] { malloc_trim(0); });
}

void VideoPlayerView::SetSource(const QUrl& source) {
    // The same stream again, while it opens or plays: it goes on as it is rather than opening anew.
    if (!source.isEmpty() && source == _player->source() && !_failureMessage &&
        _player->error() == QMediaPlayer::NoError) {
        return;
    }
    // After a failure the GStreamer pipeline can stay wedged and still deliver the old stream's errors, so
    // the next stream gets a player of its own.
    if (_failureMessage || _player->error() != QMediaPlayer::NoError) {
        AttachNewPlayer();
    }
    ClearFailure();
    _pendingPosition.reset();
    if (!source.isEmpty()) {
        AwaitTrustedAuthorities();
    }
    if (source.isEmpty()) {
        _player->stop();
    }
    _player->setSource(source);
    if (!source.isEmpty() && _autoPlay) {
        _player->play();
    }
    WatchProgress();
}

QUrl VideoPlayerView::Source() const {
    return _player->source();
}

void VideoPlayerView::SetAutoPlay(bool autoPlay) {
    _autoPlay = autoPlay;
}

bool VideoPlayerView::AutoPlay() const {
    return _autoPlay;
}

void VideoPlayerView::SetTransportControlsEnabled(bool enabled) {
    _controlsEnabled = enabled;
    _controls->setVisible(enabled);
}

bool VideoPlayerView::TransportControlsEnabled() const {
    return _controlsEnabled;
}

void VideoPlayerView::SetStallTimeout(milliseconds timeout) {
    _stallTimeout = timeout;
    WatchProgress();
}

milliseconds VideoPlayerView::StallTimeout() const {
    return _stallTimeout;
}

// While opening, and while playing on, the stream must keep the media moving; a paused, loaded or
// finished one may rest as long as it likes.
bool VideoPlayerView::ExpectsProgress() const {
    if (_failureMessage || _player->source().isEmpty()) {
        return false;
    }
    switch (_player->mediaStatus()) {
    case QMediaPlayer::LoadingMedia:
        return true;
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::EndOfMedia:
    case QMediaPlayer::InvalidMedia:
        return false;
    default:
        return _player->playbackState() == QMediaPlayer::PlayingState;
    }
}

// Every sign of progress (a new status, a new position) starts the wait again.
void VideoPlayerView::WatchProgress() {
    if (ExpectsProgress()) {
        _stallTimer->start(_stallTimeout);
    } else {
        _stallTimer->stop();
    }
}

bool VideoPlayerView::CanSeek() const {
    return _player->duration() > 0 && _player->isSeekable() && IsSeekable(_player->mediaStatus());
}

void VideoPlayerView::SetPosition(milliseconds position) {
    if (CanSeek()) {
        _pendingPosition.reset();
        _player->setPosition(Clamp(position).count());
    } else {
        _pendingPosition = std::max(position, milliseconds(0));
    }
}

milliseconds VideoPlayerView::Position() const {
    // A stream that turned out not to be seekable plays from where it is; a kept position would lie.
    const bool opening = _player->mediaStatus() == QMediaPlayer::NoMedia ||
                         _player->mediaStatus() == QMediaPlayer::LoadingMedia;
    if (_pendingPosition && (opening || _player->isSeekable())) {
        return *_pendingPosition;
    }
    return milliseconds(_player->position());
}

milliseconds VideoPlayerView::Duration() const {
    return milliseconds(_player->duration());
}

void VideoPlayerView::Play() {
    _player->play();
}

void VideoPlayerView::Pause() {
    _player->pause();
}

QMediaPlayer::PlaybackState VideoPlayerView::PlaybackState() const {
    return _player->playbackState();
}

QMediaPlayer::MediaStatus VideoPlayerView::MediaStatus() const {
    return _player->mediaStatus();
}

std::optional<QString> VideoPlayerView::FailureMessage() const {
    return _failureMessage;
}

milliseconds VideoPlayerView::Clamp(milliseconds position) const {
    const milliseconds duration(_player->duration());
    const milliseconds last = std::max(duration - EndMargin, milliseconds(0));
    return std::clamp(position, milliseconds(0), duration > milliseconds(0) ? last : milliseconds::max());
}

void VideoPlayerView::ApplyPendingPosition() {
    if (!_pendingPosition || !CanSeek()) {
        return;
    }
    const milliseconds target = Clamp(*_pendingPosition);
    _pendingPosition.reset();
    _player->setPosition(target.count());
}

void VideoPlayerView::ShowFailure(QMediaPlayer::Error error, const QString& reason) {
    if (error == QMediaPlayer::NoError || _failureMessage) {
        return;
    }
    const QString text = tr("Cannot play this video: %1")
                             .arg(reason.trimmed().isEmpty() ? FallbackReason(error) : reason.trimmed());
    _failureMessage = text;
    _pendingPosition.reset();
    _stallTimer->stop();
    _failure->setText(text);
    _surface->setCurrentWidget(_failure);
    emit FailureShown(text);
}

void VideoPlayerView::ClearFailure() {
    _failureMessage.reset();
    _failure->clear();
    _surface->setCurrentWidget(_video);
}

void VideoPlayerView::SetFullWindow(bool fullWindow) {
    if (fullWindow == _fullWindow || _stage == nullptr) {
        return;
    }
    _fullWindow = fullWindow;
    _controls->SetFullWindow(fullWindow);
    QWidget* top = window();
    if (top == this) {
        return; // already the whole window
    }
    if (fullWindow) {
        // The stage moves over the whole window; this widget stays in its layout as the place to return to.
        _stage->setParent(top);
        _stage->setGeometry(top->rect());
        top->installEventFilter(this);
        _stage->show();
        _stage->raise();
        _stage->setFocus(Qt::OtherFocusReason);
    } else {
        top->removeEventFilter(this);
        _stage->setParent(this);
        layout()->addWidget(_stage);
        _stage->show();
    }
}

bool VideoPlayerView::FullWindow() const {
    return _fullWindow;
}

QPointF VideoPlayerView::ToView(const QWidget* surface, QPointF point) const {
    // Through the stage, which is not a child of this widget while full window.
    const QPointF onStage = surface->mapTo(_stage, point);
    if (_stage->parentWidget() == this) {
        return _stage->mapToParent(onStage);
    }
    const QPoint global = _stage->mapToGlobal(onStage.toPoint());
    return QPointF(mapFromGlobal(global)) + (onStage - onStage.toPoint());
}

void VideoPlayerView::WatchSurface(QWidget* widget) {
    widget->setAttribute(Qt::WA_AcceptTouchEvents, true);
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        child->setAttribute(Qt::WA_AcceptTouchEvents, true);
        child->installEventFilter(this);
    }
}

bool VideoPlayerView::eventFilter(QObject* watched, QEvent* event) {
    if (_fullWindow && _stage != nullptr) {
        if (watched == window() && event->type() == QEvent::Resize) {
            _stage->setGeometry(window()->rect());
        } else if (watched == _stage && event->type() == QEvent::KeyPress &&
                   static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            SetFullWindow(false);
            return true;
        }
    }
    if (watched == _video && event->type() == QEvent::Resize &&
        _player->playbackState() != QMediaPlayer::PlayingState) {
        // The picture is drawn again only when the sink's frame changes, so once playback has paused or
        // ended a resize would leave the last frame at its old size, clipped. Once the widget has taken its
        // new size, the frame is handed over again as a change.
        QMetaObject::invokeMethod(
            this,
            [this] {
                QVideoSink* sink = _video->videoSink();
                const QVideoFrame frame = sink->videoFrame();
                if (frame.isValid()) {
                    sink->setVideoFrame(QVideoFrame());
                    sink->setVideoFrame(frame);
                }
            },
            Qt::QueuedConnection);
    }
    if (watched == _stage && event->type() == QEvent::MouseButtonDblClick) {
        return true; // a double click on the bar is no double tap, and must not bubble up as one either
    }
    auto* surface = qobject_cast<QWidget*>(watched);
    if (surface == nullptr || watched == _stage || watched == window()) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            emit DoubleTapped(ToView(surface, mouse->position()));
            return true;
        }
        break;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return HandleTouch(surface, event);
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool VideoPlayerView::HandleTouch(QWidget* surface, QEvent* event) {
    auto* touch = static_cast<QTouchEvent*>(event);
    event->accept();
    if (touch->pointCount() != 1) {
        _lastTapPoint.reset(); // a pinch or a two-finger touch is no tap
        return true;
    }
    const QPointF point = touch->point(0).position();
    const QPointF onView = ToView(surface, point);
    switch (event->type()) {
    case QEvent::TouchBegin:
        _touchStart = onView;
        break;
    case QEvent::TouchEnd: {
        const QStyleHints* hints = QGuiApplication::styleHints();
        if ((onView - _touchStart).manhattanLength() > hints->startDragDistance()) {
            _lastTapPoint.reset(); // a swipe
            break;
        }
        const qint64 now = _tapClock.elapsed();
        if (_lastTapPoint && now - _lastTapEnd <= hints->mouseDoubleClickInterval() &&
            (onView - *_lastTapPoint).manhattanLength() <= hints->touchDoubleTapDistance()) {
            _lastTapPoint.reset();
            emit DoubleTapped(onView);
        } else {
            _lastTapPoint = onView;
            _lastTapEnd = now;
        }
        break;
    }
    case QEvent::TouchCancel:
        _lastTapPoint.reset();
        break;
    default:
        break;
    }
    return true;
}

} // namespace platform::media
