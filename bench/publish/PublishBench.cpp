// Publishing a 60-second 1280 x 720 recording of a desktop session: typing, a scrolling list,
// a menu opened and closed again and a window opening every ten seconds, captured ten times a
// second, with the mouse moving all the time, clicking at each window and the keys sounding.
// Counters: project frames published per second, how many times faster than the movie plays,
// and movie bytes per second of movie. The second benchmark publishes with every mouse effect
// on: cursor with halo and shadow, click rings, click and key sounds. The narrated runs add a
// narration as long as the recording, synchronised over every frame, as ADPCM or MP3, for one
// minute or more.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "bench/publish/SessionRecording.h"
#include "platform/ScriptedPrompter.h"
#include "project/model/CursorImage.h"
#include "project/model/DemoProject.h"
#include "project/stream/CaptureStream.h"
#include "project/stream/FrameCompositor.h"
#include "project/stream/StreamFile.h"
#include "publish/MoviePublisher.h"
#include "sound/Mp3Encoder.h"
#include "sound/WavFile.h"

namespace {

constexpr int kNarrationRate = 22050;

void BM_PublishSixtySeconds(benchmark::State& state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / "quillo-publish-bench";
    std::filesystem::create_directories(dir);
    CSessionRecording recording(dir, kFrames);
    CScriptedPrompter prompter;
    CMoviePublisher publisher(recording.Project(), recording.Compositor(), prompter);
    publisher.Settings().m_bControlBar = false;
    publisher.Settings().m_bAdvancedCompression = state.range(0) == 1;
    if (state.range(0) == 2) {
        SCursorLookSettings& cursor = publisher.Settings().m_cursor;
        cursor.bHighlight = true;
        cursor.bShadow = true;
        cursor.bHiddenActivity = true;
        publisher.Settings().m_bClickRing = true;
        publisher.Settings().m_bClickSound = true;
        publisher.Settings().m_bKeySound = true;
    }
    const std::string out = (dir / "session").string();
    double movieSeconds = 0;
    double bytes = 0;
    for (auto _ : state) {
        publisher.CreateMovie(out);
        if (!publisher.Results().strError.empty()) {
            state.SkipWithError(publisher.Results().strError.c_str());
            break;
        }
        movieSeconds = double(publisher.Results().nFrameCount) / publisher.Settings().m_nFrameRate;
        bytes = double(std::filesystem::file_size(out + ".swf"));
    }
    state.counters["project_frames_per_s"] =
        benchmark::Counter(double(kFrames), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["times_faster_than_playing"] =
        benchmark::Counter(movieSeconds, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["movie_bytes_per_s"] = bytes / movieSeconds;
    std::filesystem::remove_all(dir);
}
// 0: plain, 1: unchanged pixels transparent, 2: every mouse effect on.
BENCHMARK(BM_PublishSixtySeconds)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace

namespace {

// A speech-like narration of `seconds`: two tones under a slow swell, with pauses.
void WriteNarration(const std::string& path, int seconds) {
    CWavWriter writer;
    writer.Open(path, SWavFormat::Pcm(kNarrationRate, 1, 16));
    std::vector<int16_t> second(kNarrationRate);
    for (int s = 0; s < seconds; ++s) {
        for (int i = 0; i < kNarrationRate; ++i) {
            const double t = s + double(i) / kNarrationRate;
            const double swell = s % 7 == 6 ? 0 : 0.55 + 0.45 * std::sin(2 * std::numbers::pi * t);
            second[size_t(i)] = int16_t(swell * (9000 * std::sin(2 * std::numbers::pi * 220 * t) +
                                                 4000 * std::sin(2 * std::numbers::pi * 682 * t)));
        }
        writer.Write({reinterpret_cast<const uint8_t*>(second.data()), second.size() * 2});
    }
    writer.Finish();
}

// Arguments: the soundtrack's compression (0 "Do not add sound", 1 ADPCM, 2 MP3) and the
// recording's minutes. The first gives the same publish without the soundtrack, so that the
// difference is what the soundtrack costs.
void BM_PublishWithNarration(benchmark::State& state) {
    const int compression = int(state.range(0));
    const int minutes = int(state.range(1));
    std::string why;
    BindMp3Plugin(QUILLO_MP3_PLUGIN_DIR, why);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / "quillo-publish-sound-bench";
    std::filesystem::create_directories(dir);
    const int frames = minutes * kFrames;
    CSessionRecording recording(dir, frames);
    const std::string narration = (dir / "narration.wav").string();
    WriteNarration(narration, minutes * 60);
    CDemoProject& project = recording.Project();
    CFrameInfo* first = project.FirstFrame();
    first->m_pszSound = narration;
    first->m_bPlaySound = 1;
    first->m_bSyncSound = 1;
    first->m_nSoundVolume = 32767;
    first->m_nSoundParamA = 1024;
    first->m_fSoundParamD = 1.0f;
    int32_t offset = 0;
    for (CFrameInfo* f = first; f != nullptr; f = f->m_pNext) {
        f->m_pSyncOwner = first;
        f->m_nSyncOffset = offset;
        offset += f->m_nDuration;
    }
    CScriptedPrompter prompter;
    CMoviePublisher publisher(project, recording.Compositor(), prompter);
    CPublishSettings& settings = publisher.Settings();
    settings.m_bControlBar = false;
    settings.m_sound.nCompression = compression;
    settings.m_sound.nRateIndex = 2;
    const std::string out = (dir / "narrated").string();
    // Each publish starts with an empty temporary files location, so that MP3 is encoded every
    // time rather than reused from the one before.
    const std::filesystem::path temp = dir / "temp";
    settings.m_strTempFolder = temp.string();
    double movieSeconds = 0;
    double bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(temp);
        std::filesystem::create_directories(temp);
        state.ResumeTiming();
        publisher.CreateMovie(out);
        if (!publisher.Results().strError.empty()) {
            state.SkipWithError(publisher.Results().strError.c_str());
            break;
        }
        movieSeconds = double(publisher.Results().nFrameCount) / settings.m_nFrameRate;
        bytes = double(std::filesystem::file_size(out + ".swf"));
    }
    state.counters["times_faster_than_playing"] =
        benchmark::Counter(movieSeconds, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["movie_bytes"] = bytes;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PublishWithNarration)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
// The long runs that show the cost stays linear take half an hour on a busy machine: they run
// only with QUILLO_BENCH_LONG set.
[[maybe_unused]] const bool kLongRuns = [] {
    if (std::getenv("QUILLO_BENCH_LONG") != nullptr) {
        benchmark::RegisterBenchmark("BM_PublishWithNarration/40min", BM_PublishWithNarration)
            ->Args({0, 40})
            ->Args({1, 40})
            ->Args({2, 40})
            ->Unit(benchmark::kSecond)
            ->Iterations(1);
    }
    return true;
}();

}  // namespace
