/*
 * Finds the web player folder and lists what a published page needs beside it. WebPlayerSource
 * picks the folder from an environment variable or the program's data folder, WebPlayerFiles
 * filters that folder's top-level files, and HotspotMovieFiles walks the project's frames for
 * movies that hotspots load. The side-file writer and the package code use all three to copy and
 * list the same files.
 */
#include "publish/package/SupportFiles.h"

#include <algorithm>
#include <cstdlib>

#include "platform/ProgramData.h"
#include "project/model/DemoProject.h"
#include "publish/package/HtmlPage.h"

namespace fs = std::filesystem;

fs::path WebPlayerSource() {
    // The environment variable wins only when it is set and not empty; an empty value counts as
    // unset.
    if (const char* dir = std::getenv("QUILLO_RUFFLE_DIR"); dir != nullptr && *dir != '\0') {
        return dir;
    }
    return FindProgramData(kWebPlayerFolder);
}

std::vector<fs::path> WebPlayerFiles(const fs::path& source) {
    std::vector<fs::path> files;
    std::error_code ec;
    // The error-code overload makes a missing or empty source give an empty list instead of
    // throwing; sub-folders are not entered.
    for (const fs::directory_entry& entry : fs::directory_iterator(source, ec)) {
        const fs::path& p = entry.path();
        const std::string ext = p.extension().string();
        const std::string name = p.filename().string();
        if (entry.is_regular_file(ec) &&
            (ext == ".js" || ext == ".wasm" || name.rfind("LICENSE", 0) == 0)) {
            files.push_back(p);
        }
    }
    // Sorted because directory order is unspecified, so the copy order and the manifest stay
    // stable between publishes.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> HotspotMovieFiles(const CDemoProject& project) {
    std::vector<std::string> files;
    for (const CFrameInfo* frame = project.FirstFrame(); frame != nullptr; frame = frame->m_pNext) {
        // Skips deleted frames, frames without a hotspot, other hotspot styles, and hotspots with
        // no or an empty movie file.
        if (frame->m_bDeleted != 0 || !frame->HasHotspot() ||
            frame->m_nHotspotStyle != kHotspotFlashMovie || !frame->m_pszHotspotImage ||
            frame->m_pszHotspotImage->empty()) {
            continue;
        }
        std::string file = *frame->m_pszHotspotImage;
        // Backslashes become "/" so filename() finds the name on any platform and equal paths
        // compare equal: "C:\m\a.swf" becomes "C:/m/a.swf".
        std::replace(file.begin(), file.end(), '\\', '/');
        // The linear check keeps the first occurrence, so the order is that of the first frame
        // using each file.
        if (std::find(files.begin(), files.end(), file) == files.end()) {
            files.push_back(std::move(file));
        }
    }
    return files;
}
