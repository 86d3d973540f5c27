// Waiting in the window tests: the application's events go on while a condition is awaited.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

inline bool Until(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

inline void Settle(int ms = 150) {
    Until([] { return false; }, ms);
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
