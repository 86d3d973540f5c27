// Servers that upload tests send files to, each on 127.0.0.1 on a free port with a folder and
// settings of its own: an FTP server (vsftpd, with explicit TLS on a self-signed certificate on
// request) and an SSH server (OpenSSH) for SFTP. Both log in a local test account, made once.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

// The account the servers log in. Made (or its password set) on first use; empty `why` means
// ready. Needs root: tests skip with `why` otherwise.
struct STestAccount {
    std::string strUser;
    std::string strPassword;
    uid_t nUid = 0;
    gid_t nGid = 0;
};
bool TestUploadAccount(STestAccount& account, std::string& why);

// Gives `folder` to the account and lets it pass through the folders above.
bool GiveToTestAccount(const std::filesystem::path& folder, const STestAccount& account);

// A free TCP port on 127.0.0.1.
int FreeLocalPort();

class CTestServerProcess {
public:
    CTestServerProcess() = default;
    ~CTestServerProcess();
    CTestServerProcess(const CTestServerProcess&) = delete;
    CTestServerProcess& operator=(const CTestServerProcess&) = delete;

    int Port() const { return m_nPort; }

protected:
    // Starts the server and waits until its port accepts connections.
    bool Launch(const std::vector<std::string>& args, const std::filesystem::path& log,
                std::string& why);
    int m_nPort = 0;
    pid_t m_pid = -1;
};

class CFtpTestServer : public CTestServerProcess {
public:
    // Serves `root` (made writable for the account) as the account's login folder; with `tls`,
    // explicit TLS is offered and required for logins.
    bool Start(const std::filesystem::path& work, const std::filesystem::path& root, bool tls,
               std::string& why);
    // The certificate's public key fingerprint ("SHA256:..."), as openssl computes it.
    std::string CertificateFingerprint() const { return m_strFingerprint; }

private:
    std::string m_strFingerprint;
};

class CSshTestServer : public CTestServerProcess {
public:
    bool Start(const std::filesystem::path& work, std::string& why);
    // The host key's fingerprint as ssh-keygen -l prints it ("SHA256:...").
    std::string HostKeyFingerprint() const { return m_strFingerprint; }

private:
    std::string m_strFingerprint;
};

// Runs a shell command; its standard output, or nothing when it failed.
bool RunShell(const std::string& command, std::string* output = nullptr);
