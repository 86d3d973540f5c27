/*
 * Keeps the user's lasting trust as text lines of "host:port fingerprint". For reads every line
 * and collects the fingerprints of the target's server, and Add reads the whole file and writes it
 * back atomically with one more line.
 */
#include "publish/upload/TrustedServers.h"

#include <fstream>
#include <sstream>

#include "platform/AtomicFile.h"
#include "publish/upload/UploadTarget.h"

namespace {

std::string ServerKey(const CUploadTarget& target) {
    // No brackets are added, so an IPv6 host reads like "::1:21"; the same host on another port is
    // trusted separately.
    return target.m_strHost + ":" + std::to_string(target.m_nPort);
}

}  // namespace

std::vector<std::string> CTrustedServers::For(const CUploadTarget& target) const {
    std::vector<std::string> found;
    // A missing file fails to open and yields an empty list.
    std::ifstream in(m_strFile);
    std::string line;
    const std::string key = ServerKey(target);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string server;
        std::string fingerprint;
        // Fields are whitespace-separated; lines with fewer than two fields are skipped, fields
        // past the second are ignored, and a server may have several fingerprints.
        if (fields >> server >> fingerprint && server == key) {
            found.push_back(fingerprint);
        }
    }
    return found;
}

bool CTrustedServers::Add(const CUploadTarget& target, const std::string& fingerprint) const {
    std::string text;
    // The read's result is not checked, so Add goes on with whatever text holds; a final newline
    // is ensured before appending.
    ReadSmallFile(m_strFile, text, 1 << 20);
    if (!text.empty() && text.back() != '\n') {
        text += '\n';
    }
    text += ServerKey(target) + " " + fingerprint + "\n";
    return WriteFileAtomically(m_strFile, text);
}
