/*
 * Runs HTTP GETs on one background thread with a libcurl multi handle and hands each outcome to
 * the UI thread. Start and Cancel only queue a command under the mutex and wake the thread; its
 * loop takes the queue, begins or cancels transfers, lets libcurl work and finishes whatever has
 * ended. While libcurl works, its callbacks fill the transfer's body and reason phrase; finishing
 * then picks the error or the body, frees the libcurl handles and posts the result, which resumes
 * the waiting coroutine. Only the command queue and the stop flag are shared under the lock, so a
 * transfer's libcurl fields must be touched on the transfer thread alone.
 */
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include "platform/async/Dispatcher.h"
#include "platform/http/HttpRequestException.h"
#include "platform/http/Transfer.h"

namespace platform::http::detail {
namespace {

// An announced length is trusted for a first allocation only up to this size; a larger body still
// arrives, growing its buffer as it goes, but a lying header cannot make us allocate gigabytes.
constexpr curl_off_t MaximumReservation = curl_off_t{64} * 1024 * 1024;

// A long, because curl_multi_setopt is variadic and reads this option's argument as one.
constexpr long MaximumConnectionsPerHost = 6;

// Appends one chunk to the body, or refuses it whole when it would pass the limit. Since nothing
// beyond the limit is ever appended, the subtraction cannot wrap. With a limit of 1000 and 900
// bytes held, a chunk of 100 is taken and one of 101 is refused.
size_t WriteBody(char* data, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    if (size * count > transfer->MaximumBody - transfer->Body.size()) {
        transfer->BodyTooLarge = true;
        return 0; // libcurl ends the transfer
    }
    transfer->Body.append(data, size * count);
    return size * count;
}

// Called by libcurl once per header line, line ending included. Only status lines and the blank
// line that closes a header block matter here; the full length is returned for every line, since
// any other count would make libcurl abort the transfer.
size_t ReadHeader(char* data, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // A status line starts each response, redirects and interim answers included, so the
        // phrase kept is the last response's. "HTTP/1.1 404 Not Found"; HTTP/2 has no phrase.
        transfer->ReasonPhrase.clear();
        auto afterVersion = line.find(' ');
        // In "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, so the phrase starts at 13. With
        // no second space the phrase stays empty, and MakeStatusError falls back to the standard
        // one.
        auto afterCode =
            afterVersion == std::string_view::npos ? afterVersion : line.find(' ', afterVersion + 1);
        if (afterCode != std::string_view::npos) {
            std::string_view phrase = line.substr(afterCode + 1);
            while (!phrase.empty() &&
                   (phrase.back() == '\r' || phrase.back() == '\n' || phrase.back() == ' ')) {
                phrase.remove_suffix(1);
            }
            transfer->ReasonPhrase.assign(phrase);
        }
    } else if (line == "\r\n" || line == "\n") {
        // The headers are complete, so the announced length is known before the first body byte.
        // Only a 2xx answer with a positive length reserves memory; a length of -1 means the
        // server announced none.
        long status = 0;
        curl_off_t length = -1;
        curl_easy_getinfo(transfer->Easy, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(transfer->Easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (status >= 200 && status <= 299 && length > 0) {
            transfer->Body.reserve(static_cast<size_t>(std::min(length, MaximumReservation)));
        }
    }
    return size * count;
}

// Builds "general text (host:port): detail." from libcurl's description of the code and, when it
// wrote one, the more specific text in ErrorBuffer. The status code stays 0, which is how callers
// tell this from a status failure. ErrorBuffer belongs to the transfer, so this must run before a
// retry clears it.
std::exception_ptr MakeTransportError(const Transfer& transfer, CURLcode code) {
    std::string message = std::string(curl_easy_strerror(code)) + " (" + transfer.Authority + ")";
    if (transfer.ErrorBuffer[0] != '\0') {
        message += ": ";
        message += transfer.ErrorBuffer;
    }
    if (!message.ends_with('.')) {
        message += '.';
    }
    return std::make_exception_ptr(HttpRequestException(message));
}

// Gives, for example, "Response status code does not indicate success: 404 (Not Found)."; a code
// with neither a phrase from the server nor a standard one ends right after the number.
std::exception_ptr MakeStatusError(const Transfer& transfer, long status) {
    std::string phrase = transfer.ReasonPhrase.empty() ? StandardReasonPhrase(status) : transfer.ReasonPhrase;
    std::string message = "Response status code does not indicate success: " + std::to_string(status);
    if (!phrase.empty()) {
        message += " (" + phrase + ")";
    }
    message += '.';
    return std::make_exception_ptr(HttpRequestException(message, static_cast<int>(status)));
}

// Hands the outcome over to the UI thread. Result, Error, Done and Waiter are touched only inside
// the posted function, which is what lets them go without a lock. The function holds a reference,
// so the transfer survives until the waiter has run.
void Deliver(std::shared_ptr<Transfer> transfer, std::string body, std::exception_ptr error) {
    async::PostToUiThread([transfer = std::move(transfer), body = std::move(body), error]() mutable {
        transfer->Done = true;
        if (transfer->ClientReleased) {
            // Finished before the client went, but its completion was still queued.
            transfer->Error = MakeCanceledError(transfer->Authority);
        } else {
            transfer->Result = std::move(body);
            transfer->Error = error;
        }
        // The handle is cleared before resuming, so the coroutine cannot be resumed twice through
        // it. Without a waiter the outcome simply stays in the transfer, with Done set.
        if (auto waiter = std::exchange(transfer->Waiter, nullptr)) {
            waiter.resume();
        }
    });
}

} // namespace

struct TransferEngine::State {
    enum class Command { Start, Cancel };

