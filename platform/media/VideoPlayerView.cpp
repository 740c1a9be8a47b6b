#include "platform/media/VideoPlayerView.h"

#include "platform/media/StreamRedirects.h"
#include "platform/media/TransportControls.h"
#include "platform/media/TrustedAuthorities.h"

#include <QApplication>
#include <QAudioOutput>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStyleHints>
#include <QThreadPool>
#include <QTimer>
#include <QTouchEvent>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

#include <dlfcn.h>
#include <glib-object.h>
#include <malloc.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::media {
namespace {

using std::chrono::milliseconds;

// The keyboard focus ring of the window's controls (platform/xaml/Theme's FocusRing, FocusRingInner and
// FocusRingWidth; this library cannot link that one): an outer line in the text colour and a thin inner one
// in the window's background, so it shows against a light picture as well as a dark one.
constexpr QRgb FocusRingOuter = 0xe8e6e3;
constexpr QRgb FocusRingInner = 0x141414;
constexpr int FocusRingWidth = 2;
// The picture is drawn in a native window that covers anything painted over it, so the stage's ring goes
// in a margin of its own around the picture, kept whether or not the ring shows, so nothing moves.
constexpr int StageMargin = FocusRingWidth + 1;

// Statuses in which the pipeline knows the media and takes a seek at once.
bool IsSeekable(QMediaPlayer::MediaStatus status) {
    // EndOfMedia counts too, so a finished video can be moved back. Nothing loaded, still loading
    // and invalid media all fall to the default.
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

// Releasing a player without waiting for its pipeline.
//
// Qt's GStreamer backend stops the pipeline synchronously when a player is deleted, and first detaches the
// video output, which pauses a playing pipeline and waits for the video sink to take its next frame (up to
// a third of a second while the stream's data is still on its way). Setting a pipeline from playing
// straight to NULL waits for no frame, and GStreamer allows it from any thread. So a released player is
// retired: its bus is flushed (the backend hears nothing more from it), a worker takes its pipeline to
// NULL, and only then, back on the UI thread, the player is deleted, which no longer waits, and after it
// the audio output and picture it kept to the end. GStreamer's headers are not part of the build; its few
// calls are looked up in the copy that the backend has loaded.

constexpr int GstStateNull = 1; // GST_STATE_NULL

struct Gstreamer {
    GType PipelineType = 0;
    int (*SetState)(gpointer element, int state) = nullptr;
    gpointer (*GetBus)(gpointer element) = nullptr;
    void (*SetFlushing)(gpointer bus, gboolean flushing) = nullptr;
};

template <typename Function> bool Find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Null until the backend has loaded and set up GStreamer (the first audio output does).
const Gstreamer* Gst() {
    static std::once_flag once;
    static Gstreamer gst;
    static bool found = false;
    if (g_type_from_name("GstPipeline") == 0) {
        return nullptr;
    }
    std::call_once(once, [] {
        void* library = dlopen("libgstreamer-1.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
        found = library != nullptr && Find(library, "gst_element_set_state", gst.SetState) &&
                Find(library, "gst_element_get_bus", gst.GetBus) &&
                Find(library, "gst_bus_set_flushing", gst.SetFlushing);
        gst.PipelineType = g_type_from_name("GstPipeline");
    });
    return found ? &gst : nullptr;
}

// The backend builds a player's pipeline in the player's constructor, adding its first elements on the
// constructing thread; the first pipeline that gets an element there while a player is made is its own.
thread_local bool CatchingPipeline = false;
thread_local GObject* CaughtPipeline = nullptr;

gboolean OnElementAdded(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    if (!CatchingPipeline || CaughtPipeline != nullptr || count < 1 || !G_VALUE_HOLDS_OBJECT(&values[0])) {
        return TRUE;
    }
    auto* bin = static_cast<GObject*>(g_value_get_object(&values[0]));
    if (bin != nullptr && g_type_is_a(G_OBJECT_TYPE(bin), Gst()->PipelineType)) {
        CaughtPipeline = static_cast<GObject*>(g_object_ref(bin));
    }
    return TRUE;
}

// A reference to a pipeline, let go wherever the last holder ends (GStreamer objects may be released on
// any thread).
using PipelineRef = std::shared_ptr<GObject>;

PipelineRef Hold(GObject* pipeline) {
    return PipelineRef(pipeline, [](GObject* object) {
        if (object != nullptr) {
            g_object_unref(object);
        }
    });
}

// A new player, with its pipeline when it could be caught.
QMediaPlayer* MakePlayer(PipelineRef& pipeline) {
    const Gstreamer* gst = Gst();
    if (gst != nullptr) {
        static std::once_flag once;
        std::call_once(once, [] {
            const guint signal = g_signal_lookup("element-added", g_type_from_name("GstBin"));
            if (signal != 0) {
                g_signal_add_emission_hook(signal, 0, OnElementAdded, nullptr, nullptr);
            }
        });
    }
    CatchingPipeline = gst != nullptr;
    auto* player = new QMediaPlayer;
    CatchingPipeline = false;
    pipeline = Hold(std::exchange(CaughtPipeline, nullptr));
    return player;
}

// A player on its way out with the outputs it kept.
struct Retiree {
    QMediaPlayer* Player;
    QAudioOutput* Audio;
    QWidget* Picture;
};

void Delete(const Retiree& retiree) {
    delete retiree.Player; // first: it lets go of its outputs
    delete retiree.Audio;
    delete retiree.Picture;
    // The pipeline's threads freed most of what they held; hand that back to the system rather than keep
    // it in the allocator's arenas, which otherwise grow with every film. Trimming walks every arena, so
    // it runs off the UI thread.
    QThreadPool::globalInstance()->start([] { malloc_trim(0); });
}

// The retired players whose pipelines are winding down (UI thread only), and the workers that wind them
// down. Each application gets its own generation: a worker that outlives its application reports to no
// later one.
std::vector<Retiree> Retirees;
// Kept past the process's static destructors, for a worker that outlived the wait at exit.
std::mutex& GenerationLock() {
    static auto* lock = new std::mutex;
    return *lock;
}
int Generation = 0;
bool TeardownWatched = false;

QThreadPool& WindDownPool() {
    static QThreadPool* pool = new QThreadPool; // outlives every application; its threads touch none
    return *pool;
}

void Finish(QMediaPlayer* player) {
    auto found = std::find_if(Retirees.begin(), Retirees.end(),
                              [player](const Retiree& retiree) { return retiree.Player == player; });
    if (found != Retirees.end()) {
        const Retiree retiree = *found;
        Retirees.erase(found);
        Delete(retiree);
    }
}

// When the application goes, the pipelines still winding down are waited for, for a bounded time, and
// the retired players are deleted while the application is still whole (post routines run first in its
// destructor). A player whose pipeline did not get there stops as Qt stops it, synchronously.
void StopReleases() {
    {
        const std::lock_guard lock(GenerationLock());
        ++Generation;
    }
    WindDownPool().waitForDone(3000);
    for (const Retiree& retiree : std::exchange(Retirees, {})) {
        Delete(retiree);
    }
    TeardownWatched = false;
}

void Retire(Retiree retiree, PipelineRef pipeline) {
    const Gstreamer* gst = Gst();
    if (pipeline == nullptr || gst == nullptr || qApp == nullptr) {
        Delete(retiree);
        return;
    }
    if (gpointer bus = gst->GetBus(pipeline.get())) {
        gst->SetFlushing(bus, TRUE);
        g_object_unref(bus);
    }
    if (!TeardownWatched) {
        qAddPostRoutine(StopReleases);
        TeardownWatched = true;
    }
    Retirees.push_back(retiree);
    int generation = 0;
    {
        const std::lock_guard lock(GenerationLock());
        generation = Generation;
    }
    QMediaPlayer* player = retiree.Player;
    WindDownPool().start([pipeline = std::move(pipeline), gst, generation, player]() mutable {
        gst->SetState(pipeline.get(), GstStateNull);
        // The backend's own reference stays the last one, so the pipeline's elements (the video sink among
        // them, which belongs to the picture) are finalised on the UI thread with the player.
        pipeline.reset();
        const std::lock_guard lock(GenerationLock());
        if (generation == Generation) {
            QMetaObject::invokeMethod(
                qApp, [player] { Finish(player); }, Qt::QueuedConnection);
        }
    });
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
    _failure = new QLabel(_surface);
    _failure->setObjectName(QStringLiteral("FailureText"));
    _failure->setAlignment(Qt::AlignCenter);
    _failure->setWordWrap(true);
    _failure->setMargin(12);
    _failure->setStyleSheet(QStringLiteral("color: #e8e8e8; background: #101010;"));
    _surface->addWidget(_failure);
    AttachNewPlayer();
    WatchSurface(_failure);

    _controls = new TransportControls(_player, _audio, _stage);
    _controls->setVisible(_controlsEnabled);

    auto* stageLayout = new QVBoxLayout(_stage);
    stageLayout->setContentsMargins(StageMargin, StageMargin, StageMargin, StageMargin);
    stageLayout->setSpacing(StageMargin);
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
    RetirePlayer();
    PipelineRef pipeline;
    _player = MakePlayer(pipeline);
    _pipeline = std::move(pipeline);
    // GStreamer is set up with the first player, and the guard must be in place before a stream opens.
    GuardStreamRedirects();
    // Each player has outputs of its own, because a retired one keeps its own to the end: taking them from
    // a playing pipeline waits on it. The transport bar's audio output is the one the user sets; the
    // player's follows it. With no sound device the backend's automatic sink falls back to a silent one,
    // so the output is always attached and the volume and mute controls always have something to act on.
    _playerAudio = new QAudioOutput;
    _playerAudio->setVolume(_audio->volume());
    _playerAudio->setMuted(_audio->isMuted());
    connect(_audio, &QAudioOutput::volumeChanged, _playerAudio, &QAudioOutput::setVolume);
    connect(_audio, &QAudioOutput::mutedChanged, _playerAudio, &QAudioOutput::setMuted);
    _video = new QVideoWidget;
    _surface->insertWidget(0, _video);
    if (!_failureMessage) {
        _surface->setCurrentWidget(_video);
    }
    WatchSurface(_video);
    _player->setAudioOutput(_playerAudio);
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

// Hands the player, with its outputs, over to be released without waiting for its pipeline; from here on
// nothing of it reaches this widget.
void VideoPlayerView::RetirePlayer() {
    if (_player == nullptr) {
        return;
    }
    _player->disconnect(this);
    _audio->disconnect(_playerAudio);
    _surface->removeWidget(_video);
    _video->hide();
    _video->removeEventFilter(this);
    for (QWidget* child : _video->findChildren<QWidget*>()) {
        child->removeEventFilter(this);
    }
    _video->setParent(nullptr);
    Retire({_player, _playerAudio, _video}, std::static_pointer_cast<GObject>(std::exchange(_pipeline, {})));
    _player = nullptr;
    _playerAudio = nullptr;
    _video = nullptr;
}

VideoPlayerView::~VideoPlayerView() {
    RetirePlayer();
    // While full window the stage belongs to the top-level window, which would otherwise keep it.
    if (_fullWindow && _stage != nullptr && _stage->parent() != this) {
        delete _stage.data();
    }
}

void VideoPlayerView::ReleasePipeline() {
    _stallTimer->stop();
    ClearFailure();
    _pendingPosition.reset();
    AttachNewPlayer();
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
    // Read only in SetSource, so a change does not start or stop the current video.
    _autoPlay = autoPlay;
}

bool VideoPlayerView::AutoPlay() const {
    return _autoPlay;
}

void VideoPlayerView::SetTransportControlsEnabled(bool enabled) {
    // The flag is stored because isVisible() would also be false whenever the view itself is
    // hidden.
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

// Seeks at once if possible, otherwise keeps the latest request for ApplyPendingPosition. Only the
// lower bound is applied to a kept position, since the duration may still be unknown; Clamp
// applies the upper one later.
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
    // After SetPosition(90 s) on a loading video this returns 90 s, although the player itself is
    // still at 0.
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

// Holds a position between 0 and EndMargin before the end. A clip shorter than the margin gives 0
// as the last position, and an unknown duration sets no upper limit. SetPosition and
// ApplyPendingPosition both check CanSeek() first, so they reach this with a positive duration.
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
    // Cleared before seeking, so that Position() already reads the player if it is asked during
    // the seek, and later signals do not repeat it.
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

// Moves the stage between this widget's layout and the top-level window. The flag and the button
// change even when this view is itself the window and nothing has to move.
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
        // No layout manages the stage here, so it is sized by hand, and the filter on the window
        // repeats this at each resize.
        _stage->setGeometry(top->rect());
        top->installEventFilter(this);
        // setParent hides a widget, so it has to be shown again; raising it puts it above the
        // window's other children.
        _stage->show();
        _stage->raise();
        _stage->setFocus(Qt::OtherFocusReason);
    } else {
        top->removeEventFilter(this);
        _stage->setParent(this);
        // Reparenting took the stage out of this layout, so it has to be added again.
        layout()->addWidget(_stage);
        _stage->show();
    }
}

bool VideoPlayerView::FullWindow() const {
    return _fullWindow;
}

// Around the picture, in the stage's margin; the picture's corners are square, and so is the ring.
void VideoPlayerView::PaintStageRing() {
    QPainter painter(_stage);
    const QRectF around =
        QRectF(_surface->geometry()).adjusted(-StageMargin, -StageMargin, StageMargin, StageMargin);
    const double half = FocusRingWidth / 2.0;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(FocusRingOuter), FocusRingWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(around.adjusted(half, half, -half, -half));
    painter.setPen(QPen(QColor(FocusRingInner), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(around.adjusted(FocusRingWidth + 0.5, FocusRingWidth + 0.5, -FocusRingWidth - 0.5,
                                     -FocusRingWidth - 0.5));
}

QPointF VideoPlayerView::ToView(const QWidget* surface, QPointF point) const {
    // Through the stage, which is not a child of this widget while full window.
    const QPointF onStage = surface->mapTo(_stage, point);
    if (_stage->parentWidget() == this) {
        return _stage->mapToParent(onStage);
    }
    // Global mapping here uses whole pixels, so the rounding remainder is added back. A stage
    // point of (10.6, 20.25) is mapped as (11, 20) and then corrected by (-0.4, 0.25).
    const QPoint global = _stage->mapToGlobal(onStage.toPoint());
    return QPointF(mapFromGlobal(global)) + (onStage - onStage.toPoint());
}

// Children receive the mouse and touch events over their own area, so they are watched as well.
// Only those that exist at the time of the call are covered.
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
    if (watched == _stage) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // As on the window's controls, a click gives the focus without a ring.
            _stageRing = static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason;
            _stage->update();
            break;
        case QEvent::FocusOut:
            _stageRing = false;
            _stage->update();
            break;
        case QEvent::Paint:
            if (_stageRing && _stage->hasFocus()) {
                PaintStageRing();
            }
            break;
        default:
            break;
        }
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
    // Accepting the touch keeps Qt from turning it into mouse events, which could report the same
    // double tap a second time.
    event->accept();
    // Checked before point(0) is read, so an event without points stops here too.
    if (touch->pointCount() != 1) {
        _lastTapPoint.reset(); // a pinch or a two-finger touch is no tap
        return true;
    }
    const QPointF point = touch->point(0).position();
    // Both taps are compared in view coordinates, because they may land on different child
    // widgets.
    const QPointF onView = ToView(surface, point);
    switch (event->type()) {
    case QEvent::TouchBegin:
        _touchStart = onView;
        break;
    case QEvent::TouchEnd: {
        const QStyleHints* hints = QGuiApplication::styleHints();
        // The distance is horizontal plus vertical travel: with a limit of 10, a move of 6 by 5
        // counts 11 and is a swipe.
        if ((onView - _touchStart).manhattanLength() > hints->startDragDistance()) {
            _lastTapPoint.reset(); // a swipe
            break;
        }
        const qint64 now = _tapClock.elapsed();
        // Time runs from the end of one tap to the end of the next. With an interval of 400 ms,
        // taps ending at 1,000 and 1,300 pair up if they are also close enough together.
        if (_lastTapPoint && now - _lastTapEnd <= hints->mouseDoubleClickInterval() &&
            (onView - *_lastTapPoint).manhattanLength() <= hints->touchDoubleTapDistance()) {
            // Forgetting the pair makes a third quick tap start afresh, so three taps give one
            // double tap, not two.
            _lastTapPoint.reset();
            emit DoubleTapped(onView);
        } else {
            // A tap that is too late or too far away is not lost: it becomes the first of a
            // possible new pair.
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
