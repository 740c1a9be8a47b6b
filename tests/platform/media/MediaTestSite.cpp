/*
 * Builds the site by running openssl and ffmpeg in a temporary folder, reading the results into
 * memory and serving them with cpp-httplib, each server listening on its own thread. The route
 * handlers keep references to the film and text held in State, so these are filled before the
 * servers are made and must outlive them. Ports are known only once a server is bound, so the
 * redirects are added after all three servers exist and before the two HTTPS loops start. A step
 * that fails throws std::runtime_error out of the constructor.
 */
#include "tests/platform/media/MediaTestSite.h"

#include "platform/media/TrustedAuthorities.h"

#include <httplib.h>

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace Pellumar::Tests {
namespace {

// Runs a program to its end and throws with its command line and output if it fails. Arguments go
// as a list without a shell, so paths with spaces need no quoting.
void Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    // Puts the error stream into what readAll returns, so the exception text carries the program's
    // own message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A program that cannot be started also makes waitForFinished return false, as does one still
    // running after 120,000 ms, two minutes. The exit code means something only after a normal
    // exit, so it is tested last.
    if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        throw std::runtime_error((program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) +
                                  QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll()))
                                     .toStdString());
    }
}

std::string ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString());
    }
    // The conversion keeps the length, so NUL bytes in the film survive.
    return file.readAll().toStdString();
}

