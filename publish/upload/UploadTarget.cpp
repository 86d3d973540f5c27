/*
 * Parses, prints and stores upload targets. ParseUploadUrl fills a CUploadTarget from an ftp, ftps
 * or sftp address; UploadDisplayUrl and UploadAccount print it for messages and the secret store;
 * UploadFileUrl and UploadRemotePath build the escaped libcurl address and the raw path for server
 * commands from the same trimmed folder. StoreUploadTarget and LoadUploadTarget map the target
 * onto the settings block, with load checking ranges.
 */
#include "publish/upload/UploadTarget.h"

#include <charconv>

#include "project/model/SettingsBlock.h"

namespace {

struct SScheme {
    const char* prefix;
    EUploadProtocol protocol;
};

constexpr SScheme kSchemes[] = {
    {"ftp://", EUploadProtocol::Ftp},
    {"ftps://", EUploadProtocol::Ftps},
    {"sftp://", EUploadProtocol::Sftp},
};

const char* SchemeOf(EUploadProtocol protocol) {
    // FTPS is explicit TLS: libcurl speaks plain FTP on the FTP port and asks for TLS.
    return protocol == EUploadProtocol::Sftp ? "sftp://" : "ftp://";
}

std::string HostPort(const CUploadTarget& target) {
    // Any colon marks an IPv6 literal, which needs brackets in an address: "::1" on port 21 gives
    // "[::1]:21".
    const bool ipv6 = target.m_strHost.find(':') != std::string::npos;
    std::string host = ipv6 ? "[" + target.m_strHost + "]" : target.m_strHost;
    return host + ":" + std::to_string(target.m_nPort);
}

// The folder without "/" at its ends, and whether it started with one.
std::string TrimmedFolder(const CUploadTarget& target, bool& absolute) {
    std::string folder = target.m_strFolder;
    // "/a/b/" gives "a/b" with absolute true; "///" gives "" with absolute true.
    absolute = !folder.empty() && folder.front() == '/';
    const std::size_t first = folder.find_first_not_of('/');
    const std::size_t last = folder.find_last_not_of('/');
    return first == std::string::npos ? "" : folder.substr(first, last - first + 1);
}

std::string Escaped(const std::string& name) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        // Unreserved characters and "/" stay as they are, so sub-folders remain path segments;
        // every other byte is percent-encoded, e.g. a space gives "%20" and the UTF-8 bytes of "é"
        // give "%C3%A9".
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~' ||
                           c == '/';
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace

std::int32_t DefaultUploadPort(EUploadProtocol protocol) {
    return protocol == EUploadProtocol::Sftp ? 22 : 21;
}

bool ParseUploadUrl(const std::string& url, CUploadTarget& target, std::string& why) {
    // The work is done on a copy, so target is untouched on failure, and fields the address cannot
    // carry (passive mode, file choice) are kept.
    CUploadTarget parsed = target;
    std::string rest;
    bool known = false;
    for (const SScheme& s : kSchemes) {
        const std::string prefix = s.prefix;
        if (url.compare(0, prefix.size(), prefix) == 0) {
            parsed.m_nProtocol = s.protocol;
            rest = url.substr(prefix.size());
            known = true;
            break;
        }
    }
    if (!known) {
        why = "the address must start with ftp://, ftps:// or sftp://";
        return false;
    }
    const std::size_t slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    parsed.m_strFolder = slash == std::string::npos ? "" : rest.substr(slash + 1);
    parsed.m_strUser.clear();
    const std::size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        parsed.m_strUser = authority.substr(0, at);
        authority = authority.substr(at + 1);
        if (parsed.m_strUser.find(':') != std::string::npos) {
            why = "the address must not hold the password; give it on standard input";
            return false;
        }
    }
    // The default port is set anew on each parse, so a port from the earlier target does not carry
    // over.
    parsed.m_nPort = DefaultUploadPort(parsed.m_nProtocol);
    std::string host = authority;
    std::string port;
    // For a bracketed host, "[::1]:2121" gives host "::1" and port "2121"; anything after "]" but
    // ":" is ignored.
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos) {
            why = "the server's address is not closed by ]";
            return false;
        }
        host = authority.substr(1, close - 1);
        if (close + 1 < authority.size() && authority[close + 1] == ':') {
            port = authority.substr(close + 2);
        }
    } else if (const std::size_t colon = authority.rfind(':'); colon != std::string::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.empty()) {
        why = "the address names no server";
        return false;
    }
    if (!port.empty()) {
        int value = 0;
        // The whole text must be a number in range: "21x", "0" and "65536" are all refused.
        const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (ec != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535) {
            why = "the port must be a number from 1 to 65535";
            return false;
        }
        parsed.m_nPort = value;
    }
    parsed.m_strHost = host;
    target = parsed;
    return true;
}

