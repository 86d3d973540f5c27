/*
 * Writes the files that surround a freshly made movie in an output set: the HTML page with its web
 * player and hotspot movies, an executable, a SCORM package folder with its manifest and optional
 * ZIP, and then a text build report. WriteSideFiles builds a one-shot CSideFiles that holds
 * references to the project, settings, results and set, and runs it. Run checks that the staged
 * movie is there, computes the hotspot list and the page text once, and then calls each writer in
 * turn, stopping at the first failure. Every file is written to a staged path of the set, while
 * messages name final paths. Scorm moves the staged movie into the package folder, so it runs
 * after Executable, which reads the movie where it was staged.
 */
#include "publish/package/SideFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ProgramData.h"
#include "project/model/DemoProject.h"
#include "publish/MoviePublisher.h"
#include "publish/PublishSettings.h"
#include "publish/package/BuildReport.h"
#include "publish/package/ExecutablePackage.h"
#include "publish/package/HtmlPage.h"
#include "publish/package/OutputSet.h"
#include "publish/package/PackageText.h"
#include "publish/package/ScormPackage.h"
#include "publish/package/SupportFiles.h"

namespace fs = std::filesystem;

namespace {

// Joins messages with a newline so several failures of one publish read one per line; the first
// message gets no leading newline.
void AddError(SPublishResults& results, const std::string& text) {
    if (!results.strError.empty()) {
        results.strError += "\n";
    }
    results.strError += text;
}

class CSideFiles {
public:
    CSideFiles(const CDemoProject& project, const CPublishSettings& settings,
               SPublishResults& results, COutputSet& set)
        : m_project(project), m_settings(settings), m_results(results), m_set(set) {
        // Only the last component of the output path is used, e.g. "/pub/demo" gives base "demo"
        // and movie "demo.swf".
        m_base = fs::path(settings.m_strOutputPath).filename().string();
        m_movie = m_base + ".swf";
    }

    bool Run() {
        std::error_code ec;
        // Page, executable and package all refer to the movie, so nothing else is attempted
        // without it; the message names the final path, not the staged one.
        if (!fs::is_regular_file(m_set.Staged(m_movie), ec)) {
            return Fail("Unable to write " + m_set.Final(m_movie).string() +
                        ": the movie was not made");
        }
        // The hotspot list and page text are computed once and shared by PageFolder, Executable
        // and FolderNames, so the page, the launcher and the manifest list the same files.
        m_support = HotspotMovieFiles(m_project);
        m_page = PageText();
        // With SCORM on, the page goes only into the package folder, which Scorm writes, so the
        // root page is skipped here.
        if (m_settings.m_bCreateWebPage && !m_settings.m_bScorm && !PageFolder({})) {
            return false;
        }
        if (m_settings.m_bCreateExe && !Executable()) {
            return false;
        }
        if (m_settings.m_bScorm && !Scorm()) {
            return false;
        }
        // The report is written only after every other requested file succeeded, and its own
        // failure also fails the publish.
        return Report();
    }

private:
    // Returns false on every call so callers can write "return Fail(...)" or "ok || Fail(...)";
    // the text passes through the set's AsFinal before it joins the results' error.
    bool Fail(const std::string& text) {
        AddError(m_results, m_set.AsFinal(text));
        return false;
    }

    bool Report() {
        SBuildReport report;
        report.strMoviePath = m_set.Final(m_movie).string();
        report.nBuildNumber = m_results.nBuildNumber;
        report.bCancelled = m_results.bCancelled;
        report.strCreatedAt = m_results.strCreatedAt;
        report.nSizeKB = m_results.nSizeKB;
        report.nFrameRate = m_settings.m_nFrameRate;
        report.nPlayingSeconds = m_results.nPlayingSeconds;
        report.transcript = TalkBubbleTranscript(m_project);
        // True when the report was written; otherwise the set's error is recorded and the result
        // is false.
        return m_set.WriteText(m_base + ".txt", BuildReportText(report)) || Fail(m_set.Error());
    }

