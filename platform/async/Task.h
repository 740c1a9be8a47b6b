#pragma once
// The task of every asynchronous operation: QCoro's task, which starts running at the call and
// raises a failure at the co_await that waits for it. Continuations run on the UI thread because
// everything that completes a task (the HTTP transfers, the dispatcher) resumes it there.

#include <QCoro/QCoroTask>

namespace platform::async {

template <typename T = void> using Task = QCoro::Task<T>;

} // namespace platform::async
