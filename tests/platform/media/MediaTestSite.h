#pragma once
// A small film site on loopback for the player tests: a 20-second test film (made with ffmpeg), a text
// page that is no video, served over HTTPS with byte ranges by two servers. One server's certificate is
// signed by the test authority that the tests trust, the other's by an authority nobody trusts. The
// trusted server also answers redirects and a stream that trickles; a plain HTTP server serves the film
// too and counts its requests.

#include <QUrl>

#include <memory>
#include <string>

namespace Pellumar::Tests {

class MediaTestSite {
public:
    // Made on first use and kept for the whole test process.
    static MediaTestSite& Get();

    ~MediaTestSite();
    MediaTestSite(const MediaTestSite&) = delete;
    MediaTestSite& operator=(const MediaTestSite&) = delete;

    // The authority that signs the trusted server's certificate, as PEM.
    const std::string& AuthorityPem() const;

    // Makes the media streams of this process trust that authority; once, however often it is called.
    static void TrustItsAuthority();

    // Paths served: "/film.mp4" (H.264/AAC, 20 s, 320x240) and "/notes.txt" (plain text). The trusted
    // server also answers "/trickle.mp4" (the film, a byte every 100 ms) and 302 redirects to the film:
    // "/elsewhere.mp4" (at https://localhost, another host name for the same server), "/relative.mp4"
    // (a relative Location), "/plain.mp4" (on the plain HTTP server), "/untrusted.mp4" (on the untrusted
    // server) and "/other-scheme.mp4" (an ftp:// address).
    QUrl TrustedUrl(const std::string& path) const;
    QUrl UntrustedUrl(const std::string& path) const;

    // Requests that reached the plain HTTP server so far.
    int PlainHttpRequests() const;

    static constexpr int FilmSeconds = 20;

private:
    MediaTestSite();
    struct State;
    std::unique_ptr<State> _state;
};

} // namespace Pellumar::Tests
