// The environment of a desktop program that a test starts on its own X server: home, settings,
// runtime and temporary folders lie in the test's folder, `tmp` naming the temporary one.
#pragma once

#include <string>
#include <vector>

#include "tests/support/TempDir.h"

inline std::vector<std::string> ProgramTestEnv(const CTempDir& dir, const std::string& tmp,
                                               const std::string& display) {
    const std::string home = dir.File("home");
    return {"HOME=" + home,
            "XDG_CONFIG_HOME=" + home + "/.config",
            "XDG_DOCUMENTS_DIR=",
            "QUILLO_SETTINGS_DIR=",
            "TMPDIR=" + dir.File(tmp),
            "XDG_RUNTIME_DIR=" + dir.File("runtime"),
            "QT_QPA_PLATFORM=xcb",
            "DISPLAY=" + display,
            "ASAN_OPTIONS=detect_leaks=0"};
}
