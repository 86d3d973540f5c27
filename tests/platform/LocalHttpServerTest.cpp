// The local server a published page is played from: what it serves, with which media type, that
// nothing but the listed files inside its folder can be reached and only under its own address,
// and that idle, slow and too many clients neither hold threads nor keep others waiting.
#include "platform/LocalHttpServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "tests/support/HttpGet.h"
#include "tests/support/TempDir.h"

namespace {

// Creates the missing folders first and writes in binary mode, so the bytes land unchanged, NULs
// included.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

class LocalHttpServerTest : public ::testing::Test {
protected:
    // Builds a site folder under the temporary directory with published files, an unpublished
    // project file and two links pointing outside, then starts the server on it.
    void SetUp() override {
        m_root = m_dir.Path() / "site";
        // A space and a # in the name, which a request must percent-escape.
        WriteFile(m_root / "My demo #1.htm", "<p>page</p>");
        // The length 8 is given because the literal holds NUL bytes, where a plain char pointer
        // would end the string.
        WriteFile(m_root / "ruffle" / "core.wasm", std::string("\0asm\x01\0\0\0", 8));
        std::string movie(300000, '\0');
        for (size_t i = 0; i < movie.size(); ++i) {
            // Varying bytes, so a body that is cut short, shifted or mixed with another reply
            // cannot equal m_movie.
            movie[i] = char(i * 7 + i / 251);
        }
        // The % in the name must be requested as %25.
        WriteFile(m_root / "100%.swf", movie);
        m_movie = movie;
        // A file outside the served folder, the target of every escape attempt in the refusal
        // test.
        WriteFile(m_dir.Path() / "secret.txt", "outside");
        // Beside the page but not published: the project, and links out of the folder that
        // stand where published files could be.
        WriteFile(m_root / "My demo #1.lumo", "project");
        std::filesystem::create_symlink(m_dir.Path() / "secret.txt", m_root / "ruffle" / "leak.js");
        std::filesystem::create_symlink(m_dir.Path(), m_root / "movies");
        std::string why;
        // leak.js and movies/secret.txt are in the published list on purpose: the 404s for them
        // must come from the links leading out of the folder, not from the list. On failure Start
        // fills why.
        ASSERT_TRUE(m_server.Start(m_root,
                                   {"My demo #1.htm", "ruffle/core.wasm", "100%.swf",
                                    "ruffle/leak.js", "movies/secret.txt"},
                                   why))
            << why;
    }

    CTempDir m_dir;
    std::filesystem::path m_root;
    std::string m_movie;
    CLocalHttpServer m_server;
};

TEST_F(LocalHttpServerTest, ServesFilesByEscapedNameWithTheirMediaTypes) {
    struct SCase {
        const char* target;
        const char* type;
    };
    // Names arrive escaped: %20 is a space, %23 a #, %25 a %; the query string after ? is not part
    // of the file name.
    const SCase cases[] = {
        {"/My%20demo%20%231.htm", "text/html; charset=utf-8"},
        {"/ruffle/core.wasm", "application/wasm"},
        {"/100%25.swf?build=3", "application/x-shockwave-flash"},
    };
    for (const SCase& c : cases) {
        const SHttpReply reply = HttpRequest(m_server.Port(), c.target);
        EXPECT_EQ(reply.status, 200) << c.target;
        EXPECT_EQ(reply.Header("Content-Type"), c.type) << c.target;
        // Content-Length must match the bytes actually received.
        EXPECT_EQ(reply.Header("Content-Length"), std::to_string(reply.body.size())) << c.target;
    }
    EXPECT_EQ(HttpRequest(m_server.Port(), "/100%25.swf").body, m_movie);
    // HEAD reports the full file length but sends no body.
    const SHttpReply head = HttpRequest(m_server.Port(), "/100%25.swf", "HEAD");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.Header("Content-Length"), std::to_string(m_movie.size()));
    EXPECT_TRUE(head.body.empty());
    // Address appends the name, as given, after the loopback address and port, without escaping it
    // again.
    EXPECT_EQ(m_server.Address("a%20b.htm"),
              "http://127.0.0.1:" + std::to_string(m_server.Port()) + "/a%20b.htm");
}

