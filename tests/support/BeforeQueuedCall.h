#pragma once
// Runs an action once, just before the application object handles its next queued call: the way each
// HTTP transfer's completion reaches the UI thread. Lets a test act between "the answer has arrived" and
// "its waiter resumes". UI thread only; the application must exist for the object's lifetime.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <functional>
#include <utility>

namespace pellumar::test {

class BeforeQueuedCall final : public QObject {
public:
    explicit BeforeQueuedCall(std::function<void()> action) : _action(std::move(action)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (target == QCoreApplication::instance() && event->type() == QEvent::MetaCall && _action) {
            std::exchange(_action, nullptr)();
        }
        return false;
    }

private:
    std::function<void()> _action;
};

} // namespace pellumar::test
