#include "publish/upload/UploadFiles.h"

#include <algorithm>

#include "publish/package/PublishedPage.h"
#include "publish/package/ScormPackage.h"
#include "publish/upload/UploadTarget.h"

namespace fs = std::filesystem;

namespace {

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

// Every file below `folder`, in name order, under `prefix`/ on the server. Links are not
// followed, so nothing outside the published folder goes up.
void AddFolder(std::vector<SUploadFile>& list, const fs::path& folder, const std::string& prefix) {
    std::error_code ec;
    std::vector<fs::path> found;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) {
            found.push_back(it->path());
        }
    }
    std::sort(found.begin(), found.end());
    for (const fs::path& p : found) {
        Add(list, p, prefix + "/" + fs::relative(p, folder, ec).generic_string());
    }
}

std::string BaseOf(std::string outBase) {
    for (const char* ext : {".htm", ".swf"}) {
        if (outBase.size() > 4 && outBase.ends_with(ext)) {
            outBase.resize(outBase.size() - 4);
        }
    }
    return outBase;
}

}  // namespace

std::vector<SUploadFile> PublishedUploadFiles(const std::string& outBase, std::uint32_t files,
                                              std::string& why) {
    const fs::path base(BaseOf(outBase));
    const std::string name = base.filename().string();
    const fs::path folder = base.parent_path().empty() ? fs::path(".") : base.parent_path();
    std::vector<SUploadFile> list;

    const auto page = FindPublishedPage(base.string());
    if (!page) {
        why = "no published page for " + base.string() + " (publish the project first)";
        return {};
    }
    if (!Add(list, page->folder / page->strPage, page->strPage) ||
        !Add(list, page->folder / (name + ".swf"), name + ".swf")) {
        why = "the published movie " + (page->folder / (name + ".swf")).string() + " is missing";
        return {};
    }
    std::error_code ec;
    if (fs::is_directory(page->folder / "ruffle", ec)) {
        AddFolder(list, page->folder / "ruffle", "ruffle");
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
        if ((files & c.bit) != 0 && !Add(list, c.path, c.path.filename().string())) {
            why = "the " + std::string(c.what) + " " + c.path.string() +
                  " was not published; publish it or leave it out of the upload";
            return {};
        }
    }
    if ((files & kUploadVideo) != 0) {
        bool any = false;
        for (const char* ext : {".avi", ".mp4", ".webm", ".gif"}) {
            any = Add(list, folder / (name + ext), name + ext) || any;
        }
        if (!any) {
            why = "no exported video of " + base.string() + " was found";
            return {};
        }
    }
    return list;
}
