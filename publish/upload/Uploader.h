// Sends the files of a publish to a server over FTP, FTPS (explicit TLS) or SFTP, through
// libcurl. Each file goes to a temporary name beside its own and is renamed when complete, so a
// viewer never loads half a page; a file the server already holds whole is not sent again, and
// one partly sent is continued where it stopped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "publish/upload/UploadFiles.h"
#include "publish/upload/UploadTarget.h"

enum class EUploadError {
    None,
    HostUnknown,
    ConnectionRefused,
    LoginFailed,
    NoPermission,
    DiskFull,
    NotTrusted,  // the server's certificate or host key is not trusted; see strFingerprint
    Cancelled,
    LocalFile,
    Other,
};

struct SUploadProgress {
    std::string strFile;  // remote name of the file being sent
    std::uint64_t nFileSize = 0;
    std::uint64_t nFileDone = 0;
    std::uint64_t nTotalSize = 0;
    std::uint64_t nTotalDone = 0;
    double fBytesPerSecond = 0;
    double fSecondsLeft = -1;  // -1 while unknown
};

struct SUploadResult {
    EUploadError nError = EUploadError::None;
    std::string strMessage;      // for the user: what failed and why
    std::string strFingerprint;  // NotTrusted: "SHA256:..." of the certificate or host key
    std::vector<std::string> sent;
    std::vector<std::string> skipped;  // already complete on the server
};

// The fingerprints of servers the user chose to trust, as "SHA256:..." of a TLS certificate's
// public key or of an SSH host key. Empty trusts only what the system's certificates vouch for,
// and no SSH host at all.
struct SUploadTrust {
    std::vector<std::string> fingerprints;
};

class CUploader {
public:
    using ProgressFn = std::function<void(const SUploadProgress&)>;
    using CancelFn = std::function<bool()>;

    CUploader(CUploadTarget target, std::string password, SUploadTrust trust);

    void SetProgress(ProgressFn progress) { m_progress = std::move(progress); }
    void SetCancel(CancelFn cancel) { m_cancel = std::move(cancel); }
    // Seconds without any byte moving before a transfer is given up (at least 1).
    void SetStallSeconds(long seconds) { m_nStallSeconds = seconds < 1 ? 1 : seconds; }

    SUploadResult Upload(const std::vector<SUploadFile>& files);

private:
    CUploadTarget m_target;
    std::string m_strPassword;
    SUploadTrust m_trust;
    ProgressFn m_progress;
    CancelFn m_cancel;
    long m_nStallSeconds = 60;
};

// The name a file has on the server while it is being sent.
std::string UploadTemporaryName(const std::string& remote);
