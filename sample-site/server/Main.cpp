// pellumar-sample-site: the bundled movie site on loopback, over HTTPS, for `make run` and the tests.
//
//   pellumar-sample-site [--port N] [--base-url URL] [--cert FILE] [--key FILE] [--data-dir DIR]
//
// Prints "listening on https://localhost:PORT/" once the socket accepts connections, and stops
// cleanly on SIGINT or SIGTERM.

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <pthread.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <httplib.h>

#include "Routes.h"

namespace {

using namespace Pellumar::SampleSite;

struct Options {
    int Port = 47443;
    std::optional<std::string> BaseUrl;
    std::string Cert = PELLUMAR_SAMPLE_SITE_CERT;
    std::string Key = PELLUMAR_SAMPLE_SITE_KEY;
    std::string DataDir = PELLUMAR_SAMPLE_SITE_DATA_DIR;
};

constexpr std::string_view Usage =
    "usage: pellumar-sample-site [--port N] [--base-url URL] [--cert FILE] [--key FILE] [--data-dir DIR]\n"
    "  --port N        port on 127.0.0.1 and ::1 (default 47443; 0 picks a free one)\n"
    "  --base-url URL  root address the answers' links use (default https://localhost:PORT/)\n"
    "  --cert FILE     server certificate, PEM\n"
    "  --key FILE      server private key, PEM\n"
    "  --data-dir DIR  folder holding catalogue.json, posters/, images/ and videos/\n";

[[noreturn]] void UsageError(const std::string& message) {
    std::cerr << "pellumar-sample-site: " << message << "\n" << Usage;
    std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << Usage;
            std::exit(0);
        }
        if (i + 1 >= argc)
            UsageError("unknown option or missing value: " + std::string(arg));
        const std::string value = argv[++i];
        if (arg == "--port") {
            char* end = nullptr;
            const long port = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || port < 0 || port > 65535)
                UsageError("--port needs a number from 0 to 65535, not \"" + value + "\"");
            options.Port = static_cast<int>(port);
        } else if (arg == "--base-url") {
            if (value.rfind("https://", 0) != 0 || value.back() != '/')
                UsageError("--base-url must be an https address ending in \"/\", not \"" + value + "\"");
            options.BaseUrl = value;
        } else if (arg == "--cert") {
            options.Cert = value;
        } else if (arg == "--key") {
            options.Key = value;
        } else if (arg == "--data-dir") {
            options.DataDir = value;
        } else {
            UsageError("unknown option " + std::string(arg));
        }
    }
    return options;
}

constexpr std::size_t Workers = 64;

// The library's default also sets SO_REUSEPORT, which would let a second site share a port that is
// already taken instead of failing; only address reuse after a restart is wanted.
void SocketOptions(int socket) {
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

std::unique_ptr<httplib::SSLServer> MakeServer(const Options& options) {
    auto server = std::make_unique<httplib::SSLServer>(options.Cert.c_str(), options.Key.c_str());
    if (!server->is_valid()) {
        std::cerr << "pellumar-sample-site: cannot load the certificate " << options.Cert << " and key "
                  << options.Key << "\n";
        std::exit(1);
    }
    server->set_socket_options(SocketOptions);
    // A paused player stops reading for a while; do not drop its connection at the first stall.
    server->set_write_timeout(30, 0);
    // stop() waits for connections idling between requests; keep that wait short.
    server->set_keep_alive_timeout(1);
    // Each kept-alive connection holds a worker while it idles, and a client loading a grid of
    // posters holds several: the library's default pool (one worker per core) lets later requests
    // queue behind idle connections. The pool is sized for a few such clients at once, and a
    // connection may carry many requests rather than the library's five.
    server->new_task_queue = [] { return new httplib::ThreadPool(Workers); };
    server->set_keep_alive_max_count(100);
    return server;
}

} // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);

    // Signals are taken by sigwait below; block them before any thread starts so that none of the
    // library's workers receives one. A shell starts background jobs with SIGINT ignored, and an
    // ignored signal never reaches sigwait, so the default disposition is put back first.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that goes away mid-answer must not end the site.
    std::signal(SIGPIPE, SIG_IGN);

    std::vector<std::unique_ptr<httplib::SSLServer>> servers;
    servers.push_back(MakeServer(options));
    int port = options.Port;
    if (port == 0)
        port = servers.front()->bind_to_any_port("127.0.0.1");
    else if (!servers.front()->bind_to_port("127.0.0.1", port))
        port = -1;
    if (port < 0) {
        std::cerr << "pellumar-sample-site: cannot listen on 127.0.0.1:" << options.Port
                  << " (is the port already in use?)\n";
        return 1;
    }
    // "localhost" may resolve to ::1 first; serve there too when the machine has IPv6 loopback.
    auto v6 = MakeServer(options);
    if (v6->bind_to_port("::1", port))
        servers.push_back(std::move(v6));
    else
        std::cerr << "pellumar-sample-site: not listening on [::1]:" << port << ", only on 127.0.0.1\n";

    const std::string ownUrl = "https://localhost:" + std::to_string(port) + "/";
    std::unique_ptr<Site> site;
    try {
        site = std::make_unique<Site>(
            Site{Catalogue::Load(std::filesystem::path(options.DataDir) / "catalogue.json",
                                 options.BaseUrl.value_or(ownUrl)),
                 options.DataDir});
    } catch (const std::exception& e) {
        std::cerr << "pellumar-sample-site: " << e.what() << "\n";
        return 1;
    }
    for (auto& server : servers)
        InstallRoutes(*server, *site);

    std::vector<std::thread> listeners;
    std::vector<std::unique_ptr<std::atomic<bool>>> ended;
    std::atomic<bool> failed = false;
    for (auto& server : servers) {
        ended.push_back(std::make_unique<std::atomic<bool>>(false));
        listeners.emplace_back([&server, &done = *ended.back(), &failed] {
            const bool cleanly = server->listen_after_bind();
            done = true;
            // A listener that ends on its own ends the site, by the same road as a signal.
            if (!cleanly) {
                failed = true;
                kill(getpid(), SIGTERM);
            }
        });
    }
    // stop() only reaches a server whose loop has started, and the ready line should mean ready.
    for (std::size_t i = 0; i < servers.size(); ++i)
        while (!servers[i]->is_running() && !*ended[i])
            std::this_thread::sleep_for(std::chrono::milliseconds(1));

    if (!failed)
        std::cout << "listening on " << ownUrl << std::endl;

    int signal = 0;
    sigwait(&stopSignals, &signal);
    for (auto& server : servers)
        server->stop();
    for (auto& listener : listeners)
        listener.join();
    if (failed) {
        std::cerr << "pellumar-sample-site: a listener stopped unexpectedly\n";
        return 1;
    }
    return 0;
}
