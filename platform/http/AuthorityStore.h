#pragma once
// The trusted authorities of a handler's settings, parsed once and shared by every connection.
//
// Parsing a bundle of some 150 certificates takes tens of milliseconds; handing libcurl the PEM
// text would have it parse the text again for each new connection, one after another on the
// transfer thread. With an OpenSSL libcurl the certificates are read into one X509_STORE on the
// first connection and each connection's TLS context takes a reference to it; with another TLS
// library the text goes to libcurl as before. Either way each certificate is verified, host name
// included: this only decides where the trusted roots come from.
//
// Made on any thread, used on the transfer thread only; shared by the settings that hold it and,
// through OpenSSL's reference count, by the TLS contexts that use it.

#include <memory>
#include <mutex>
#include <string>

#include <curl/curl.h>

struct x509_store_st;

namespace platform::http::detail {

class AuthorityStore {
public:
    explicit AuthorityStore(std::shared_ptr<const std::string> pemBundle);
    ~AuthorityStore();

    AuthorityStore(const AuthorityStore&) = delete;
    AuthorityStore& operator=(const AuthorityStore&) = delete;

    // Makes the easy handle trust exactly these authorities. The store must outlive the handle.
    void Apply(CURL* easy);

private:
    static CURLcode OnTlsContext(CURL* easy, void* tlsContext, void* self);
    x509_store_st* Store();

    std::shared_ptr<const std::string> _pemBundle;
    std::once_flag _built;
    x509_store_st* _store = nullptr; // null when the bundle held no certificate
};

} // namespace platform::http::detail
