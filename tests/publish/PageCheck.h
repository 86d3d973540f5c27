// A published page opened in the judges' headless Chromium by PageCheck.mjs, or worked step by
// step by BarDrive.mjs: what the web player on it did, and its pictures.
#pragma once

#include <QJsonObject>
#include <filesystem>
#include <string>
#include <vector>

struct SPageRun {
    int exitCode = -1;
    QJsonObject json;
};

// Runs PageCheck.mjs on `url`; the player's picture goes to `shot`, `extra` are further options.
SPageRun CheckPage(const std::string& url, const std::filesystem::path& shot,
                   const std::string& extra = {});

// Runs BarDrive.mjs on `url` with the viewer's `steps`; its pictures go to `dir`.
SPageRun DrivePage(const std::string& url, const std::filesystem::path& dir,
                   const std::vector<std::string>& steps);
