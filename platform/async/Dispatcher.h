#pragma once
// Hands work to the UI thread: the thread of the Qt application object, whose event loop runs
// every continuation of the program's code.

#include <functional>

namespace platform::async {

// Queues work to run on the UI thread at the event loop's next turn. Safe to call from any thread.
// Without a Qt application object there is no UI thread, and the work is dropped.
void PostToUiThread(std::function<void()> work);

// True on the thread of the Qt application object.
bool IsUiThread();

} // namespace platform::async
