// What one publish reports to its caller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "publish/MovieGeometry.h"

// The movie's mixed soundtrack as 16-bit interleaved samples, from its first movie frame on.
struct SMovieSoundtrack {
    int nRate = 0;
    int nChannels = 1;
    std::vector<int16_t> samples;
};

struct SPublishResults {
    int64_t nSizeKB = -1;  // -1 when the build was cancelled or failed
    int32_t nPlayingSeconds = 0;
    int32_t nBuildNumber = 0;
    uint32_t nFrameCount = 0;
    std::string strError;   // the publish error text, empty without errors
    std::string strReport;  // the build report's status line
    bool bCancelled = false;
    bool bFailed = false;  // an output could not be written; the previous set stays in place
    bool bUnfinishedProject = false;  // the project had no trailer (see kUnfinishedProjectText)
    std::string strMoviePath;
    std::string strCreatedAt;  // the C library's time text of the start, without a line end
    SMovieGeometry geometry;
    // A video export's movie carries no sound: its soundtrack comes back here instead (null
    // when the movie has none).
    std::shared_ptr<const SMovieSoundtrack> soundtrack;
};
