/*
 * Starts throwaway FTP and SSH servers for upload tests, each as a child process that listens only
 * on 127.0.0.1. Both Start methods first get the shared local account from TestUploadAccount,
 * which needs root and sets a random password once per process. They then take a port from
 * FreeLocalPort, write a config file into the work folder, and pass the command line to Launch.
 * Launch probes the port until it accepts a connection or the child exits. RunShell runs the
 * useradd, chpasswd, openssl and ssh-keygen steps, and its captured output supplies the
 * fingerprints; the base destructor stops any child still running.
 */
#include "tests/support/UploadServers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <thread>

#include "tests/support/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

// One account name and home serve both servers, and useradd, the home check, usermod and chpasswd
// all use these two values.
constexpr const char* kUser = "quillo-upload";
constexpr const char* kHome = "/var/lib/quillo-upload";

// Readiness probe for Launch: each call opens a fresh TCP socket, tries one connect to loopback at
// `port`, and closes it again, so true means something is listening now.
bool Accepts(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(std::uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

// The parents of `path` must be enterable by the account that the servers run as.
void OpenParents(const fs::path& path) {
    // Walks from `path` up to but not including the root, adding group and other execute at each
    // level so the account can pass through. For /tmp/x/ftp it touches /tmp/x/ftp, /tmp/x and
    // /tmp. A relative path stops when parent_path becomes empty. Errors go into `ec` and are
    // ignored, so one folder that can't be changed doesn't stop the walk.
    for (fs::path p = path; !p.empty() && p != p.root_path(); p = p.parent_path()) {
        std::error_code ec;
        fs::permissions(p, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add,
                        ec);
    }
}

}  // namespace

bool RunShell(const std::string& command, std::string* output) {
    // popen captures standard output only, so error text shows up in `output` only when the
    // command itself adds 2>&1.
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return false;
    }
    std::string text;
    std::array<char, 4096> buffer;
    std::size_t n = 0;
    // Reads 4096-byte chunks until fread returns 0 at end of stream.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        text.append(buffer.data(), n);
    }
    // pclose gives the wait status, which is 0 only for a normal exit with code 0. That is the
    // single success test here.
    const int status = pclose(pipe);
    if (output != nullptr) {
        *output = text;
    }
    return status == 0;
}

bool TestUploadAccount(STestAccount& account, std::string& why) {
    // Without root, useradd, chpasswd and chown can't run. The text in `why` lets callers skip the
    // test instead of failing it.
    if (geteuid() != 0) {
        why = "the upload servers' test account needs root";
        return false;
    }
    const std::string home = kHome;
    const std::string user = kUser;
    // useradd runs only when getpwnam finds no account of that name, so an account left from an
    // earlier run is reused.
    if (getpwnam(kUser) == nullptr && !RunShell("useradd --create-home --home-dir " + home +
                                                " --shell /bin/sh " + user + " 2>&1")) {
        why = "useradd failed";
        return false;
    }
    // The servers change into the account's home at login.
    if (!fs::is_directory(home) &&
        !RunShell("mkdir -p " + home + " && chown " + user + ": " + home + " && usermod -d " +
                  home + " " + user + " 2>&1")) {
        why = "the test account has no home folder";
        return false;
    }
    // Static so that the password is generated and set with chpasswd once per process. Every later
    // call, from either server, returns the same one. Empty means not set yet. It is cleared again
    // when chpasswd fails, so the next call retries.
    static std::string password;
    if (password.empty()) {
        std::random_device random;
        // Gives "Qp" and then two random_device values in decimal, for example "Qp" + "123" +
        // "456" = "Qp123456". It holds only letters and digits, so it fits inside the single
        // quotes of the echo below.
        password = "Qp" + std::to_string(random()) + std::to_string(random());
        if (!RunShell("echo '" + std::string(kUser) + ":" + password + "' | chpasswd 2>&1")) {
            password.clear();
            why = "chpasswd failed";
            return false;
        }
    }
    // Looked up after any creation so that the uid and gid come from the system account as it now
    // stands.
    const passwd* pw = getpwnam(kUser);
    if (pw == nullptr) {
        why = "the test account is missing";
        return false;
    }
    account = {kUser, password, pw->pw_uid, pw->pw_gid};
    return true;
}

// Binding to port 0 on loopback lets the kernel choose an unused port. getsockname reads that port
// back before the socket is closed.
int FreeLocalPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
    const int port = ntohs(a.sin_port);
    close(s);
    return port;
}

CTestServerProcess::~CTestServerProcess() {
    // m_pid is above 0 only while a child spawned by Launch has not been reaped; Launch sets it to
    // -1 when the child exits during startup.
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        // SIGTERM first; SIGKILL follows only when WaitForExit(m_pid, 5) reports failure.
        if (WaitForExit(m_pid, 5) < 0) {
            kill(m_pid, SIGKILL);
        }
    }
}

bool CTestServerProcess::Launch(const std::vector<std::string>& args, const fs::path& log,
                                std::string& why) {
    m_pid = SpawnProgramTo(args, {}, log.string());
    // The deadline is ten seconds, polled every 50 ms, which gives about 200 probes before giving
    // up.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        if (Accepts(m_nPort)) {
            return true;
        }
        int status = 0;
        // WNOHANG checks for an early exit without blocking. A server that died on a bad config
        // ends the wait at once, and m_pid is cleared so the destructor won't signal a reaped pid.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // On timeout or early exit, `why` holds the program path followed by the whole log file, so
    // the server's own error text appears in the test output.
    std::ifstream in(log);
    why = args[0] + " did not start: " +
          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return false;
}

