// Serves a published set of files over HTTP on 127.0.0.1, so that a browser can play a published
// page: the web player cannot load its code and the movie from file:// addresses. Answers GET and
// HEAD for the listed files only, and only to requests addressed to 127.0.0.1 or localhost at its
// port, so that a page of another site that renames itself to this address learns nothing.
//
// One thread serves every connection with non-blocking sockets, so a client that sends or reads
// slowly holds no thread. Its resources are bounded: at most kMaxConnections connections (a new
// one pushes out the oldest that has not finished its request), kHeadSeconds for a request's
// head, kIdleSeconds without progress while answering, and when the process runs out of file
// handles the server pauses accepting instead of spinning.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <list>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class CLocalHttpServer {
public:
    static constexpr size_t kMaxConnections = 256;
    static constexpr int kHeadSeconds = 5;
    static constexpr int kIdleSeconds = 30;

    CLocalHttpServer();
    ~CLocalHttpServer();
    CLocalHttpServer(const CLocalHttpServer&) = delete;
    CLocalHttpServer& operator=(const CLocalHttpServer&) = delete;

    // Listens on a free port (or `port`) of 127.0.0.1 and serves `files`, names relative to
    // `folder` with "/" between folders, from a thread of its own. A file that turns out to lie
    // outside the folder (through a symbolic link) is not served. Returns false with `why` when
    // the folder or the socket cannot be opened.
    bool Start(const std::filesystem::path& folder, const std::vector<std::string>& files,
               std::string& why, uint16_t port = 0);
    void Stop();
    bool IsRunning() const { return m_nListen >= 0; }

    uint16_t Port() const { return m_nPort; }
    // "http://127.0.0.1:PORT/" followed by `relative`, which must already be escaped.
    std::string Address(std::string_view relative = {}) const;

    // Requests answered so far, and the time of the last one (or of Start).
    uint64_t RequestCount() const { return m_nRequests; }
    std::chrono::steady_clock::time_point LastActivity() const;

private:
    struct SConnection;
    struct SAnswer;

    void Loop();
    void AcceptAll(std::chrono::steady_clock::time_point now);
    bool PushOutOldestWaiting();
    void ReadHead(SConnection& c);
    void SendOn(SConnection& c, std::chrono::steady_clock::time_point now);
    SAnswer Answer(std::string_view head) const;
    int OpenListed(const std::string& name) const;

    std::filesystem::path m_folder;
    std::set<std::string> m_files;
    int m_nListen = -1;
    int m_wake[2] = {-1, -1};
    uint16_t m_nPort = 0;
    std::thread m_thread;
    std::list<SConnection> m_connections;
    std::chrono::steady_clock::time_point m_acceptPausedUntil;
    std::atomic<uint64_t> m_nRequests{0};
    std::atomic<int64_t> m_nLastActivity{0};
};

// The media type a file is served with, by its extension: ".wasm" as application/wasm, pages as
// UTF-8 HTML, movies as application/x-shockwave-flash.
std::string_view MediaTypeOf(const std::filesystem::path& file);

// The relative name ("ruffle/core.wasm", "" for the folder itself) that a request target names:
// percent escapes decoded, the query and fragment dropped, empty and "." parts left out. None
// when it would leave the folder or is malformed.
std::optional<std::string> RequestedName(std::string_view target);
