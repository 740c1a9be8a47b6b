/*
 * Redirects connections meant for the host and port of Config::ApiBaseUrl to a loopback server, or
 * to a loopback port with no listener, so code under test can go on using its configured address.
 */
#include "tests/services/ServiceTestSite.h"

#include "platform/http/HttpClientHandler.h"
#include "platform/uri/Uri.h"
#include "services/Config.h"

namespace Pellumar::Tests {

ServiceTestSite::ServiceTestSite() {
    platform::uri::Uri base(Pellumar::Config::ApiBaseUrl);
    Server.RouteHere(base.Host(), base.Port());
}

std::string ServiceTestSite::PathOf(const std::string& relative) {
    return platform::uri::Uri(Pellumar::Config::ApiBaseUrl).Path() + relative;
}

void ServiceTestSite::RouteToClosedPort() {
    platform::uri::Uri base(Pellumar::Config::ApiBaseUrl);
    platform::http::HttpClientHandler::SetTestConnectRoutes(
        {{base.Host(), base.Port(), "127.0.0.1", ClosedLoopbackPort()}});
}

} // namespace Pellumar::Tests