// The file is closed when the function returns, so a program run next reads the whole text. A
// short write counts as a failure.
void WriteAll(const QString& path, const QByteArray& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

// An authority and a leaf for 127.0.0.1 signed by it, as files named after the prefix.
void MakeCertificates(const QString& dir, const QString& prefix) {
    // With the prefix "trusted" the files are trusted-ca.key and .pem, and trusted-leaf.key, .csr,
    // .ext and .pem. Server rebuilds the leaf names from the same prefix, so the two must change
    // together.
    const QString ca = dir + QLatin1Char('/') + prefix + QStringLiteral("-ca");
    const QString leaf = dir + QLatin1Char('/') + prefix + QStringLiteral("-leaf");
    const QString ext = dir + QLatin1Char('/') + prefix + QStringLiteral("-leaf.ext");
    // The -nodes option leaves the keys unencrypted; otherwise openssl would ask for a passphrase,
    // with nobody there to answer.
    const QStringList ecKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // With -x509 the request becomes a self-signed certificate at once. CA:TRUE and keyCertSign
    // are what let it sign the leaf.
    Run(QStringLiteral("openssl"),
        QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey +
            QStringList{QStringLiteral("-keyout"), ca + QStringLiteral(".key"), QStringLiteral("-out"),
                        ca + QStringLiteral(".pem"), QStringLiteral("-days"), QStringLiteral("2"),
                        QStringLiteral("-subj"), QStringLiteral("/CN=Media test authority ") + prefix,
                        QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                        QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
    // Makes only a key and a signing request; the authority signs it below.
    Run(QStringLiteral("openssl"), QStringList{QStringLiteral("req")} + ecKey +
                                       QStringList{QStringLiteral("-keyout"), leaf + QStringLiteral(".key"),
                                                   QStringLiteral("-out"), leaf + QStringLiteral(".csr"),
                                                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")});
    // TLS clients match the host against subjectAltName. The localhost entry is needed too,
    // because "/elsewhere.mp4" leads to the same server under that name.
    WriteAll(ext, "subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                  "basicConstraints=critical,CA:FALSE\n"
                  "keyUsage=critical,digitalSignature\n"
                  "extendedKeyUsage=serverAuth\n");
    // The extensions come from the file because x509 -req does not take them from the request by
    // default.
    Run(QStringLiteral("openssl"),
        QStringList{QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                    leaf + QStringLiteral(".csr"), QStringLiteral("-CA"), ca + QStringLiteral(".pem"),
                    QStringLiteral("-CAkey"), ca + QStringLiteral(".key"), QStringLiteral("-CAcreateserial"),
                    QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), ext,
                    QStringLiteral("-out"), leaf + QStringLiteral(".pem")});
}

// Plain HTTP on loopback, serving the film too: what a redirect away from TLS would lead to.
struct PlainServer {
    httplib::Server Http;
    std::thread Thread;
    int Port = 0;
    // Counts GETs of the film alone; a player that fetches it in several ranges adds one for each.
    // Atomic because server threads write it while tests read it.
    std::atomic<int> Requests = 0;

    // The handler refers to the caller's film without copying it, so the string must outlive this
    // server.
    explicit PlainServer(const std::string& film) {
        Http.Get("/film.mp4", [this, &film](const httplib::Request&, httplib::Response& res) {
            ++Requests;
            res.set_header("Accept-Ranges", "bytes");
            res.set_content(film, "video/mp4");
        });
        // Binding comes before the thread so that Port is final when the constructor returns.
        Port = Http.bind_to_any_port("127.0.0.1");
        if (Port <= 0) {
            throw std::runtime_error("the test HTTP server cannot listen");
        }
        Thread = std::thread([this] { Http.listen_after_bind(); });
    }

    ~PlainServer() {
        // The thread leaves its loop only once the server is stopped; joining first would wait for
        // ever.
        Http.stop();
        Thread.join();
    }

    PlainServer(const PlainServer&) = delete;
    PlainServer& operator=(const PlainServer&) = delete;
};

// An HTTPS server set up in two steps: the constructor binds the port and adds the common routes,
// then Start runs the loop. Redirects that need other servers' ports go in between.
struct Server {
    std::unique_ptr<httplib::SSLServer> Http;
    std::thread Thread;
    int Port = 0;
    // Read by the trickle on server threads, set by the destructor.
    std::atomic<bool> Stopping = false;

    // The prefix picks the certificate, the one thing in which two servers given the same content
    // differ. Film and notes are held by reference and must outlive the server.
    Server(const QString& dir, const QString& prefix, const std::string& film, const std::string& notes) {
        const QString leaf = dir + QLatin1Char('/') + prefix + QStringLiteral("-leaf");
        Http =
            std::make_unique<httplib::SSLServer>((leaf + QStringLiteral(".pem")).toLocal8Bit().constData(),
                                                 (leaf + QStringLiteral(".key")).toLocal8Bit().constData());
        // A missing or unreadable certificate or key does not throw in SSLServer; it shows only
        // here.
        if (!Http->is_valid()) {
            throw std::runtime_error("the test HTTPS server cannot load its certificate");
        }
        // cpp-httplib answers Range requests on content it holds with 206 by itself.
        Http->Get("/film.mp4", [&film](const httplib::Request&, httplib::Response& res) {
            res.set_header("Accept-Ranges", "bytes");
            res.set_content(film, "video/mp4");
        });
        Http->Get("/notes.txt", [&notes](const httplib::Request&, httplib::Response& res) {
            res.set_content(notes, "text/plain");
        });
        // The film, one byte every tenth of a second: the stream never stops, nor does it ever load.
        Http->Get("/trickle.mp4", [this, &film](const httplib::Request&, httplib::Response& res) {
            // The provider is called again and again with the offset reached so far, until it
            // calls done or returns false. At ten bytes a second, a film of 1,000,000 bytes would
            // take 100,000 seconds, more than a day.
            res.set_chunked_content_provider(
                "video/mp4", [this, &film](size_t offset, httplib::DataSink& sink) {
                    if (Stopping || offset >= film.size()) {
                        sink.done();
                        return true;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the pace of the trickle
                    // Returns false once the client has gone, which ends the response.
                    return sink.write(film.data() + offset, 1);
                });
        });
        Port = Http->bind_to_any_port("127.0.0.1");
        if (Port <= 0) {
            throw std::runtime_error("the test HTTPS server cannot listen");
        }
    }

    // The socket already listens once bound, so clients may connect before the loop runs; routes are
    // all added before.
    void Start() {
        Thread = std::thread([this] { Http->listen_after_bind(); });
    }

    // Answers GET of the path with a redirect to the location.
    void Redirect(const std::string& path, const std::string& location) {
        // The location is captured by value, since callers pass temporary strings that are gone
        // before a request comes.
        Http->Get(path, [location](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", location);
        });
    }

    ~Server() {
        // Set before stopping, so that a trickle in progress ends at its next call, about 100 ms
        // later. Otherwise the join would wait for as long as a client kept reading.
        Stopping = true;
        Http->stop();
        // There is no thread to join if the site's constructor threw before Start.
        if (Thread.joinable()) {
            Thread.join();
        }
    }

    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
};

// The path follows the port directly, so it must begin with a slash.
QUrl UrlOf(int port, const std::string& path) {
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(QString::fromStdString(path)));
}

} // namespace

// Members are destroyed in reverse order: the servers stop first, then the texts their handlers
// refer to go, and the folder is removed last. Keep the servers below Film and Notes.
struct MediaTestSite::State {
    QTemporaryDir Dir;
    std::string Authority;
    std::string Film;
    std::string Notes;
    std::unique_ptr<Server> Trusted;
    std::unique_ptr<Server> Untrusted;
    std::unique_ptr<PlainServer> Plain;
};

MediaTestSite& MediaTestSite::Get() {
    // Initialisation is thread-safe. If the constructor throws, the site counts as not made and
    // the next call tries again from the start.
    static MediaTestSite site;
    return site;
}

MediaTestSite::MediaTestSite() : _state(std::make_unique<State>()) {
    if (!_state->Dir.isValid()) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    const QString dir = _state->Dir.path();
    // Two separate authorities, so trusting the first does not make the second server's
    // certificate valid.
    MakeCertificates(dir, QStringLiteral("trusted"));
    MakeCertificates(dir, QStringLiteral("untrusted"));
    _state->Authority = ReadAll(dir + QStringLiteral("/trusted-ca.pem"));

    // Faststart puts the index first so that playback can start before the whole file has arrived; a
    // key frame every second keeps seeks cheap.
    const QString film = dir + QStringLiteral("/film.mp4");
    const QString seconds = QString::number(FilmSeconds);
    // At 25 frames a second, 20 seconds make 500 frames, and -g 25 allows at most 25 frames from
    // one key frame to the next. The test source yields RGB, so yuv420p is asked for: H.264 in
    // other pixel formats is refused by many decoders.
    Run(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"),
                                   QStringLiteral("-loglevel"),
                                   QStringLiteral("error"),
                                   QStringLiteral("-y"),
                                   QStringLiteral("-f"),
                                   QStringLiteral("lavfi"),
                                   QStringLiteral("-i"),
                                   QStringLiteral("testsrc=duration=%1:size=320x240:rate=25").arg(seconds),
                                   QStringLiteral("-f"),
                                   QStringLiteral("lavfi"),
                                   QStringLiteral("-i"),
                                   QStringLiteral("sine=frequency=440:duration=%1").arg(seconds),
                                   QStringLiteral("-c:v"),
                                   QStringLiteral("libx264"),
                                   QStringLiteral("-preset"),
                                   QStringLiteral("ultrafast"),
                                   QStringLiteral("-g"),
                                   QStringLiteral("25"),
                                   QStringLiteral("-pix_fmt"),
                                   QStringLiteral("yuv420p"),
                                   QStringLiteral("-c:a"),
                                   QStringLiteral("aac"),
                                   QStringLiteral("-b:a"),
                                   QStringLiteral("64k"),
                                   QStringLiteral("-shortest"),
                                   QStringLiteral("-movflags"),
                                   QStringLiteral("+faststart"),
                                   film});
    _state->Film = ReadAll(film);
    // 200 lines of 50 bytes each, 10,000 bytes in all.
    for (int line = 0; line < 200; ++line) {
        _state->Notes += "This page is plain text and holds no film at all.\n";
    }

    _state->Trusted = std::make_unique<Server>(dir, QStringLiteral("trusted"), _state->Film, _state->Notes);
    _state->Untrusted =
        std::make_unique<Server>(dir, QStringLiteral("untrusted"), _state->Film, _state->Notes);
    // This one listens as soon as it is made, which is fine because the film is complete and it
    // gets no further routes.
    _state->Plain = std::make_unique<PlainServer>(_state->Film);

    const std::string trusted = std::to_string(_state->Trusted->Port);
    _state->Trusted->Redirect("/elsewhere.mp4", "https://localhost:" + trusted + "/film.mp4");
    _state->Trusted->Redirect("/relative.mp4", "/film.mp4");
    _state->Trusted->Redirect("/plain.mp4",
                              "http://127.0.0.1:" + std::to_string(_state->Plain->Port) + "/film.mp4");
    _state->Trusted->Redirect("/untrusted.mp4",
                              "https://127.0.0.1:" + std::to_string(_state->Untrusted->Port) + "/film.mp4");
    // The port only fills out the address; nothing there speaks FTP.
    _state->Trusted->Redirect("/other-scheme.mp4", "ftp://127.0.0.1:" + trusted + "/film.mp4");
    // Handlers are looked up by server threads without a lock, so add new redirects above this
    // call.
    _state->Trusted->Start();
    _state->Untrusted->Start();
}

int MediaTestSite::PlainHttpRequests() const {
    return _state->Plain->Requests;
}

// Defined here because unique_ptr can delete State only where the type is complete.
MediaTestSite::~MediaTestSite() = default;

const std::string& MediaTestSite::AuthorityPem() const {
    return _state->Authority;
}

void MediaTestSite::TrustItsAuthority() {
    // A static local runs its initialiser once, even with several threads calling. If it throws,
    // nothing is recorded and the next call repeats it. The first call also builds the site if
    // needed, so it can take a while.
    static const bool trusted = [] {
        platform::media::AddTrustedAuthority(Get().AuthorityPem());
        return true;
    }();
    (void)trusted;
}

QUrl MediaTestSite::TrustedUrl(const std::string& path) const {
    return UrlOf(_state->Trusted->Port, path);
}

QUrl MediaTestSite::UntrustedUrl(const std::string& path) const {
    return UrlOf(_state->Untrusted->Port, path);
}

} // namespace Pellumar::Tests
