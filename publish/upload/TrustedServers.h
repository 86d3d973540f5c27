// The servers whose certificate or host key the user chose to trust always: the file
// "TrustedServers.txt" in the settings folder, a line "HOST:PORT SHA256:..." each. Fingerprints
// are public; no secret is kept here.
#pragma once

#include <string>
#include <vector>

struct CUploadTarget;

class CTrustedServers {
public:
    static constexpr const char* kFileName = "TrustedServers.txt";

    explicit CTrustedServers(std::string file) : m_strFile(std::move(file)) {}

    std::vector<std::string> For(const CUploadTarget& target) const;
    // Adds the fingerprint for the target's server; false when the file cannot be written.
    bool Add(const CUploadTarget& target, const std::string& fingerprint) const;

private:
    std::string m_strFile;
};
