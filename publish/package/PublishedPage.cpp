/*
 * Finds a published page and lists the files of its set. FindPublishedPage trims a ".htm" or
 * ".swf" ending from the output base, finishes any publish still being moved into that folder, and
 * looks for "<name>.htm" in the folder and then in ScormFolder's result. PublishedSetFiles lists
 * the page, the movie, the web player files and the other .swf files the movie names, which
 * LoadedMovies finds by searching the movie's inflated bytes from MovieBytes.
 */
#include "publish/package/PublishedPage.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "publish/package/HtmlPage.h"
#include "publish/package/OutputSet.h"
#include "publish/package/PackageText.h"
#include "publish/package/ScormPackage.h"
#include "publish/package/SupportFiles.h"

namespace fs = std::filesystem;

namespace {

// More than any movie the publisher makes; a larger one is read only this far.
constexpr size_t kMaxMovieBytes = size_t(256) << 20;

// The movie's bytes as a player reads them: a compressed ("CWS") movie is inflated.
std::string MovieBytes(const fs::path& movie) {
    std::ifstream in(movie, std::ios::binary);
    std::string file(std::istreambuf_iterator<char>(in), {});
    // A file shorter than the 8-byte header, or not starting with "CWS", is returned as read.
    if (file.size() < 8 || file.compare(0, 3, "CWS") != 0) {
        return file;
    }
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        return {};
    }
    // The 8-byte header is kept as read and the inflated body follows it.
    std::string bytes = file.substr(0, 8);
    z.next_in = reinterpret_cast<Bytef*>(file.data() + 8);
    z.avail_in = uInt(file.size() - 8);
    int status = Z_OK;
    // Output grows 64 KiB a step until inflate stops returning Z_OK, at the stream's end or on an
    // error, keeping what came out, or until the cap is reached; the cap is checked before each
    // step, so the result can pass it by less than 64 KiB.
    while (status == Z_OK && bytes.size() < kMaxMovieBytes) {
        const size_t at = bytes.size();
        bytes.resize(at + 65536);
        z.next_out = reinterpret_cast<Bytef*>(bytes.data() + at);
        z.avail_out = 65536;
        status = inflate(&z, Z_NO_FLUSH);
        bytes.resize(bytes.size() - z.avail_out);
    }
    inflateEnd(&z);
    return bytes;
}

// The movies of "Flash Movie" hotspots sit beside the movie, which loads them by their escaped
// names.
std::vector<std::string> LoadedMovies(const fs::path& folder, const std::string& movie) {
    std::vector<std::string> names;
    std::error_code ec;
    std::string bytes;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        // The extension is compared without case, so "Clip.SWF" counts; the movie itself is
        // skipped by its exact name.
        if (name == movie || extension != ".swf" || !entry.is_regular_file(ec)) {
            continue;
        }
        // The movie is inflated once, and only when another .swf file is present.
        if (bytes.empty()) {
            bytes = MovieBytes(folder / movie);
        }
        // The NUL after the escaped name makes it match only a string that ends there, not one
        // that goes on past it.
        if (bytes.find(UrlEscape(name) + '\0') != std::string::npos) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::string DefaultOutputBase(const std::string& projectFile) {
    const fs::path p(projectFile);
    // e.g. "a/b/demo.prj" gives "a/b/demo".
    return (p.parent_path() / p.stem()).string();
}

std::optional<SPublishedPage> FindPublishedPage(std::string outBase) {
    for (const char* ext : {".htm", ".swf"}) {
        // Each ending is removed once, ".htm" before ".swf": "x.swf.htm" becomes "x", while a bare
        // ".swf" stays because the base must be longer than 4.
        if (outBase.size() > 4 && outBase.ends_with(ext)) {
            outBase.resize(outBase.size() - 4);
        }
    }
    const fs::path base(outBase);
    const std::string name = base.filename().string();
    const fs::path folder = base.parent_path().empty() ? fs::path(".") : base.parent_path();
    // A publish stopped while it put its files in place is finished first, so that the page
    // shown is of one build.
    FinishPendingOutput(folder, base.filename().string());
    std::error_code ec;
    // The output folder is searched before the SCORM folder, and the first that holds the page is
    // used.
    for (const fs::path& candidate : {folder, ScormFolder(folder, name)}) {
        if (fs::is_regular_file(candidate / (name + ".htm"), ec)) {
            return SPublishedPage{candidate, name + ".htm", PublishedSetFiles(candidate, name)};
        }
    }
    return std::nullopt;
}

std::vector<std::string> PublishedSetFiles(const fs::path& folder, const std::string& base) {
    // The page and the movie are listed without checking that they exist.
    std::vector<std::string> files = {base + ".htm", base + ".swf"};
    for (const fs::path& file : WebPlayerFiles(folder / kWebPlayerFolder)) {
        files.push_back(std::string(kWebPlayerFolder) + "/" + file.filename().string());
    }
    for (std::string& movie : LoadedMovies(folder, base + ".swf")) {
        files.push_back(std::move(movie));
    }
    return files;
}
