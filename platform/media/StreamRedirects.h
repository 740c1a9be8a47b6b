#pragma once
// Keeps every media stream on TLS: GStreamer's HTTPS source follows a redirect only when it leads to
// another https:// address (whose certificate is then checked like any other); any other redirect is
// answered as the redirect itself, which the source reports as a failure.

namespace platform::media {

// Installs the guard once per process; call it after the first QMediaPlayer exists (GStreamer is set up
// by then) and before that player opens a stream. Thread-safe. Where the guard cannot be installed (an
// HTTP library it does not know), the source follows no redirect at all.
void GuardStreamRedirects();

} // namespace platform::media
