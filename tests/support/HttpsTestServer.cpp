/*
 * Runs a loopback HTTPS server on its own thread and answers from tables that the test fills in. A
 * pre-routing handler takes each request ahead of httplib's own routing, records it, picks a reply
 * or a file, and then either shapes the response or breaks the connection. The test's thread and
 * the server's threads share one State, whose mutex guards the tables, the record, the gates and
 * the stop flag. One condition variable announces arrivals, opened gates and the stop. The
 * destructor has to release held answers before it can stop the server and join the thread.
 */
#include "tests/support/HttpsTestServer.h"

#include <httplib.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "platform/http/HttpClientHandler.h"
#include "tests/support/TestCertificatesInternal.h"

namespace Pellumar::Tests {
namespace {

// The four-iterator std::equal also compares lengths, so a prefix does not match. The bytes are
// taken as unsigned because tolower is undefined for negative values.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// Takes the connection's socket away from the server without telling it: the descriptor number
// now names an unconnected socket, so the server's later writes fail and its close stays harmless.
void DetachSocket(int descriptor) {
    // The number must stay in use: if it were just closed, a new connection could be given the
    // same number, and the server's later close would hit that one. dup2 closes the old socket and
    // puts the placeholder there in one step.
    int placeholder = ::socket(AF_INET, SOCK_STREAM, 0);
    ::dup2(placeholder, descriptor);
    ::close(placeholder);
}

void DropConnection(const httplib::Request& request) {
    int descriptor = SSL_get_fd(request.ssl);
    ::shutdown(descriptor, SHUT_RDWR);
    // Shutdown has to come first, because after this call the number no longer names the client's
    // connection.
    DetachSocket(descriptor);
}

// There is no shutdown here, since that would end the connection in the orderly way first. The
// close inside dup2 is what sends the reset, so the linger option must be set before the detach.
void ResetConnection(const httplib::Request& request) {
    int descriptor = SSL_get_fd(request.ssl);
    linger immediate{1, 0}; // closing with a zero linger time sends RST
    ::setsockopt(descriptor, SOL_SOCKET, SO_LINGER, &immediate, sizeof immediate);
    DetachSocket(descriptor);
}

} // namespace

std::optional<std::string> ReceivedRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : Headers) {
        if (EqualsIgnoringCase(key, name)) {
            return value;
        }
    }
    // Lets a test tell a header that was not sent from one sent with an empty value.
    return std::nullopt;
}

struct HttpsTestServer::State {
    std::unique_ptr<httplib::SSLServer> Server;
    std::thread Thread;
    int Port = 0;
    // Set once listening returns, so that the constructor's wait also ends when the accept loop
    // fails to start.
    std::atomic<bool> ListenEnded = false;
    // Without this flag, destroying a server that never called RouteHere, such as the one in
    // ClosedLoopbackPort, would wipe the client defaults another server had set.
    bool RoutedClients = false;

    // Guards Stopping, Replies, Files, Received and OpenGates. Waits for different conditions
    // share Changed, so it must be signalled with notify_all: notify_one could wake a waiter that
    // is still not satisfied.
    mutable std::mutex Mutex;
    mutable std::condition_variable Changed;
    bool Stopping = false;
    // Shared, so that answering a large body does not copy it.
    std::map<std::string, std::shared_ptr<const Reply>> Replies;
    struct FileRoute {
        std::filesystem::path File;
        std::string ContentType;
    };
    std::map<std::string, FileRoute> Files;
    std::vector<ReceivedRequest> Received;
    // Gates are added and not removed, so a gate opened before its request arrives does not hold
    // that request at all.
    std::set<std::string> OpenGates;

    httplib::Server::HandlerResponse Answer(const httplib::Request& request, httplib::Response& response);
    void Send(const std::shared_ptr<const Reply>& shared, const httplib::Request& request,
              httplib::Response& response);
    void SendFile(const FileRoute& route, httplib::Response& response);
};

httplib::Server::HandlerResponse HttpsTestServer::State::Answer(const httplib::Request& request,
                                                                httplib::Response& response) {
    ReceivedRequest received;
    received.Method = request.method;
    received.Target = request.target;
    auto question = request.target.find('?');
    received.Path = request.target.substr(0, question);
    // "/api/index.php?q=x" splits into the path "/api/index.php" and the query "q=x". The npos
    // test is needed because npos + 1 wraps to 0, which would make the whole target the query.
    received.Query = question == std::string::npos ? std::string() : request.target.substr(question + 1);
    for (const auto& [name, value] : request.headers) {
        // httplib adds the peer's address as a header of its own; it was not sent.
        if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT") {
            received.Headers.emplace_back(name, value);
        }
    }

    // Copied out under the lock and used after it is released, so a held answer does not block the
    // others. A Route call meanwhile replaces the table entry but not the reply already picked.
    std::shared_ptr<const Reply> reply;
    std::optional<FileRoute> file;
    {
        std::lock_guard lock(Mutex);
        // The most specific entry wins: the full target, then the path alone, then a file. The
        // request method plays no part in the choice.
        if (auto exact = Replies.find(received.Target); exact != Replies.end()) {
            reply = exact->second;
        } else if (auto found = Replies.find(received.Path); found != Replies.end()) {
            reply = found->second;
        } else if (auto foundFile = Files.find(received.Path); foundFile != Files.end()) {
            file = foundFile->second;
        }
        // Moved only after the lookups, which still read its Target and Path. Recording comes
        // before any gate or delay, so WaitForRequests can see a request whose answer is still
        // being held.
        Received.push_back(std::move(received));
    }
    Changed.notify_all();

    if (reply) {
        Send(reply, request, response);
    } else if (file) {
        SendFile(*file, response);
    } else {
        response.status = 404;
        response.set_content("Not Found", "text/plain");
    }
    return httplib::Server::HandlerResponse::Handled;
}

