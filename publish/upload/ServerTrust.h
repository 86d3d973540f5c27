// Fingerprints of servers' TLS certificates and SSH host keys, in the form "SHA256:" followed by
// the unpadded base64 of a SHA-256 digest: of the certificate's public key for TLS, of the host
// key for SSH (the form SSH clients show).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

std::string FingerprintOf(const unsigned char* data, std::size_t size);

// The fingerprint of the public key of the PEM certificate `pem`.
std::optional<std::string> CertificateKeyFingerprint(const std::string& pem);

// libcurl's pinned public key ("sha256//" and padded base64) for a fingerprint, or nothing when
// it is not of the form above.
std::optional<std::string> PinnedKeyOf(const std::string& fingerprint);