    std::string PageText() const {
        const SMovieGeometry& g = m_results.geometry;
        SWebPage page;
        page.strBaseName = m_base;
        page.nBuildNumber = m_results.nBuildNumber;
        // The page area is the display plus its side panel, and the display height plus its bar,
        // e.g. 800 display plus 200 panel gives 1000 wide.
        page.nWidth = g.nDisplayWidth + g.nPanelWidth;
        page.nHeight = g.nDisplayHeight + g.DisplayBarHeight();
        page.crPage = m_settings.m_crWebPage;
        page.crBackground = m_settings.m_crBackground;
        page.nBorderWidth = m_settings.m_nBorderWidth;
        page.bKeepAspect = m_settings.m_bKeepAspect;
        return HtmlPageText(page);
    }

    // The page, the web player and the hotspot movies in the set's folder `prefix` ("" or
    // "<base>_SCORM/").
    bool PageFolder(const std::string& prefix) {
        // The page is written first; if it fails, no player or hotspot file is copied.
        if (!m_set.WriteText(prefix + m_base + ".htm", m_page)) {
            return Fail(m_set.Error());
        }
        const fs::path player = WebPlayerSource();
        std::error_code ec;
        // The presence of ruffle.js is the test that the folder holds the web player; a folder
        // that was not found and one without that script give the same error, naming the folder
        // only when one was found.
        if (player.empty() || !fs::exists(player / "ruffle.js", ec)) {
            return Fail("Unable to write " + m_set.Final(prefix + kWebPlayerFolder).string() +
                        ": the web player is missing" +
                        (player.empty() ? std::string() : " from " + player.string()));
        }
        for (const fs::path& file : WebPlayerFiles(player)) {
            // Player files land in the web player sub-folder under their bare file names.
            if (!m_set.CopyIn(file, prefix + kWebPlayerFolder + "/" + file.filename().string())) {
                return Fail(m_set.Error());
            }
        }
        for (const std::string& file : m_support) {
            // Hotspot movies are copied flat beside the page under their file names, since the
            // movie loads them by name.
            if (!m_set.CopyIn(file, prefix + fs::path(file).filename().string())) {
                return Fail(m_set.Error());
            }
        }
        return true;
    }

    // Relative names of the page's folder: page, movie, web player, hotspot movies.
    std::vector<std::string> FolderNames(const fs::path& player) const {
        // Mirrors what PageFolder copies, plus the movie that Scorm moves in, without the prefix;
        // the manifest and ZIP use this list.
        std::vector<std::string> names = {m_base + ".htm", m_base + ".swf"};
        for (const fs::path& file : WebPlayerFiles(player)) {
            names.push_back(std::string(kWebPlayerFolder) + "/" + file.filename().string());
        }
        for (const std::string& file : m_support) {
            names.push_back(fs::path(file).filename().string());
        }
        return names;
    }

    bool Executable() {
        const fs::path target = m_set.Staged(m_base);
        const fs::path movie = m_set.Staged(m_movie);
        std::string why;
        bool ok = false;
        // A value of 0 chooses the browser launcher; any other value chooses the program's own
        // player.
        if (m_settings.m_nPlayUsing == 0) {
            // The browser launcher always carries the page: a browser of today cannot open the
            // movie by itself.
            const fs::path player = WebPlayerSource();
            // The page enters from the m_page text, while the movie, the player files and the
            // hotspot movies enter from their paths.
            std::vector<SPackagedFile> files = {{m_base + ".htm", {}, m_page},
                                                {m_movie, movie, {}}};
            for (const fs::path& file : WebPlayerFiles(player)) {
                files.push_back(
                    {std::string(kWebPlayerFolder) + "/" + file.filename().string(), file, {}});
            }
            for (const std::string& file : m_support) {
                files.push_back({fs::path(file).filename().string(), file, {}});
            }
            // No player file was added when the list holds only page, movie and hotspot movies:
            // e.g. with 3 hotspot movies and 5 entries, 5 equals 2 + 3, so the player is missing.
            if (files.size() == 2 + m_support.size()) {
                why = "the web player is missing";
            } else {
                ok = WriteBrowserExecutable(FindProgramData(kBrowserLauncherName), target, m_base,
                                            files, why);
            }
        } else {
            const SMovieGeometry& g = m_results.geometry;
            SPlayerSettings player;
            player.nWidth = g.nDisplayWidth + g.nPanelWidth;
            player.nHeight = g.nDisplayHeight + g.DisplayBarHeight();
            player.nScaleDivisor = g.Divisor();
            player.bFullScreen = m_settings.m_bFullScreen;
            player.bRightClickHotspots = m_settings.m_bRightClickHotspots;
            player.strAboutText = m_settings.m_strAboutText;
            // The play address is passed only when playing from a URL is on; otherwise it is
            // empty.
            player.strPlayUrl = m_settings.m_bPlayFromUrl ? m_settings.m_strPlayUrl : "";
            ok = WritePlayerExecutable(FindProgramData(kOwnPlayerName), target, player, movie,
                                       m_support, why);
        }
        // Whichever writer ran, its reason lands in one message naming the final executable path.
        return ok || Fail("Unable to create " + m_set.Final(m_base).string() + ": " + why);
    }

