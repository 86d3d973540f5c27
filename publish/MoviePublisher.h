// Turns the open project into one movie: walks the frames once through the compositor, places
// the changed areas as bitmaps at each frame's start time, cuts the movie into segments, adds
// the control sprite and writes the file. Runs on a worker thread or on the caller's.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "publish/PublishResults.h"
#include "publish/PublishSettings.h"

class CDemoProject;
class CFrameCompositor;
class IPrompter;

class CMoviePublisher {
public:
    static constexpr const char* kBusyText = "Publishing in progress.    ";
    // The publish error line of a project that was never finished: without its trailer the
    // frames lost what the editor gave them.
    static constexpr const char* kUnfinishedProjectText =
        "The project was never finished (its file has no trailer): its frames have default "
        "durations and no overlays.";

    // The compositor must have the project's streams as sources. Nothing here may be changed
    // while a publish runs.
    CMoviePublisher(CDemoProject& project, CFrameCompositor& compositor, IPrompter& prompter);
    ~CMoviePublisher();
    CMoviePublisher(const CMoviePublisher&) = delete;
    CMoviePublisher& operator=(const CMoviePublisher&) = delete;

    CPublishSettings& Settings() { return m_settings; }

    // Starts CreateMovie on the worker thread; `done` runs there when it ends. Refused, with a
    // warning, while a publish runs.
    bool Start(const std::string& outputPath, std::function<void(const SPublishResults&)> done);
    bool IsRunning() const { return m_bRunning; }
    void Cancel() { m_bCancel = true; }
    void Wait();

    // The whole pipeline. The movie goes to "<output path>.swf" and the side files beside it;
    // all of them replace the previous publish's files together, once every one is written, so
    // a failed publish leaves the previous set as it was. A cancelled one leaves a playable
    // movie of the frames placed before the cancel.
    void CreateMovie(const std::string& outputPath);
    const SPublishResults& Results() const { return m_results; }

private:
    CDemoProject& m_project;
    CFrameCompositor& m_compositor;
    IPrompter& m_prompter;
    CPublishSettings m_settings;
    SPublishResults m_results;
    std::thread m_worker;
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bCancel{false};
};
