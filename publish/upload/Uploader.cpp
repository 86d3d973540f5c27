/*
 * Uploads a list of files to one server over a single libcurl handle. CUploader::Upload opens a
 * CSession, sets the trusted pins, and for each file checks for cancel, stats the remote file,
 * skips it when it matches, resumes or restarts a ".part" temporary, sends to it, and renames it
 * into place with post-transfer commands, falling back to a direct send when the rename is
 * refused. Errors from libcurl and the server's last reply are mapped by CSession::Fail to an
 * EUploadError and message; failed() then adds the fingerprint of an untrusted server. Progress
 * and cancel pass through callbacks during each transfer.
 */
#include "publish/upload/Uploader.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>

#include "publish/upload/ServerTrust.h"

namespace {

using Clock = std::chrono::steady_clock;

void GlobalInit() {
    static std::once_flag once;
    // curl_global_init must run once per process before handles are made; call_once also makes
    // concurrent uploaders agree on it.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct SFileDeleter {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

struct SListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// What a remote file looks like: missing, or its size and modification time.
struct SRemoteFile {
    bool bExists = false;
    std::uint64_t nSize = 0;
    // -1 stands for a modification time the server did not give.
    long nModified = -1;
};

class CSession {
public:
    CSession(const CUploadTarget& target, const std::string& password, const SUploadTrust& trust,
             long stallSeconds)
        : m_target(target), m_password(password), m_trust(trust), m_nStall(stallSeconds) {
        GlobalInit();
        // curl_easy_init may return null; Ok reports that before any use.
        m_curl = curl_easy_init();
    }
    ~CSession() {
        if (m_curl != nullptr) {
            curl_easy_cleanup(m_curl);
        }
    }
    CSession(const CSession&) = delete;
    CSession& operator=(const CSession&) = delete;

    bool Ok() const { return m_curl != nullptr; }

    // The file's state on the server; false with the failure in `result` when the server could
    // not be asked.
    bool Stat(const std::string& name, SRemoteFile& file, SUploadResult& result) {
        Reset(UploadFileUrl(m_target, name));
        // NOBODY with FILETIME asks only for size and time, without downloading the file.
        curl_easy_setopt(m_curl, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(m_curl, CURLOPT_FILETIME, 1L);
        const CURLcode code = Perform();
        file = {};
        // A missing file counts as a successful answer with bExists false.
        if (code == CURLE_REMOTE_FILE_NOT_FOUND) {
            return true;
        }
        const bool ftp = m_target.m_nProtocol != EUploadProtocol::Sftp;
        if (ftp && (code == CURLE_FTP_COULDNT_RETR_FILE || code == CURLE_REMOTE_ACCESS_DENIED)) {
            return true;  // no such plain file, or its folder is not there yet
        }
        if (code != CURLE_OK) {
            Fail(code, name, result);
            return false;
        }
        curl_off_t size = -1;
        curl_easy_getinfo(m_curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
        long modified = -1;
        curl_easy_getinfo(m_curl, CURLINFO_FILETIME, &modified);
        // A file whose size the server does not report is treated as absent.
        if (size < 0) {
            return true;
        }
        file = {true, std::uint64_t(size), modified};
        return true;
    }

    // Sends `local` from `offset` on to `remote`; with `rename`, renames `remote` to `final`
    // afterwards in the same session.
    CURLcode Send(std::FILE* local, std::uint64_t size, std::uint64_t offset,
                  const std::string& remote, const std::string* final) {
        Reset(UploadFileUrl(m_target, remote));
        curl_easy_setopt(m_curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(m_curl, CURLOPT_READDATA, local);
        curl_easy_setopt(m_curl, CURLOPT_READFUNCTION, &CSession::Read);
        curl_easy_setopt(m_curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
        // Missing remote folders are created during the transfer, so sub-folders such as the web
        // player's need no separate step.
        curl_easy_setopt(m_curl, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
        // The local file is positioned at the resume point before reading starts; at offset 0 this
        // also rewinds it for a second send of the same file.
        std::fseek(local, long(offset), SEEK_SET);
        if (offset > 0) {
            curl_easy_setopt(m_curl, CURLOPT_RESUME_FROM_LARGE, curl_off_t(offset));
            // The file is read from its resume point; libcurl must not skip as much again.
            curl_easy_setopt(m_curl, CURLOPT_SEEKFUNCTION, &CSession::SeekHere);
        }
        // The command list must outlive Perform; the option is cleared before it is freed so the
        // handle keeps no pointer to it.
        std::unique_ptr<curl_slist, SListDeleter> after;
        if (final != nullptr) {
            after.reset(RenameCommands(remote, *final));
            curl_easy_setopt(m_curl, CURLOPT_POSTQUOTE, after.get());
        }
        // Progress must be enabled for the callback to run, and the callback is also the way to
        // cancel.
        curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &CSession::Progress);
        curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);
        const CURLcode code = Perform();
        curl_easy_setopt(m_curl, CURLOPT_POSTQUOTE, nullptr);
        return code;
    }

    // Removes a leftover temporary file; failures are of no concern.
    void Remove(const std::string& remote) {
        // The commands run after a body-less request to the folder; the leading "*" lets libcurl
        // ignore their failure.
        Reset(UploadFileUrl(m_target, ""));
        curl_easy_setopt(m_curl, CURLOPT_NOBODY, 1L);
        std::unique_ptr<curl_slist, SListDeleter> commands(curl_slist_append(
            nullptr, m_target.m_nProtocol == EUploadProtocol::Sftp
                         ? ("*rm \"" + UploadRemotePath(m_target, remote) + "\"").c_str()
                         : ("*DELE " + remote).c_str()));
        curl_easy_setopt(m_curl, CURLOPT_POSTQUOTE, commands.get());
        Perform();
        curl_easy_setopt(m_curl, CURLOPT_POSTQUOTE, nullptr);
    }

    void Fail(CURLcode code, const std::string& name, SUploadResult& result) const;

    std::function<bool(std::uint64_t)> onProgress;

private:
    // Each request starts from cleared options, so NOBODY, UPLOAD or a resume offset from the
    // previous request cannot leak into the next; an empty user logs in as "anonymous".
    void Reset(const std::string& url) {
        curl_easy_reset(m_curl);
        curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
        const std::string user = m_target.m_strUser.empty() ? "anonymous" : m_target.m_strUser;
        curl_easy_setopt(m_curl, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(m_curl, CURLOPT_PASSWORD, m_password.c_str());
        curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, 20L);
        // A transfer below 1 byte per second for the stall time is aborted.
        curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_TIME, m_nStall);
        // NOSIGNAL keeps libcurl from using signals for timeouts, which a program with threads
        // needs.
        curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_curl, CURLOPT_DEBUGFUNCTION, &CSession::Debug);
        curl_easy_setopt(m_curl, CURLOPT_DEBUGDATA, this);
        // Verbose mode is what makes libcurl pass header lines to Debug, where the server's last
        // reply is kept for messages.
        curl_easy_setopt(m_curl, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(m_curl, CURLOPT_HEADERFUNCTION, &CSession::Discard);
        curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &CSession::Discard);
        if (m_target.m_nProtocol == EUploadProtocol::Sftp) {
            // SFTP logs in by password or keyboard-interactive only, its host key is judged by
            // HostKey, and none of the FTP options below apply.
            curl_easy_setopt(m_curl, CURLOPT_SSH_AUTH_TYPES,
                             long(CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD));
            curl_easy_setopt(m_curl, CURLOPT_SSH_HOSTKEYFUNCTION, &CSession::HostKey);
            curl_easy_setopt(m_curl, CURLOPT_SSH_HOSTKEYDATA, this);
            return;
        }
        if (!m_target.m_bPassive) {
            // "-" chooses active mode with libcurl's default local address.
            curl_easy_setopt(m_curl, CURLOPT_FTPPORT, "-");
        }
        if (m_target.m_nProtocol == EUploadProtocol::Ftps) {
            // CURLUSESSL_ALL requires TLS on the control and data connections, failing with
            // CURLE_USE_SSL_FAILED otherwise; CERTINFO keeps the chain for ProbeCertificate.
            curl_easy_setopt(m_curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
            curl_easy_setopt(m_curl, CURLOPT_CERTINFO, 1L);
            if (!m_pins.empty()) {
                // A certificate the user trusted is checked by its key alone.
                curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 0L);
                curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 0L);
                curl_easy_setopt(m_curl, CURLOPT_PINNEDPUBLICKEY, m_pins.c_str());
            }
        }
    }

    CURLcode Perform() {
        // The reply is cleared so Fail only quotes what the server said on this request.
        m_lastReply.clear();
        return curl_easy_perform(m_curl);
    }

    curl_slist* RenameCommands(const std::string& from, const std::string& to) const {
        curl_slist* list = nullptr;
        if (m_target.m_nProtocol == EUploadProtocol::Sftp) {
            // An SFTP rename does not replace a file that exists.
            const std::string target = UploadRemotePath(m_target, to);
            // The "*" lets the removal fail quietly when no earlier file exists.
            list = curl_slist_append(list, ("*rm \"" + target + "\"").c_str());
            list = curl_slist_append(
                list,
                ("rename \"" + UploadRemotePath(m_target, from) + "\" \"" + target + "\"").c_str());
            return list;
        }
        // libcurl has changed into the file's folder for the transfer.
        const auto leaf = [](const std::string& name) {
            const std::size_t slash = name.rfind('/');
            return slash == std::string::npos ? name : name.substr(slash + 1);
        };
        list = curl_slist_append(list, ("RNFR " + leaf(from)).c_str());
        list = curl_slist_append(list, ("RNTO " + leaf(to)).c_str());
        return list;
    }

    static std::size_t Read(char* buffer, std::size_t size, std::size_t count, void* file) {
        return std::fread(buffer, size, count, static_cast<std::FILE*>(file));
    }
    static int SeekHere(void*, curl_off_t, int) { return CURL_SEEKFUNC_OK; }
    static std::size_t Discard(char*, std::size_t size, std::size_t count, void*) {
        return size * count;
    }

    // The last argument is the byte count uploaded so far; returning nonzero aborts the transfer
    // with CURLE_ABORTED_BY_CALLBACK.
    static int Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) {
        auto* s = static_cast<CSession*>(self);
        return s->onProgress && !s->onProgress(std::uint64_t(sent)) ? 1 : 0;
    }

    // Keeps the last non-empty incoming header line without its CR and LF, e.g. "550 Permission
    // denied".
    static int Debug(CURL*, curl_infotype type, char* data, std::size_t size, void* self) {
        if (type == CURLINFO_HEADER_IN) {
            std::string line(data, size);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
                line.pop_back();
            }
            if (!line.empty()) {
                static_cast<CSession*>(self)->m_lastReply = line;
            }
        }
        return 0;
    }

