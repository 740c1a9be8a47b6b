// Start-up figures of whole processes, next to a bare Qt program, in one run.
//
//   bench_startup --probe LIB --bare BIN --icons DIR [--rounds N] --app NAME=BIN [--app NAME=BIN ...]
//
// Needs a display (DISPLAY) and the sample site listening where the application looks for it;
// scripts/bench.sh sets both up. Each round starts, in an order that turns from round to round,
// every application once and the bare program twice (an empty window; a list of 60 decoded icons),
// each as a fresh process with the probe LIB preloaded (see StartupProbe.cpp). Start is the moment
// before fork; CPU is the process's user and system time, read when it ends. Per round:
//   first frame      application / empty window
//   posters painted  application (every poster in view painted) / icon list's first frame
//   CPU              application / icon list
// and the medians of those ratios over the rounds (one round of warming first is not counted).

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

long long Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

struct Run {
    double FrameMs = 0;
    double PostersMs = 0; // 0 when not waited for
    double CpuSeconds = 0;
};

struct Options {
    std::string Probe;
    std::string Bare;
    std::string Icons;
    int Rounds = 11;
    std::vector<std::pair<std::string, std::string>> Apps;
};

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr,
                 "bench_startup: %s\nusage: bench_startup --probe LIB --bare BIN --icons DIR [--rounds N] "
                 "--app NAME=BIN [--app NAME=BIN ...]\n",
                 why);
    std::exit(2);
}

Options Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string key = argv[i];
        std::string value = argv[i + 1];
        if (key == "--probe") {
            options.Probe = value;
        } else if (key == "--bare") {
            options.Bare = value;
        } else if (key == "--icons") {
            options.Icons = value;
        } else if (key == "--rounds") {
            options.Rounds = std::max(1, std::atoi(value.c_str()));
        } else if (key == "--app") {
            auto equals = value.find('=');
            if (equals == std::string::npos) {
                Usage("--app needs NAME=BIN");
            }
            options.Apps.emplace_back(value.substr(0, equals), value.substr(equals + 1));
        } else {
            Usage("unknown option");
        }
    }
    if (argc % 2 == 0 || options.Probe.empty() || options.Bare.empty() || options.Icons.empty() ||
        options.Apps.empty()) {
        Usage("missing option");
    }
    return options;
}

// Starts the program with the probe, waits for its report and its end.
std::optional<Run> Measure(const Options& options, std::vector<std::string> command, bool posters) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    long long start = Now();
    pid_t child = fork();
    if (child == 0) {
        int fd = dup(pipeFds[1]); // without close-on-exec
        setenv("LD_PRELOAD", options.Probe.c_str(), 1);
        setenv("STARTUP_PROBE_FD", std::to_string(fd).c_str(), 1);
        setenv("STARTUP_PROBE_WAIT", posters ? "posters" : "frame", 1);
        std::vector<char*> args;
        for (std::string& part : command) {
            args.push_back(part.data());
        }
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(pipeFds[1]);
    std::map<std::string, long long> stamps;
    std::string text;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(child, SIGKILL);
            break;
        }
        pollfd waiting{pipeFds[0], POLLIN, 0};
        if (poll(&waiting, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char buffer[256];
        ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0) {
            break; // the process ended
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        auto space = line.find(' ');
        if (space != std::string::npos) {
            stamps[line.substr(0, space)] = std::atoll(line.c_str() + space + 1);
        }
        at = end == std::string::npos ? text.size() : end + 1;
    }
    if (!stamps.contains("frame") || (posters && !stamps.contains("posters"))) {
        std::fprintf(stderr, "bench_startup: %s gave no figure (status %d)\n", command[0].c_str(), status);
        return std::nullopt;
    }
    Run run;
    run.FrameMs = static_cast<double>(stamps["frame"] - start) / 1e6;
    run.PostersMs = posters ? static_cast<double>(stamps["posters"] - start) / 1e6 : 0;
    run.CpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    return n == 0 ? 0 : (n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

} // namespace

int main(int argc, char** argv) {
    Options options = Parse(argc, argv);
    struct Series {
        std::vector<double> Frame, Posters, Cpu, FrameRatio, PostersRatio, CpuRatio;
    };
    std::map<std::string, Series> apps;
    Series empty, icons;

    for (int round = 0; round <= options.Rounds; ++round) {
        // The jobs of a round: every application, then the two bare ones; the start turns each round.
        std::vector<int> order;
        int jobs = static_cast<int>(options.Apps.size()) + 2;
        for (int i = 0; i < jobs; ++i) {
            order.push_back((i + round) % jobs);
        }
        std::map<int, Run> runs;
        bool complete = true;
        for (int job : order) {
            std::optional<Run> run;
            if (job < static_cast<int>(options.Apps.size())) {
                run = Measure(options, {options.Apps[job].second}, true);
            } else if (job == jobs - 2) {
                run = Measure(options, {options.Bare}, false);
            } else {
                run = Measure(options, {options.Bare, "--icons", options.Icons}, false);
            }
            if (!run) {
                complete = false;
                break;
            }
            runs[job] = *run;
        }
        if (!complete) {
            return 1;
        }
        if (round == 0) {
            continue; // warming: caches, fonts, the site's first answers
        }
        const Run& bareEmpty = runs[jobs - 2];
        const Run& bareIcons = runs[jobs - 1];
        empty.Frame.push_back(bareEmpty.FrameMs);
        empty.Cpu.push_back(bareEmpty.CpuSeconds);
        icons.Frame.push_back(bareIcons.FrameMs);
        icons.Cpu.push_back(bareIcons.CpuSeconds);
        for (std::size_t i = 0; i < options.Apps.size(); ++i) {
            const Run& app = runs[static_cast<int>(i)];
            Series& series = apps[options.Apps[i].first];
            series.Frame.push_back(app.FrameMs);
            series.Posters.push_back(app.PostersMs);
            series.Cpu.push_back(app.CpuSeconds);
            series.FrameRatio.push_back(app.FrameMs / bareEmpty.FrameMs);
            series.PostersRatio.push_back(app.PostersMs / bareIcons.FrameMs);
            series.CpuRatio.push_back(app.CpuSeconds / bareIcons.CpuSeconds);
        }
    }

    std::printf("start-up, medians of %d interleaved rounds\n", options.Rounds);
    std::printf("  bare Qt: empty window first frame %.1f ms (CPU %.3f s); icon list first frame %.1f ms "
                "(CPU %.3f s)\n",
                Median(empty.Frame), Median(empty.Cpu), Median(icons.Frame), Median(icons.Cpu));
    std::printf("  %-10s %14s %8s %18s %8s %10s %8s\n", "", "first frame", "ratio", "posters painted",
                "ratio", "CPU", "ratio");
    for (const auto& [name, app] : options.Apps) {
        const Series& series = apps[name];
        std::printf("  %-10s %11.1f ms %8.2f %15.1f ms %8.2f %8.3f s %8.2f\n", name.c_str(),
                    Median(series.Frame), Median(series.FrameRatio), Median(series.Posters),
                    Median(series.PostersRatio), Median(series.Cpu), Median(series.CpuRatio));
    }
    std::printf(
        "  (ratios: first frame / empty window; posters painted / icon list's first frame; CPU / icon "
        "list's CPU)\n");
    return 0;
}
