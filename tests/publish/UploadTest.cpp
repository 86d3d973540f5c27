#include <gtest/gtest.h>

#include <sys/mount.h>

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "project/model/SettingsBlock.h"
#include "publish/upload/UploadFiles.h"
#include "publish/upload/UploadTarget.h"
#include "publish/upload/Uploader.h"
#include "tests/support/TempDir.h"
#include "tests/support/UploadServers.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

void WriteBytes(const fs::path& path, std::size_t size, unsigned seed) {
    fs::create_directories(path.parent_path());
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = char(random());
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(UploadTarget, AddressesAreReadOrRefused) {
    struct SCase {
        const char* url;
        bool ok;
        EUploadProtocol protocol;
        const char* host;
        int port;
        const char* user;
        const char* folder;
    };
    const SCase cases[] = {
        {"ftp://demo@example.org/www/demos", true, EUploadProtocol::Ftp, "example.org", 21, "demo",
         "www/demos"},
        {"ftps://example.org:990", true, EUploadProtocol::Ftps, "example.org", 990, "", ""},
        {"sftp://a.b@[::1]:2222//srv/x", true, EUploadProtocol::Sftp, "::1", 2222, "a.b", "/srv/x"},
        {"sftp://host", true, EUploadProtocol::Sftp, "host", 22, "", ""},
        {"http://example.org/", false},
        {"ftp://user:secret@example.org/", false},
        {"ftp://example.org:0/", false},
        {"ftp://example.org:65536/", false},
        {"ftp://example.org:21x/", false},
        {"ftp:///folder", false},
    };
    for (const SCase& c : cases) {
        CUploadTarget t;
        std::string why;
        ASSERT_EQ(ParseUploadUrl(c.url, t, why), c.ok) << c.url << ": " << why;
        if (!c.ok) {
            EXPECT_FALSE(why.empty()) << c.url;
            continue;
        }
        EXPECT_EQ(t.m_nProtocol, c.protocol) << c.url;
        EXPECT_EQ(t.m_strHost, c.host) << c.url;
        EXPECT_EQ(t.m_nPort, c.port) << c.url;
        EXPECT_EQ(t.m_strUser, c.user) << c.url;
        EXPECT_EQ(t.m_strFolder, c.folder) << c.url;
    }
}

TEST(UploadTarget, FileAddressesEscapeNamesAndKeepTheFolderRelativeOrAbsolute) {
    CUploadTarget ftp;
    ftp.m_strHost = "h";
    ftp.m_strFolder = "my demos/";
    EXPECT_EQ(UploadFileUrl(ftp, "a b#1.htm"), "ftp://h:21/my%20demos/a%20b%231.htm");
    ftp.m_strFolder = "/srv/www";
    EXPECT_EQ(UploadFileUrl(ftp, "ruffle/x.js"), "ftp://h:21/%2Fsrv/www/ruffle/x.js");
    CUploadTarget sftp = ftp;
    sftp.m_nProtocol = EUploadProtocol::Sftp;
    sftp.m_nPort = 22;
    EXPECT_EQ(UploadFileUrl(sftp, "m.swf"), "sftp://h:22/srv/www/m.swf");
    EXPECT_EQ(UploadRemotePath(sftp, "m.swf"), "/srv/www/m.swf");
    sftp.m_strFolder = "site";
    EXPECT_EQ(UploadFileUrl(sftp, "m.swf"), "sftp://h:22/~/site/m.swf");
    EXPECT_EQ(UploadRemotePath(sftp, "m.swf"), "/~/site/m.swf");
}

TEST(UploadTarget, SettingsKeepTheTargetButNoPassword) {
    CUploadTarget t;
    std::string why;
    ASSERT_TRUE(ParseUploadUrl("sftp://demo@example.org:2022/www", t, why));
    t.m_bPassive = false;
    t.m_nFiles = kUploadPage | kUploadScorm;
    CSettingsBlock block;
    StoreUploadTarget(t, block);
    EXPECT_EQ(LoadUploadTarget(block), t);
    // Values no program wrote fall back to what works.
    block.m_nUploadValues = {0, 7, 0, 0, 0};
    const CUploadTarget fallback = LoadUploadTarget(block);
    EXPECT_EQ(fallback.m_nProtocol, EUploadProtocol::Ftp);
    EXPECT_EQ(fallback.m_nPort, 21);
    EXPECT_EQ(fallback.m_nFiles, std::uint32_t(kUploadPage));
}

// A published set made by hand: what an upload reads is only files.
class UploadServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!TestUploadAccount(m_account, why)) {
            GTEST_SKIP() << why;
        }
        m_published = m_dir.Path() / "out";
        m_base = (m_published / "demo #1").string();
        fs::create_directories(m_published);
        std::ofstream(m_base + ".htm") << "<html>page</html>";
        WriteBytes(m_base + ".swf", 30000, 1);
        WriteBytes(m_published / "ruffle" / "core.wasm", 6 << 20, 2);
        WriteBytes(m_published / "ruffle" / "ruffle.js", 5000, 3);
        WriteBytes(m_base, 70000, 4);  // the executable
        m_remote = m_dir.Path() / "server root";
        fs::create_directories(m_remote);
    }

    std::vector<SUploadFile> Files(std::uint32_t which = kUploadPage) {
        std::string why;
        auto files = PublishedUploadFiles(m_base, which, why);
        EXPECT_FALSE(files.empty()) << why;
        return files;
    }

    // Every local file of the set is on the server under the folder, byte for byte.
    void ExpectArrived(const std::vector<SUploadFile>& files, const fs::path& folder) {
        for (const SUploadFile& f : files) {
            EXPECT_EQ(ReadAll(folder / f.strRemote), ReadAll(f.local)) << f.strRemote;
            EXPECT_FALSE(fs::exists(folder / (f.strRemote + ".part"))) << f.strRemote;
        }
    }

    CUploadTarget Target(EUploadProtocol protocol, int port, const std::string& folder) {
        CUploadTarget t;
        t.m_nProtocol = protocol;
        t.m_strHost = "127.0.0.1";
        t.m_nPort = port;
        t.m_strUser = m_account.strUser;
        t.m_strFolder = folder;
        return t;
    }

    CTempDir m_dir;
    STestAccount m_account;
    fs::path m_published;
    std::string m_base;
    fs::path m_remote;
};

