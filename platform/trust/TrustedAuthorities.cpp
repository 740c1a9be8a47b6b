#include "platform/trust/TrustedAuthorities.h"

#include "platform/http/HttpClientHandler.h"
#include "platform/media/TrustedAuthorities.h"

namespace platform::trust {

void AddTrustedAuthority(const std::string& pem) {
    // The media side reads the certificates themselves, so it goes first: a text it refuses reaches
    // neither trust.
    media::AddTrustedAuthority(pem);
    http::HttpClientHandler::AddTrustedAuthority(pem);
}

} // namespace platform::trust
