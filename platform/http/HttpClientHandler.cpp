/*
 * Keeps the process-wide defaults that a new handler starts from: extra trusted authorities and
 * connect routes. Each change rebuilds a complete Settings object under one mutex and swaps it in,
 * and a handler's constructor copies the current pointer. A change therefore reaches only handlers
 * made after it, while earlier ones keep the snapshot they have.
 */
#include "platform/http/HttpClientHandler.h"

#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "platform/http/Transfer.h"

namespace platform::http {
namespace {

// libcurl's own bundle of the system's authorities. An extra authority replaces the bundle libcurl
// would read, so the bundle goes in front of it; read once, it does not change while we run.
const std::string& SystemAuthorityBundle() {
    static const std::string bundle = [] {
        std::string path = "/etc/ssl/certs/ca-certificates.crt";
        if (CURL* easy = curl_easy_init()) {
            char* built = nullptr;
            if (curl_easy_getinfo(easy, CURLINFO_CAINFO, &built) == CURLE_OK && built != nullptr) {
                // Copied before the handle is cleaned up, as the text belongs to libcurl.
                path = built;
            }
            curl_easy_cleanup(easy);
        }
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        // A file that cannot be read leaves the text empty, and the bundle then holds just the
        // added authorities.
        text << file.rdbuf();
        std::string result = text.str();
        if (!result.empty() && result.back() != '\n') {
            result += '\n';
        }
        return result;
    }();
    return bundle;
}

struct Defaults {
    std::mutex Mutex;
    std::vector<std::string> Authorities;
    std::vector<HttpClientHandler::ConnectRoute> Routes;
    std::shared_ptr<const HttpClientHandler::Settings> Current =
        std::make_shared<HttpClientHandler::Settings>();

    // Called with the mutex held, after every change, so that handlers only copy a pointer.
    void Rebuild() {
        // Always a new object: handlers may still share the previous one, which must not change
        // under them.
        auto settings = std::make_shared<HttpClientHandler::Settings>();
        if (!Authorities.empty()) {
            // A copy, because the cached system text must stay as read. The first call reads the
            // file while the mutex is held, so handlers being constructed meanwhile wait for it.
            std::string bundle = SystemAuthorityBundle();
            for (const std::string& pem : Authorities) {
                bundle += pem;
                // Each PEM block must begin on a line of its own. AddTrustedAuthority admits no
                // empty text, so back() has a character to look at.
                if (bundle.back() != '\n') {
                    bundle += '\n';
                }
            }
            settings->AuthorityBundle = std::make_shared<const std::string>(std::move(bundle));
            settings->Authorities = std::make_shared<detail::AuthorityStore>(settings->AuthorityBundle);
        }
        for (const HttpClientHandler::ConnectRoute& route : Routes) {
            settings->ConnectTo.push_back(route.host + ":" + std::to_string(route.port) + ":" +
                                          route.address + ":" + std::to_string(route.addressPort));
        }
        Current = std::move(settings);
    }
};

Defaults& GetDefaults() {
    static Defaults defaults;
    return defaults;
}

bool HasForbiddenRouteText(const std::string& text) {
    // A colon would shift the fields of libcurl's "host:port:address:port" entry.
    for (unsigned char c : text) {
        // Refuses control characters, spaces and colons. With a signed char, bytes from 0x80 up
        // would be negative and be refused too.
        if (c <= 0x20 || c == 0x7f || c == ':') {
            return true;
        }
    }
    return text.empty();
}

} // namespace

HttpClientHandler::HttpClientHandler() {
    Defaults& defaults = GetDefaults();
    std::lock_guard lock(defaults.Mutex);
    _settings = defaults.Current;
}

void HttpClientHandler::AddTrustedAuthority(std::string pemCertificate) {
    // Looks for the marker only; the certificate itself is not parsed here.
    if (pemCertificate.find("-----BEGIN CERTIFICATE-----") == std::string::npos) {
        throw std::invalid_argument("The trusted authority is not a PEM certificate.");
    }
    Defaults& defaults = GetDefaults();
    std::lock_guard lock(defaults.Mutex);
    defaults.Authorities.push_back(std::move(pemCertificate));
    defaults.Rebuild();
}

void HttpClientHandler::SetTestConnectRoutes(std::vector<ConnectRoute> routes) {
    // The whole list is checked before the defaults are touched, so one bad route leaves the
    // former routes in force. An IPv6 address such as "::1" is refused for its colons.
    for (const ConnectRoute& route : routes) {
        bool numericAddress = route.address.find(':') == std::string::npos;
        if (HasForbiddenRouteText(route.host) || !numericAddress || HasForbiddenRouteText(route.address)) {
            throw std::invalid_argument(
                "A connect route's host and address must be names or IPv4 addresses.");
        }
    }
    Defaults& defaults = GetDefaults();
    std::lock_guard lock(defaults.Mutex);
    // Replaces the former routes, unlike AddTrustedAuthority, which appends; an empty list removes
    // them.
    defaults.Routes = std::move(routes);
    defaults.Rebuild();
}

void HttpClientHandler::ClearTestDefaults() {
    Defaults& defaults = GetDefaults();
    std::lock_guard lock(defaults.Mutex);
    defaults.Authorities.clear();
    defaults.Routes.clear();
    defaults.Rebuild();
}

} // namespace platform::http
