// A published page opened in the judges' headless Chromium by PageCheck.mjs: what the web player
// on it did, and its picture.
#pragma once

#include <QJsonObject>
#include <filesystem>
#include <string>

struct SPageRun {
    int exitCode = -1;
    QJsonObject json;
};

// Runs PageCheck.mjs on `url`; the player's picture goes to `shot`, `extra` are further options.
SPageRun CheckPage(const std::string& url, const std::filesystem::path& shot,
                   const std::string& extra = {});
