#include "platform/LocalHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

// A longer head gets 431. Reading stops once the buffer passes this size, so up to one recv buffer
// more may be held.
constexpr size_t kMaxRequestHead = 16384;
// Files are read and sent in pieces of this size, so a large file is never held whole in memory.
constexpr size_t kChunk = 65536;
// How long accepting pauses when the process has no file handle left for a connection.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);

// Steady-clock ticks as an integer, so the last activity can be kept in an atomic and read from
// other threads.
int64_t NowTicks() {
    return Clock::now().time_since_epoch().count();
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A whole plain-text answer whose body is the status and a newline; for example, "404 Not Found"
// gives Content-Length 14.
std::string StatusReply(std::string_view status) {
    std::string head = "HTTP/1.1 ";
    head += status;
    head += "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: ";
    head += std::to_string(status.size() + 1);
    head += "\r\nConnection: close\r\n\r\n";
    head += status;
    head += "\n";
    return head;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower((unsigned char)x) == std::tolower((unsigned char)y);
           });
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    // A stray carriage return at the end of a value is dropped as well.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// The values of the header `name` in a request head, in order.
std::vector<std::string_view> HeaderValues(std::string_view head, std::string_view name) {
    std::vector<std::string_view> values;
    // The request line is skipped; the loop stops when the next line would start at or past the
    // end of the head.
    size_t start = head.find("\r\n");
    while (start != std::string_view::npos && start + 2 < head.size()) {
        start += 2;
        const size_t end = std::min(head.find("\r\n", start), head.size());
        const std::string_view line = head.substr(start, end - start);
        const size_t colon = line.find(':');
        // Header names compare without case; a line without a colon is skipped.
        if (colon != std::string_view::npos && EqualsIgnoringCase(line.substr(0, colon), name)) {
            values.push_back(Trimmed(line.substr(colon + 1)));
        }
        start = end;
    }
    return values;
}

}  // namespace

// One client connection. Before answering it collects its head in `in`; afterwards `out` holds the
// answer head or the current file chunk, with `sent` bytes of it already gone.
struct CLocalHttpServer::SConnection {
    int fd = -1;
    Clock::time_point accepted;
    Clock::time_point lastProgress;
    bool answering = false;
    bool closed = false;
    std::string in;   // the request head so far
    std::string out;  // bytes of the answer on their way
    size_t sent = 0;
    int file = -1;
    off_t offset = 0;
    off_t left = 0;  // bytes of the file still to read

    Clock::time_point Deadline() const {
        // While the head is awaited the limit counts from acceptance; while answering it counts
        // from the last send that moved bytes, so a slow reader that keeps reading is kept.
        return answering ? lastProgress + std::chrono::seconds(kIdleSeconds)
                         : accepted + std::chrono::seconds(kHeadSeconds);
    }
    // The file descriptor belongs to the connection and is closed with it.
    void Close() {
        if (file >= 0) {
            ::close(file);
        }
        ::close(fd);
        file = fd = -1;
    }
};

// What Answer hands to a connection: the answer head and, for a GET of a found file, the open file
// and its size, which the connection then owns.
struct CLocalHttpServer::SAnswer {
    std::string head;
    int file = -1;
    off_t size = 0;
};

std::string_view MediaTypeOf(const std::filesystem::path& file) {
    const std::string ext = file.extension().string();
    struct SType {
        std::string_view ext;
        std::string_view type;
    };
    static constexpr SType kTypes[] = {
        {".htm", "text/html; charset=utf-8"},
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".swf", "application/x-shockwave-flash"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".xml", "application/xml"},
        {".css", "text/css; charset=utf-8"},
        {".txt", "text/plain; charset=utf-8"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".gif", "image/gif"},
        {".zip", "application/zip"},
    };
    // The extension is compared without case against lower-case entries, so "PAGE.HTML" is served
    // as HTML; unknown extensions become octet-stream.
    for (const SType& t : kTypes) {
        if (ext.size() == t.ext.size() &&
            std::equal(ext.begin(), ext.end(), t.ext.begin(),
                       [](char a, char b) { return std::tolower((unsigned char)a) == b; })) {
            return t.type;
        }
    }
    return "application/octet-stream";
}