    // Guards Commands and Stopping, nothing else.
    std::mutex Mutex;
    std::vector<std::pair<Command, std::shared_ptr<Transfer>>> Commands;
    bool Stopping = false;

    CURLM* Multi = nullptr;
    // Keyed by easy handle because that is how libcurl names a finished transfer. The reference
    // held here keeps the transfer alive while libcurl has raw pointers into it.
    std::unordered_map<CURL*, std::shared_ptr<Transfer>> Running; // transfer thread only
    std::thread Thread;

    void Run();
    void Begin(const std::shared_ptr<Transfer>& transfer);
    void Finish(CURL* easy, CURLcode code);
    void Release(Transfer& transfer);
};

// Sets up an easy handle for the transfer and adds it to the multi handle. It runs for a Start
// command and again from Finish for the second attempt; by then Release has nulled Easy and both
// lists, so they are built afresh. Failures are delivered like any other outcome, never thrown.
void TransferEngine::State::Begin(const std::shared_ptr<Transfer>& transfer) {
    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
        Deliver(transfer, {},
                std::make_exception_ptr(HttpRequestException("The transfer could not be set up.")));
        return;
    }
    Transfer& t = *transfer;
    t.Easy = easy;
    for (const std::string& line : t.HeaderLines) {
        // libcurl takes "Name:" as "do not send Name"; "Name;" is how it sends an empty value.
        std::string entry = line.ends_with(':') ? line.substr(0, line.size() - 1) + ";" : line;
        t.Headers = curl_slist_append(t.Headers, entry.c_str());
    }
    for (const std::string& route : t.Settings->ConnectTo) {
        t.ConnectTo = curl_slist_append(t.ConnectTo, route.c_str());
    }

    curl_easy_setopt(easy, CURLOPT_URL, t.Url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &t);
    // libcurl keeps this pointer, the callback contexts and the two lists without copying them, so
    // they must stay valid until the handle is cleaned up.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.ErrorBuffer);
    // Keeps libcurl from using signals for its time-outs, which does not go with several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &ReadHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.Headers);
    if (!t.Retried) {
        t.Started = std::chrono::steady_clock::now();
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, t.TimeoutMilliseconds);
    } else {
        // The second attempt gets what is left of the time-out, on a connection of its own.
        auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                           t.Started)
                         .count();
        // With a time-out of 30000 ms and 12000 already spent, the second attempt gets 18000. The
        // floor is 1 because libcurl reads 0 as no time-out at all.
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                         std::max(1L, t.TimeoutMilliseconds - static_cast<long>(spent)));
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    }
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    // Waits for a connection being set up to the same host to say whether it multiplexes, rather
    // than opening one of its own at once.
    curl_easy_setopt(easy, CURLOPT_PIPEWAIT, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects may only go to https, so an answer can never move a request off TLS.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 makes libcurl require that the certificate carries the host's name; VERIFYPEER covers only
    // the chain up to a trusted authority.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (t.Settings->Authorities) {
        t.Settings->Authorities->Apply(easy); // the transfer keeps the settings alive
    }
    if (t.ConnectTo != nullptr) {
        curl_easy_setopt(easy, CURLOPT_CONNECT_TO, t.ConnectTo);
    }

    CURLMcode added = curl_multi_add_handle(Multi, easy);
    if (added != CURLM_OK) {
        Release(t);
        Deliver(transfer, {},
                std::make_exception_ptr(HttpRequestException(
                    std::string("The transfer could not be started: ") + curl_multi_strerror(added) + ".")));
        return;
    }
    Running.emplace(easy, transfer);
}

