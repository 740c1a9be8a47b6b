#pragma once
// The failure of an HTTP request: a status outside 200-299, or a transfer that could not be
// completed (no connection, reset, truncated body, time-out, refused certificate, cancellation).

#include <stdexcept>
#include <string>

namespace platform::http {

class HttpRequestException : public std::runtime_error {
public:
    explicit HttpRequestException(const std::string& message, int statusCode = 0)
        : std::runtime_error(message), _statusCode(statusCode) {}

    // The answer's status code when the status failed the request; 0 for every other failure.
    int StatusCode() const noexcept { return _statusCode; }

private:
    int _statusCode;
};

} // namespace platform::http