// Turns a request target into a name relative to the folder, or nullopt when it cannot stand for
// one.
std::optional<std::string> RequestedName(std::string_view target) {
    // The query and fragment are cut before decoding, so an encoded question mark stays part of
    // the name.
    const size_t end = target.find_first_of("?#");
    if (end != std::string_view::npos) {
        target = target.substr(0, end);
    }
    if (target.empty() || target[0] != '/') {
        return std::nullopt;
    }
    std::string decoded;
    for (size_t i = 0; i < target.size(); ++i) {
        if (target[i] != '%') {
            decoded += target[i];
            continue;
        }
        // Each % needs two hex digits after it, and %00 is refused, so the name never holds a NUL
        // byte.
        if (i + 2 >= target.size()) {
            return std::nullopt;
        }
        const int hi = HexValue(target[i + 1]);
        const int lo = HexValue(target[i + 2]);
        if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) {
            return std::nullopt;
        }
        decoded += char(hi * 16 + lo);
        i += 2;
    }
    // Empty and "." segments are dropped and ".." is refused after decoding; for example,
    // "/a/.%2Fb//c" becomes "a/b/c" and "/a/%2E%2E/b" is refused.
    std::string name;
    size_t start = 1;
    while (start <= decoded.size()) {
        size_t slash = decoded.find('/', start);
        if (slash == std::string::npos) {
            slash = decoded.size();
        }
        const std::string_view part(decoded.data() + start, slash - start);
        if (part == "..") {
            return std::nullopt;
        }
        if (!part.empty() && part != ".") {
            if (!name.empty()) {
                name += '/';
            }
            name += part;
        }
        start = slash + 1;
    }
    return name;
}

CLocalHttpServer::CLocalHttpServer() = default;

CLocalHttpServer::~CLocalHttpServer() {
    Stop();
}

bool CLocalHttpServer::Start(const std::filesystem::path& folder,
                             const std::vector<std::string>& files, std::string& why,
                             uint16_t port) {
    // A running server is stopped first, so Start can be called again with another folder or list.
    Stop();
    std::error_code ec;
    // Made canonical so that the prefix check in OpenListed compares against the folder's real
    // path.
    m_folder = std::filesystem::canonical(folder, ec);
    if (ec || !std::filesystem::is_directory(m_folder, ec)) {
        why = "not a folder: " + folder.string();
        return false;
    }
    // Only names in this list are served, and they must match the form RequestedName produces,
    // such as "sub/page.html".
    m_files = {files.begin(), files.end()};
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        why = std::string("cannot open a socket: ") + std::strerror(errno);
        return false;
    }
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Only the loopback address is bound.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    socklen_t len = sizeof addr;
    // Port 0 lets the system pick, and getsockname reads the chosen port back. The pipe is what
    // Stop writes to, to wake the loop.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        ::pipe2(m_wake, O_CLOEXEC) != 0) {
        // pipe2 is the last step, so on any failure only the socket is open; m_nListen stays -1
        // and Stop does nothing.
        why = std::string("cannot listen on 127.0.0.1: ") + std::strerror(errno);
        ::close(fd);
        return false;
    }
    m_nListen = fd;
    m_nPort = ntohs(addr.sin_port);
    m_nRequests = 0;
    m_nLastActivity = NowTicks();
    m_acceptPausedUntil = {};
    m_thread = std::thread([this] { Loop(); });
    return true;
}

void CLocalHttpServer::Stop() {
    // m_nListen is -1 when the server never started or was already stopped, so calling Stop twice,
    // as the destructor may, is harmless.
    if (m_nListen < 0) {
        return;
    }
    const char byte = 0;
    (void)!::write(m_wake[1], &byte, 1);
    m_thread.join();
    for (SConnection& c : m_connections) {
        c.Close();
    }
    m_connections.clear();
    ::close(m_nListen);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
    m_nListen = -1;
    m_wake[0] = m_wake[1] = -1;
}

std::string CLocalHttpServer::Address(std::string_view relative) const {
    std::string address = "http://127.0.0.1:" + std::to_string(m_nPort) + "/";
    address += relative;
    return address;
}

std::chrono::steady_clock::time_point CLocalHttpServer::LastActivity() const {
    // Rebuilt from the tick count that NowTicks stores.
    return Clock::time_point(Clock::duration(m_nLastActivity.load()));
}

