#include "platform/async/Dispatcher.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace platform::async {

void PostToUiThread(std::function<void()> work) {
    // The application object lives on the UI thread, so a queued call on it runs there.
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        return;
    }
    QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
}

bool IsUiThread() {
    QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

} // namespace platform::async
