// Waiting in the window tests: Qt's events are handled while the test waits for a condition or
// lets the windows settle.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

// Handles events until `done` holds or the time is up; whether it holds.
inline bool Until(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

// Handles events for `ms` milliseconds.
inline void Settle(int ms = 150) {
    Until([] { return false; }, ms);
}

// The whole text of a file; empty when it cannot be read.
inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
