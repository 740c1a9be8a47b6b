#pragma once
// Certificate authorities that media streams trust in addition to the system's own.

#include <string>

namespace platform::media {

// Adds an authority (PEM text) to the trust that every media stream opened afterwards uses, process-wide,
// next to the system's authorities; certificate checks stay on. GStreamer's HTTPS source verifies with
// GLib's default TLS database, so that database is replaced by one holding the system bundle plus every
// authority added so far. The database is built on a worker thread, off the caller's path; streams wait
// for it before they open (AwaitTrustedAuthorities). Throws std::invalid_argument when the text holds no
// certificate; a database that cannot be built fails AwaitTrustedAuthorities with std::runtime_error.
void AddTrustedAuthority(std::string pem);

// Returns once every authority added so far is in the trust that streams use. The player calls it before
// each stream opens; cheap once the database is built.
void AwaitTrustedAuthorities();

} // namespace platform::media
