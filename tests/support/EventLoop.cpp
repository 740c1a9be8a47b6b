#include "tests/support/EventLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace pellumar::test {

bool RunUntil(const std::function<bool()>& predicate, std::chrono::milliseconds deadline) {
    QDeadlineTimer end(deadline);
    // Wakes the blocking wait below when nothing else arrives before the deadline.
    QTimer wakeUp;
    wakeUp.setSingleShot(true);
    wakeUp.start(deadline);
    while (!predicate()) {
        if (end.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace pellumar::test
