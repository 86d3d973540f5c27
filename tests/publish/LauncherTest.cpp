// The browser launcher of a published executable, run as a viewer would run it, with a fake
// xdg-open on PATH that records the address it is given and fetches it: the launcher serves
// byte-identical copies of the published files and removes its temporary folder when it ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "publish/package/ExecutablePayload.h"
#include "publish/package/PackageText.h"
#include "tests/publish/PublishFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/HttpGet.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The whole file as raw bytes. A file that does not exist reads as empty, so WaitForAddress
// returns "" when xdg-open never ran.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lists only the folder's direct entries, in no set order. std::filesystem throws if the folder is
// missing.
std::vector<fs::path> Entries(const fs::path& folder) {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        entries.push_back(entry.path());
    }
    return entries;
}

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake xdg-open fetches the address with curl, so without curl no test could pass.
        if (std::system("curl --version >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "curl is not installed";
        }
        // A small recording, filled with one colour and captured once, gives Publish a page, a
        // movie and an executable to serve.
        CMemoryRecording rec(m_dir.Path().string(), 64, 48);
        rec.Fill(0, 0, 63, 47, 0x40A040);
        rec.Capture(0, 0, 63, 47, 100);
        ASSERT_TRUE(rec.Finish());
        // The name holds a space and a '#', so the served address must escape both, as the "%20"
        // and "%23" checks expect.
        const SPublished pub =
            Publish(rec, m_prompter, Out("My demo #1").string(), [](CPublishSettings& s) {
                s.m_bCreateWebPage = true;
                s.m_bCreateExe = true;
            });
        ASSERT_TRUE(pub.results.strError.empty()) << pub.results.strError;
        // Any prompt while publishing fails the setup. The first message is read only when the
        // list is not empty.
        ASSERT_TRUE(m_prompter.Messages().empty()) << m_prompter.Messages()[0].text;

        fs::create_directories(Out("bin"));
        fs::create_directories(Out("tmp"));
        const fs::path fake = Out("bin/xdg-open");
        // The fake fetches first, then writes "address.part" and renames it. So once "address"
        // exists it is complete, and so is "fetched.htm".
        std::ofstream(fake) << "#!/bin/sh\n"
                               "curl -sf \"$1\" -o '"
                            << Out("fetched.htm").string()
                            << "'\n"
                               "echo \"$1\" > '"
                            << Out("address.part").string()
                            << "'\n"
                               "mv '"
                            << Out("address.part").string() << "' '" << Out("address").string()
                            << "'\n";
        // Without execute permission the launcher could not run the fake as xdg-open.
        fs::permissions(fake, fs::perms(0755));
    }

    // With `tmpdir` empty, the launcher unpacks into the test's "tmp" folder.
    pid_t Launch(int idleSeconds, const std::string& tmpdir = {}) {
        // "bin" comes first on PATH so the fake hides any real xdg-open. A missing PATH falls back
        // to the system folders so that sh and curl are still found.
        const char* path = std::getenv("PATH");
        // The idle seconds are how long the launcher waits with nothing asked before it ends by
        // itself. 600 keeps it running through a test, and 1 lets it end quickly.
        return SpawnProgram({Out("My demo #1").string()},
                            {"PATH=" + Out("bin").string() + ":" + (path ? path : "/usr/bin:/bin"),
                             "TMPDIR=" + (tmpdir.empty() ? Out("tmp").string() : tmpdir),
                             "QUILLO_LAUNCHER_IDLE_SECONDS=" + std::to_string(idleSeconds)});
    }

    // The address xdg-open was given, once it has fetched it.
    std::string WaitForAddress() {
        // Polls every 50 ms, at most 400 times (about 20 seconds), and then reads whatever is
        // there.
        for (int i = 0; i < 400 && !fs::exists(Out("address")); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::string address = ReadAll(Out("address"));
        // echo adds a newline, which is stripped here.
        while (!address.empty() && address.back() == '\n') {
            address.pop_back();
        }
        return address;
    }

    // Each test has its own temporary folder, so tests never share files.
    fs::path Out(const std::string& name) const { return m_dir.Path() / name; }

    CTempDir m_dir;
    CScriptedPrompter m_prompter;
};

