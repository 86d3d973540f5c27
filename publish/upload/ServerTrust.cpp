/*
 * Computes server fingerprints with OpenSSL and converts them to libcurl's pin form. FingerprintOf
 * hashes raw bytes with SHA-256 and gives unpadded base64 behind "SHA256:".
 * CertificateKeyFingerprint parses a PEM certificate and hashes the DER of its public key, and
 * PinnedKeyOf turns such a fingerprint back into the padded "sha256//" form that libcurl's public
 * key pinning takes.
 */
#include "publish/upload/ServerTrust.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <memory>

namespace {

constexpr const char* kPrefix = "SHA256:";

std::string Base64(const unsigned char* data, std::size_t size) {
    // EVP_EncodeBlock writes 4 characters per 3 bytes rounded up, plus a terminating NUL: for a
    // 32-byte digest that is 44 + 1, cut back to the 44 it reports.
    std::string out(4 * ((size + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, int(size));
    out.resize(n < 0 ? 0 : std::size_t(n));
    return out;
}

}  // namespace

std::string FingerprintOf(const unsigned char* data, std::size_t size) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(data, size, digest);
    std::string b64 = Base64(digest, sizeof digest);
    // A 32-byte digest encodes to 44 characters ending in one "=", which leaves 43.
    while (!b64.empty() && b64.back() == '=') {
        b64.pop_back();
    }
    return kPrefix + b64;
}

std::optional<std::string> CertificateKeyFingerprint(const std::string& pem) {
    // The BIO reads the PEM text in place; each handle is freed by its unique_ptr on every return
    // path.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), int(pem.size())),
                                                  &BIO_free);
    if (!bio) {
        return std::nullopt;
    }
    std::unique_ptr<X509, decltype(&X509_free)> cert(
        PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr), &X509_free);
    if (!cert) {
        return std::nullopt;
    }
    unsigned char* der = nullptr;
    // Given a null output pointer, i2d allocates the DER of the public key itself; it is hashed
    // and then freed with OPENSSL_free.
    const int size = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(cert.get()), &der);
    if (size <= 0) {
        return std::nullopt;
    }
    std::string fingerprint = FingerprintOf(der, std::size_t(size));
    OPENSSL_free(der);
    return fingerprint;
}

std::optional<std::string> PinnedKeyOf(const std::string& fingerprint) {
    // 7 is the length of "SHA256:", and 43 is the unpadded base64 length of a SHA-256 digest; any
    // other shape gives nothing.
    if (fingerprint.compare(0, 7, kPrefix) != 0 || fingerprint.size() != 7 + 43) {
        return std::nullopt;
    }
    // Puts back the single "=" padding, giving the 44-character base64 libcurl compares against.
    return "sha256//" + fingerprint.substr(7) + "=";
}