void CLocalHttpServer::Loop() {
    std::vector<pollfd> fds;
    std::vector<SConnection*> polled;
    for (;;) {
        const Clock::time_point now = Clock::now();
        // While accepting is paused, the listener is polled with no events and the wait ends at
        // the end of the pause.
        const bool accepting = now >= m_acceptPausedUntil;
        // Poll wakes at least once a second and by the earliest deadline, so expired connections
        // are dropped on time.
        Clock::time_point next = now + std::chrono::seconds(1);
        if (!accepting) {
            next = std::min(next, m_acceptPausedUntil);
        }
        // The pipe and listener always come first, so connection k sits at index k + 2.
        fds.assign({{m_wake[0], POLLIN, 0}, {m_nListen, short(accepting ? POLLIN : 0), 0}});
        polled.clear();
        for (SConnection& c : m_connections) {
            fds.push_back({c.fd, short(c.answering ? POLLOUT : POLLIN), 0});
            polled.push_back(&c);
            next = std::min(next, c.Deadline());
        }
        // Rounded up so that poll does not wake just before a deadline and turn round at once; for
        // example, 0.3 ms left gives 1 ms.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
        // EINTR counts as a round with no events; any other poll failure ends the loop.
        if (::poll(fds.data(), fds.size(), int(std::max<int64_t>(wait, 0))) < 0 && errno != EINTR) {
            return;
        }
        // Any event on the pipe, a byte or its closing, ends the loop.
        if (fds[0].revents != 0) {
            return;
        }
        const Clock::time_point after = Clock::now();
        // Connections are erased and added only after this pass, so the pointers in polled stay
        // valid throughout it.
        for (size_t k = 0; k < polled.size(); ++k) {
            SConnection& c = *polled[k];
            if (fds[k + 2].revents == 0) {
                continue;
            }
            if (c.answering) {
                SendOn(c, after);
            } else {
                ReadHead(c);
            }
        }
        // Closed or expired connections are removed before accepting, so their slots are free for
        // new ones.
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if (it->closed || after >= it->Deadline()) {
                it->Close();
                it = m_connections.erase(it);
            } else {
                ++it;
            }
        }
        if ((fds[1].revents & POLLIN) != 0) {
            AcceptAll(after);
        }
    }
}

void CLocalHttpServer::AcceptAll(Clock::time_point now) {
    for (;;) {
        // The listener is non-blocking, so accept4 fails with EAGAIN once the queue is empty, and
        // that ends the loop.
        const int fd = ::accept4(m_nListen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // Out of file handles or memory: the listener stays ready, so accepting pauses
                // instead of turning round at once, and a waiting client gives up its handle.
                PushOutOldestWaiting();
                m_acceptPausedUntil = now + kAcceptPause;
            }
            return;
        }
        // At kMaxConnections, a connection still waiting for its head gives way to the new one.
        if (m_connections.size() >= kMaxConnections && !PushOutOldestWaiting()) {
            // Every connection is being answered: this one has to come back later.
            ::close(fd);
            continue;
        }
        SConnection& c = m_connections.emplace_back();
        c.fd = fd;
        c.accepted = c.lastProgress = now;
    }
}

// Closes the connection that has waited longest for its request head; false when there is none.
bool CLocalHttpServer::PushOutOldestWaiting() {
    // Connections are kept in acceptance order, so the first one not answering is the one that has
    // waited longest.
    const auto it = std::find_if(m_connections.begin(), m_connections.end(),
                                 [](const SConnection& c) { return !c.answering; });
    if (it == m_connections.end()) {
        return false;
    }
    it->Close();
    m_connections.erase(it);
    return true;
}

void CLocalHttpServer::ReadHead(SConnection& c) {
    char buffer[4096];
    size_t end = std::string::npos;
    // Reads until the blank line that ends the head appears or more than kMaxRequestHead bytes
    // have come; bytes after the head are dropped by the clear below.
    while (end == std::string::npos && c.in.size() <= kMaxRequestHead) {
        const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        }
        // A recv of 0 means the client closed before finishing its head; the connection is dropped
        // without an answer.
        if (n <= 0) {
            c.closed = true;
            return;
        }
        c.in.append(buffer, size_t(n));
        end = c.in.find("\r\n\r\n");
    }
    const Clock::time_point now = Clock::now();
    m_nLastActivity = NowTicks();
    ++m_nRequests;
    // Answer gets the head up to and including the last header's CRLF, without the blank line.
    SAnswer answer = end == std::string::npos
                         ? SAnswer{StatusReply("431 Request Header Fields Too Large")}
                         : Answer(std::string_view(c.in).substr(0, end + 2));
    c.in.clear();
    c.answering = true;
    c.out = std::move(answer.head);
    c.file = answer.file;
    c.left = answer.file >= 0 ? answer.size : 0;
    c.lastProgress = now;
    // Sending starts at once rather than at the next poll; what cannot go now goes when POLLOUT
    // comes.
    SendOn(c, now);
}

