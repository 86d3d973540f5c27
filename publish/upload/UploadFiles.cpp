/*
 * Builds the list of local files an upload sends, with their remote names and sizes. The published
 * page is found through FindPublishedPage and its set always goes first; then, as the flags
 * choose, the executable, the SCORM ZIP and exported videos named after the page are added from
 * the output base's folder. Any missing required file empties the list and explains why.
 */
#include "publish/upload/UploadFiles.h"

#include "publish/package/PublishedPage.h"
#include "publish/package/ScormPackage.h"
#include "publish/upload/UploadTarget.h"

namespace fs = std::filesystem;

namespace {

// Only an existing regular file whose size can be read is added, recorded with its remote name and
// byte size.
bool Add(std::vector<SUploadFile>& list, const fs::path& local, const std::string& remote) {
    std::error_code ec;
    if (!fs::is_regular_file(local, ec)) {
        return false;
    }
    const std::uintmax_t size = fs::file_size(local, ec);
    if (ec) {
        return false;
    }
    list.push_back({local, remote, static_cast<std::uint64_t>(size)});
    return true;
}

}  // namespace

std::vector<SUploadFile> PublishedUploadFiles(const std::string& outBase, std::uint32_t files,
                                              std::string& why) {
    const auto page = FindPublishedPage(outBase);
    if (!page) {
        why = "no published page for " + outBase + " (publish the project first)";
        return {};
    }
    // The page's stem names the extras, e.g. "demo.htm" gives "demo" for the executable,
    // "demo.zip" and "demo.mp4".
    const std::string name = fs::path(page->strPage).stem().string();
    const fs::path parent = fs::path(outBase).parent_path();
    // An output base without a folder looks in the current folder.
    const fs::path folder = parent.empty() ? fs::path(".") : parent;
    std::vector<SUploadFile> list;
    // The set a browser is shown: page, movie, web player and the hotspot movies it loads.
    for (const std::string& file : page->files) {
        // Remote names equal the set's relative names, so the web player keeps its sub-folder on
        // the server.
        if (!Add(list, page->folder / file, file)) {
            why = "the published file " + (page->folder / file).string() + " is missing";
            return {};
        }
    }

    struct SChoice {
        std::uint32_t bit;
        fs::path path;
        const char* what;
    };
    const SChoice choices[] = {
        {kUploadExecutable, folder / name, "executable"},
        {kUploadScorm, ScormFolder(folder, name) / (name + ".zip"), "SCORM package"},
    };
    for (const SChoice& c : choices) {
        // A chosen extra that is absent fails the whole upload instead of being skipped.
        if ((files & c.bit) != 0 && !Add(list, c.path, c.path.filename().string())) {
            why = "the " + std::string(c.what) + " " + c.path.string() +
                  " was not published; publish it or leave it out of the upload";
            return {};
        }
    }
    if ((files & kUploadVideo) != 0) {
        bool any = false;
        for (const char* ext : {".avi", ".mp4", ".webm", ".gif"}) {
            // Add comes before "|| any" so every extension is tried; each video found is sent, and
            // at least one is required.
            any = Add(list, folder / (name + ext), name + ext) || any;
        }
        if (!any) {
            why = "no exported video of " + (folder / name).string() + " was found";
            return {};
        }
    }
    return list;
}