bool GiveToTestAccount(const fs::path& folder, const STestAccount& account) {
    // The parents are opened before the chown. Only `folder` itself changes owner, not its
    // contents, and the result is the chown result alone.
    OpenParents(folder);
    return chown(folder.c_str(), account.nUid, account.nGid) == 0;
}

bool CFtpTestServer::Start(const fs::path& work, const fs::path& root, bool tls, std::string& why) {
    STestAccount account;
    if (!TestUploadAccount(account, why)) {
        return false;
    }
    std::error_code ec;
    // Errors are ignored here. A root that could not be made makes the chown in GiveToTestAccount
    // fail, and that failure is reported.
    fs::create_directories(root, ec);
    // The config names this folder as secure_chroot_dir, so it has to exist before vsftpd starts.
    fs::create_directories("/var/run/vsftpd/empty", ec);
    if (!GiveToTestAccount(root, account)) {
        why = "cannot give the FTP root to the test account";
        return false;
    }
    m_nPort = FreeLocalPort();
    // pasv_min_port and pasv_max_port below both get this one port, so passive data connections
    // use a single known port on loopback.
    const int passive = FreeLocalPort();
    // background=NO keeps vsftpd in the foreground, so the pid Launch watches is the server
    // itself. The account's login folder is `root`, with writes allowed and files created with
    // umask 022.
    std::ofstream conf(work / "vsftpd.conf");
    conf << "listen=YES\nlisten_address=127.0.0.1\nlisten_port=" << m_nPort
         << "\nbackground=NO\nanonymous_enable=NO\nlocal_enable=YES\nwrite_enable=YES\n"
            "local_umask=022\nlocal_root="
         << root.string()
         << "\ncheck_shell=NO\nuserlist_enable=NO\nseccomp_sandbox=NO\n"
            "secure_chroot_dir=/var/run/vsftpd/empty\npam_service_name=vsftpd\n"
            "pasv_enable=YES\npasv_address=127.0.0.1\npasv_min_port="
         << passive << "\npasv_max_port=" << passive
         << "\nxferlog_enable=NO\nvsftpd_log_file=" << (work / "vsftpd.log").string()
         << "\nuse_localtime=NO\n";
    if (tls) {
        const fs::path key = work / "ftp.key";
        const fs::path cert = work / "ftp.pem";
        // The first command makes a self-signed RSA-2048 certificate and key for CN 127.0.0.1. The
        // second takes the certificate's public key in DER, hashes it with SHA-256, base64-encodes
        // it on one line and deletes the '=' padding.
        if (!RunShell("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                      "-keyout '" +
                      key.string() + "' -out '" + cert.string() + "' 2>/dev/null") ||
            !RunShell("openssl x509 -in '" + cert.string() +
                          "' -pubkey -noout | openssl pkey -pubin -outform der | "
                          "openssl dgst -sha256 -binary | openssl base64 -A | tr -d '='",
                      &m_strFingerprint)) {
            why = "openssl could not make the test certificate";
            return false;
        }
        // The "SHA256:" prefix puts this fingerprint in the same form as the one CSshTestServer
        // takes from ssh-keygen.
        m_strFingerprint = "SHA256:" + m_strFingerprint;
        // force_local_logins_ssl and force_local_data_ssl make the server refuse plain logins and
        // plain transfers once TLS is on.
        conf << "ssl_enable=YES\nrsa_cert_file=" << cert.string()
             << "\nrsa_private_key_file=" << key.string()
             << "\nforce_local_logins_ssl=YES\nforce_local_data_ssl=YES\n"
                "require_ssl_reuse=NO\nssl_ciphers=HIGH\n";
    }
    conf.close();
    return Launch({"/usr/sbin/vsftpd", (work / "vsftpd.conf").string()}, work / "vsftpd.out", why);
}

bool CSshTestServer::Start(const fs::path& work, std::string& why) {
    STestAccount account;
    if (!TestUploadAccount(account, why)) {
        return false;
    }
    std::error_code ec;
    // This is the directory sshd expects to exist before it starts. Errors are ignored like the
    // other directory creations.
    fs::create_directories("/run/sshd", ec);
    const fs::path key = work / "ssh_host_ed25519_key";
    std::string printed;
    // -q and -N '' make a host key without a passphrase inside the work folder. ssh-keygen -l then
    // prints one line that includes the "SHA256:..." fingerprint.
    if (!RunShell("ssh-keygen -q -t ed25519 -N '' -f '" + key.string() + "' && ssh-keygen -l -f '" +
                      key.string() + ".pub'",
                  &printed)) {
        why = "ssh-keygen could not make the host key";
        return false;
    }
    const std::size_t at = printed.find("SHA256:");
    // The fingerprint is the text from "SHA256:" up to the next space on that line.
    m_strFingerprint = printed.substr(at, printed.find(' ', at) - at);
    m_nPort = FreeLocalPort();
    std::ofstream conf(work / "sshd_config");
    // StrictModes no lets sshd accept the host key and config in the work folder whatever their
    // permissions. AllowUsers restricts logins to the test account, with a password through PAM.
    // SFTP is served by internal-sftp.
    conf << "Port " << m_nPort << "\nListenAddress 127.0.0.1\nHostKey " << key.string()
         << "\nPidFile " << (work / "sshd.pid").string()
         << "\nPasswordAuthentication yes\nKbdInteractiveAuthentication no\nUsePAM yes\n"
            "PermitRootLogin no\nStrictModes no\nAllowUsers "
         << account.strUser << "\nSubsystem sftp internal-sftp\n";
    conf.close();
    // -D keeps sshd in the foreground so Launch watches the server's own pid, and -e sends its log
    // to standard error.
    return Launch({"/usr/sbin/sshd", "-D", "-e", "-f", (work / "sshd_config").string()},
                  work / "sshd.out", why);
}
