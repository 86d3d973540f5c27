// Exporting the 60-second 1280 x 720 session recording as a video at 10 frames per second, every
// mouse effect on: H.264 MP4, Video-1 AVI, VP9 WebM, and uncompressed AVI (whose frames an
// outside encoder can be timed on). Counters: video frames written per second, how many times
// faster than the video plays, and video bytes per second of video. QUILLO_BENCH_KEEP=DIR keeps
// each video in DIR.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/publish/SessionRecording.h"
#include "platform/ScriptedPrompter.h"
#include "video/export/VideoExport.h"

namespace {

struct SKind {
    const char* file;
    const char* codec;
};
constexpr SKind kKinds[] = {
    {"session.mp4", "libx264"},
    {"session.avi", "msvideo1"},
    {"session.webm", "libvpx-vp9"},
    {"session-raw.avi", "rawvideo"},
};

void BM_ExportSixtySeconds(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quillo-video-bench";
    std::filesystem::create_directories(dir);
    CSessionRecording recording(dir, kFrames);
    CScriptedPrompter prompter;
    CVideoExporter exporter(recording.Project(), recording.Compositor(), prompter);
    CPublishSettings& movie = exporter.MovieSettings();
    movie.m_cursor.bHighlight = true;
    movie.m_cursor.bShadow = true;
    movie.m_bClickRing = true;
    movie.m_bClickSound = true;
    movie.m_bKeySound = true;
    const SKind& kind = kKinds[state.range(0)];
    SVideoExportSettings& video = exporter.Settings();
    video.strOutputPath = (dir / kind.file).string();
    video.strCodec = kind.codec;
    video.nWidth = kW;
    video.nHeight = kH;
    video.nFrameRate = 10;
    double seconds = 0;
    double bytes = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        exporter.Export();
        const SVideoExportResults& r = exporter.Results();
        if (!r.bMade || !r.strError.empty()) {
            state.SkipWithError(r.strError.c_str());
            break;
        }
        frames = r.nFrames;
        seconds = double(r.nFrames) / video.nFrameRate;
        bytes = double(std::filesystem::file_size(video.strOutputPath));
    }
    state.counters["video_frames_per_s"] =
        benchmark::Counter(double(frames), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["times_faster_than_playing"] =
        benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["video_bytes_per_s"] = seconds > 0 ? bytes / seconds : 0;
    if (const char* keep = std::getenv("QUILLO_BENCH_KEEP")) {
        std::filesystem::copy_file(video.strOutputPath, std::filesystem::path(keep) / kind.file,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::remove_all(dir);
}
// 0: H.264 MP4, 1: Video-1 AVI, 2: VP9 WebM, 3: uncompressed AVI.
BENCHMARK(BM_ExportSixtySeconds)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
