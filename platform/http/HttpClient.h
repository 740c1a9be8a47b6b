#pragma once
// An HTTP client over libcurl. Every client of the process shares one transfer thread and its
// connections; a request's task completes on the UI thread.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/Task.h"
#include "platform/http/HttpClientHandler.h"
#include "platform/http/HttpRequestException.h"
#include "platform/http/HttpRequestHeaders.h"
#include "platform/uri/Uri.h"

namespace platform::http {

namespace detail {
struct Transfer;
}

class HttpClient {
public:
    // With a default handler of its own, released with the client.
    HttpClient();
    explicit HttpClient(std::shared_ptr<HttpClientHandler> handler);
    // Cancels the client's transfers whose completion has not run yet, also those that finished but
    // wait in the UI thread's queue; their tasks fail with an HttpRequestException and never see an
    // answer. Call it on the UI thread.
    ~HttpClient();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Sent with every request of this client.
    HttpRequestHeaders& DefaultRequestHeaders() noexcept { return _defaultRequestHeaders; }

    // Bounds each whole request, from connecting to the body's last byte. 100 seconds by default.
    std::chrono::milliseconds Timeout() const noexcept { return _timeout; }
    void Timeout(std::chrono::milliseconds timeout);

    // The largest body a request may buffer; a larger one fails the request instead of growing memory
    // without bound. 2 GiB by default.
    std::size_t MaxResponseContentBufferSize() const noexcept { return _maxResponseContentBufferSize; }
    void MaxResponseContentBufferSize(std::size_t bytes);

    // GETs the address and completes with the whole body ("" when there is none). Fails with
    // HttpRequestException on a status outside 200-299 and on every transport failure.
    async::Task<std::string> GetStringAsync(const uri::Uri& uri);
    // The same request, for binary bodies such as images.
    async::Task<std::string> GetBytesAsync(const uri::Uri& uri);

private:
    async::Task<std::string> Get(const uri::Uri& uri);

    std::shared_ptr<HttpClientHandler> _handler;
    HttpRequestHeaders _defaultRequestHeaders;
    std::chrono::milliseconds _timeout{std::chrono::seconds(100)};
    std::size_t _maxResponseContentBufferSize = std::size_t{2} * 1024 * 1024 * 1024;
    // The transfers this client started, so that its destruction can cancel those still running.
    std::vector<std::weak_ptr<detail::Transfer>> _transfers;
};

} // namespace platform::http