// Frees what Begin made. The handle leaves the multi handle before it is cleaned up, and the lists
// go last because the handle refers to them until then. Nulling the pointers makes a second call
// harmless, and a null Easy tells Run that there is nothing left to cancel.
void TransferEngine::State::Release(Transfer& transfer) {
    if (transfer.Easy != nullptr) {
        curl_multi_remove_handle(Multi, transfer.Easy);
        curl_easy_cleanup(transfer.Easy);
        transfer.Easy = nullptr;
    }
    curl_slist_free_all(transfer.Headers);
    transfer.Headers = nullptr;
    curl_slist_free_all(transfer.ConnectTo);
    transfer.ConnectTo = nullptr;
}

// Ends a transfer, either because libcurl reported it done or because Run cancels it. It leaves
// Running first, so the same handle cannot be finished twice; an unknown handle is ignored.
void TransferEngine::State::Finish(CURL* easy, CURLcode code) {
    auto found = Running.find(easy);
    if (found == Running.end()) {
        return;
    }
    std::shared_ptr<Transfer> transfer = std::move(found->second);
    Running.erase(found);

    // Asked for before Release, which destroys the handle that holds the answer. It stays 0 when
    // no response arrived.
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);

    // A kept-alive connection that the server closed while idle can still look alive when it is taken
    // from the pool; the GET then dies before any answer. It was never answered, so it is sent once
    // more on a fresh connection, as browsers do.
    long newConnections = 0;
    // 0 new connections means that the request went out on a reused one. A failure on a connection
    // opened for this very request counts 1 and is reported at once.
    curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &newConnections);
    bool diedUnanswered = code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING;
    if (!transfer->Canceled && !transfer->Retried && diedUnanswered && newConnections == 0 && status == 0 &&
        transfer->Body.empty()) {
        Release(*transfer);
        transfer->Retried = true;
        transfer->ReasonPhrase.clear();
        transfer->ErrorBuffer[0] = '\0';
        Begin(transfer);
        return;
    }

    std::exception_ptr error;
    // The order matters: a cancellation arrives with CURLE_OK and perhaps half a body, and a
    // refused chunk arrives as a libcurl write error, so both flags are looked at before the code.
    // The status counts only once the transfer itself succeeded; a 304 is a failure here too.
    if (transfer->Canceled) {
        error = MakeCanceledError(transfer->Authority);
    } else if (transfer->BodyTooLarge) {
        error = std::make_exception_ptr(HttpRequestException(
            "The response from " + transfer->Authority + " is larger than the client's limit of " +
            std::to_string(transfer->MaximumBody) + " bytes."));
    } else if (code != CURLE_OK) {
        error = MakeTransportError(*transfer, code);
    } else if (status < 200 || status > 299) {
        error = MakeStatusError(*transfer, status);
    }
    // Everything the transfer thread owns is freed or moved out before Deliver, because from then
    // on the UI thread may be using the transfer.
    Release(*transfer);
    std::string body = error ? std::string() : std::move(transfer->Body);
    transfer->Body = std::string();
    Deliver(std::move(transfer), std::move(body), error);
}

// The transfer thread's loop: take the commands, carry them out, let libcurl work, collect what
// finished, then sleep until something happens.
void TransferEngine::State::Run() {
    for (;;) {
        std::vector<std::pair<Command, std::shared_ptr<Transfer>>> commands;
        {
            std::lock_guard lock(Mutex);
            if (Stopping) {
                break;
            }
            // Swapping empties the queue in one step, so the lock is not held while transfers
            // begin or finish and callers of Start and Cancel hardly wait.
            commands.swap(Commands);
        }
        for (auto& [command, transfer] : commands) {
            if (command == Command::Start) {
                // A transfer that has already finished has no handle any more, so a late Cancel
                // does nothing; its queued completion then looks at ClientReleased instead.
                Begin(transfer);
            } else if (transfer->Easy != nullptr && Running.contains(transfer->Easy)) {
                transfer->Canceled = true;
                Finish(transfer->Easy, CURLE_OK);
            }
        }

        int running = 0;
        curl_multi_perform(Multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(Multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                // Finish removes the handle, which invalidates the message, so both values are
                // read as arguments first and the message must not be used afterwards.
                Finish(message->easy_handle, message->data.result);
            }
        }
        // Sleeps for at most a second; socket activity, a libcurl timer or curl_multi_wakeup ends
        // it sooner. A wakeup sent before the poll begins makes it return at once, so a command
        // queued after the swap above is not held up.
        curl_multi_poll(Multi, nullptr, 0, 1000, nullptr);
    }
    // The handles must be off the multi handle before the destructor cleans that up.
    for (auto& [easy, transfer] : Running) {
        Release(*transfer);
    }
    Running.clear();
}

