/*
 * Resolves stored sound names, which may use "\" or "/", to files on disk. The name helpers cut a
 * stored name at its last separator and at its file name's last dot to build the names kept beside
 * a sound. FindSoundFile lists candidate paths in a fixed order and returns the first one that
 * SoundFileReadable accepts.
 */
#include "sound/SoundPath.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

std::string WithSlashes(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// Adds a "/" only when the folder lacks one: "snd" or "snd/" with "a.wav" both give "snd/a.wav".
// An empty folder leaves the name bare.
std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) {
        return name;
    }
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// If current_path fails it yields an empty path, so Join then leaves names bare.
std::string CurrentFolder(const SSoundSearch& where) {
    if (!where.currentFolder.empty()) {
        return where.currentFolder;
    }
    std::error_code ec;
    return std::filesystem::current_path(ec).string();
}

}  // namespace

bool SoundFileReadable(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec) &&
           ::access(path.c_str(), R_OK) == 0;
}

std::string SoundFileName(const std::string& name) {
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The dot counts only inside the file name. For "take.v2/clip" the file part starts at 8 and the
// dot is at 4, so the name is kept whole. "a/b.wav" gives "a/b".
std::string SoundNameWithoutExtension(const std::string& name) {
    const size_t nFileStart = name.size() - SoundFileName(name).size();
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot < nFileStart ? name : name.substr(0, dot);
}

std::string CleanedCopyName(const std::string& sound) {
    return SoundNameWithoutExtension(sound) + "_denoise.wav";
}

std::string ProfileFileName(const std::string& sound) {
    return SoundNameWithoutExtension(sound) + "_denoise.dat";
}

std::optional<std::string> FindSoundFile(const std::string& relative, const std::string& absolute,
                                         const SSoundSearch& where) {
    const std::string rel = WithSlashes(relative);
    const std::string abs = WithSlashes(absolute);
    const std::string current = CurrentFolder(where);
    std::vector<std::string> candidates;
    if (!rel.empty()) {
        if (!where.projectFolder.empty()) {
            candidates.push_back(Join(WithSlashes(where.projectFolder), rel));
        }
        candidates.push_back(Join(current, rel));
    }
    if (!abs.empty()) {
        candidates.push_back(abs);
        // The absolute path's file name alone is also tried in the current folder, and then in the
        // own file's folder.
        candidates.push_back(Join(current, SoundFileName(abs)));
        if (!where.ownFileFolder.empty()) {
            candidates.push_back(Join(WithSlashes(where.ownFileFolder), SoundFileName(abs)));
        }
    }
    // Candidates are tried in the order they were added and may repeat. With both names empty the
    // list is empty and nothing is found.
    for (const std::string& c : candidates) {
        if (SoundFileReadable(c)) {
            return c;
        }
    }
    return std::nullopt;
}