    // The package takes the page and the movie: the output folder keeps neither.
    bool Scorm() {
        const std::string prefix = m_base + "_SCORM/";
        // The final folder path serves only for the check below and for messages; all writing goes
        // to the staged prefix.
        const fs::path folder = m_set.Final(m_base + "_SCORM");
        std::error_code ec;
        fs::create_directories(m_set.Staged(prefix), ec);
        // Fails when the staged folder cannot be made, or when something that is not a folder
        // already sits at the final path; symlink_status makes even a dangling link count as
        // present.
        if (ec || (fs::exists(fs::symlink_status(folder, ec)) && !fs::is_directory(folder, ec))) {
            return Fail("Unable to create SCORM package directory    \n" + folder.string());
        }
        // Page, player and hotspot movies go into the package folder before the movie is moved
        // there.
        if (!PageFolder(prefix)) {
            return false;
        }
        // The staged movie is moved, not copied, into the package folder; the C library's errno
        // text gives the reason on failure.
        if (std::rename(m_set.Staged(m_movie).c_str(), m_set.Staged(prefix + m_movie).c_str()) !=
            0) {
            return Fail("Unable to write " + m_set.Final(prefix + m_movie).string() + ": " +
                        std::strerror(errno));
        }
        m_set.Drop(m_movie);
        m_set.Drop(m_base + ".htm");
        SScormManifest manifest;
        const std::string stored = m_settings.m_strScormIdentifier;
        // A stored identifier is cleaned before use; without one, a default is built from the
        // project's base name.
        manifest.strIdentifier = stored.empty() ? DefaultResourceIdentifier(ProjectBaseName())
                                                : CleanResourceIdentifier(stored);
        // An empty version setting becomes "1.0".
        manifest.strVersion =
            m_settings.m_strScormVersion.empty() ? "1.0" : m_settings.m_strScormVersion;
        manifest.strCreatedAt = m_results.strCreatedAt;
        manifest.strTitle = m_base;
        manifest.strLaunch = m_base + ".htm";
        // The manifest lists exactly the names FolderNames gives, which are also what the ZIP
        // below packs.
        manifest.files = FolderNames(WebPlayerSource());
        if (!m_set.WriteText(prefix + "imsmanifest.xml", ScormManifestText(manifest))) {
            return Fail(m_set.Error());
        }
        std::string why;
        // The ZIP is written inside the package folder as "<base>.zip" from the manifest's file
        // list, only when ZIP output is on.
        if (m_settings.m_bScormZip && !WriteScormZip(m_set.Staged(prefix), manifest.files,
                                                     m_set.Staged(prefix + m_base + ".zip"), why)) {
            return Fail("Unable to create the SCORM package: " + why);
        }
        return true;
    }

    std::string ProjectBaseName() const {
        const fs::path file(m_project.m_pszFileName);
        // An unsaved project (empty file name) falls back to the output base; "C:/p/Tour.prj"
        // gives "Tour".
        return file.empty() ? m_base : file.stem().string();
    }

    // References only: the object lives inside one WriteSideFiles call, which outlives none of
    // them.
    const CDemoProject& m_project;
    const CPublishSettings& m_settings;
    SPublishResults& m_results;
    COutputSet& m_set;
    std::string m_base;
    std::string m_movie;
    std::vector<std::string> m_support;
    std::string m_page;
};

}  // namespace

bool WriteSideFiles(const CDemoProject& project, const CPublishSettings& settings,
                    SPublishResults& results, COutputSet& set) {
    return CSideFiles(project, settings, results, set).Run();
}
