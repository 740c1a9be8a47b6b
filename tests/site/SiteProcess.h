#pragma once
// Runs the sample site's real program for a test: starts it, waits for its ready line with a
// deadline, and stops it with a signal.

#include "tests/support/Deadline.h"

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

namespace Pellumar::Tests {

class SiteProcess {
public:
    // Starts the site with these arguments and waits until it says it is listening. Throws
    // std::runtime_error, with what the site printed, when it ends or stays silent instead.
    explicit SiteProcess(std::vector<std::string> arguments,
                         std::chrono::milliseconds deadline = DefaultDeadline);
    // Stops the site with SIGTERM when a test has not stopped it.
    ~SiteProcess();

    SiteProcess(const SiteProcess&) = delete;
    SiteProcess& operator=(const SiteProcess&) = delete;

    int Port() const { return _port; }

    // Sends the signal and waits for the site to end; the result is waitpid's status.
    int Stop(int signal);

    // How a run that was expected to end by itself ended.
    struct Ending {
        int Status = 0;     // waitpid's status
        std::string Output; // standard output and standard error together
    };
    // Runs the site until it ends by itself, for starts that must fail. Throws std::runtime_error
    // when it is still running at the deadline (and stops it).
    static Ending RunToEnd(std::vector<std::string> arguments,
                           std::chrono::milliseconds deadline = DefaultDeadline);

private:
    pid_t _pid = -1;
    int _output = -1;
    int _port = 0;
};

} // namespace Pellumar::Tests