void HttpsTestServer::State::Send(const std::shared_ptr<const Reply>& shared, const httplib::Request& request,
                                  httplib::Response& response) {
    const Reply& reply = *shared;
    // The gate comes before the delay, so the delay is counted from the moment the gate opens.
    // Stopping ends each of these waits; otherwise a held handler would keep the destructor from
    // finishing.
    if (!reply.Gate.empty()) {
        std::unique_lock lock(Mutex);
        Changed.wait(lock, [&] { return Stopping || OpenGates.contains(reply.Gate); });
    }
    if (reply.Delay.count() > 0 || reply.End == Reply::Ending::NeverAnswer) {
        std::unique_lock lock(Mutex);
        if (reply.End == Reply::Ending::NeverAnswer) {
            Changed.wait(lock, [&] { return Stopping; });
        } else {
            Changed.wait_for(lock, reply.Delay, [&] { return Stopping; });
        }
    }
    // Drop and Reset take effect only after the gate and delay. They leave the response unfilled,
    // as whatever the server then writes goes to the placeholder socket.
    switch (reply.End) {
    case Reply::Ending::Drop:
    case Reply::Ending::NeverAnswer:
        DropConnection(request);
        return;
    case Reply::Ending::Reset:
        ResetConnection(request);
        return;
    case Reply::Ending::Complete:
    case Reply::Ending::CutOff:
        break;
    }

    response.status = reply.Status;
    for (const auto& [name, value] : reply.Headers) {
        response.set_header(name, value);
    }
    // Points at the body but shares ownership of the whole Reply. The providers below run after
    // this method has returned, and their copy keeps the bytes alive even if the route is
    // replaced.
    std::shared_ptr<const std::string> body(shared, &shared->Body);
    bool cutOff = reply.End == Reply::Ending::CutOff;
    // For a 10-byte body, a CutOffAfter of 4 sends 4 bytes and one of 20 sends all 10.
    size_t sent = cutOff ? std::min(reply.CutOffAfter, body->size()) : body->size();
    if (reply.Chunked) {
        response.set_chunked_content_provider(
            reply.ContentType, [body, sent, cutOff](size_t offset, httplib::DataSink& sink) {
                constexpr size_t ChunkSize = 64 * 1024;
                // Each call sends one piece and httplib calls again with the advanced offset: a
                // body of 150,000 bytes goes out as 65,536, 65,536 and 18,928.
                if (offset < sent) {
                    size_t length = std::min(ChunkSize, sent - offset);
                    sink.write(body->data() + offset, length);
                    return true;
                }
                if (cutOff) {
                    return false; // closes the connection before the last chunk
                }
                sink.done();
                return true;
            });
    } else if (cutOff) {
        // Announces the full size but stops early. With 10 bytes cut off after 4, the first call
        // writes 4 and the next, at offset 4, returns false, leaving the client 6 bytes short.
        response.set_content_provider(body->size(), reply.ContentType,
                                      [body, sent](size_t offset, size_t length, httplib::DataSink& sink) {
                                          if (offset >= sent) {
                                              return false; // closes the connection short of the length
                                          }
                                          sink.write(body->data() + offset, std::min(length, sent - offset));
                                          return true;
                                      });
    } else if (body->empty()) {
        response.set_content(std::string(), reply.ContentType);
    } else {
        response.set_content_provider(body->size(), reply.ContentType,
                                      [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                          sink.write(body->data() + offset, length);
                                          return true;
                                      });
    }
}

void HttpsTestServer::State::SendFile(const FileRoute& route, httplib::Response& response) {
    // The error_code overload turns a missing file into a 404 instead of an exception. The size is
    // read for each request, so the file may be created after RouteFile.
    std::error_code error;
    auto size = std::filesystem::file_size(route.File, error);
    if (error) {
        response.status = 404;
        response.set_content("Not Found", "text/plain");
        return;
    }
    // Held by shared_ptr because the provider is stored in a std::function, which needs a copyable
    // callable, and a stream cannot be copied.
    auto stream = std::make_shared<std::ifstream>(route.File, std::ios::binary);
    response.set_header("Accept-Ranges", "bytes");
    // httplib narrows the provider to the requested range and answers 206 with Content-Range.
    response.set_content_provider(static_cast<size_t>(size), route.ContentType,
                                  [stream](size_t offset, size_t length, httplib::DataSink& sink) {
                                      std::string buffer(std::min<size_t>(length, 256 * 1024), '\0');
                                      // A read that ran into the end leaves the stream failed, and
                                      // seekg would then not move it.
                                      stream->clear();
                                      stream->seekg(static_cast<std::streamoff>(offset));
                                      stream->read(buffer.data(),
                                                   static_cast<std::streamsize>(buffer.size()));
                                      auto got = static_cast<size_t>(stream->gcount());
                                      // Nothing could be read, for example because the file has
                                      // shrunk since its size was taken. Returning true without
                                      // writing would make no progress.
                                      if (got == 0) {
                                          return false;
                                      }
                                      sink.write(buffer.data(), got);
                                      return true;
                                  });
}