TEST_F(UploadServerTest, FtpSendsEverythingOnceAndThenOnlyWhatChanged) {
    CFtpTestServer server;
    std::string why;
    ASSERT_TRUE(server.Start(m_dir.Path(), m_remote, false, why)) << why;
    const auto files = Files(kUploadPage | kUploadExecutable);
    ASSERT_EQ(files.size(), 5u);

    CUploader uploader(Target(EUploadProtocol::Ftp, server.Port(), "site/demos"),
                       m_account.strPassword, {});
    std::uint64_t lastTotal = 0;
    uploader.SetProgress([&](const SUploadProgress& p) {
        EXPECT_GE(p.nTotalDone, lastTotal);
        EXPECT_LE(p.nFileDone, p.nFileSize);
        lastTotal = p.nTotalDone;
    });
    SUploadResult result = uploader.Upload(files);
    ASSERT_EQ(result.nError, EUploadError::None) << result.strMessage;
    EXPECT_EQ(result.sent.size(), files.size());
    EXPECT_EQ(lastTotal,
              files[0].nSize + files[1].nSize + files[2].nSize + files[3].nSize + files[4].nSize);
    ExpectArrived(files, m_remote / "site/demos");

    WriteBytes(m_base + ".swf", 31000, 9);
    lastTotal = 0;
    result = uploader.Upload(Files(kUploadPage | kUploadExecutable));
    ASSERT_EQ(result.nError, EUploadError::None) << result.strMessage;
    EXPECT_EQ(result.sent, std::vector<std::string>{"demo #1.swf"});
    EXPECT_EQ(result.skipped.size(), 4u);
    ExpectArrived(Files(), m_remote / "site/demos");
}

TEST_F(UploadServerTest, FtpWrongPasswordIsALoginFailureAndSendsNothing) {
    CFtpTestServer server;
    std::string why;
    ASSERT_TRUE(server.Start(m_dir.Path(), m_remote, false, why)) << why;
    CUploader uploader(Target(EUploadProtocol::Ftp, server.Port(), ""), "wrong", {});
    const SUploadResult result = uploader.Upload(Files());
    EXPECT_EQ(result.nError, EUploadError::LoginFailed) << result.strMessage;
    EXPECT_NE(result.strMessage.find("Login"), std::string::npos) << result.strMessage;
    EXPECT_TRUE(fs::is_empty(m_remote));
}

TEST_F(UploadServerTest, UnknownHostAndRefusedConnectionSayWhich) {
    CUploadTarget nowhere = Target(EUploadProtocol::Ftp, 21, "");
    nowhere.m_strHost = "no-such-host.invalid";
    SUploadResult result = CUploader(nowhere, "x", {}).Upload(Files());
    EXPECT_EQ(result.nError, EUploadError::HostUnknown) << result.strMessage;
    EXPECT_NE(result.strMessage.find("no-such-host.invalid"), std::string::npos);

    result = CUploader(Target(EUploadProtocol::Ftp, FreeLocalPort(), ""), "x", {}).Upload(Files());
    EXPECT_EQ(result.nError, EUploadError::ConnectionRefused) << result.strMessage;
}