TEST_F(LauncherTest, ServesThePublishedFilesUntilToldToStop) {
    const pid_t pid = Launch(600);
    ASSERT_GT(pid, 0);
    const std::string address = WaitForAddress();
    const std::string prefix = "http://127.0.0.1:";
    // rfind with position 0 is a "starts with" test, so the launcher must serve on the loopback
    // address.
    ASSERT_EQ(address.rfind(prefix, 0), 0u) << address;
    EXPECT_TRUE(address.ends_with("/My%20demo%20%231.htm")) << address;
    EXPECT_EQ(ReadAll(Out("fetched.htm")), ReadAll(Out("My demo #1.htm")));

    // Every file of the published folder, fetched by its escaped name, is the same file.
    const std::string root = address.substr(0, address.rfind('/') + 1);
    // The page and the movie, plus every file in the published "ruffle" folder.
    std::vector<std::string> names = {"My demo #1.htm", "My demo #1.swf"};
    for (const fs::path& file : Entries(Out("ruffle"))) {
        names.push_back("ruffle/" + file.filename().string());
    }
    for (const std::string& name : names) {
        const SHttpReply reply = HttpGetUrl(root + UrlEscape(name));
        EXPECT_EQ(reply.status, 200) << name;
        // == is used rather than EXPECT_EQ so that a mismatch in binary files does not print their
        // bodies.
        EXPECT_TRUE(reply.body == ReadAll(Out(name))) << name << " differs";
    }
    // A path climbing out of the served folder is refused with status 400.
    EXPECT_EQ(HttpGetUrl(root + "../My%20demo%20%231").status, 400);

    const std::vector<fs::path> unpacked = Entries(Out("tmp"));
    // Exactly one unpacked folder, readable only by its owner.
    ASSERT_EQ(unpacked.size(), 1u);
    EXPECT_EQ(fs::status(unpacked[0]).permissions() & fs::perms::all, fs::perms(0700));
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    // SIGTERM ends the launcher with status 0, and its folder must already be gone by then.
    EXPECT_EQ(WaitForExit(pid, 20), 0);
    EXPECT_TRUE(Entries(Out("tmp")).empty());
}

TEST_F(LauncherTest, EndsByItselfWhenNothingIsAskedAndCleansUp) {
    // With one idle second, the launcher ends by itself after xdg-open's single fetch.
    const pid_t pid = Launch(1);
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(WaitForAddress().empty());
    EXPECT_EQ(WaitForExit(pid, 30), 0);
    EXPECT_TRUE(Entries(Out("tmp")).empty());
}

TEST_F(LauncherTest, AFailingBrowserOrADamagedFileEndsWithAnErrorAndCleansUp) {
    // A browser that exits with a failure makes the launcher exit with status 1, and its folder is
    // still removed.
    std::ofstream(Out("bin/xdg-open"), std::ios::trunc) << "#!/bin/sh\nexit 3\n";
    pid_t pid = Launch(600);
    EXPECT_EQ(WaitForExit(pid, 30), 1);
    EXPECT_TRUE(Entries(Out("tmp")).empty());

    // The same launcher with its payload cut short.
    const std::string whole = ReadAll(Out("My demo #1"));
    // Dropping the last 1000 bytes cuts the payload short.
    std::ofstream(Out("My demo #1"), std::ios::binary | std::ios::trunc)
        << whole.substr(0, whole.size() - 1000);
    pid = Launch(600);
    EXPECT_EQ(WaitForExit(pid, 30), 1);
    EXPECT_TRUE(Entries(Out("tmp")).empty());
}

}  // namespace

// Every signal that ends a viewer's session removes the unpacked files.
TEST_F(LauncherTest, EachEndingSignalCleansUp) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        // Removing the last round's address makes WaitForAddress wait for this launch.
        fs::remove(Out("address"));
        const pid_t pid = Launch(600);
        ASSERT_GT(pid, 0);
        ASSERT_FALSE(WaitForAddress().empty());
        // The folder must exist before the signal, so finding it empty afterwards shows the signal
        // removed it.
        ASSERT_EQ(Entries(Out("tmp")).size(), 1u);
        ASSERT_EQ(kill(pid, signal), 0);
        EXPECT_EQ(WaitForExit(pid, 20), 0);
        EXPECT_TRUE(Entries(Out("tmp")).empty());
    }
}

// A $TMPDIR that is missing or not a folder does not stop the launcher: it unpacks into /tmp.
TEST_F(LauncherTest, AnUnusableTemporaryFolderFallsBackToTmp) {
    // A plain file stands as TMPDIR for the case where TMPDIR is not a folder.
    std::ofstream(Out("a file")) << "not a folder";
    for (const fs::path& tmpdir : {Out("missing"), Out("a file")}) {
        SCOPED_TRACE(tmpdir.string());
        fs::remove(Out("address"));
        // Clearing the last round's fetch makes the comparison use this round's.
        fs::remove(Out("fetched.htm"));
        const pid_t pid = Launch(600, tmpdir.string());
        ASSERT_GT(pid, 0);
        EXPECT_FALSE(WaitForAddress().empty());
        EXPECT_EQ(ReadAll(Out("fetched.htm")), ReadAll(Out("My demo #1.htm")));
        // The fallback unpacks outside the test folder, so only the serving and the exit status
        // are checked.
        kill(pid, SIGTERM);
        EXPECT_EQ(WaitForExit(pid, 20), 0);
    }
}
