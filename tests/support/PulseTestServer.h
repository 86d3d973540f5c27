// A private sound server for one test, started with scripts/sound-test-server.sh in a fresh
// folder and stopped when the object goes. While it runs, PULSE_SERVER names it, so the sound
// layer of the test process talks only to it.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "tests/support/TempDir.h"

class CPulseTestServer {
public:
    CPulseTestServer();
    ~CPulseTestServer();
    CPulseTestServer(const CPulseTestServer&) = delete;
    CPulseTestServer& operator=(const CPulseTestServer&) = delete;

    bool IsRunning() const { return m_bRunning; }
    // The fifo that feeds the "quillo_in" source: signed 16-bit mono at 44100 Hz.
    std::string InputFifo() const { return m_dir.File("in.fifo"); }
    static constexpr const char* kOutputMonitor = "quillo_out.monitor";
    static constexpr const char* kInput = "quillo_in";
    // Runs `pactl ARGS` against this server; true when it succeeds.
    bool Pactl(const std::string& args) const;

private:
    CTempDir m_dir;
    bool m_bRunning = false;
};

// Feeds a tone into the server's input fifo at the pace of real time, 20 ms at a time, from its
// own thread, until `nMs` passed or the object goes. What the fifo cannot take is dropped.
class CToneFeeder {
public:
    CToneFeeder(const std::string& fifo, int nMs, double fHz = 440.0, double fAmplitude = 8000.0);
    ~CToneFeeder();
    CToneFeeder(const CToneFeeder&) = delete;
    CToneFeeder& operator=(const CToneFeeder&) = delete;

private:
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};
