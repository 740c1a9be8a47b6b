#include "platform/media/TrustedAuthorities.h"

#include <gio/gio.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace platform::media {
namespace {

// Where Debian-like and Fedora-like systems keep the bundle that GLib's TLS backend trusts by default.
constexpr std::array<const char*, 2> SystemBundles{"/etc/ssl/certs/ca-certificates.crt",
                                                   "/etc/pki/tls/certs/ca-bundle.crt"};

std::mutex AuthoritiesMutex;
std::string ExtraAuthorities;   // every PEM added so far, each ending in a newline
std::shared_future<void> Built; // the last database being built off the caller's thread

std::string ReadSystemBundle() {
    for (const char* path : SystemBundles) {
        std::ifstream file(path, std::ios::binary);
        if (file) {
            std::ostringstream text;
            text << file.rdbuf();
            return text.str();
        }
    }
    return {};
}

std::string ErrorText(GError* error) {
    std::string text = error != nullptr && error->message != nullptr ? error->message : "unknown error";
    g_clear_error(&error);
    return text;
}

void CheckHoldsCertificate(const std::string& pem) {
    GError* error = nullptr;
    GTlsCertificate* certificate =
        g_tls_certificate_new_from_pem(pem.data(), static_cast<gssize>(pem.size()), &error);
    if (certificate == nullptr) {
        throw std::invalid_argument("Not a PEM certificate authority: " + ErrorText(error));
    }
    g_object_unref(certificate);
}

// GnuTLS reads a file database's anchors only when a connection first verifies against it, so the
// anonymous in-memory file stays open for the life of the process (one per added authority, and a
// database already handed to a stream keeps its own). Nothing is left on disk.
GTlsDatabase* MakeDatabase(const std::string& anchors) {
    const int fd = memfd_create("pellumar-media-authorities", MFD_CLOEXEC);
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category(), "Cannot hold the media authorities");
    }
    std::string_view rest = anchors;
    while (!rest.empty()) {
        const ssize_t written = write(fd, rest.data(), rest.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int saved = errno;
            close(fd);
            throw std::system_error(saved, std::generic_category(), "Cannot hold the media authorities");
        }
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    GError* error = nullptr;
    GTlsDatabase* database = g_tls_file_database_new(path.c_str(), &error);
    if (database == nullptr) {
        close(fd);
        throw std::runtime_error("Cannot build the media TLS database: " + ErrorText(error));
    }
    return database;
}

} // namespace

void AddTrustedAuthority(std::string pem) {
    CheckHoldsCertificate(pem);
    if (pem.back() != '\n') {
        pem.push_back('\n');
    }

    const std::lock_guard lock(AuthoritiesMutex);
    ExtraAuthorities += pem;
    // Parsing the system bundle takes GnuTLS some milliseconds, so the database is built on a thread of
    // its own; every stream waits for it (AwaitTrustedAuthorities) before it opens. Each build holds all
    // authorities added so far and waits for the one before, so the last one added wins.
    std::shared_future<void> before = Built;
    Built = std::async(std::launch::async, [before, extra = ExtraAuthorities] {
                if (before.valid()) {
                    before.wait();
                }
                std::string anchors = ReadSystemBundle();
                if (!anchors.empty() && anchors.back() != '\n') {
                    anchors.push_back('\n');
                }
                anchors += extra;
                GTlsDatabase* database = MakeDatabase(anchors);
                g_tls_backend_set_default_database(g_tls_backend_get_default(), database);
                g_object_unref(database);
            }).share();
}

void AwaitTrustedAuthorities() {
    std::shared_future<void> built;
    {
        const std::lock_guard lock(AuthoritiesMutex);
        built = Built;
    }
    if (built.valid()) {
        built.get(); // rethrows a failed build
    }
}

} // namespace platform::media