HttpsTestServer::HttpsTestServer(Identity identity) : _state(std::make_unique<State>()) {
    // A client that goes away mid-answer must not end the test process.
    std::signal(SIGPIPE, SIG_IGN);
    const CertificateObjects& certificates = GetCertificateObjects();
    // Both leaves are signed by the same authority, so a client that trusts it can refuse
    // OtherHost only because of the name.
    if (identity == Identity::Localhost) {
        _state->Server =
            std::make_unique<httplib::SSLServer>(certificates.Localhost, certificates.LocalhostKey);
    } else {
        _state->Server =
            std::make_unique<httplib::SSLServer>(certificates.OtherHost, certificates.OtherHostKey);
    }
    if (!_state->Server->is_valid()) {
        throw std::runtime_error("The test server's TLS context could not be made.");
    }
    // The handler and the thread keep this plain pointer. It stays valid because the destructor
    // joins the thread before _state is released.
    State* state = _state.get();
    _state->Server->set_keep_alive_timeout(1);
    _state->Server->set_pre_routing_handler(
        [state](const httplib::Request& request, httplib::Response& response) {
            return state->Answer(request, response);
        });
    // Binding here, not on the thread, makes the port known when the constructor returns. A
    // failure also throws before a thread exists that would need joining.
    _state->Port = _state->Server->bind_to_any_port("127.0.0.1");
    if (_state->Port <= 0) {
        throw std::runtime_error("The test server could not bind a port on 127.0.0.1.");
    }
    _state->Thread = std::thread([state] {
        state->Server->listen_after_bind();
        state->ListenEnded = true;
    });
    // Connections wait in the listen queue meanwhile, but a stop() before the accept loop has
    // begun would be missed and leave it running for ever.
    while (!_state->Server->is_running() && !_state->ListenEnded) {
        std::this_thread::yield();
    }
}

HttpsTestServer::~HttpsTestServer() {
    {
        // Set under the lock, so that a handler between testing its condition and going to sleep
        // cannot miss the wake-up.
        std::lock_guard lock(_state->Mutex);
        _state->Stopping = true;
    }
    _state->Changed.notify_all();
    _state->Server->stop();
    _state->Thread.join();
    if (_state->RoutedClients) {
        platform::http::HttpClientHandler::ClearTestDefaults();
    }
}

int ClosedLoopbackPort() {
    // The port is read before the local server is destroyed, and its destructor has closed the
    // listener by the time the caller gets the number.
    HttpsTestServer gone;
    return gone.Port();
}

int HttpsTestServer::Port() const {
    return _state->Port;
}

void HttpsTestServer::RouteHere(const std::string& host, int port) {
    // Clears first, so a later call replaces the earlier route instead of adding to it.
    platform::http::HttpClientHandler::ClearTestDefaults();
    platform::http::HttpClientHandler::AddTrustedAuthority(GetTestCertificates().AuthorityPem);
    platform::http::HttpClientHandler::SetTestConnectRoutes({{host, port, "127.0.0.1", _state->Port}});
    _state->RoutedClients = true;
}

void HttpsTestServer::Route(const std::string& target, Reply reply) {
    std::lock_guard lock(_state->Mutex);
    _state->Replies[target] = std::make_shared<const Reply>(std::move(reply));
}

void HttpsTestServer::OpenGate(const std::string& gate) {
    {
        std::lock_guard lock(_state->Mutex);
        _state->OpenGates.insert(gate);
    }
    _state->Changed.notify_all();
}

void HttpsTestServer::RouteFile(const std::string& path, std::filesystem::path file,
                                std::string contentType) {
    std::lock_guard lock(_state->Mutex);
    _state->Files[path] = State::FileRoute{std::move(file), std::move(contentType)};
}

std::vector<ReceivedRequest> HttpsTestServer::Requests() const {
    std::lock_guard lock(_state->Mutex);
    return _state->Received;
}

bool HttpsTestServer::WaitForRequests(std::size_t count, std::chrono::milliseconds deadline) const {
    std::unique_lock lock(_state->Mutex);
    // Counts every request since the server started, unrouted ones included. After two requests,
    // pass 3 to wait for one more.
    return _state->Changed.wait_for(lock, deadline, [&] { return _state->Received.size() >= count; });
}

} // namespace Pellumar::Tests