TransferEngine::TransferEngine() : _state(std::make_unique<State>()) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    _state->Multi = curl_multi_init();
    // Beyond this many connections to one host, transfers wait for a free one instead of opening
    // more: a grid of posters asks for dozens at once, and each new connection costs a TLS
    // handshake here and holds a worker of the server while it idles there. Over HTTP/2 they
    // share a connection anyway.
    curl_multi_setopt(_state->Multi, CURLMOPT_MAX_HOST_CONNECTIONS, MaximumConnectionsPerHost);
    // Started last, when Multi is ready. The raw pointer stays valid because the destructor joins
    // the thread before the state goes.
    _state->Thread = std::thread([state = _state.get()] { state->Run(); });
}

// Sets the flag under the lock, wakes the thread from its poll and waits for it. Only after the
// join may Multi be cleaned up, since the thread uses it to the end.
TransferEngine::~TransferEngine() {
    {
        std::lock_guard lock(_state->Mutex);
        _state->Stopping = true;
    }
    curl_multi_wakeup(_state->Multi);
    _state->Thread.join();
    curl_multi_cleanup(_state->Multi);
}

TransferEngine& TransferEngine::Instance() {
    // Made on first use, which the language makes safe when several threads come at once.
    static TransferEngine engine;
    return engine;
}

void TransferEngine::Start(std::shared_ptr<Transfer> transfer) {
    {
        std::lock_guard lock(_state->Mutex);
        _state->Commands.emplace_back(State::Command::Start, std::move(transfer));
    }
    curl_multi_wakeup(_state->Multi);
}

// Goes through the same queue as Start, so it cannot overtake the Start of its own transfer.
void TransferEngine::Cancel(std::shared_ptr<Transfer> transfer) {
    {
        std::lock_guard lock(_state->Mutex);
        _state->Commands.emplace_back(State::Command::Cancel, std::move(transfer));
    }
    curl_multi_wakeup(_state->Multi);
}

// Serves both ways a cancellation is noticed: by Finish on the transfer thread, and by the posted
// completion on the UI thread.
std::exception_ptr MakeCanceledError(const std::string& authority) {
    return std::make_exception_ptr(
        HttpRequestException("The request was canceled: its HttpClient was released (" + authority + ")."));
}

const char* StandardReasonPhrase(long statusCode) {
    switch (statusCode) {
    case 100:
        return "Continue";
    case 101:
        return "Switching Protocols";
    case 103:
        return "Early Hints";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 203:
        return "Non-Authoritative Information";
    case 204:
        return "No Content";
    case 205:
        return "Reset Content";
    case 206:
        return "Partial Content";
    case 300:
        return "Multiple Choices";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 305:
        return "Use Proxy";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 402:
        return "Payment Required";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 406:
        return "Not Acceptable";
    case 407:
        return "Proxy Authentication Required";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 410:
        return "Gone";
    case 411:
        return "Length Required";
    case 412:
        return "Precondition Failed";
    case 413:
        return "Content Too Large";
    case 414:
        return "URI Too Long";
    case 415:
        return "Unsupported Media Type";
    case 416:
        return "Range Not Satisfiable";
    case 417:
        return "Expectation Failed";
    case 421:
        return "Misdirected Request";
    case 422:
        return "Unprocessable Content";
    case 425:
        return "Too Early";
    case 426:
        return "Upgrade Required";
    case 428:
        return "Precondition Required";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 451:
        return "Unavailable For Legal Reasons";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    case 505:
        return "HTTP Version Not Supported";
    case 506:
        return "Variant Also Negotiates";
    case 507:
        return "Insufficient Storage";
    case 508:
        return "Loop Detected";
    case 510:
        return "Not Extended";
    case 511:
        return "Network Authentication Required";
    default:
        // Empty rather than null, because MakeStatusError builds a std::string from it.
        return "";
    }
}

} // namespace platform::http::detail
