#include "platform/http/AuthorityStore.h"

#include <cstring>
#include <limits>

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace platform::http::detail {
namespace {

// The store is handed to the TLS contexts that libcurl makes with its own OpenSSL; another TLS
// library has no use for it.
bool LibcurlUsesOpenSsl() {
    static const bool openSsl = [] {
        const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
        return info != nullptr && info->ssl_version != nullptr &&
               std::strncmp(info->ssl_version, "OpenSSL/", 8) == 0;
    }();
    return openSsl;
}

X509_STORE* ReadStore(const std::string& pem) {
    if (pem.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return nullptr;
    }
    BIO* input = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (input == nullptr) {
        return nullptr;
    }
    STACK_OF(X509_INFO)* entries = PEM_X509_INFO_read_bio(input, nullptr, nullptr, nullptr);
    BIO_free(input);
    if (entries == nullptr) {
        return nullptr;
    }
    X509_STORE* store = X509_STORE_new();
    int added = 0;
    for (int i = 0; store != nullptr && i < sk_X509_INFO_num(entries); ++i) {
        X509_INFO* entry = sk_X509_INFO_value(entries, i);
        if (entry->x509 != nullptr && X509_STORE_add_cert(store, entry->x509) == 1) {
            ++added;
        }
    }
    sk_X509_INFO_pop_free(entries, X509_INFO_free);
    if (store != nullptr && added == 0) {
        X509_STORE_free(store);
        store = nullptr;
    }
    return store;
}

} // namespace

AuthorityStore::AuthorityStore(std::shared_ptr<const std::string> pemBundle)
    : _pemBundle(std::move(pemBundle)) {}

AuthorityStore::~AuthorityStore() {
    X509_STORE_free(_store);
}

X509_STORE* AuthorityStore::Store() {
    std::call_once(_built, [this] { _store = ReadStore(*_pemBundle); });
    return _store;
}

CURLcode AuthorityStore::OnTlsContext(CURL*, void* tlsContext, void* self) {
    X509_STORE* store = static_cast<AuthorityStore*>(self)->Store();
    if (store == nullptr) {
        return CURLE_SSL_CACERT_BADFILE; // trusting nothing fails the connection, as it must
    }
    // The context takes its own reference and replaces whatever store it had.
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(tlsContext), store);
    return CURLE_OK;
}

void AuthorityStore::Apply(CURL* easy) {
    if (LibcurlUsesOpenSsl() && curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &OnTlsContext) == CURLE_OK) {
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, this);
        // Nothing for libcurl to read itself: the store above is the whole trust.
        curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
        return;
    }
    curl_blob blob{};
    blob.data = const_cast<char*>(_pemBundle->data());
    blob.len = _pemBundle->size();
    blob.flags = CURL_BLOB_NOCOPY; // the transfer keeps the settings, and so this text, alive
    curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
}

} // namespace platform::http::detail
