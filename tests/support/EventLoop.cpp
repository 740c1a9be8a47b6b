#include "tests/support/EventLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace Pellumar::Tests {

bool RunUntil(const std::function<bool()>& predicate, std::chrono::milliseconds deadline) {
    QDeadlineTimer end(deadline, Qt::PreciseTimer);
    // Wakes the blocking wait below when nothing else arrives before the deadline. Re-armed on
    // every turn: a timer may fire a little early, and the wait must not then go on unbounded.
    QTimer wakeUp;
    wakeUp.setSingleShot(true);
    wakeUp.setTimerType(Qt::PreciseTimer);
    while (!predicate()) {
        auto remaining = std::chrono::ceil<std::chrono::milliseconds>(end.remainingTimeAsDuration());
        if (end.hasExpired()) {
            return false;
        }
        wakeUp.start(std::max(remaining, std::chrono::milliseconds(1)));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace Pellumar::Tests
