/*
 * Runs the HTTP client against a local HTTPS server and checks what it sends, what it returns and
 * how it fails. A test sets the server's answers by path, starts a request and turns the event
 * loop in Await until the task yields its body or throws; then it often compares the requests the
 * server recorded. Connect routes and trusted authorities are process-wide defaults that a handler
 * takes over when it is made, so they have to be set before the client is created.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/async/Dispatcher.h"
#include "platform/http/HttpClient.h"
#include "platform/http/HttpRequestException.h"
#include "tests/support/BeforeQueuedCall.h"
#include "tests/support/EventLoop.h"
#include "tests/support/HttpsTestServer.h"

namespace {

using namespace std::chrono_literals;
using pellumar::test::Await;
using pellumar::test::HttpsTestServer;
using pellumar::test::Reply;
using platform::http::HttpClient;
using platform::http::HttpClientHandler;
using platform::http::HttpRequestException;
using platform::uri::Uri;

// The client always asks for the real address; the route sends its connection to the server.
constexpr int SitePort = 47443;
// The port in this text must stay equal to SitePort, or the route would not apply to the address.
// The path has to begin with a slash.
std::string SiteUrl(const std::string& path) {
    return "https://localhost:47443" + path;
}

class HttpClientTest : public ::testing::Test {
protected:
    // Runs before the test body, so every client made in a test already picks up the route.
    void SetUp() override { _server.RouteHere("localhost", SitePort); }

    std::string Get(const std::string& path, HttpClient& client) {
        return Await(client.GetStringAsync(Uri(SiteUrl(path))));
    }

    // The failure of a GET that the test expects to fail.
    HttpRequestException Failure(const std::string& path, HttpClient& client) {
        try {
            Get(path, client);
        } catch (const HttpRequestException& error) {
            return error;
        }
        ADD_FAILURE() << "GET " << path << " did not fail";
        // Reached only when the GET succeeded. The failure is already recorded; the empty
        // exception just gives the caller a value, and its own checks may then fail too.
        return HttpRequestException("");
    }

    // Google Test builds a new fixture for each test, so the recorded requests start from none and
    // counts in the tests are exact.
    HttpsTestServer _server;
};

TEST_F(HttpClientTest, ReturnsTheWholeBodyAndSendsTheDefaultHeaders) {
    _server.Route("/a", {.Body = "first answer"});
    HttpClient client;
    client.DefaultRequestHeaders().Add("User-Agent", "Pellumar UWP App");
    EXPECT_EQ(Get("/a", client), "first answer");

    HttpClient plain;
    _server.Route("/empty", {.Body = ""});
    EXPECT_EQ(Get("/empty", plain), "");

    // Requests are listed in order of arrival: index 0 is /a, index 1 is /empty. The second client
    // never set a User-Agent, so the header must be absent, not blank: default headers belong to
    // one client.
    auto requests = _server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Method, "GET");
    EXPECT_EQ(requests[0].Header("User-Agent"), "Pellumar UWP App");
    EXPECT_EQ(requests[0].Header("Host"), "localhost:47443");
    EXPECT_EQ(requests[1].Header("User-Agent"), std::nullopt);
}

TEST_F(HttpClientTest, SendsTheAddressAsGiven) {
    _server.Route("/api/index.php", {.Body = "{}"});
    HttpClient client;
    // The escapes must arrive untouched. Decoding %26 on the way would turn one value, "a b&c",
    // into two parameters.
    Get("/api/index.php?q=a%20b%26c&x=%2F", client);
    auto requests = _server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Path, "/api/index.php");
    EXPECT_EQ(requests[0].Query, "q=a%20b%26c&x=%2F");
}

TEST_F(HttpClientTest, BinaryAndLargeBodiesArriveIntact) {
    std::string binary(3 * 1024 * 1024, '\0');
    for (size_t i = 0; i < binary.size(); ++i) {
        // Gives byte values from 0 to 250, zero bytes included: 0, 138, 25 and so on, repeating
        // every 251 bytes. As 251 is a prime and no divisor of usual block sizes, a lost block
        // shifts the pattern: 16384 bytes move it by 69.
        binary[i] = static_cast<char>((i * 7919) % 251);
    }
    _server.Route("/image", {.Body = binary, .ContentType = "image/png"});
    _server.Route("/chunked", {.Body = binary, .Chunked = true});
    HttpClient client;
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing megabytes of binary data.
    EXPECT_TRUE(Await(client.GetBytesAsync(Uri(SiteUrl("/image")))) == binary);
    EXPECT_TRUE(Get("/chunked", client) == binary);
}

TEST_F(HttpClientTest, TheServerAnswersByteRangesOfAFile) {
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    std::filesystem::path file = std::filesystem::path(directory.path().toStdString()) / "clip.bin";
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before the server reads it.
    std::ofstream(file, std::ios::binary) << "0123456789";
    _server.RouteFile("/clip.mp4", file, "video/mp4");

    HttpClient whole;
    EXPECT_EQ(Get("/clip.mp4", whole), "0123456789");
    HttpClient ranged;
    // Both ends of a byte range are included, so 2-5 is four bytes: "2345" out of "0123456789".
    ranged.DefaultRequestHeaders().Add("Range", "bytes=2-5");
    EXPECT_EQ(Get("/clip.mp4", ranged), "2345");
}

TEST_F(HttpClientTest, ContinuesOnTheUiThread) {
    _server.Route("/a", {.Body = "x"});
    HttpClient client;
    // The client comes in as a parameter, not as a capture: the lambda object is gone after this
    // statement, and a coroutine that used its captures later would read dead memory. The thread
    // is checked after the wait, where the coroutine has been resumed.
    auto task = [](HttpClient& c) -> platform::async::Task<bool> {
        Uri address(SiteUrl("/a"));
        auto get = c.GetStringAsync(address);
        co_await get;
        co_return platform::async::IsUiThread();
    }(client);
    EXPECT_TRUE(Await(std::move(task)));
}

struct StatusCase {
    const char* Label;
    int Status;
    const char* Message;

    // Names the case in test lists instead of a dump of its bytes.
    friend void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.Label; }
};

class HttpStatusFailure : public HttpClientTest, public ::testing::WithParamInterface<StatusCase> {};

// The message is compared whole, so text from the answer's body must not appear in it. 304 counts
// as a failure as well, although it is not an error status.
TEST_P(HttpStatusFailure, CarriesTheCodeAndTheReasonPhrase) {
    _server.Route("/status", {.Status = GetParam().Status, .Body = "details the client does not show"});
    HttpClient client;
    HttpRequestException error = Failure("/status", client);
    EXPECT_STREQ(error.what(), GetParam().Message);
    EXPECT_EQ(error.StatusCode(), GetParam().Status);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, HttpStatusFailure,
    ::testing::Values(
        StatusCase{"NotFound", 404, "Response status code does not indicate success: 404 (Not Found)."},
        StatusCase{"ServerError", 500,
                   "Response status code does not indicate success: 500 (Internal Server Error)."},
        StatusCase{"Unauthorized", 401,
                   "Response status code does not indicate success: 401 (Unauthorized)."},
        StatusCase{"NotModified", 304,
                   "Response status code does not indicate success: 304 (Not Modified)."}));

// Answer is the server's scripted reply, one that breaks off or never begins.
struct TransportCase {
    const char* Label;
    Reply Answer;

    // Names the case in test lists instead of a dump of its bytes.
    friend void PrintTo(const TransportCase& c, std::ostream* out) { *out << c.Label; }
};

class HttpTransportFailure : public HttpClientTest, public ::testing::WithParamInterface<TransportCase> {};

TEST_P(HttpTransportFailure, FailsNamingTheHost) {
    _server.Route("/broken", GetParam().Answer);
    HttpClient client;
    HttpRequestException error = Failure("/broken", client);
    // Zero means that the failure is not an HTTP status, even if the headers had arrived before
    // the connection broke.
    EXPECT_EQ(error.StatusCode(), 0);
    EXPECT_NE(std::string(error.what()).find("(localhost:47443)"), std::string::npos) << error.what();
    // On a connection of its own a failure is final: nothing is sent twice.
    EXPECT_EQ(_server.Requests().size(), 1u);
}

// The first GET leaves an open connection behind, and /dies is sent on it. When it closes without
// an answer, the client repeats the request on a new connection, which is dropped too, so the
// server sees two attempts and the caller gets the error. HttpTransportFailure covers the other
// case, a first connection, with one attempt.
TEST_F(HttpClientTest, AKeptAliveConnectionThatDiesUnansweredIsTriedOnceMoreOnAFreshOne) {
    _server.Route("/first", {.Body = "ok"});
    _server.Route("/dies", {.End = Reply::Ending::Drop});
    HttpClient client;
    EXPECT_EQ(Get("/first", client), "ok");
    Failure("/dies", client);
    int attempts = 0;
    for (const auto& request : _server.Requests()) {
        attempts += request.Path == "/dies" ? 1 : 0;
    }
    EXPECT_EQ(attempts, 2);
}

// The replies break at different stages. The first promises 100000 bytes and stops after 1000; the
// chunked one stops after 70000 of 300000, where no total length was announced; the last two give
// no answer at all.
INSTANTIATE_TEST_SUITE_P(
    Transport, HttpTransportFailure,
    ::testing::Values(
        TransportCase{"BodyShortOfItsLength",
                      {.Body = std::string(100000, 'a'), .End = Reply::Ending::CutOff, .CutOffAfter = 1000}},
        TransportCase{"HeadersOnly",
                      {.Body = "{\"films\":[]}", .End = Reply::Ending::CutOff, .CutOffAfter = 0}},
        TransportCase{"ChunkedBodyCutOff",
                      {.Body = std::string(300000, 'a'),
                       .Chunked = true,
                       .End = Reply::Ending::CutOff,
                       .CutOffAfter = 70000}},
        TransportCase{"ConnectionDropped", {.End = Reply::Ending::Drop}},
        TransportCase{"ConnectionReset", {.End = Reply::Ending::Reset}}));

TEST_F(HttpClientTest, ManyRequestsToOneHostShareAFewConnectionsAndAllComplete) {
    _server.Route("/held", {.Body = "x", .Gate = "open"});
    HttpClient client;
    std::vector<platform::async::Task<std::string>> tasks;
    // The calls start their requests at once, without being awaited. Six reach the server and the
    // other eight wait for a free connection until the gate opens.
    for (int i = 0; i < 14; ++i) {
        tasks.push_back(client.GetStringAsync(Uri(SiteUrl("/held"))));
    }
    // While every answer is held, each connection carries one request: no more can arrive.
    ASSERT_TRUE(_server.WaitForRequests(6, 10s));
    // Waiting for six shows that at least six arrived; this count shows that there were no more.
    EXPECT_EQ(_server.Requests().size(), 6u);
    _server.OpenGate("open");
    for (auto& task : tasks) {
        EXPECT_EQ(Await(std::move(task)), "x");
    }
}

TEST_F(HttpClientTest, TimeoutEndsARequestThatIsNeverAnswered) {
    _server.Route("/silent", {.End = Reply::Ending::NeverAnswer});
    HttpClient client;
    // Set before the request, and short so that the test does not sit through the default of 100
    // seconds.
    client.Timeout(300ms);
    EXPECT_EQ(client.Timeout(), 300ms);
    HttpRequestException error = Failure("/silent", client);
    EXPECT_NE(std::string(error.what()).find("Timeout was reached (localhost:47443)"), std::string::npos)
        << error.what();
}

TEST(HttpClientDefaults, TimeoutIsOneHundredSeconds) {
    EXPECT_EQ(HttpClient().Timeout(), 100s);
}

TEST(HttpClientDefaults, ABodyMayBufferUpToTwoGibibytes) {
    // The size_t operand matters: 2147483648 is one more than a 32-bit int can hold, so plain int
    // arithmetic would overflow.
    EXPECT_EQ(HttpClient().MaxResponseContentBufferSize(), std::size_t{2} * 1024 * 1024 * 1024);
}

// The limit itself is still allowed: 4096 bytes pass and 4097 fail. The chunked answer announces
// no length, so its megabyte can only be refused by counting while it arrives.
TEST_F(HttpClientTest, ABodyLargerThanTheLimitFailsInsteadOfGrowingWithoutBound) {
    _server.Route("/exact", {.Body = std::string(4096, 'a')});
    _server.Route("/larger", {.Body = std::string(4097, 'a')});
    _server.Route("/endless", {.Body = std::string(1 << 20, 'a'), .Chunked = true});
    HttpClient client;
    client.MaxResponseContentBufferSize(4096);
    EXPECT_EQ(Get("/exact", client).size(), 4096u);
    for (const char* path : {"/larger", "/endless"}) {
        HttpRequestException error = Failure(path, client);
        EXPECT_NE(std::string(error.what()).find("larger than the client's limit of 4096 bytes"),
                  std::string::npos)
            << path << ": " << error.what();
    }
}

TEST_F(HttpClientTest, RedirectsAreFollowedOnlyToHttps) {
    _server.Route("/target", {.Body = "arrived"});
    _server.Route("/secure", {.Status = 302, .Headers = {{"Location", SiteUrl("/target")}}});
    _server.Route("/insecure", {.Status = 302, .Headers = {{"Location", "http://localhost:47443/target"}}});
    HttpClient client;
    EXPECT_EQ(Get("/secure", client), "arrived");

    HttpRequestException error = Failure("/insecure", client);
    // The refused redirect is reported as a failure without a status, not as a 302.
    EXPECT_EQ(error.StatusCode(), 0);
    // The three are /secure, /target and /insecure. A fourth would mean that the client had
    // followed the redirect to http.
    EXPECT_EQ(_server.Requests().size(), 3u) << "the http address must not be asked for";
}

TEST_F(HttpClientTest, DestroyingTheClientFailsItsPendingRequest) {
    _server.Route("/silent", {.End = Reply::Ending::NeverAnswer});
    auto client = std::make_unique<HttpClient>();
    auto task = client->GetStringAsync(Uri(SiteUrl("/silent")));
    // Makes sure that the request is under way at the server when the client goes; otherwise the
    // test might cancel one that was never sent.
    ASSERT_TRUE(_server.WaitForRequests(1, pellumar::test::DefaultDeadline));
    client.reset();
    // The task outlives its client and must still finish, with an exception, or Await would have
    // nothing to return.
    try {
        Await(std::move(task));
        ADD_FAILURE() << "the request of a destroyed client completed";
    } catch (const HttpRequestException& error) {
        EXPECT_NE(std::string(error.what()).find("canceled"), std::string::npos) << error.what();
    }
}

TEST_F(HttpClientTest, DestroyingTheClientFailsARequestWhoseAnswerIsAlreadyQueued) {
    _server.Route("/a", {.Body = "answer"});
    auto client = std::make_unique<HttpClient>();
    auto task = client->GetStringAsync(Uri(SiteUrl("/a")));
    // The answer has arrived and its completion waits in the queue when the client goes.
    pellumar::test::BeforeQueuedCall destroyClient([&client] { client.reset(); });
    try {
        std::string body = Await(std::move(task));
        ADD_FAILURE() << "the request of a destroyed client completed with \"" << body << "\"";
    } catch (const HttpRequestException& error) {
        EXPECT_NE(std::string(error.what()).find("canceled"), std::string::npos) << error.what();
    }
    // The hook resets this pointer. If it is still set, the hook never ran and the test did not
    // meet the case it is about.
    EXPECT_EQ(client, nullptr) << "no completion was queued";
}

TEST_F(HttpClientTest, DestroyingTheClientRightAfterTheCallIsSafe) {
    _server.Route("/a", {.Body = "x"});
    // Declared outside the inner scope so that the task survives the client. The client is
    // destroyed before the event loop has turned once for this request.
    std::optional<platform::async::Task<std::string>> task;
    {
        HttpClient client;
        task.emplace(client.GetStringAsync(Uri(SiteUrl("/a"))));
    }
    EXPECT_THROW(Await(std::move(*task)), HttpRequestException);
}

TEST(HttpClientConnection, RefusedConnectionFails) {
    // Leads the address to a loopback port where nothing listens, so connecting fails at once. The
    // message still has to name the requested port, 47443, not the routed one.
    HttpClientHandler::SetTestConnectRoutes(
        {{"localhost", SitePort, "127.0.0.1", pellumar::test::ClosedLoopbackPort()}});
    HttpClient client;
    try {
        Await(client.GetStringAsync(Uri(SiteUrl("/a"))));
        ADD_FAILURE() << "a refused connection gave an answer";
    } catch (const HttpRequestException& error) {
        EXPECT_NE(std::string(error.what()).find("Couldn't connect to server (localhost:47443)"),
                  std::string::npos)
            << error.what();
    }
    // The route is a process-wide default and would otherwise carry over to clients made by later
    // tests.
    HttpClientHandler::ClearTestDefaults();
}

struct CertificateCase {
    const char* Label;
    HttpsTestServer::Identity Identity;
    bool TrustTestAuthority;

    // Names the case in test lists instead of a dump of its bytes.
    friend void PrintTo(const CertificateCase& c, std::ostream* out) { *out << c.Label; }
};

class HttpCertificate : public ::testing::TestWithParam<CertificateCase> {};

TEST_P(HttpCertificate, UnverifiableServerIsRefused) {
    HttpsTestServer server(GetParam().Identity);
    server.RouteHere("localhost", SitePort);
    // RouteHere also makes the test authority trusted. Clearing the defaults drops both the trust
    // and the route, so the route alone is set again; without it the client would not reach this
    // server and would fail for another reason.
    if (!GetParam().TrustTestAuthority) {
        HttpClientHandler::ClearTestDefaults();
        HttpClientHandler::SetTestConnectRoutes({{"localhost", SitePort, "127.0.0.1", server.Port()}});
    }
    server.Route("/a", {.Body = "must not be read"});
    HttpClient client;
    EXPECT_THROW(Await(client.GetStringAsync(Uri(SiteUrl("/a")))), HttpRequestException);
    // The certificate is checked during the TLS handshake, before any HTTP is sent, so the server
    // must not have seen a request.
    EXPECT_TRUE(server.Requests().empty());
}

// Each row has a single reason to be refused: the first has a trusted issuer but the wrong host,
// the second the right host but an issuer that is not trusted.
INSTANTIATE_TEST_SUITE_P(
    Certificates, HttpCertificate,
    ::testing::Values(CertificateCase{"IssuedForAnotherHost", HttpsTestServer::Identity::OtherHost, true},
                      CertificateCase{"AuthorityNotTrusted", HttpsTestServer::Identity::Localhost, false}));

// The extra authorities are parsed once and shared by all connections of a handler's settings;
// each connection still checks its own certificate, host name included.
TEST(HttpClientSharedAuthorities, AStoreInUseStillRefusesAnotherHostsCertificate) {
    HttpsTestServer site;
    HttpsTestServer other(HttpsTestServer::Identity::OtherHost);
    site.Route("/a", {.Body = "trusted"});
    other.Route("/a", {.Body = "must not be read"});
    site.RouteHere("localhost", SitePort);
    // Both addresses say localhost and differ only in port, 47443 and 47444. The second leads to
    // the server whose certificate is for another host, so only the name check can refuse it.
    HttpClientHandler::SetTestConnectRoutes({{"localhost", SitePort, "127.0.0.1", site.Port()},
                                             {"localhost", SitePort + 1, "127.0.0.1", other.Port()}});
    HttpClient client;
    // This success comes first, so that the authorities are already loaded and in use when the
    // second server is checked.
    EXPECT_EQ(Await(client.GetStringAsync(Uri(SiteUrl("/a")))), "trusted");
    EXPECT_THROW(Await(client.GetStringAsync(Uri("https://localhost:47444/a"))), HttpRequestException);
    EXPECT_TRUE(other.Requests().empty());
}

TEST(HttpClientSharedAuthorities, AStoreWithoutTheIssuerRefusesTheServer) {
    HttpsTestServer site;
    site.Route("/a", {.Body = "must not be read"});
    // Trusts one extra authority, a real one, but not the one that issued the server's certificate.
    std::ifstream system("/etc/ssl/certs/ca-certificates.crt");
    std::string bundle((std::istreambuf_iterator<char>(system)), std::istreambuf_iterator<char>());
    auto end = bundle.find("-----END CERTIFICATE-----");
    ASSERT_NE(end, std::string::npos) << "no system authorities to pick one from";
    HttpClientHandler::ClearTestDefaults();
    // The end marker has 25 characters; 26 takes in its line break too, so exactly the bundle's
    // first certificate is added.
    HttpClientHandler::AddTrustedAuthority(bundle.substr(0, end + 26));
    HttpClientHandler::SetTestConnectRoutes({{"localhost", SitePort, "127.0.0.1", site.Port()}});
    HttpClient client;
    EXPECT_THROW(Await(client.GetStringAsync(Uri(SiteUrl("/a")))), HttpRequestException);
    EXPECT_TRUE(site.Requests().empty());
    HttpClientHandler::ClearTestDefaults();
}

TEST(HttpClientHandlerDefaults, AHandlerKeepsTheDefaultsOfItsMaking) {
    HttpsTestServer server;
    server.Route("/a", {.Body = "x"});
    // Made before RouteHere, so it has neither the route nor the trust. The client built on it
    // comes after RouteHere and still fails, which shows that the handler's making counts, not the
    // client's.
    auto before = std::make_shared<HttpClientHandler>();
    server.RouteHere("localhost", SitePort);
    HttpClient early(before);
    HttpClient late;
    EXPECT_THROW(Await(early.GetStringAsync(Uri(SiteUrl("/a")))), HttpRequestException);
    EXPECT_EQ(Await(late.GetStringAsync(Uri(SiteUrl("/a")))), "x");
}

} // namespace
