#pragma once
// The task of every asynchronous operation: QCoro's task, which starts running at the call and
// raises a failure at the co_await that waits for it. Continuations run on the UI thread because
// everything that completes a task (the HTTP transfers, the dispatcher) resumes it there.

#include <QCoro/QCoroTask>

namespace platform::async {

template <typename T = void> using Task = QCoro::Task<T>;

// Awaited operands are named, never temporaries, throughout the program: `auto request = Get(); co_await
// request;`, not `co_await Get();`. GCC 12, Debian 12's compiler, can destroy a temporary operand of a
// co_await expression twice when the awaited operation fails, which the sanitizer build shows as a double
// release. The rule can go once every compiler we build with handles such temporaries: write the operands
// as temporaries again and run the failure tests under the sanitizer build to check.

} // namespace platform::async
