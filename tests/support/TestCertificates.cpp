// Certificates for the loopback server, made in memory when a test process first needs them.
#include "tests/support/TestCertificatesInternal.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace Pellumar::Tests {
namespace {

// Turns a failed OpenSSL result into an exception that names the step. Thrown while one of the
// statics below is being initialised, it leaves that static unset, and the next call tries again.
void Check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string("Making the test certificates failed at ") + what);
    }
}

void AddExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Values such as "hash" and "keyid:always" are computed from the certificates given here, so
    // the subject's key must already be set and the issuer must already carry its own key
    // identifier.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    Check(extension != nullptr, "an extension");
    Check(X509_add_ext(certificate, extension, -1) == 1, "adding an extension");
    // X509_add_ext stores a copy, so this one still has to be freed.
    X509_EXTENSION_free(extension);
}

// issuer == nullptr makes a self-signed authority.
X509* MakeCertificate(EVP_PKEY* key, const char* commonName, long serial, X509* issuer, EVP_PKEY* issuerKey,
                      const char* subjectAltName) {
    X509* certificate = X509_new();
    Check(certificate != nullptr, "X509_new");
    // Versions are numbered from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    // Valid from an hour ago until 30 days ahead. The hour allows for a checker whose clock runs
    // slightly behind.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 30L * 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Pellumar tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                               -1, -1, 0);
    // An authority is its own issuer, so its subject name must be complete before it is copied as
    // the issuer name below.
    X509* signer = issuer != nullptr ? issuer : certificate;
    X509_set_issuer_name(certificate, X509_get_subject_name(signer));
    AddExtension(certificate, signer, NID_subject_key_identifier, "hash");
    if (issuer == nullptr) {
        // Marks the authority as allowed to sign certificates. The leaves get CA:FALSE, so nothing
        // signed with a leaf's key would pass as a valid chain.
        AddExtension(certificate, signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(certificate, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(certificate, signer, NID_authority_key_identifier, "keyid:always");
        AddExtension(certificate, signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(certificate, signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        AddExtension(certificate, signer, NID_ext_key_usage, "serverAuth");
        // Clients match the host against these names, so a leaf must list each name or address it
        // is to be reached by.
        AddExtension(certificate, signer, NID_subject_alt_name, subjectAltName);
    }
    // Signing comes last because the signature covers everything set above; a later change would
    // invalidate it. X509_sign returns the signature's size, hence the test for more than zero,
    // not for 1.
    Check(X509_sign(certificate, issuer != nullptr ? issuerKey : key, EVP_sha256()) > 0, "signing");
    return certificate;
}

std::string ToPem(X509* certificate) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, certificate);
    char* data = nullptr;
    long length = BIO_get_mem_data(bio, &data);
    // The data belongs to the BIO and has no terminating zero, so it is copied by length before
    // the BIO is freed.
    std::string pem(data, static_cast<size_t>(length));
    BIO_free(bio);
    return pem;
}

std::string ToPem(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    // Without a cipher the key is written unencrypted, so reading it back needs no password.
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    long length = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<size_t>(length));
    BIO_free(bio);
    return pem;
}

} // namespace

const CertificateObjects& GetCertificateObjects() {
    // Made once and kept for the whole process: every server of the run shares them.
    static const CertificateObjects objects = [] {
        CertificateObjects made;
        made.AuthorityKey = EVP_EC_gen("P-256");
        made.LocalhostKey = EVP_EC_gen("P-256");
        made.OtherHostKey = EVP_EC_gen("P-256");
        Check(made.AuthorityKey && made.LocalhostKey && made.OtherHostKey, "key generation");
        // The authority must exist before the leaves, which are signed with its key and take their
        // issuer name from it. The serials 1, 2 and 3 differ because one issuer must not use a
        // serial twice.
        made.Authority =
            MakeCertificate(made.AuthorityKey, "Pellumar test authority", 1, nullptr, nullptr, nullptr);
        made.Localhost = MakeCertificate(made.LocalhostKey, "localhost", 2, made.Authority, made.AuthorityKey,
                                         "DNS:localhost,IP:127.0.0.1");
        made.OtherHost = MakeCertificate(made.OtherHostKey, "other.invalid", 3, made.Authority,
                                         made.AuthorityKey, "DNS:other.invalid");
        return made;
    }();
    return objects;
}

const TestCertificates& GetTestCertificates() {
    static const TestCertificates certificates = [] {
        // Encodes the very objects the servers use, so a client given AuthorityPem can verify the
        // leaf any HttpsTestServer in this process presents.
        const CertificateObjects& objects = GetCertificateObjects();
        TestCertificates pems;
        pems.AuthorityPem = ToPem(objects.Authority);
        pems.LocalhostCertificatePem = ToPem(objects.Localhost);
        pems.LocalhostKeyPem = ToPem(objects.LocalhostKey);
        pems.OtherHostCertificatePem = ToPem(objects.OtherHost);
        pems.OtherHostKeyPem = ToPem(objects.OtherHostKey);
        return pems;
    }();
    return certificates;
}

} // namespace Pellumar::Tests