    static int HostKey(void* self, int, const char* key, std::size_t size) {
        auto* s = static_cast<CSession*>(self);
        // The seen key is recorded before matching so failed() can show it even when the key is
        // refused.
        s->m_seenKey = FingerprintOf(reinterpret_cast<const unsigned char*>(key), size);
        for (const std::string& trusted : s->m_trust.fingerprints) {
            if (trusted == s->m_seenKey) {
                return CURLKHMATCH_OK;
            }
        }
        return CURLKHMATCH_MISMATCH;
    }

public:
    // After a refused certificate: the fingerprint of its key, read on a connection that stops
    // at the handshake, before any password is sent.
    std::optional<std::string> ProbeCertificate() {
        Reset(UploadFileUrl(m_target, ""));
        curl_easy_setopt(m_curl, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 0L);
        curl_easy_setopt(m_curl, CURLOPT_PINNEDPUBLICKEY,
                         "sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=");
        // The probe's connection is not kept for reuse by later requests.
        curl_easy_setopt(m_curl, CURLOPT_FORBID_REUSE, 1L);
        Perform();
        curl_certinfo* info = nullptr;
        curl_easy_getinfo(m_curl, CURLINFO_CERTINFO, &info);
        if (info == nullptr || info->num_of_certs < 1) {
            return std::nullopt;
        }
        // certinfo[0] is the server's own certificate, and its "Cert:" field holds the PEM text.
        for (curl_slist* field = info->certinfo[0]; field != nullptr; field = field->next) {
            const std::string text = field->data;
            if (text.compare(0, 5, "Cert:") == 0) {
                return CertificateKeyFingerprint(text.substr(5));
            }
        }
        return std::nullopt;
    }

