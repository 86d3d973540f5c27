/*
 * Runs one publish of the open project. Start hands CreateMovie to a worker thread, guarded by an
 * atomic running flag, and the destructor waits for that worker. A video export runs CPublishRun
 * straight to the movie path and returns early. Any other publish stages the movie and side files
 * in a COutputSet and commits them together, or discards them all. Error lines from the output
 * set, the run and an unfinished project are joined with line breaks into one error text.
 */
#include "publish/MoviePublisher.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "editor/bubble/BubbleGui.h"
#include "platform/Prompter.h"
#include "project/model/DemoProject.h"
#include "publish/PublishRun.h"
#include "publish/package/BuildReport.h"
#include "publish/package/OutputSet.h"
#include "publish/package/SideFiles.h"

namespace {

// The C library's time text of now, without its line end.
std::string CreationTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[32] = {};
    // The reentrant forms write into local buffers, not the C library's shared static one. The
    // asctime text is 26 bytes with its line end and terminator, so 32 holds it. If either call
    // fails, the creation time is empty.
    if (localtime_r(&now, &local) == nullptr || asctime_r(&local, text) == nullptr) {
        return {};
    }
    std::string created = text;
    while (!created.empty() && (created.back() == '\n' || created.back() == '\r')) {
        created.pop_back();
    }
    return created;
}

}  // namespace

CMoviePublisher::CMoviePublisher(CDemoProject& project, CFrameCompositor& compositor,
                                 IPrompter& prompter)
    : m_project(project), m_compositor(compositor), m_prompter(prompter) {}

CMoviePublisher::~CMoviePublisher() {
    Wait();
}

bool CMoviePublisher::Start(const std::string& outputPath,
                            std::function<void(const SPublishResults&)> done) {
    // The exchange returns the previous value. While another publish runs, the flag stays true and
    // this call is refused without touching the worker.
    if (m_bRunning.exchange(true)) {
        m_prompter.Message({kBusyText, "Quillo Warning", EMsgIcon::Warning});
        return false;
    }
    // A worker that has finished must be joined before a new thread is assigned: assigning to a
    // joinable std::thread terminates the program.
    if (m_worker.joinable()) {
        m_worker.join();
    }
    // Bubbles are laid out with the preview's font engine, whose application object must be
    // made on this thread, not on the worker.
    EnsureBubbleGui();
    // The path is captured by value. The flag is cleared only after `done` returns, so IsRunning
    // is still true while `done` runs.
    m_worker = std::thread([this, outputPath, done = std::move(done)] {
        CreateMovie(outputPath);
        if (done) {
            done(m_results);
        }
        m_bRunning = false;
    });
    return true;
}

void CMoviePublisher::Wait() {
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void CMoviePublisher::CreateMovie(const std::string& outputPath) {
    m_bCancel = false;
    m_settings.m_strOutputPath = outputPath;
    // Every publish forces this compression flag on, whatever the stored settings say.
    m_settings.m_bFlash6Compression = true;
    m_results = SPublishResults();
    m_results.strCreatedAt = CreationTime();
    const std::string moviePath = outputPath + ".swf";
    // A video export skips the output set and side files, and writes the movie to its final path
    // directly.
    if (m_settings.m_bVideoExport) {
        m_results.nBuildNumber = ++m_settings.m_nBuildNumber;
        CPublishRun run(m_project, m_compositor, m_prompter, m_settings, m_bCancel);
        m_results.bFailed = !run.Run(moviePath, m_results);
        m_results.strReport = BuildStatusLine(m_results.nBuildNumber, m_results.bCancelled);
        return;
    }

    // The new files are written apart and replace the previous set only when all of them are.
    const std::filesystem::path out(outputPath);
    const std::string base = out.filename().string();
    COutputSet set(out.parent_path(), base);
    const bool begun = set.Begin();
    // The build number goes on from the report of the set in place, also after a restart.
    m_settings.m_nBuildNumber =
        std::max(m_settings.m_nBuildNumber, ReportedBuildNumber(set.Final(base + ".txt")));
    m_results.nBuildNumber = ++m_settings.m_nBuildNumber;
    bool written = begun;
    if (begun) {
        CPublishRun run(m_project, m_compositor, m_prompter, m_settings, m_bCancel);
        written = run.Run(set.Staged(base + ".swf").string(), m_results);
        m_results.strError = set.AsFinal(m_results.strError);
    } else {
        m_results.strError = set.Error();
    }
    m_results.strMoviePath = moviePath;
    m_results.strReport = BuildStatusLine(m_results.nBuildNumber, m_results.bCancelled);
    // A project without a trailer still publishes; it only adds this line and flag, and does not
    // fail the publish.
    if (m_project.m_bCorrupted) {
        m_results.bUnfinishedProject = true;
        m_results.strError += (m_results.strError.empty() ? "" : "\n");
        m_results.strError += kUnfinishedProjectText;
    }
    // Side files are written only once the movie is, because the && short-circuits.
    written = written && WriteSideFiles(m_project, m_settings, m_results, set);
    if (written && !set.Commit()) {
        written = false;
        m_results.strError += (m_results.strError.empty() ? "" : "\n") + set.Error();
    }
    // Any failure drops the staged files, so the previous set stays in place; a size of -1 marks
    // the result as failed.
    if (!written) {
        set.Discard();
        m_results.bFailed = true;
        m_results.nSizeKB = -1;
    }
}
