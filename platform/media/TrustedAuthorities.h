#pragma once
// Certificate authorities that media streams trust in addition to the system's own.

#include <string>

namespace platform::media {

// Adds an authority (PEM text) to the trust that every media stream opened afterwards uses, process-wide,
// next to the system's authorities; certificate checks stay on. GStreamer's HTTPS source verifies with
// GLib's default TLS database, so that database is replaced by one holding the system bundle plus every
// authority added so far. Call it before the first stream opens. Throws std::invalid_argument when the text
// holds no certificate and std::runtime_error when the TLS database cannot be built.
void AddTrustedAuthority(std::string pem);

} // namespace platform::media