    // Fingerprints that are not of the expected form are skipped; the rest join with ";", which
    // libcurl accepts as a list of pins. Reset applies m_pins to every FTPS request.
    void SetPins() {
        m_pins.clear();
        for (const std::string& f : m_trust.fingerprints) {
            if (const auto pin = PinnedKeyOf(f)) {
                m_pins += (m_pins.empty() ? "" : ";") + *pin;
            }
        }
    }

    const std::string& SeenKey() const { return m_seenKey; }

private:
    CURL* m_curl = nullptr;
    const CUploadTarget& m_target;
    const std::string& m_password;
    const SUploadTrust& m_trust;
    long m_nStall;
    std::string m_pins;
    std::string m_lastReply;
    std::string m_seenKey;
};

// "530 Login incorrect" gives 530; a reply not starting with a digit from 1 to 5 gives 0.
int ReplyCode(const std::string& reply) {
    if (reply.size() >= 3 && reply[0] >= '1' && reply[0] <= '5') {
        return std::atoi(reply.substr(0, 3).c_str());
    }
    return 0;
}

void CSession::Fail(CURLcode code, const std::string& name, SUploadResult& result) const {
    const std::string server = m_target.m_strHost + ":" + std::to_string(m_target.m_nPort);
    const std::string reply = m_lastReply.empty() ? "" : " (the server said: " + m_lastReply + ")";
    const int replyCode = ReplyCode(m_lastReply);
    auto set = [&](EUploadError error, const std::string& message) {
        result.nError = error;
        result.strMessage = message;
    };
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
            set(EUploadError::HostUnknown, "The server \"" + m_target.m_strHost + "\" is unknown.");
            return;
        case CURLE_COULDNT_CONNECT:
            set(EUploadError::ConnectionRefused,
                "The server " + server + " refused the connection or cannot be reached.");
            return;
        case CURLE_LOGIN_DENIED:
            set(EUploadError::LoginFailed,
                "Login to " + server + " failed: check the user name and password" + reply + ".");
            return;
        case CURLE_REMOTE_DISK_FULL:
            set(EUploadError::DiskFull,
                "The server's disk is full: " + name + " could not be stored" + reply + ".");
            return;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_CACERT_BADFILE:
            set(EUploadError::NotTrusted, "");
            return;
        case CURLE_ABORTED_BY_CALLBACK:
            set(EUploadError::Cancelled, "The upload was cancelled.");
            return;
        case CURLE_USE_SSL_FAILED:
            set(EUploadError::Other, "The server " + server + " does not offer TLS" + reply + ".");
            return;
        default:
            break;
    }
    // Only for libcurl codes not handled above is the server's reply code consulted: 530 means the
    // login failed, and 451, 452 and 552 mean storage ran out.
    if (replyCode == 530) {
        set(EUploadError::LoginFailed,
            "Login to " + server + " failed: check the user name and password" + reply + ".");
    } else if (replyCode == 452 || replyCode == 552 || replyCode == 451) {
        set(EUploadError::DiskFull, "The server could not store " + name +
                                        ": its disk is full or over quota" + reply + ".");
    } else if (code == CURLE_REMOTE_ACCESS_DENIED || replyCode == 550 || replyCode == 553 ||
               code == CURLE_UPLOAD_FAILED) {
        set(EUploadError::NoPermission,
            "No permission to write " + name + " on " + server + reply + ".");
    } else {
        set(EUploadError::Other, "Uploading " + name + " to " + server +
                                     " failed: " + curl_easy_strerror(code) + reply + ".");
    }
}

