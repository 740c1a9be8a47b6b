#pragma once
// The OpenSSL objects behind GetTestCertificates, for the server's TLS context.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "tests/support/HttpsTestServer.h"

namespace Pellumar::Tests {

struct CertificateObjects {
    X509* Authority = nullptr;
    EVP_PKEY* AuthorityKey = nullptr;
    X509* Localhost = nullptr;
    EVP_PKEY* LocalhostKey = nullptr;
    X509* OtherHost = nullptr;
    EVP_PKEY* OtherHostKey = nullptr;
};
const CertificateObjects& GetCertificateObjects();

} // namespace Pellumar::Tests
