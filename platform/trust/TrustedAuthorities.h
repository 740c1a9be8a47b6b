#pragma once
// The one call by which a program trusts an extra certificate authority: the HTTP client (libcurl, for
// the web API and pictures) and the media streams (GStreamer, through GLib's TLS database) each keep their
// own trust, and both must take the same authority.

#include <string>

namespace platform::trust {

// Trusts one more certificate authority (PEM text) besides the system's, for every HTTP client handler
// and every media stream made afterwards, process-wide. Certificates are always verified, host name
// included; this only widens whom they may come from. Call it from the UI thread before the first request.
// Throws std::invalid_argument when the text holds no certificate; then neither trust has changed.
void AddTrustedAuthority(const std::string& pem);

} // namespace platform::trust