TEST_F(UploadServerTest, CancelledMidFileIsContinuedWhereItStopped) {
    CFtpTestServer server;
    std::string why;
    ASSERT_TRUE(server.Start(m_dir.Path(), m_remote, false, why)) << why;
    const auto files = Files();
    const CUploadTarget target = Target(EUploadProtocol::Ftp, server.Port(), "");

    CUploader first(target, m_account.strPassword, {});
    bool cancel = false;
    first.SetProgress([&](const SUploadProgress& p) {
        cancel = cancel || (p.strFile == "ruffle/core.wasm" && p.nFileDone > (1 << 20));
    });
    first.SetCancel([&] { return cancel; });
    SUploadResult result = first.Upload(files);
    ASSERT_EQ(result.nError, EUploadError::Cancelled) << result.strMessage;
    EXPECT_FALSE(fs::exists(m_remote / "ruffle/core.wasm"));
    // The server writes what reached it before the cut a moment after the client has gone: the
    // part file is read once it has stopped growing.
    std::uintmax_t partial = 0;
    for (int i = 0; i < 100; ++i) {
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(m_remote / "ruffle/core.wasm.part", ec);
        if (!ec && size > 0 && size == partial) {
            break;
        }
        partial = ec ? 0 : size;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_GT(partial, 0u);
    EXPECT_LT(partial, std::uintmax_t(6 << 20));

    CUploader second(target, m_account.strPassword, {});
    std::uint64_t firstSeen = UINT64_MAX;
    second.SetProgress([&](const SUploadProgress& p) {
        if (p.strFile == "ruffle/core.wasm" && firstSeen == UINT64_MAX) {
            firstSeen = p.nFileDone;
        }
    });
    result = second.Upload(files);
    ASSERT_EQ(result.nError, EUploadError::None) << result.strMessage;
    std::vector<std::string> expectedSent;
    for (const SUploadFile& f : files) {
        if (std::find(result.skipped.begin(), result.skipped.end(), f.strRemote) ==
            result.skipped.end()) {
            expectedSent.push_back(f.strRemote);
        }
    }
    EXPECT_EQ(result.sent, expectedSent);
    EXPECT_EQ(result.sent.front(), "ruffle/core.wasm");
    EXPECT_GE(firstSeen, partial) << "the cut file was sent again from its start";
    ExpectArrived(files, m_remote);
}

TEST_F(UploadServerTest, FullServerDiskIsReportedAndLocalFilesStay) {
    const fs::path small = m_dir.Path() / "small disk";
    fs::create_directories(small);
    if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "cannot mount a small file system here";
    }
    struct SUnmount {
        fs::path path;
        ~SUnmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount{small};
    CFtpTestServer server;
    std::string why;
    ASSERT_TRUE(server.Start(m_dir.Path(), small, false, why)) << why;
    const auto files = Files();
    std::map<std::string, std::string> before;
    for (const SUploadFile& f : files) {
        before[f.strRemote] = ReadAll(f.local);
    }
    const SUploadResult result =
        CUploader(Target(EUploadProtocol::Ftp, server.Port(), ""), m_account.strPassword, {})
            .Upload(files);
    EXPECT_EQ(result.nError, EUploadError::DiskFull) << result.strMessage;
    EXPECT_NE(result.strMessage.find("core.wasm"), std::string::npos) << result.strMessage;
    for (const SUploadFile& f : files) {
        EXPECT_EQ(ReadAll(f.local), before[f.strRemote]) << f.strRemote;
    }
}

TEST_F(UploadServerTest, FtpsCertificateIsRefusedUntilTrusted) {
    CFtpTestServer server;
    std::string why;
    ASSERT_TRUE(server.Start(m_dir.Path(), m_remote, true, why)) << why;
    const CUploadTarget target = Target(EUploadProtocol::Ftps, server.Port(), "www");
    SUploadResult result = CUploader(target, m_account.strPassword, {}).Upload(Files());
    ASSERT_EQ(result.nError, EUploadError::NotTrusted) << result.strMessage;
    EXPECT_EQ(result.strFingerprint, server.CertificateFingerprint());
    EXPECT_NE(result.strMessage.find(server.CertificateFingerprint()), std::string::npos);
    EXPECT_TRUE(fs::is_empty(m_remote));

    // Another key is still refused; the shown one lets the upload through.
    result = CUploader(target, m_account.strPassword,
                       {{"SHA256:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"}})
                 .Upload(Files());
    EXPECT_EQ(result.nError, EUploadError::NotTrusted) << result.strMessage;
    result = CUploader(target, m_account.strPassword, {{server.CertificateFingerprint()}})
                 .Upload(Files());
    ASSERT_EQ(result.nError, EUploadError::None) << result.strMessage;
    ExpectArrived(Files(), m_remote / "www");
}

TEST_F(UploadServerTest, SftpChecksTheHostKeyThenThePassword) {
    CSshTestServer server;
    std::string why;
    ASSERT_TRUE(server.Start(m_dir.Path(), why)) << why;
    const fs::path folder = m_remote / "site";
    fs::create_directories(folder);
    ASSERT_TRUE(GiveToTestAccount(folder, m_account));
    const CUploadTarget target = Target(EUploadProtocol::Sftp, server.Port(), folder.string());

    SUploadResult result = CUploader(target, m_account.strPassword, {}).Upload(Files());
    ASSERT_EQ(result.nError, EUploadError::NotTrusted) << result.strMessage;
    EXPECT_EQ(result.strFingerprint, server.HostKeyFingerprint());

    const SUploadTrust trust{{server.HostKeyFingerprint()}};
    result = CUploader(target, "wrong", trust).Upload(Files());
    EXPECT_EQ(result.nError, EUploadError::LoginFailed) << result.strMessage;
    EXPECT_TRUE(fs::is_empty(folder));

    result = CUploader(target, m_account.strPassword, trust).Upload(Files());
    ASSERT_EQ(result.nError, EUploadError::None) << result.strMessage;
    ExpectArrived(Files(), folder);
    // Sent again after a change: the rename replaces the file the server holds.
    WriteBytes(m_base + ".swf", 1000, 5);
    result = CUploader(target, m_account.strPassword, trust).Upload(Files());
    ASSERT_EQ(result.nError, EUploadError::None) << result.strMessage;
    EXPECT_EQ(result.sent, std::vector<std::string>{"demo #1.swf"});
    ExpectArrived(Files(), folder);
}

// The command line as a script uses it: the password on standard input, a certificate trusted
// always, and afterwards no file of the settings, temporary or published folders holding the
// password.
TEST_F(UploadServerTest, CommandTrustsAlwaysAndWritesNoPassword) {
    CFtpTestServer server;
    std::string why;
    ASSERT_TRUE(server.Start(m_dir.Path(), m_remote, true, why)) << why;
    const fs::path settings = m_dir.Path() / "settings";
    const fs::path temp = m_dir.Path() / "tmp";
    fs::create_directories(settings);
    fs::create_directories(temp);
    const std::string url =
        "ftps://" + m_account.strUser + "@127.0.0.1:" + std::to_string(server.Port()) + "/www";
    auto run = [&](const std::string& password, const std::string& extra, std::string& output) {
        return RunShell("printf '%s\\n' '" + password + "' | QUILLO_SETTINGS_DIR='" +
                            settings.string() + "' TMPDIR='" + temp.string() +
                            "' " QUILLO_BIN " upload '" + m_base + "' --to '" + url +
                            "' --password-stdin " + extra + " 2>&1",
                        &output);
    };
    std::string output;
    EXPECT_FALSE(run(m_account.strPassword, "", output));
    EXPECT_NE(output.find("--trust " + server.CertificateFingerprint()), std::string::npos)
        << output;
    EXPECT_FALSE(run("wrong", "--trust " + server.CertificateFingerprint(), output));
    EXPECT_NE(output.find("Login"), std::string::npos) << output;
    EXPECT_TRUE(fs::is_empty(m_remote));
    ASSERT_TRUE(run(m_account.strPassword, "--trust " + server.CertificateFingerprint(), output))
        << output;
    ExpectArrived(Files(), m_remote / "www");
    // Trusted always: the next upload needs no option.
    ASSERT_TRUE(run(m_account.strPassword, "", output)) << output;
    EXPECT_NE(output.find("uploaded 0 files"), std::string::npos) << output;

    std::string found;
    const std::string folders =
        "'" + settings.string() + "' '" + temp.string() + "' '" + m_published.string() + "'";
    EXPECT_FALSE(RunShell("grep -rl -F -- '" + m_account.strPassword + "' " + folders, &found))
        << found;
    EXPECT_TRUE(
        RunShell("grep -rl -F -- '" + server.CertificateFingerprint() + "' " + folders, &found));
    EXPECT_NE(found.find("TrustedServers.txt"), std::string::npos) << found;
}

}  // namespace
