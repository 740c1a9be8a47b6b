#pragma once
// How long a test waits for asynchronous work before it calls the work lost. Passing tests never wait
// this long, so it is generous: suites run side by side on a busy machine, where a step that takes a second
// alone can take ten times that; only a wait for something that never comes should reach it.

#include <chrono>

namespace Pellumar::Tests {

constexpr std::chrono::milliseconds DefaultDeadline{60'000};

} // namespace Pellumar::Tests
