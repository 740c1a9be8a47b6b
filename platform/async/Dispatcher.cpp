#include "platform/async/Dispatcher.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <mutex>
#include <utility>

namespace platform::async {
namespace {

// The application object that queued work goes to, from its construction until its destructor
// starts. Other threads post under the mutex, and the destructor clears the pointer under it
// first, so a transfer that finishes while the application goes never posts into a freed object:
// it either posts while the object is whole (Qt then drops the queued work with the object) or
// finds no application at all.
std::mutex ReceiverMutex;
QCoreApplication* Receiver = nullptr;

void ForgetApplication() {
    std::lock_guard lock(ReceiverMutex);
    Receiver = nullptr;
}

void RememberApplication() {
    {
        std::lock_guard lock(ReceiverMutex);
        Receiver = QCoreApplication::instance();
    }
    // Post routines run first thing in the application's destructor, before it is torn down.
    qAddPostRoutine(ForgetApplication);
}

// Runs in every application object's constructor, on the UI thread.
Q_COREAPP_STARTUP_FUNCTION(RememberApplication)

} // namespace

void PostToUiThread(std::function<void()> work) {
    std::unique_lock lock(ReceiverMutex);
    if (Receiver == nullptr) {
        lock.unlock();
        return; // work and what it holds are released here, outside the lock
    }
    // The application object lives on the UI thread, so a queued call on it runs there.
    QMetaObject::invokeMethod(Receiver, std::move(work), Qt::QueuedConnection);
}

bool IsUiThread() {
    QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

} // namespace platform::async
