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

constexpr int kW = 1280;
constexpr int kH = 720;
constexpr int kFrames = 600;  // 60 s at 10 captures per second
constexpr int kNarrationRate = 22050;

class CSessionRecording {
public:
    CSessionRecording(const std::filesystem::path& dir, int frames)
        : m_nFrames(frames), m_Screen(size_t(kW) * kH, 0x3A6EA5), m_Before(m_Screen) {
        m_Stream.Begin(m_Project, dir.string(), kW, kH, true);
        Record();
        SCaptureFiles files;
        m_Stream.Stop(files);
        m_File.OpenCapture(files.dataPath, files.indexPath);
        m_Compositor = std::make_unique<CFrameCompositor>(m_Project);
        m_Compositor->SetSources({&m_File});
        m_Compositor->Options().bOutputRunning = true;
    }

    CDemoProject& Project() { return m_Project; }
    CFrameCompositor& Compositor() { return *m_Compositor; }

private:
    void Fill(int l, int t, int r, int b, uint32_t c) {
        for (int y = t; y <= b; ++y) {
            for (int x = l; x <= r; ++x) {
                m_Screen[size_t(y) * kW + x] = c;
            }
        }
    }
    void Glyph(int x, int y, unsigned seed) {
        for (int dy = 0; dy < 12; ++dy) {
            for (int dx = 0; dx < 7; ++dx) {
                if (((seed >> ((dx * 3 + dy) % 11)) & 1) != 0) {
                    m_Screen[size_t(y + dy) * kW + x + dx] = 0x202020;
                }
            }
        }
    }
    // A 16 x 16 arrow in the cursor table.
    void AddCursor() {
        CCursorImageTable& table = m_Project.m_CursorImages;
        table.m_bPresent = true;
        table.m_nWidth = 16;
        table.m_nHeight = 16;
        CCursorImage arrow;
        arrow.m_hCursor = 1;
        arrow.m_pPixels.assign(16 * 16, kCursorPixelTransparent);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x <= y / 2 + 1; ++x) {
                arrow.m_pPixels[size_t(y) * 16 + x] = x == 0 || x == y / 2 + 1 ? 0 : 0xFFFFFF;
            }
        }
        table.Add(std::move(arrow));
    }
    // The mouse glides around the screen, a little further each frame.
    static void Mouse(CFrameInfo& frame, int f) {
        frame.m_hCursor = 1;
        frame.m_bCursorFromTable = 1;
        frame.m_nCursorX = 640 + int(500 * std::sin(f / 37.0));
        frame.m_nCursorY = 360 + int(300 * std::cos(f / 23.0));
        frame.m_nCursorEndX = int16_t(640 + int(500 * std::sin((f + 1) / 37.0)));
        frame.m_nCursorEndY = int16_t(360 + int(300 * std::cos((f + 1) / 23.0)));
        frame.m_bClickDown = f % 100 == 99 ? 1 : 0;
        frame.m_bClickUp = f % 100 == 0 ? 1 : 0;
        frame.m_bKeyDown = f % 100 > 70 ? 1 : 0;
    }
    void Capture(int l, int t, int r, int b) {
        const int f = int(m_Project.FrameCount());
        CFrameInfo& frame = m_Stream.AppendCapturedFrame();
        Mouse(frame, f);
        m_Stream.WriteRect(l, t, r, b, m_Before.data(), kW, kRecordOldPixels);
        m_Stream.WriteRect(l, t, r, b, m_Screen.data(), kW, kRecordNewPixels);
        frame.m_nDuration = 10;
        frame.m_nRecordedDuration = 10;
        for (int y = t; y <= b; ++y) {
            std::copy_n(&m_Screen[size_t(y) * kW + l], r - l + 1, &m_Before[size_t(y) * kW + l]);
        }
    }
    void Window(int n) {
        const int l = 80 + (n * 97) % 300;
        const int t = 60 + (n * 53) % 150;
        Fill(l, t, l + 760, t + 460, 0xF0F0F0);
        Fill(l, t, l + 760, t + 28, 0x2050A0);
        for (int i = 0; i < 40; ++i) {
            Glyph(l + 12 + (i % 20) * 9, t + 50 + (i / 20) * 16, 0x9E3779B9u * (n + i));
        }
    }

    void Record() {
        AddCursor();
        Window(0);
        Capture(0, 0, kW - 1, kH - 1);
        int caret = 0;
        for (int f = 1; f < m_nFrames; ++f) {
            const int n = f / 100;
            if (f % 100 == 0) {
                Window(n);
                Capture(0, 0, kW - 1, kH - 1);
            } else if (f % 100 == 40 || f % 100 == 45) {
                // A menu opens and closes again: the same pictures come back.
                const bool open = f % 100 == 40;
                if (open) {
                    m_Menu.assign(m_Screen.begin(), m_Screen.end());
                    Fill(900, 40, 1100, 400, 0xFAFAFA);
                    for (int i = 0; i < 12; ++i) {
                        Glyph(910, 50 + i * 28, 0x1234567u * (i + 1));
                    }
                } else {
                    m_Screen = m_Menu;
                }
                Capture(900, 40, 1100, 400);
            } else if (f % 100 >= 60 && f % 100 < 70) {
                // The list scrolls: a large area changes by a shift.
                for (int y = 420; y < 700; ++y) {
                    for (int x = 60; x < 600; ++x) {
                        m_Screen[size_t(y) * kW + x] =
                            ((x / 9 + (y + f * 16) / 16) % 5 == 0) ? 0x202020 : 0xFFFFFF;
                    }
                }
                Capture(60, 420, 599, 699);
            } else {
                const int x = 120 + (caret % 60) * 9;
                const int y = 300 + (caret / 60 % 10) * 16;
                Glyph(x, y, 0x5Bu * (caret + 7));
                ++caret;
                Capture(x, y, x + 6, y + 11);
            }
        }
    }

    int m_nFrames;
    CDemoProject m_Project;
    CCaptureStream m_Stream;
    CStreamFile m_File;
    std::unique_ptr<CFrameCompositor> m_Compositor;
    std::vector<uint32_t> m_Screen;
    std::vector<uint32_t> m_Before;
    std::vector<uint32_t> m_Menu;
};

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
