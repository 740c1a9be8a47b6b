/*
 * Runs the sample site's binary as a child process and reads its output through a pipe. Spawn
 * starts it, and ReadUntil collects output up to a newline for a site that keeps running, or up to
 * the pipe's close for a run expected to end. The constructor keeps the pid and pipe in the object
 * until Stop reaps the child and resets them, while RunToEnd holds its own locally and cleans up
 * before it returns or throws.
 */
#include "tests/site/SiteProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "SampleSitePaths.h"

extern char** environ;

namespace Pellumar::Tests {
namespace {

using Clock = std::chrono::steady_clock;

struct Spawned {
    pid_t Pid = -1;
    int Output = -1;
};

// Starts the site with its standard output, and standard error too when asked, on a pipe.
Spawned Spawn(const std::vector<std::string>& arguments, bool withErrors) {
    int pipeEnds[2];
    // O_CLOEXEC closes both original ends in the child when the program starts. The copies made by
    // dup2 do not carry the flag, so its standard output stays open.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    if (withErrors)
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);

    std::vector<std::string> argv{PELLUMAR_SAMPLE_SITE_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (auto& a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);

    pid_t pid = -1;
    const int error = posix_spawn(&pid, argv.front().c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end, or read would never report the end of the output and
    // RunToEnd would run into its deadline.
    close(pipeEnds[1]);
    if (error != 0) {
        close(pipeEnds[0]);
        throw std::runtime_error(std::string("cannot start the sample site: ") + std::strerror(error));
    }
    return {pid, pipeEnds[0]};
}

// Reads from the pipe until the text holds a newline (or, with untilEnd, until the pipe closes).
// False when the deadline passed first.
bool ReadUntil(int fd, std::string& text, bool untilEnd, Clock::time_point deadline) {
    while (untilEnd || text.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd entry{fd, POLLIN, 0};
        const int ready = poll(&entry, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char buffer[4096];
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        // The pipe has closed or failed: that is the awaited end with untilEnd, but a failure when
        // a line was still expected.
        if (count <= 0)
            return untilEnd;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    return true;
}

int WaitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

} // namespace

SiteProcess::SiteProcess(std::vector<std::string> arguments, std::chrono::milliseconds deadline) {
    const Spawned spawned = Spawn(arguments, false);
    _pid = spawned.Pid;
    _output = spawned.Output;

    std::string text;
    const bool answered = ReadUntil(_output, text, false, Clock::now() + deadline);
    const std::string prefix = "listening on https://localhost:";
    if (answered && text.rfind(prefix, 0) == 0) {
        // stoi stops at the first character that is not a digit, so whatever follows the port does
        // no harm.
        _port = std::stoi(text.substr(prefix.size()));
        return;
    }
    // A constructor that throws gets no destructor call, so the child has to be reaped and the
    // pipe closed here.
    Stop(SIGKILL);
    throw std::runtime_error(answered || !text.empty() ? "the sample site did not start: " + text
                                                       : "the sample site was not ready before the deadline");
}

SiteProcess::~SiteProcess() {
    if (_pid > 0)
        Stop(SIGTERM);
}

int SiteProcess::Stop(int signal) {
    // A second call returns 0 without signalling. The check matters because kill with pid -1 would
    // signal every process the user may reach.
    if (_pid <= 0)
        return 0;
    kill(_pid, signal);
    const int status = WaitFor(_pid);
    _pid = -1;
    close(_output);
    _output = -1;
    return status;
}

SiteProcess::Ending SiteProcess::RunToEnd(std::vector<std::string> arguments,
                                          std::chrono::milliseconds deadline) {
    const Spawned spawned = Spawn(arguments, true);
    Ending ending;
    const bool ended = ReadUntil(spawned.Output, ending.Output, true, Clock::now() + deadline);
    // Without this, WaitFor would block for as long as the overdue child kept running.
    if (!ended)
        kill(spawned.Pid, SIGKILL);
    ending.Status = WaitFor(spawned.Pid);
    close(spawned.Output);
    if (!ended)
        throw std::runtime_error("the sample site was still running at the deadline: " + ending.Output);
    return ending;
}

} // namespace Pellumar::Tests
