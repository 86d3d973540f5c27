// Exports the open project as a video: the project is published as a movie for video export,
// which the player core plays frame by frame with no window; each movie frame's picture goes to
// the video writer, and the publisher's soundtrack, with the click and key sounds the movie
// asks for at their times, becomes the video's sound.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "publish/PublishSettings.h"
#include "publish/VideoSoundSettings.h"
#include "video/export/VideoWriter.h"

class CDemoProject;
class CFrameCompositor;
class IPrompter;

// An entry of the output size list; 0 x 0 is "Preview Size" (the movie's own size) and -1 x -1
// "Custom".
struct SVideoSizeChoice {
    const char* caption;
    int width;
    int height;
};
inline constexpr SVideoSizeChoice kVideoSizes[] = {
    {"1280 x 720   HDTV", 1280, 720},
    {"720 x 576     PAL", 720, 576},
    {"720 x 480     NTSC", 720, 480},
    {"640 x 480     VGA", 640, 480},
    {"640 x 360     YouTube", 640, 360},
    {"352 x 240     Mobile", 352, 240},
    {"320 x 240", 320, 240},
    {"160 x 120", 160, 120},
    {"Preview Size", 0, 0},
    {"Custom", -1, -1},
};

// The largest picture a video is made with.
inline constexpr int kMaxVideoSide = 4096;
// A GIF longer than this is said to be large.
inline constexpr int kGifWarnSeconds = 15;

struct SVideoExportSettings {
    std::string strOutputPath;   // the video file; its extension chooses the container
    std::string strProjectPath;  // refused as the output
    std::string strCodec;        // an encoder name; empty for the container's default
    // The picture size; 0 x 0 for the movie's own size.
    int nWidth = 0;
    int nHeight = 0;
    int nFrameRate = 10;
    bool bSound = true;
    SVideoSoundSettings sound = {2, false, 2, 15};
    bool bScorm = false;
    bool bScormZip = false;
};

struct SVideoExportResults {
    bool bMade = false;       // a video file is there (also a shorter one after a cancel)
    bool bCancelled = false;  // stopped by the user; then strNote says what is left
    std::string strError;     // empty without errors
    std::string strNote;      // what the user should know besides errors
    std::string strVideoPath;
    int64_t nSizeKB = -1;
    int64_t nFrames = 0;  // video frames written
    int nWidth = 0;
    int nHeight = 0;
    int nFrameRate = 0;
    std::string strCodec;
    bool bSound = false;
    double fSeconds = 0;  // wall time of the whole export
};

class CVideoExporter {
public:
    static constexpr const char* kProgressCaption = "Exporting to AVI";
    static constexpr const char* kNoImageText = "Unable to capture video image.    ";
    static constexpr const char* kScormFolderText =
        "Unable to create SCORM package directory    \n";

    CVideoExporter(CDemoProject& project, CFrameCompositor& compositor, IPrompter& prompter);
    ~CVideoExporter();
    CVideoExporter(const CVideoExporter&) = delete;
    CVideoExporter& operator=(const CVideoExporter&) = delete;

    // The movie's settings (mouse, bubbles, background...); the export changes what a video
    // needs changed.
    CPublishSettings& MovieSettings() { return m_movie; }
    SVideoExportSettings& Settings() { return m_settings; }

    // Starts Export on a worker thread; `done` runs there when it ends. False while one runs.
    bool Start(std::function<void(const SVideoExportResults&)> done);
    bool IsRunning() const { return m_bRunning; }
    void Cancel() { m_bCancel = true; }
    void Wait();

    // The whole export on the caller's thread.
    void Export();
    const SVideoExportResults& Results() const { return m_results; }

    // The picture size for a movie of `movieWidth` x `movieHeight`: the chosen size or the
    // movie's, made even for the codecs that need it.
    static void PictureSize(const SVideoExportSettings& settings, EVideoContainer container,
                            int movieWidth, int movieHeight, int& width, int& height);

private:
    bool Run(const std::string& videoPath, EVideoContainer container);
    void MakeScorm();

    CDemoProject& m_project;
    CFrameCompositor& m_compositor;
    IPrompter& m_prompter;
    CPublishSettings m_movie;
    SVideoExportSettings m_settings;
    SVideoExportResults m_results;
    std::string m_strCreatedAt;  // the start of the movie's publish, for the SCORM manifest
    std::thread m_worker;
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bCancel{false};
};
