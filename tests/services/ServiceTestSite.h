#pragma once
// The loopback server standing in for the site at Config::ApiBaseUrl, for the service's tests.

#include <string>

#include "tests/support/HttpsTestServer.h"

namespace Pellumar::Tests {

class ServiceTestSite {
public:
    ServiceTestSite();

    // The path of the base address followed by the relative path: "/api/index.php".
    static std::string PathOf(const std::string& relative);

    // Sends connections for the site's host to a loopback port where nothing listens.
    static void RouteToClosedPort();

    HttpsTestServer Server;
};

} // namespace Pellumar::Tests