std::string UploadDisplayUrl(const CUploadTarget& target) {
    const char* scheme =
        target.m_nProtocol == EUploadProtocol::Ftps ? "ftps://" : SchemeOf(target.m_nProtocol);
    return scheme + HostPort(target) + "/" + target.m_strFolder;
}

std::string UploadAccount(const CUploadTarget& target) {
    const char* scheme =
        target.m_nProtocol == EUploadProtocol::Ftps ? "ftps://" : SchemeOf(target.m_nProtocol);
    return scheme + target.m_strUser + "@" + HostPort(target);
}

// An FTP path is relative to the login folder unless it starts with "/" (written "%2F" in the
// address); an SFTP path is absolute unless it starts with "~/", the account's home.
std::string UploadFileUrl(const CUploadTarget& target, const std::string& name) {
    bool absolute = false;
    const std::string folder = TrimmedFolder(target, absolute);
    std::string path = "/";
    if (target.m_nProtocol == EUploadProtocol::Sftp) {
        path += absolute ? "" : "~/";
    } else if (absolute) {
        path += "%2F";
    }
    if (!folder.empty()) {
        path += Escaped(folder) + "/";
    }
    return SchemeOf(target.m_nProtocol) + HostPort(target) + path + Escaped(name);
}

// Unescaped, for quoted commands: FTP gives "www/name" or "/www/name", SFTP gives "/~/www/name" or
// "/www/name".
std::string UploadRemotePath(const CUploadTarget& target, const std::string& name) {
    bool absolute = false;
    const std::string folder = TrimmedFolder(target, absolute);
    std::string path;
    if (target.m_nProtocol == EUploadProtocol::Sftp) {
        path = absolute ? "/" : "/~/";
    } else if (absolute) {
        path = "/";
    }
    if (!folder.empty()) {
        path += folder + "/";
    }
    return path + name;
}

void StoreUploadTarget(const CUploadTarget& target, CSettingsBlock& block) {
    block.m_strRemoteFile = target.m_strFolder;
    block.m_strRemoteSite = target.m_strHost;
    // The proxy field of the block is cleared on every store.
    block.m_strProxyServer.clear();
    block.m_strUser = target.m_strUser;
    block.m_nUploadValues[0] = target.m_nPort;
    block.m_nUploadValues[1] = static_cast<std::int32_t>(target.m_nProtocol);
    // Stored inverted: 0 means passive, which LoadUploadTarget reads back as passive.
    block.m_nUploadValues[2] = target.m_bPassive ? 0 : 1;
    block.m_nUploadValues[3] = static_cast<std::int32_t>(target.m_nFiles);
}

CUploadTarget LoadUploadTarget(const CSettingsBlock& block) {
    CUploadTarget target;
    target.m_strFolder = block.m_strRemoteFile;
    target.m_strHost = block.m_strRemoteSite;
    target.m_strUser = block.m_strUser;
    const std::int32_t protocol = block.m_nUploadValues[1];
    // An unknown protocol value keeps the Ftp default; the protocol is read before the port so a
    // bad port falls back to the matching default.
    if (protocol >= 0 && protocol <= 2) {
        target.m_nProtocol = static_cast<EUploadProtocol>(protocol);
    }
    const std::int32_t port = block.m_nUploadValues[0];
    target.m_nPort = port >= 1 && port <= 65535 ? port : DefaultUploadPort(target.m_nProtocol);
    target.m_bPassive = block.m_nUploadValues[2] == 0;
    // Only the four EUploadFiles flags are kept, and the page set is always added.
    const std::uint32_t files = static_cast<std::uint32_t>(block.m_nUploadValues[3]) & 15u;
    target.m_nFiles = files | kUploadPage;
    return target;
}
