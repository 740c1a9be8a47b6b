/*
 * Turns a request into a task in two steps. Get copies what the request needs from the client into
 * a Transfer and starts it on the shared engine; AwaitTransfer then suspends until the transfer is
 * done and returns its body or rethrows its error. The client keeps only weak references to its
 * transfers, which its destructor uses to cancel the unfinished ones.
 */
#include "platform/http/HttpClient.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <stdexcept>
#include <utility>

#include "platform/http/Transfer.h"

namespace platform::http {
namespace {

// Bridges a Transfer to co_await. A transfer that is already done does not suspend the coroutine;
// otherwise its handle is left in Waiter for the completion to resume. There is one such slot, and
// the body is moved out, so a transfer can be awaited once.
struct TransferAwaiter {
    std::shared_ptr<detail::Transfer> transfer;

    bool await_ready() const noexcept { return transfer->Done; }
    void await_suspend(std::coroutine_handle<> waiter) const noexcept { transfer->Waiter = waiter; }
    std::string await_resume() const {
        if (transfer->Error) {
            std::rethrow_exception(transfer->Error);
        }
        return std::move(transfer->Result);
    }
};

// Holds no reference to the client, which may be gone when the transfer completes.
async::Task<std::string> AwaitTransfer(std::shared_ptr<detail::Transfer> transfer,
                                       std::exception_ptr setupError) {
    // Rethrown inside the coroutine, so a failed setup reaches the caller at its co_await, like a
    // failed transfer, and not at the call.
    if (setupError) {
        std::rethrow_exception(setupError);
    }
    // Named, not a temporary (platform/async/Task.h says why).
    TransferAwaiter awaiter{std::move(transfer)};
    std::string body = co_await awaiter;
    co_return body;
}

} // namespace

HttpClient::HttpClient() : HttpClient(std::make_shared<HttpClientHandler>()) {}

HttpClient::HttpClient(std::shared_ptr<HttpClientHandler> handler) : _handler(std::move(handler)) {
    if (!_handler) {
        throw std::invalid_argument("An HttpClient needs a handler.");
    }
}

HttpClient::~HttpClient() {
    // A transfer is done only once its completion has run here; one that finished on the transfer
    // thread may still have its completion queued, and that one must fail as well.
    for (const std::weak_ptr<detail::Transfer>& entry : _transfers) {
        if (auto transfer = entry.lock(); transfer && !transfer->Done) {
            transfer->ClientReleased = true;
            detail::TransferEngine::Instance().Cancel(std::move(transfer));
        }
    }
}

// Affects later requests only, since Get copies the value into each transfer as it starts.
void HttpClient::Timeout(std::chrono::milliseconds timeout) {
    if (timeout <= std::chrono::milliseconds::zero()) {
        throw std::out_of_range("The time-out must be positive.");
    }
    _timeout = timeout;
}

void HttpClient::MaxResponseContentBufferSize(std::size_t bytes) {
    if (bytes == 0) {
        throw std::out_of_range("The largest body must be at least one byte.");
    }
    _maxResponseContentBufferSize = bytes;
}

async::Task<std::string> HttpClient::GetStringAsync(const uri::Uri& uri) {
    return Get(uri);
}

async::Task<std::string> HttpClient::GetBytesAsync(const uri::Uri& uri) {
    return Get(uri);
}

// Not a coroutine itself: the address is read before this returns, so the caller's Uri need not
// outlive the call.
async::Task<std::string> HttpClient::Get(const uri::Uri& uri) {
    std::shared_ptr<detail::Transfer> transfer;
    std::exception_ptr setupError;
    try {
        if (uri.Scheme() != "https" && uri.Scheme() != "http") {
            throw HttpRequestException("Only http and https addresses can be requested (" +
                                       uri.OriginalString() + ").");
        }
        transfer = std::make_shared<detail::Transfer>();
        transfer->Url = uri.AbsoluteUri();
        transfer->Authority = uri.Host() + ":" + std::to_string(uri.Port());
        transfer->HeaderLines = _defaultRequestHeaders.ToLines();
        // Capped before the cast so that a huge time-out cannot wrap. The default becomes 100000;
        // where long has 32 bits, the cap is 2147483647 ms, about 24 days.
        transfer->TimeoutMilliseconds = static_cast<long>(
            std::min<std::chrono::milliseconds::rep>(_timeout.count(), std::numeric_limits<long>::max()));
        transfer->Settings = _handler->GetSettings();
        transfer->MaximumBody = _maxResponseContentBufferSize;

        // Drops the entries of released transfers, which keeps the list from growing with every
        // request.
        std::erase_if(_transfers,
                      [](const std::weak_ptr<detail::Transfer>& entry) { return entry.expired(); });
        // Recorded before the start: if growing the list throws, nothing is running yet that the
        // destructor could not find.
        _transfers.push_back(transfer);
        detail::TransferEngine::Instance().Start(transfer);
    } catch (...) {
        setupError = std::current_exception();
    }
    return AwaitTransfer(std::move(transfer), setupError);
}

} // namespace platform::http
