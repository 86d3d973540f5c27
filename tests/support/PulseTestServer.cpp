/*
 * Starts and stops a private sound server through a shell script and feeds tones into its input
 * fifo from a background thread. The constructor runs the script's start command and reads the
 * first line it prints. Only an exit status of 0 together with a line beginning PULSE_SERVER=
 * exports that variable and marks the server running. The destructor runs stop whatever happened
 * at start and removes the variable. CToneFeeder's thread writes 20 ms chunks paced to a steady
 * clock until its time is up or the stop flag is set.
 */
#include "tests/support/PulseTestServer.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace {

std::string Script() {
    // The script path is built from QUILLO_SOURCE_DIR, so it does not depend on the working
    // directory.
    return std::string(QUILLO_SOURCE_DIR) + "/scripts/sound-test-server.sh";
}

}  // namespace

CPulseTestServer::CPulseTestServer() {
    const std::string command = "'" + Script() + "' start '" + m_dir.Path().string() + "'";
    std::FILE* p = ::popen(command.c_str(), "r");
    if (!p) {
        return;
    }
    char line[4096] = {};
    // Only the first line of output is used; pclose waits for the script to exit and returns its
    // status.
    const bool bRead = std::fgets(line, sizeof line, p) != nullptr;
    const int status = ::pclose(p);
    std::string text = bRead ? line : "";
    // Trailing CR and LF are removed so they do not end up in the exported value.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    const std::string prefix = "PULSE_SERVER=";
    if (status == 0 && text.rfind(prefix, 0) == 0) {
        ::setenv("PULSE_SERVER", text.substr(prefix.size()).c_str(), 1);
        m_bRunning = true;
    }
}

CPulseTestServer::~CPulseTestServer() {
    const std::string command = "'" + Script() + "' stop '" + m_dir.Path().string() + "'";
    std::system(command.c_str());
    ::unsetenv("PULSE_SERVER");
}

bool CPulseTestServer::Pactl(const std::string& args) const {
    // Returns false without running pactl when the server did not start; pactl's output is
    // discarded.
    return m_bRunning && std::system(("pactl " + args + " >/dev/null 2>&1").c_str()) == 0;
}

CToneFeeder::CToneFeeder(const std::string& fifo, int nMs, double fHz, double fAmplitude)
    : m_thread([this, fifo, nMs, fHz, fAmplitude] {
          // A source unloaded by its test closes the fifo: writes then fail instead of killing.
          ::signal(SIGPIPE, SIG_IGN);
          // With O_NONBLOCK, opening a fifo that has no reader fails at once, and the thread then
          // just ends. Writes the fifo cannot take fail instead of blocking.
          const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
          if (fd < 0) {
              return;
          }
          constexpr int kRate = 44100;
          // 44100 / 50 = 882 samples, which is 20 ms and matches the step of t.
          constexpr int kChunk = kRate / 50;
          std::vector<int16_t> chunk(kChunk);
          const auto start = std::chrono::steady_clock::now();
          long long n = 0;
          // n keeps counting across chunks, so the sine's phase runs on without a jump at chunk
          // borders.
          for (int t = 0; t < nMs && !m_bStop; t += 20) {
              for (auto& s : chunk) {
                  s = static_cast<int16_t>(
                      std::lround(fAmplitude * std::sin(2 * std::numbers::pi * fHz *
                                                        static_cast<double>(n++) / kRate)));
              }
              [[maybe_unused]] const ssize_t written =
                  ::write(fd, chunk.data(), chunk.size() * sizeof(int16_t));
              // Each deadline is absolute from start, so time spent in write does not add up; the
              // fourth chunk, for example, waits until start + 80 ms.
              std::this_thread::sleep_until(start + std::chrono::milliseconds(t + 20));
          }
          ::close(fd);
      }) {}

CToneFeeder::~CToneFeeder() {
    // The flag is checked only at the top of each round, so join can wait up to about one 20 ms
    // sleep.
    m_bStop = true;
    m_thread.join();
}
