// Where the files of a publish are uploaded: the server, the protocol, the account and the remote
// folder, kept with the upload settings of the settings block. The password is never part of it.
#pragma once

#include <cstdint>
#include <string>

class CSettingsBlock;

enum class EUploadProtocol : std::int32_t { Ftp = 0, Ftps = 1, Sftp = 2 };

// Which files of a publish go up besides the page and its movie.
enum EUploadFiles : std::uint32_t {
    kUploadPage = 1,        // page, movie, web player, support and hotspot files
    kUploadExecutable = 2,  // the executable
    kUploadScorm = 4,       // the SCORM package's ZIP file
    kUploadVideo = 8,       // exported videos
};

struct CUploadTarget {
    EUploadProtocol m_nProtocol = EUploadProtocol::Ftp;
    std::string m_strHost;
    std::int32_t m_nPort = 21;
    std::string m_strUser;
    std::string m_strFolder;  // relative to the account's home folder unless it starts with "/"
    bool m_bPassive = true;
    std::uint32_t m_nFiles = kUploadPage;

    bool operator==(const CUploadTarget&) const = default;
};

std::int32_t DefaultUploadPort(EUploadProtocol protocol);

// "ftp://user@host:port/folder", "ftps://..." (explicit TLS on the FTP port) or "sftp://...".
// False with `why` for another scheme, a missing host, a bad port or a password in the address.
bool ParseUploadUrl(const std::string& url, CUploadTarget& target, std::string& why);

// The address of the target without the user, for messages: "ftp://host:21/folder".
std::string UploadDisplayUrl(const CUploadTarget& target);

// The account, "ftp://user@host:21", under which its password is kept in the secret store.
std::string UploadAccount(const CUploadTarget& target);

// The libcurl address of a file in the remote folder (`name` may hold "/" for sub-folders).
std::string UploadFileUrl(const CUploadTarget& target, const std::string& name);

// The path a server-side command (rename) uses for the same file.
std::string UploadRemotePath(const CUploadTarget& target, const std::string& name);

// The upload settings item of the settings block holds the target: remote folder, host, user,
// then port, protocol, passive mode and the file choice. The password slot is always left empty,
// and one read from an older file is dropped.
void StoreUploadTarget(const CUploadTarget& target, CSettingsBlock& block);
CUploadTarget LoadUploadTarget(const CSettingsBlock& block);