void CLocalHttpServer::SendOn(SConnection& c, Clock::time_point now) {
    for (;;) {
        // When the buffer has been sent, the next chunk of the file is read into it; with nothing
        // left, the answer is complete.
        if (c.sent == c.out.size()) {
            if (c.left == 0) {
                // The answer ends with the connection.
                ::shutdown(c.fd, SHUT_WR);
                c.closed = true;
                m_nLastActivity = NowTicks();
                return;
            }
            c.out.resize(size_t(std::min<off_t>(c.left, off_t(kChunk))));
            const ssize_t n = ::pread(c.file, c.out.data(), c.out.size(), c.offset);
            // A read error or a file that has shrunk ends the connection early, after fewer bytes
            // than Content-Length.
            if (n <= 0) {
                c.closed = true;
                return;
            }
            c.out.resize(size_t(n));
            c.sent = 0;
            c.offset += n;
            c.left -= n;
        }
        // MSG_NOSIGNAL turns a client that has gone into a failed send instead of SIGPIPE.
        const ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        }
        if (n <= 0) {
            c.closed = true;
            return;
        }
        c.sent += size_t(n);
        // Only a send that moves bytes pushes the deadline back.
        c.lastProgress = now;
    }
}

CLocalHttpServer::SAnswer CLocalHttpServer::Answer(std::string_view head) const {
    // The request line is split at its first two spaces into method and target, as in "GET /a.html
    // HTTP/1.1"; the version is not checked.
    const std::string_view line = head.substr(0, head.find("\r\n"));
    const size_t sp1 = line.find(' ');
    const size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos) {
        return {StatusReply("400 Bad Request")};
    }
    const std::string_view method = line.substr(0, sp1);
    const std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    if (method != "GET" && method != "HEAD") {
        return {StatusReply("405 Method Not Allowed")};
    }
    // A page of another site whose name was made to point at 127.0.0.1 still sends its own name.
    const std::vector<std::string_view> hosts = HeaderValues(head, "Host");
    const std::string port = ":" + std::to_string(m_nPort);
    if (hosts.size() != 1 || (!EqualsIgnoringCase(hosts[0], "127.0.0.1" + port) &&
                              !EqualsIgnoringCase(hosts[0], "localhost" + port))) {
        return {StatusReply("403 Forbidden")};
    }
    const std::optional<std::string> name = RequestedName(target);
    if (!name) {
        return {StatusReply("400 Bad Request")};
    }
    // A name not in the list is never opened; a listed one that cannot be opened or examined gives
    // 404 as well.
    const int file = m_files.contains(*name) ? OpenListed(*name) : -1;
    struct stat st {};
    if (file < 0 || ::fstat(file, &st) != 0) {
        if (file >= 0) {
            ::close(file);
        }
        return {StatusReply("404 Not Found")};
    }
    SAnswer answer;
    answer.head = "HTTP/1.1 200 OK\r\nContent-Type: ";
    answer.head += MediaTypeOf(*name);
    answer.head += "\r\nContent-Length: " + std::to_string(st.st_size);
    answer.head += "\r\nCache-Control: no-cache\r\nConnection: close\r\n\r\n";
    answer.size = st.st_size;
    // HEAD gets the same head, length included, but no file, so the connection ends after the
    // head.
    if (method == "GET") {
        answer.file = file;
    } else {
        ::close(file);
    }
    return answer;
}

// Opens a listed file for reading, unless it is not a plain file or lies outside the folder.
int CLocalHttpServer::OpenListed(const std::string& name) const {
    const std::filesystem::path path = m_folder / name;
    // Without blocking, so that a named pipe put in the folder cannot stop the server.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return -1;
    }
    // Where the opened file really is: a folder on its way may be a link out of the folder.
    char where[PATH_MAX + 1];
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    // The kernel's link for the descriptor gives the path as resolved, and it must start with the
    // canonical folder and a slash.
    const ssize_t n = ::readlink(self.c_str(), where, PATH_MAX);
    const std::string inside = m_folder.string() + "/";
    struct stat st {};
    // S_ISREG turns away folders, pipes and devices that the open let through.
    if (n <= 0 || std::string_view(where, size_t(n)).substr(0, inside.size()) != inside ||
        ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}