TEST_F(LocalHttpServerTest, RefusesWhatIsNotAFileInsideItsFolder) {
    struct SCase {
        const char* method;
        const char* target;
        int status;
    };
    // 400 for traversal written plainly, with escaped dots or an escaped slash, and for an escaped
    // NUL or a malformed escape; 404 for the unlisted project, links out of the folder, a missing
    // file, a folder and the root; 405 for POST.
    const SCase cases[] = {
        {"GET", "/../secret.txt", 400},
        {"GET", "/%2e%2e/secret.txt", 400},
        {"GET", "/ruffle/..%2F..%2Fsecret.txt", 400},
        {"GET", "/a%00.htm", 400},
        {"GET", "/bad%zz", 400},
        {"GET", "/My%20demo%20%231.lumo", 404},
        {"GET", "/ruffle/leak.js", 404},
        {"GET", "/movies/secret.txt", 404},
        {"GET", "/missing.htm", 404},
        {"GET", "/ruffle", 404},
        {"GET", "/", 404},
        {"POST", "/100%25.swf", 405},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(HttpRequest(m_server.Port(), c.target, c.method).status, c.status) << c.target;
    }
}

TEST_F(LocalHttpServerTest, ServesManyClientsAtOnceAndStopsWithOpenConnections) {
    std::vector<std::thread> clients;
    std::atomic<int> whole{0};
    // Eight clients fetch the whole movie at once; whole counts those whose body came back
    // complete.
    for (int i = 0; i < 8; ++i) {
        clients.emplace_back([&] {
            if (HttpRequest(m_server.Port(), "/100%25.swf").body == m_movie) {
                ++whole;
            }
        });
    }
    for (std::thread& t : clients) {
        t.join();
    }
    EXPECT_EQ(whole, 8);
    // At least one request per client.
    EXPECT_GE(m_server.RequestCount(), 8u);

    // A client that connects and never asks must not hold up the stop.
    const uint16_t port = m_server.Port();
    // A raw connection that never sends anything.
    const int idle = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    ASSERT_EQ(::connect(idle, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Gives the server time to accept the idle connection before Stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = std::chrono::steady_clock::now();
    m_server.Stop();
    // Stop must not wait for the idle client to send a request; three seconds is the allowed
    // bound.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    ::close(idle);
    // Once the server is stopped, a request to the old port must get status 0 instead of any HTTP
    // status.
    EXPECT_EQ(HttpRequest(port, "/100%25.swf").status, 0);
}

// Another site's page whose name was made to point at 127.0.0.1 sends its own name as Host.
TEST_F(LocalHttpServerTest, AnswersOnlyRequestsAddressedToItself) {
    const std::string port = std::to_string(m_server.Port());
    struct SCase {
        std::string host;
        int status;
    };
    // The Host must name the loopback address or localhost, in any letter case, with the server's
    // own port; a missing port, another port, another name or text after the port all get 403.
    const SCase cases[] = {
        {"127.0.0.1:" + port, 200},
        {"localhost:" + port, 200},
        {"LocalHost:" + port, 200},
        {"evil.example:" + port, 403},
        {"127.0.0.1", 403},
        {"localhost", 403},
        {"127.0.0.1:" + std::to_string(m_server.Port() + 1), 403},
        {"127.0.0.1:" + port + ".evil.example", 403},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(HttpRequest(m_server.Port(), "/100%25.swf", "GET", c.host).status, c.status)
            << c.host;
    }
    // A request with no Host line, and one with two Host lines even when the first is right, both
    // get 403.
    EXPECT_EQ(HttpExchange(m_server.Port(), "GET /100%25.swf HTTP/1.1\r\n\r\n").status, 403)
        << "without Host";
    EXPECT_EQ(HttpExchange(m_server.Port(), "GET /100%25.swf HTTP/1.1\r\nHost: 127.0.0.1:" + port +
                                                "\r\nHost: evil.example\r\n\r\n")
                  .status,
              403)
        << "with two";
}

// Reads the Threads: line of Linux's /proc/self/status; atoi starts right after the eight
// characters of the label and skips the spaces before the number. Gives -1 when the line is
// absent.
int ThreadCount() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0) {
            return std::atoi(line.c_str() + 8);
        }
    }
    return -1;
}

