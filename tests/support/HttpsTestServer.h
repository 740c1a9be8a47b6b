#pragma once
// An HTTPS server on loopback for network tests. It answers each path as the test told it to,
// records every request it receives, and carries certificates made for the run: one authority,
// a leaf for "localhost" (the host of the sample base address) and a leaf for another host.
//
// Typical use:
//     HttpsTestServer server;
//     server.RouteHere("localhost", 47443); // the addresses the code builds stay the real ones
//     server.Route("/api/index.php", {.Body = R"({"films":[]})"});

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Pellumar::Tests {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// How the server answers a path.
struct Reply {
    enum class Ending {
        Complete,    // the whole answer
        CutOff,      // the first CutOffAfter bytes of the body, the full length announced, then close
        Drop,        // close the connection without answering
        Reset,       // reset the connection (TCP RST) without answering
        NeverAnswer, // hold the connection open without answering until the server stops
    };

    int Status = 200;
    std::string Body{};
    std::string ContentType = "application/json";
    HeaderList Headers{};
    std::chrono::milliseconds Delay{0}; // before anything is sent
    bool Chunked = false;               // send the body with chunked transfer coding
    std::string Gate{};                 // when set, hold the answer until OpenGate(Gate)
    Ending End = Ending::Complete;
    std::size_t CutOffAfter = 0; // with Ending::CutOff
};

struct ReceivedRequest {
    std::string Method;
    std::string Path;  // as sent, before "?", not decoded
    std::string Query; // as sent, after "?", not decoded; "" when there is none
    std::string Target;
    HeaderList Headers; // names as the client sent them

    // The first value of the header (names compare without regard to case).
    std::optional<std::string> Header(std::string_view name) const;
};

// PEM texts made once per test process.
struct TestCertificates {
    std::string AuthorityPem;
    std::string LocalhostCertificatePem, LocalhostKeyPem;
    std::string OtherHostCertificatePem, OtherHostKeyPem; // for "other.invalid"
};
const TestCertificates& GetTestCertificates();

// A loopback port on which nothing listens (it just did), for refused connections.
int ClosedLoopbackPort();

class HttpsTestServer {
public:
    enum class Identity { Localhost, OtherHost };

    // Starts listening on 127.0.0.1 at a free port.
    explicit HttpsTestServer(Identity identity = Identity::Localhost);
    // Stops the server (releasing every request held by NeverAnswer) and clears the client
    // defaults that RouteHere set.
    ~HttpsTestServer();

    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    int Port() const;

    // Makes HTTP clients made afterwards trust the test authority and reach host:port here.
    void RouteHere(const std::string& host, int port);

    // Answers GET of the target: a path with its query ("/api/index.php?q=x") answers only that
    // query; a path alone answers every query that has no route of its own. Matching is exact, on
    // the text as sent. Unrouted targets answer 404.
    void Route(const std::string& target, Reply reply);
    // Lets the answers held at this gate go, now and from then on.
    void OpenGate(const std::string& gate);
    // Serves a file with byte ranges (Range requests answer 206).
    void RouteFile(const std::string& path, std::filesystem::path file, std::string contentType);

    std::vector<ReceivedRequest> Requests() const;
    // Waits until at least count requests have arrived; false when the deadline passes first.
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds deadline) const;

private:
    struct State;
    std::unique_ptr<State> _state;
};

} // namespace Pellumar::Tests