// An FTP server whose disk fills closes the data connection and says so only afterwards, on a
// control connection that libcurl no longer reads. When the server is still there and holds
// fewer bytes of the file than were sent, it stopped storing them.
void StoppedStoring(CSession& session, CURLcode code, const SUploadFile& file,
                    const std::string& temporary, SUploadResult& result) {
    // Only send, partial and upload failures can hide a full disk, and a result already marked
    // DiskFull is left alone.
    if (code != CURLE_SEND_ERROR && code != CURLE_PARTIAL_FILE && code != CURLE_UPLOAD_FAILED) {
        return;
    }
    if (result.nError == EUploadError::DiskFull) {
        return;
    }
    SRemoteFile stored;
    SUploadResult unused;
    // A separate result keeps a failed check from replacing the message already set; e.g. a
    // 1,000,000-byte file whose ".part" holds 600,000 bytes is reported as DiskFull.
    if (!session.Stat(temporary, stored, unused) || !stored.bExists || stored.nSize >= file.nSize) {
        return;
    }
    result.nError = EUploadError::DiskFull;
    result.strMessage = "The server stopped storing " + file.strRemote + " after " +
                        std::to_string(stored.nSize) + " of " + std::to_string(file.nSize) +
                        " bytes: its disk is full or over quota. Once there is room, Quick "
                        "Publish sends the rest.";
}

}  // namespace

