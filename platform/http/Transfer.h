#pragma once
// One GET on its way through the transfer thread. Shared between the client that started it,
// the coroutine that waits for it and the transfer thread; each group of fields below belongs
// to one thread only.

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "platform/http/AuthorityStore.h"
#include "platform/http/HttpClientHandler.h"

namespace platform::http {

struct HttpClientHandler::Settings {
    // The system's authorities followed by the extra ones; null when there are no extra ones and
    // libcurl's own trust store serves.
    std::shared_ptr<const std::string> AuthorityBundle;
    // The same authorities, parsed once for every connection; null with the bundle.
    std::shared_ptr<detail::AuthorityStore> Authorities;
    // libcurl's connect-to entries, "host:port:address:port".
    std::vector<std::string> ConnectTo;
};

namespace detail {

struct Transfer {
    // Set on the UI thread before the transfer starts; read-only afterwards.
    std::string Url;
    std::string Authority; // "host:port", for messages
    std::vector<std::string> HeaderLines;
    long TimeoutMilliseconds = 0;
    std::size_t MaximumBody = 0;
    std::shared_ptr<const HttpClientHandler::Settings> Settings;

    // Transfer thread only.
    CURL* Easy = nullptr;
    curl_slist* Headers = nullptr;
    curl_slist* ConnectTo = nullptr;
    std::string Body;
    std::string ReasonPhrase;
    char ErrorBuffer[CURL_ERROR_SIZE] = {};
    bool Canceled = false;
    bool BodyTooLarge = false;
    bool Retried = false; // sent again once on a fresh connection
    std::chrono::steady_clock::time_point Started{};

    // UI thread only.
    // Its client is gone: whatever the transfer thread delivers, the waiter gets the cancellation,
    // because what it would do with an answer may lean on the client's owner.
    bool ClientReleased = false;
    bool Done = false;
    std::string Result;
    std::exception_ptr Error;
    std::coroutine_handle<> Waiter;
};

// The one transfer thread of the process and its libcurl multi handle. It keeps at most six
// connections to a host; further transfers to it wait for one of them.
class TransferEngine {
public:
    static TransferEngine& Instance();

    // Both may be called from any thread; the transfer completes on the UI thread.
    void Start(std::shared_ptr<Transfer> transfer);
    void Cancel(std::shared_ptr<Transfer> transfer);

    ~TransferEngine();

private:
    TransferEngine();
    struct State;
    std::unique_ptr<State> _state;
};

// The failure of a transfer whose client was destroyed before its completion ran.
std::exception_ptr MakeCanceledError(const std::string& authority);

// The standard reason phrase of a status code; "" for a code without one.
const char* StandardReasonPhrase(long statusCode);

} // namespace detail
} // namespace platform::http
