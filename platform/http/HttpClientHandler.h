#pragma once
// The connection settings of HTTP clients: which certificate authorities are trusted and, in
// tests, where a host's connections really go. A handler takes the process-wide defaults at the
// moment it is made; changing the defaults later leaves existing handlers alone.

#include <memory>
#include <string>
#include <vector>

namespace platform::http {

class HttpClientHandler {
public:
    HttpClientHandler();

    // Trusts one more certificate authority (PEM text) besides the system's, for handlers made
    // afterwards. Certificates are always verified, host name included; this only widens whom
    // they may come from. Throws std::invalid_argument when the text holds no PEM certificate.
    static void AddTrustedAuthority(std::string pemCertificate);

    // A connection to host:port is made to address:addressPort instead; the request itself (its
    // address, Host header and the name the certificate must carry) stays unchanged.
    struct ConnectRoute {
        std::string host;
        int port = 0;
        std::string address;
        int addressPort = 0;
    };
    // For tests only: replaces the routes that handlers made afterwards apply.
    static void SetTestConnectRoutes(std::vector<ConnectRoute> routes);

    // Drops the extra authorities and the test routes.
    static void ClearTestDefaults();

    struct Settings;
    // The settings this handler was made with; shared with its transfers, which may outlive it.
    const std::shared_ptr<const Settings>& GetSettings() const noexcept { return _settings; }

private:
    std::shared_ptr<const Settings> _settings;
};

} // namespace platform::http