// The temporary name is the remote name with ".part" added, so a partial file sits beside its
// target until the rename.
std::string UploadTemporaryName(const std::string& remote) {
    return remote + ".part";
}

CUploader::CUploader(CUploadTarget target, std::string password, SUploadTrust trust)
    : m_target(std::move(target)), m_strPassword(std::move(password)), m_trust(std::move(trust)) {}

SUploadResult CUploader::Upload(const std::vector<SUploadFile>& files) {
    SUploadResult result;
    CSession session(m_target, m_strPassword, m_trust, m_nStallSeconds);
    if (!session.Ok()) {
        result.nError = EUploadError::Other;
        result.strMessage = "The upload could not start.";
        return result;
    }
    // Pins are set once, before the first request, since Reset reads them on every request.
    session.SetPins();

    SUploadProgress progress;
    for (const SUploadFile& f : files) {
        progress.nTotalSize += f.nSize;
    }
    const auto started = Clock::now();
    std::uint64_t sentBefore = 0;  // bytes this run sent in the files already complete
    std::uint64_t sentThisRun = 0;
    auto report = [&] {
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        // No speed is given in the first 0.2 seconds; sentThisRun counts only bytes actually sent,
        // not skipped files or resumed parts, so the speed is not inflated.
        progress.fBytesPerSecond = seconds > 0.2 ? double(sentThisRun) / seconds : 0;
        // -1 means unknown; e.g. 10 MB left at 1 MB per second gives 10 seconds.
        progress.fSecondsLeft =
            progress.fBytesPerSecond > 0
                ? double(progress.nTotalSize - progress.nTotalDone) / progress.fBytesPerSecond
                : -1;
        if (m_progress) {
            m_progress(progress);
        }
    };

    auto failed = [&] {
        if (result.nError == EUploadError::NotTrusted) {
            // For an untrusted server the fingerprint comes from the host key HostKey saw for
            // SFTP, or from a second connection that reads the certificate for FTPS.
            result.strFingerprint = m_target.m_nProtocol == EUploadProtocol::Sftp
                                        ? session.SeenKey()
                                        : session.ProbeCertificate().value_or("");
            const char* what =
                m_target.m_nProtocol == EUploadProtocol::Sftp ? "host key" : "certificate";
            result.strMessage =
                "The server's " + std::string(what) + " is not trusted" +
                (result.strFingerprint.empty() ? "" : " (" + result.strFingerprint + ")") +
                ": nothing was sent. Trust it once or always to go on.";
        }
        return result;
    };

    for (const SUploadFile& f : files) {
        // Cancel is checked before each file as well as in the progress callback during a
        // transfer.
        if (m_cancel && m_cancel()) {
            result.nError = EUploadError::Cancelled;
            result.strMessage = "The upload was cancelled.";
            return result;
        }
        progress.strFile = f.strRemote;
        progress.nFileSize = f.nSize;
        progress.nFileDone = 0;

        std::unique_ptr<std::FILE, SFileDeleter> local(std::fopen(f.local.c_str(), "rb"));
        if (!local) {
            result.nError = EUploadError::LocalFile;
            result.strMessage = "Cannot read " + f.local.string() + ".";
            return result;
        }
        SRemoteFile remote;
        if (!session.Stat(f.strRemote, remote, result)) {
            return failed();
        }
        std::error_code ec;
        const auto localTime = std::filesystem::last_write_time(f.local, ec);
        const long localModified =
            ec ? -1
               : long(std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::file_clock::to_sys(localTime).time_since_epoch())
                          .count());
        // Skipped when the sizes match and the remote copy is not older, or either time is
        // unknown; e.g. equal size with the remote time at or after the local one.
        if (remote.bExists && remote.nSize == f.nSize &&
            (remote.nModified < 0 || localModified < 0 || remote.nModified >= localModified)) {
            result.skipped.push_back(f.strRemote);
            progress.nTotalDone += f.nSize;
            progress.nFileDone = f.nSize;
            report();
            continue;
        }

        const std::string temporary = UploadTemporaryName(f.strRemote);
        SRemoteFile partial;
        if (!session.Stat(temporary, partial, result)) {
            return failed();
        }
        // Resumes only when the temporary holds between 1 byte and the whole file; an empty or
        // larger one restarts from 0.
        const std::uint64_t offset =
            partial.bExists && partial.nSize <= f.nSize && partial.nSize > 0 ? partial.nSize : 0;
        const std::uint64_t doneBefore = progress.nTotalDone;
        // Reassigned for each file; it reads this file's offset and totals by reference, and
        // cancels when m_cancel says so.
        session.onProgress = [&](std::uint64_t sent) {
            progress.nFileDone = offset + sent;
            progress.nTotalDone = doneBefore + offset + sent;
            sentThisRun = sentBefore + sent;
            report();
            return !(m_cancel && m_cancel());
        };
        // A temporary that cannot be resumed is removed before the transfer starts anew.
        if (partial.bExists && offset == 0) {
            session.Remove(temporary);
        }
        CURLcode code = session.Send(local.get(), f.nSize, offset, temporary, &f.strRemote);
        if (code == CURLE_QUOTE_ERROR) {
            // The server would not rename: send the file under its own name instead.
            session.Remove(temporary);
            code = session.Send(local.get(), f.nSize, 0, f.strRemote, nullptr);
        }
        if (code != CURLE_OK) {
            // Fail sets the message first; StoppedStoring may then replace it with a full-disk
            // one.
            session.Fail(code, f.strRemote, result);
            StoppedStoring(session, code, f, temporary, result);
            return failed();
        }
        result.sent.push_back(f.strRemote);
        // Only the bytes sent in this run are added, so a resumed file counts size minus offset.
        sentBefore += f.nSize - offset;
        progress.nTotalDone = doneBefore + f.nSize;
        progress.nFileDone = f.nSize;
        report();
    }
    return result;
}