// Opens a blocking TCP connection to the loopback port; gives -1 when connect fails, closing the
// socket first, and also when socket itself fails.
int Connect(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The server's one thread serves every connection: 300 clients that never ask and one that
// sends its request a byte at a time hold no thread, a normal request is answered at once, and
// the slow request is cut off once its head's time is up.
TEST_F(LocalHttpServerTest, IdleAndSlowClientsHoldNoThreadNorDelayOthers) {
    using namespace std::chrono;
    // Counted before any of this test's connections or threads exist.
    const int before = ThreadCount();
    std::vector<int> idle;
    for (int i = 0; i < 300; ++i) {
        idle.push_back(Connect(m_server.Port()));
        // Each of the 300 connects must succeed, so the server keeps accepting while the earlier
        // ones stay open.
        ASSERT_GE(idle.back(), 0) << "connection " << i;
    }
    const int slow = Connect(m_server.Port());
    ASSERT_GE(slow, 0);
    std::atomic<bool> cut{false};
    std::atomic<int64_t> cutAfterMs{0};
    std::thread sender([&] {
        const auto start = steady_clock::now();
        // The head never ends with a blank line, and at 50 ms a byte its 434 bytes would take
        // about 22 seconds, so only the server can end the sending early.
        const std::string head = "GET /100%25.swf HTTP/1.1\r\nX-Slow: " + std::string(400, 'a');
        for (char byte : head) {
            // MSG_NOSIGNAL keeps a send on a closed connection from raising SIGPIPE in the test
            // process; a failed send means the server cut the connection.
            if (::send(slow, &byte, 1, MSG_NOSIGNAL) != 1) {
                break;
            }
            char reply;
            // A non-blocking read of 0 bytes means the server closed the connection; -1 with no
            // data waiting means it is still open.
            if (::recv(slow, &reply, 1, MSG_DONTWAIT) == 0) {
                break;
            }
            std::this_thread::sleep_for(milliseconds(50));
        }
        cutAfterMs = duration_cast<milliseconds>(steady_clock::now() - start).count();
        cut = true;
    });
    // Lets the slow client get under way before the timed request.
    std::this_thread::sleep_for(milliseconds(300));

    const auto asked = steady_clock::now();
    const SHttpReply reply = HttpRequest(m_server.Port(), "/100%25.swf");
    const auto answered = steady_clock::now() - asked;
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.body == m_movie);
    // The normal request must be answered in under a second while 301 other connections stay open.
    EXPECT_LT(answered, seconds(1));
    // The test's own sending thread is the only one added.
    EXPECT_LE(ThreadCount(), before + 1);

    sender.join();
    EXPECT_TRUE(cut);
    // Allows one second beyond kHeadSeconds before the cut counts as late.
    EXPECT_LT(cutAfterMs, (CLocalHttpServer::kHeadSeconds + 1) * 1000)
        << "a head sent a byte at a time is cut when its time is up";
    for (int fd : idle) {
        ::close(fd);
    }
    ::close(slow);
}

// When the process has no file handle left for a new connection, the server waits instead of
// turning round at once on a listener that stays ready, and serves again once handles are free.
TEST_F(LocalHttpServerTest, RunningOutOfFileHandlesPausesAcceptingWithoutSpinning) {
    std::vector<int> clients;
    for (int i = 0; i < 20; ++i) {
        // The client sockets are made before the limit drops, so they already exist when the
        // server's accept has no handle left.
        clients.push_back(::socket(AF_INET, SOCK_STREAM, 0));
        ASSERT_GE(clients.back(), 0);
    }
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // Counts the descriptors open now, so the limit set from this count leaves no room for
    // another.
    int open = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++open;
    }
    rlimit low = saved;
    low.rlim_cur = rlim_t(open);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(m_server.Port());
    // The kernel can complete these connects into the listen queue even though the server cannot
    // accept them; the result is not checked.
    for (int fd : clients) {
        (void)::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    }
    rusage start{};
    ::getrusage(RUSAGE_SELF, &start);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    rusage end{};
    ::getrusage(RUSAGE_SELF, &end);
    // Put back before the checks, so a failed expectation does not leave the process short of
    // handles.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    auto micros = [](const rusage& r) {
        return int64_t(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000000 + r.ru_utime.tv_usec +
               r.ru_stime.tv_usec;
    };
    // The whole process may use under a quarter of a second of user and system CPU time in that
    // second, which a loop retrying accept on the ever-ready listener would exceed.
    EXPECT_LT(micros(end) - micros(start), 250000) << "CPU time used in one second";
    for (int fd : clients) {
        ::close(fd);
    }
    // With the limit restored and the clients closed, the server serves again.
    EXPECT_EQ(HttpRequest(m_server.Port(), "/100%25.swf").status, 200);
}

TEST(LocalHttpServer, StartFailsOnAMissingFolder) {
    CLocalHttpServer server;
    std::string why;
    EXPECT_FALSE(server.Start("/nonexistent/folder", {}, why));
    // The failure message names the folder.
    EXPECT_NE(why.find("/nonexistent/folder"), std::string::npos);
    EXPECT_FALSE(server.IsRunning());
}

}  // namespace
