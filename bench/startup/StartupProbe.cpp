// A probe loaded into a Qt program with LD_PRELOAD by bench_startup, so that the program under
// measure is the unchanged binary. It watches the paint events of the process from the application
// object's event filter and writes, on the descriptor named by STARTUP_PROBE_FD, the CLOCK_MONOTONIC
// time in nanoseconds of:
//   "frame N"    the first frame: the first paint pass of a shown window has been flushed;
//   "posters N"  (only when STARTUP_PROBE_WAIT=posters) every picture in view is painted with its
//                picture: at least two (the logo and one card), each drawn after its image arrived.
// The process then ends at once with _exit, so its CPU time covers the start-up and nothing after.

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <typeinfo>
#include <unistd.h>
#include <unordered_set>

namespace {

long long Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void Report(const char* what, long long when) {
    static const int fd = [] {
        const char* text = std::getenv("STARTUP_PROBE_FD");
        return text != nullptr ? std::atoi(text) : -1;
    }();
    if (fd < 0) {
        return;
    }
    char line[64];
    int length = std::snprintf(line, sizeof line, "%s %lld\n", what, when);
    if (write(fd, line, static_cast<size_t>(length)) != length) {
        _exit(3);
    }
}

bool IsPicture(QWidget* widget) {
    // The image element's widget has no meta-object of its own; its C++ type names it.
    return std::strstr(typeid(*widget).name(), "PictureWidget") != nullptr;
}

class Probe final : public QObject {
public:
    explicit Probe(bool waitForPosters) : _waitForPosters(waitForPosters) {}

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::Paint || !target->isWidgetType()) {
            return false;
        }
        auto* widget = static_cast<QWidget*>(target);
        if (!_sawPaint) {
            _sawPaint = true;
            // Runs after the paint pass that this event belongs to, and its flush, are over.
            QMetaObject::invokeMethod(
                this, [this] { FirstFrame(); }, Qt::QueuedConnection);
        }
        // A picture widget's size hint is its image's size, empty until the image is there.
        if (_waitForPosters && IsPicture(widget) && !widget->sizeHint().isEmpty()) {
            if (_painted.insert(widget).second) {
                connect(widget, &QObject::destroyed, this, [this, widget] { _painted.erase(widget); });
            }
            if (!_checkQueued) {
                _checkQueued = true;
                QMetaObject::invokeMethod(
                    this, [this] { Check(); }, Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    void FirstFrame() {
        Report("frame", Now());
        if (!_waitForPosters) {
            _exit(0);
        }
    }

    void Check() {
        _checkQueued = false;
        int inView = 0;
        for (QWidget* widget : QApplication::allWidgets()) {
            if (!IsPicture(widget) || !widget->isVisible() || widget->visibleRegion().isEmpty()) {
                continue;
            }
            if (!_painted.contains(widget)) {
                return;
            }
            ++inView;
        }
        if (inView >= 2) {
            Report("posters", Now());
            _exit(0);
        }
    }

    bool _waitForPosters;
    bool _sawPaint = false;
    bool _checkQueued = false;
    std::unordered_set<QWidget*> _painted;
};

void Install() {
    const char* wait = std::getenv("STARTUP_PROBE_WAIT");
    auto* probe = new Probe(wait != nullptr && std::strcmp(wait, "posters") == 0);
    QCoreApplication::instance()->installEventFilter(probe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Install)
