// Videos exported from a small project and read back with FFmpeg's own tools: the frame count,
// size and rate, the colours at their times, the soundtrack and the click sound at their places,
// a frame against the player's picture of the same movie frame, a cancel, and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ScriptedPrompter.h"
#include "project/model/FrameInfo.h"
#include "publish/ClickSoundData.h"
#include "sound/WavFile.h"
#include "tests/publish/PublishFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"
#include "video/export/VideoExport.h"

namespace fs = std::filesystem;

namespace {

constexpr int kW = 160;
constexpr int kH = 120;
constexpr int kFps = 10;
constexpr int kSoundRate = 22050;
constexpr uint32_t kCursor = 7;
constexpr int kCursorSize = 12;

// The three frames' screen colours (0x00RRGGBB) and their lengths in 1/100 s.
struct SColouredFrame {
    uint32_t rgb;
    int32_t duration;
};
constexpr SColouredFrame kFrames[] = {{0xC02020, 100}, {0x20A040, 50}, {0x2040C0, 150}};

CCursorImage Arrow() {
    CCursorImage image;
    image.m_hCursor = kCursor;
    image.m_nHotX = 1;
    image.m_nHotY = 1;
    image.m_pPixels.assign(kCursorSize * kCursorSize, kCursorPixelTransparent);
    for (int y = 1; y < 11; ++y) {
        for (int x = 1; x <= y && x < 8; ++x) {
            image.m_pPixels[size_t(y) * kCursorSize + x] = x == 1 || x == y ? 0 : 0xFFFFFF;
        }
    }
    return image;
}

void WriteWav(const std::string& path, const std::vector<int16_t>& samples, int rate) {
    CWavWriter writer;
    ASSERT_TRUE(writer.Open(path, SWavFormat::Pcm(uint32_t(rate), 1, 16)));
    ASSERT_TRUE(
        writer.Write({reinterpret_cast<const uint8_t*>(samples.data()), samples.size() * 2}));
    ASSERT_TRUE(writer.Finish());
}

// Runs a tool; its standard output comes back, and the exit status in `status`.
std::string RunTool(const std::vector<std::string>& args, const std::string& out, int& status) {
    const pid_t pid = SpawnProgramTo(args, {}, out);
    status = WaitForExit(pid, 120);
    std::ifstream in(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// ffprobe's "key=value" lines of the video's streams, by stream index.
std::map<int, std::map<std::string, std::string>> Probe(const std::string& video) {
    int status = 0;
    const std::string text =
        RunTool({"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-show_entries",
                 "stream=index,codec_name,codec_type,width,height,r_frame_rate,nb_read_frames,"
                 "sample_rate,channels:format=duration",
                 "-of", "default=noprint_wrappers=1", video},
                video + ".probe", status);
    EXPECT_EQ(status, 0) << text;
    std::map<int, std::map<std::string, std::string>> streams;
    std::istringstream lines(text);
    std::string line;
    int index = -1;
    while (std::getline(lines, line)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (key == "index") {
            index = std::stoi(value);
        } else if (key == "duration") {
            streams[-1][key] = value;
        } else {
            streams[index][key] = value;
        }
    }
    return streams;
}

// Every picture of the video as RGB bytes.
std::vector<std::vector<uint8_t>> Pictures(const std::string& video, int w, int h) {
    int status = 0;
    const std::string raw = RunTool({"/usr/bin/ffmpeg", "-v", "error", "-i", video, "-map", "0:v:0",
                                     "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
                                    video + ".rgb", status);
    EXPECT_EQ(status, 0);
    std::vector<std::vector<uint8_t>> pictures;
    const size_t size = size_t(w) * size_t(h) * 3;
    for (size_t at = 0; at + size <= raw.size(); at += size) {
        pictures.emplace_back(raw.begin() + std::ptrdiff_t(at),
                              raw.begin() + std::ptrdiff_t(at + size));
    }
    return pictures;
}

// The video's sound, mono at 22050 Hz.
std::vector<int16_t> Sound(const std::string& video) {
    int status = 0;
    const std::string raw =
        RunTool({"/usr/bin/ffmpeg", "-v", "error", "-i", video, "-map", "0:a:0", "-f", "s16le",
                 "-ac", "1", "-ar", std::to_string(kSoundRate), "-"},
                video + ".pcm", status);
    EXPECT_EQ(status, 0);
    std::vector<int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    return samples;
}

// The built-in down-click sound, mono at 22050 Hz.
std::vector<int16_t> DownClick() {
    const auto& wav = ClickSoundTable()[0].wav;
    const std::optional<SWavInfo> info = ReadWavInfo(wav);
    std::vector<int16_t> s(info->nDataBytes / 2);
    std::memcpy(s.data(), wav.data() + info->nDataOffset, s.size() * 2);
    return s;
}

// Seconds at which `pattern` best matches `track` (largest cross-correlation).
double BestLag(const std::vector<int16_t>& track, const std::vector<int16_t>& pattern) {
    double best = -1;
    size_t at = 0;
    for (size_t lag = 0; lag + pattern.size() <= track.size(); ++lag) {
        double sum = 0;
        for (size_t i = 0; i < pattern.size(); ++i) {
            sum += double(track[lag + i]) * double(pattern[i]);
        }
        if (sum > best) {
            best = sum;
            at = lag;
        }
    }
    return double(at) / kSoundRate;
}

double Rms(const std::vector<int16_t>& s, double from, double to) {
    double sum = 0;
    size_t n = 0;
    for (auto i = size_t(from * kSoundRate); i < size_t(to * kSoundRate) && i < s.size(); ++i) {
        sum += double(s[i]) * double(s[i]);
        ++n;
    }
    return n ? std::sqrt(sum / double(n)) : 0;
}

// Peak signal-to-noise ratio of two RGB pictures of the same size, in dB.
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    const double mse = sum / double(std::max<size_t>(1, a.size()));
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

class VideoExportTest : public ::testing::Test {
protected:
    // Three coloured frames of 1.0, 0.5 and 1.5 s, the cursor in the middle clicking as the
    // second one starts, and a narration tone under the first 2.5 s.
    void Record() {
        m_pRec = std::make_unique<CMemoryRecording>(m_Dir.Path().string(), kW, kH);
        CCursorImageTable& table = m_pRec->Project().m_CursorImages;
        table.m_bPresent = true;
        table.m_nWidth = kCursorSize;
        table.m_nHeight = kCursorSize;
        table.Add(Arrow());
        for (const SColouredFrame& f : kFrames) {
            m_pRec->Fill(0, 0, kW - 1, kH - 1, f.rgb);
            CFrameInfo& frame = m_pRec->Capture(0, 0, kW - 1, kH - 1, f.duration);
            frame.m_hCursor = kCursor;
            frame.m_bCursorFromTable = 1;
            frame.m_nCursorX = frame.m_nCursorEndX = 20;
            frame.m_nCursorY = frame.m_nCursorEndY = 20;
        }
        ASSERT_TRUE(m_pRec->Finish());
        m_pRec->Project().FrameAt(1)->m_bClickDown = 1;
        const std::string narration = m_Dir.File("narration.wav");
        std::vector<int16_t> tone(size_t(kSoundRate * 2.5));
        for (size_t i = 0; i < tone.size(); ++i) {
            tone[i] = int16_t(6000 * std::sin(2 * std::numbers::pi * 300 * double(i) / kSoundRate));
        }
        WriteWav(narration, tone, kSoundRate);
        CFrameInfo& first = *m_pRec->Project().FrameAt(0);
        first.m_pszSound = narration;
        first.m_bPlaySound = 1;
        first.m_nSoundVolume = 32767;
        first.m_nSoundParamA = 1024;
        first.m_fSoundParamD = 1.0f;
    }

    SVideoExportResults Export(const std::string& out,
                               const std::function<void(SVideoExportSettings&)>& edit = {}) {
        CVideoExporter exporter(m_pRec->Project(), m_pRec->Compositor(), m_Prompter);
        CPublishSettings& movie = exporter.MovieSettings();
        movie.m_bClickSound = true;
        movie.m_bClickRing = false;
        movie.m_strTempFolder = m_Dir.Path().string();
        SVideoExportSettings& s = exporter.Settings();
        s.strOutputPath = out;
        s.nFrameRate = kFps;
        s.sound.nRateIndex = 2;
        s.sound.nVolume = 30;
        if (edit) {
            edit(s);
        }
        exporter.Export();
        return exporter.Results();
    }

    CTempDir m_Dir;
    CScriptedPrompter m_Prompter;
    std::unique_ptr<CMemoryRecording> m_pRec;
};

// Each container read back: 30 frames at 10 per second, the movie's size, its codec, a sound
// stream holding the narration and the click one second in, and colours at the frames' times.
TEST_F(VideoExportTest, EachContainerHoldsTheFramesAtTheirTimesAndTheSound) {
    Record();
    struct SCase {
        const char* file;
        const char* codec;
        const char* soundCodec;
        int tolerance;  // per channel, for the lossy codecs' colours
    };
    const SCase cases[] = {{"v.avi", "msvideo1", "pcm_s16le", 24},
                           {"v.mp4", "h264", "aac", 24},
                           {"v.webm", "vp9", "opus", 24}};
    const std::vector<int16_t> click = DownClick();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string out = m_Dir.File(c.file);
        const SVideoExportResults r = Export(out);
        ASSERT_TRUE(r.bMade) << r.strError;
        EXPECT_TRUE(r.strError.empty()) << r.strError;
        EXPECT_EQ(r.nFrames, 30);
        const auto streams = Probe(out);
        ASSERT_EQ(streams.count(0), 1u);
        ASSERT_EQ(streams.count(1), 1u) << "no sound stream";
        const auto& v = streams.at(0);
        EXPECT_EQ(v.at("codec_name"), c.codec);
        EXPECT_EQ(v.at("width"), std::to_string(kW));
        EXPECT_EQ(v.at("height"), std::to_string(kH));
        EXPECT_EQ(v.at("r_frame_rate"), "10/1");
        EXPECT_EQ(v.at("nb_read_frames"), "30");
        EXPECT_EQ(streams.at(1).at("codec_name"), c.soundCodec);
        EXPECT_NEAR(std::stod(streams.at(-1).at("duration")), 3.0, 0.1);

        const auto pictures = Pictures(out, kW, kH);
        ASSERT_EQ(pictures.size(), 30u);
        for (size_t k = 0; k < pictures.size(); ++k) {
            const uint32_t rgb = k < 10 ? kFrames[0].rgb : k < 15 ? kFrames[1].rgb : kFrames[2].rgb;
            const size_t at = (size_t(kH - 10) * kW + (kW - 10)) * 3;  // away from the cursor
            for (int ch = 0; ch < 3; ++ch) {
                EXPECT_NEAR(pictures[k][at + size_t(ch)], (rgb >> (16 - 8 * ch)) & 0xFF,
                            c.tolerance)
                    << "frame " << k << " channel " << ch;
            }
        }

        const std::vector<int16_t> sound = Sound(out);
        EXPECT_GT(Rms(sound, 0.2, 0.8), 1500) << "the narration";
        EXPECT_LT(Rms(sound, 2.7, 2.95), 300) << "silence after the narration";
        // The click lands within one video frame of one second.
        EXPECT_NEAR(BestLag(sound, click), 1.0, 1.0 / kFps);
    }
}

// A frame with a talk bubble, written without compression, is the player's picture of the same
// movie frame; H.264 stays within 28 dB PSNR of it (4:2:0 colour blurs the text's edges).
TEST_F(VideoExportTest, AFrameIsThePlayersPictureOfThatMovieFrame) {
    Record();
    CFrameInfo& frame = *m_pRec->Project().FrameAt(2);
    frame.m_pText = u"Press Save";
    frame.m_pFormat = std::u16string();
    frame.m_bCountedLines = 0;
    frame.m_nBubbleX = 40;
    frame.m_nBubbleY = 30;
    frame.m_nBubbleStyle = 1;
    frame.m_crBubble = 0x80FFFF;
    frame.m_crText = 0x800000;
    frame.m_crShadow = 0x808080;
    frame.m_nPointerX = kNoPointer;

    // The same movie the export plays, published beside.
    const SPublished movie =
        Publish(*m_pRec, m_Prompter, m_Dir.File("movie"), [](CPublishSettings& s) {
            s.m_bVideoExport = true;
            s.m_nFrameRate = kFps;
            s.m_bClickSound = true;
            s.m_bClickRing = false;
            s.m_sound.nCompression = 1;
            s.m_sound.nRateIndex = 2;
        });
    ASSERT_FALSE(movie.results.bFailed) << movie.results.strError;
    constexpr int kMovieFrame = 25;  // 1-based, inside the bubble's frame
    const std::string png = m_Dir.File("player.png");
    int status = 0;
    RunTool({QUILLO_CLI, "play", movie.movie, "--frame", std::to_string(kMovieFrame), "--png", png},
            m_Dir.File("play.txt"), status);
    ASSERT_EQ(status, 0);
    const auto player = Pictures(png, kW, kH);
    ASSERT_EQ(player.size(), 1u);
    const std::vector<uint8_t>& expected = player[0];

    struct SCase {
        const char* file;
        const char* codec;
        double psnr;
    };
    for (const SCase& c :
         {SCase{"raw.avi", kUncompressedCodec, 45.0}, SCase{"h264.mp4", "libx264", 28.0}}) {
        SCOPED_TRACE(c.file);
        const SVideoExportResults r =
            Export(m_Dir.File(c.file), [&](SVideoExportSettings& s) { s.strCodec = c.codec; });
        ASSERT_TRUE(r.bMade) << r.strError;
        const auto pictures = Pictures(m_Dir.File(c.file), kW, kH);
        ASSERT_GE(pictures.size(), size_t(kMovieFrame));
        const std::vector<uint8_t>& got = pictures[kMovieFrame - 1];
        // The player shows the frame marker in the top-right pixel; the video leaves it out.
        std::vector<uint8_t> want = expected;
        const uint8_t blue[3] = {0x20, 0x40, 0xC0};
        std::copy_n(blue, 3, want.begin() + (kW - 1) * 3);
        EXPECT_GE(Psnr(got, want), c.psnr);
        // The bubble is there: more of the picture than the cursor is not the frame's blue.
        size_t other = 0;
        for (size_t i = 0; i + 2 < got.size(); i += 3) {
            other += std::abs(int(got[i]) - 0x20) + std::abs(int(got[i + 1]) - 0x40) +
                                 std::abs(int(got[i + 2]) - 0xC0) >
                             60
                         ? 1
                         : 0;
        }
        EXPECT_GT(other, size_t(150));
    }
}

// Cancelled half-way, the export leaves a shorter video that FFmpeg reads whole, and says so.
TEST_F(VideoExportTest, ACancelLeavesAShorterPlayableVideo) {
    Record();
    for (const char* file : {"c.avi", "c.mp4"}) {
        SCOPED_TRACE(file);
        m_Prompter = CScriptedPrompter();
        // The publish reports its own steps first; the export's follow, one per percent.
        const SVideoExportResults whole = Export(m_Dir.File("whole.avi"));
        ASSERT_TRUE(whole.bMade);
        const int publishSteps = int(m_Prompter.ProgressSteps().size()) - 30;
        m_Prompter = CScriptedPrompter();
        m_Prompter.CancelAfterSteps(publishSteps + 15);
        const SVideoExportResults r = Export(m_Dir.File(file));
        ASSERT_TRUE(r.bMade) << r.strError;
        EXPECT_TRUE(r.bCancelled);
        EXPECT_TRUE(r.strError.empty()) << r.strError;
        EXPECT_GT(r.nFrames, 5);
        EXPECT_LT(r.nFrames, 25);
        EXPECT_NE(r.strNote.find("holds its first"), std::string::npos) << r.strNote;
        const auto streams = Probe(m_Dir.File(file));
        EXPECT_EQ(streams.at(0).at("nb_read_frames"), std::to_string(r.nFrames));
        EXPECT_NEAR(std::stod(streams.at(-1).at("duration")), double(r.nFrames) / kFps, 0.15);
    }
}

// Failures end with a clear message and leave no file and no temporary file behind.
TEST_F(VideoExportTest, FailuresSayWhyAndLeaveNoFile) {
    Record();
    const std::string project = m_Dir.File("project.lumo");
    std::ofstream(project) << "stand-in";
    struct SCase {
        const char* name;
        std::string out;
        std::function<void(SVideoExportSettings&)> edit;
        std::string text;
        bool fullDisk = false;
    };
    const SCase cases[] = {
        {"over the project", project, [&](SVideoExportSettings& s) { s.strProjectPath = project; },
         "over the project file"},
        {"folder is a file", project + "/v.mp4", {}, "Unable to create the video"},
        {"no such extension", m_Dir.File("v.mov"), {}, ".avi, .mp4, .webm or .gif"},
        {"unknown codec", m_Dir.File("u.avi"),
         [](SVideoExportSettings& s) { s.strCodec = "no-such-codec"; },
         CVideoWriter::kCodecMissingText},
        {"full disk", m_Dir.File("full.avi"),
         [](SVideoExportSettings& s) { s.strCodec = kUncompressedCodec; },
         "Unable to write the video", true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SVideoExportResults r;
        {
            std::unique_ptr<CFileSizeLimit> limit;
            if (c.fullDisk) {
                limit = std::make_unique<CFileSizeLimit>(200 * 1024);
            }
            r = Export(c.out, c.edit);
        }
        EXPECT_FALSE(r.bMade);
        EXPECT_NE(r.strError.find(c.text), std::string::npos) << r.strError;
        if (c.out != project) {
            EXPECT_FALSE(fs::exists(c.out));
        }
        for (const auto& entry : fs::directory_iterator(m_Dir.Path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name.find(".avi.") == std::string::npos &&
                        name.find(".mp4.") == std::string::npos)
                << "left behind: " << name;
        }
    }
    std::ifstream in(project);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "stand-in");
}

// The codec test-write: Video-1 takes only sides that are multiples of 4, uncompressed frames
// any size.
TEST_F(VideoExportTest, TheCodecTestWriteRefusesWhatTheCodecCannotDo) {
    struct SCase {
        const char* codec;
        int w, h;
        bool works;
    };
    for (const SCase& c :
         {SCase{kVideo1Codec, 160, 120, true}, SCase{kVideo1Codec, 161, 121, false},
          SCase{kUncompressedCodec, 161, 121, true}, SCase{"no-such-codec", 160, 120, false}}) {
        SCOPED_TRACE(std::string(c.codec) + " " + std::to_string(c.w));
        SVideoFormat format;
        format.codec = c.codec;
        format.width = c.w;
        format.height = c.h;
        const std::string warning = TestCodec(format, m_Dir.Path().string());
        EXPECT_EQ(warning, c.works ? "" : kCodecNotSupportedText);
        EXPECT_FALSE(fs::exists(m_Dir.File("QLAVITMP.avi")));
    }
    const auto offered = OfferedCodecs(EVideoContainer::Avi);
    ASSERT_GE(offered.size(), 2u);
    EXPECT_EQ(offered[0].caption, kUncompressedCaption);
    EXPECT_EQ(offered[1].caption, kVideo1Caption);
}

// An animated GIF of the clip: every frame, one palette that keeps the three colours apart.
TEST_F(VideoExportTest, AGifHoldsEveryFrameInItsColours) {
    Record();
    const std::string out = m_Dir.File("clip.gif");
    const SVideoExportResults r = Export(out);
    ASSERT_TRUE(r.bMade) << r.strError;
    EXPECT_FALSE(r.bSound);
    const auto streams = Probe(out);
    EXPECT_EQ(streams.at(0).at("codec_name"), "gif");
    EXPECT_EQ(streams.at(0).at("nb_read_frames"), "30");
    EXPECT_EQ(streams.count(1), 0u);
    const auto pictures = Pictures(out, kW, kH);
    ASSERT_EQ(pictures.size(), 30u);
    for (const size_t k : {size_t(5), size_t(12), size_t(25)}) {
        const uint32_t rgb = k < 10 ? kFrames[0].rgb : k < 15 ? kFrames[1].rgb : kFrames[2].rgb;
        const size_t at = (size_t(kH - 10) * kW + (kW - 10)) * 3;
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_NEAR(pictures[k][at + size_t(ch)], (rgb >> (16 - 8 * ch)) & 0xFF, 8);
        }
    }
}

// On the worker thread: the end is reported once, a second start is refused while one runs, and
// a cancel from the caller's thread ends it with no video or a shorter one, as it says.
TEST_F(VideoExportTest, TheWorkerReportsItsEndAndACancelIsHeard) {
    Record();
    CVideoExporter exporter(m_pRec->Project(), m_pRec->Compositor(), m_Prompter);
    exporter.MovieSettings().m_strTempFolder = m_Dir.Path().string();
    exporter.Settings().strOutputPath = m_Dir.File("w.mp4");
    std::atomic<int> ends{0};
    ASSERT_TRUE(exporter.Start([&](const SVideoExportResults&) { ++ends; }));
    EXPECT_FALSE(exporter.Start({}));
    exporter.Wait();
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(exporter.Results().bMade) << exporter.Results().strError;
    EXPECT_EQ(exporter.Results().nFrames, 30);

    ASSERT_TRUE(exporter.Start([&](const SVideoExportResults&) { ++ends; }));
    exporter.Cancel();
    exporter.Wait();
    EXPECT_EQ(ends, 2);
    const SVideoExportResults& r = exporter.Results();
    EXPECT_TRUE(r.bCancelled);
    EXPECT_TRUE(r.strError.empty()) << r.strError;
    EXPECT_FALSE(r.strNote.empty());
    EXPECT_EQ(fs::exists(m_Dir.File("w.mp4")), true) << "the first export's video stays";
    if (r.bMade) {
        EXPECT_LT(r.nFrames, 30);
    }
}

// A hotspot that waits for a click does not hold a video: the frames after it follow.
TEST_F(VideoExportTest, AWaitingHotspotDoesNotHoldTheVideo) {
    Record();
    CFrameInfo& f = *m_pRec->Project().FrameAt(1);
    f.m_bHotspot = 1;
    f.m_nHotspotStyle = kHotspotMouse;
    f.m_rcHotspot = {20, 20, 60, 60};
    f.m_nDuration = 0;
    ASSERT_TRUE(f.HotspotWaitsForClick());
    const std::string out = m_Dir.File("wait.mp4");
    const SVideoExportResults r = Export(out);
    ASSERT_TRUE(r.bMade) << r.strError;
    EXPECT_FALSE(r.bCancelled);
    const auto pictures = Pictures(out, kW, kH);
    ASSERT_EQ(pictures.size(), size_t(r.nFrames));
    const size_t at = (size_t(kH - 10) * kW + (kW - 10)) * 3;
    const std::vector<uint8_t>& last = pictures.back();
    EXPECT_NEAR(last[at], 0x20, 24);
    EXPECT_NEAR(last[at + 2], 0xC0, 24) << "the last frame's blue is reached";
}

// With a SCORM package the video moves into OUT_SCORM beside the manifest that launches it, and
// the ZIP file holds both.
TEST_F(VideoExportTest, TheScormPackageLaunchesTheVideo) {
    Record();
    const SVideoExportResults r = Export(
        m_Dir.File("Lesson 1.mp4"), [](SVideoExportSettings& s) { s.bScorm = s.bScormZip = true; });
    ASSERT_TRUE(r.bMade) << r.strError;
    EXPECT_TRUE(r.strError.empty()) << r.strError;
    const fs::path folder = m_Dir.Path() / "Lesson 1_SCORM";
    EXPECT_EQ(r.strVideoPath, (folder / "Lesson 1.mp4").string());
    EXPECT_TRUE(fs::exists(folder / "Lesson 1.mp4"));
    EXPECT_FALSE(fs::exists(m_Dir.File("Lesson 1.mp4")));
    std::ifstream in(folder / "imsmanifest.xml");
    const std::string manifest(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(manifest.find("adlcp:scormtype=\"asset\" href=\"Lesson%201.mp4\">"),
              std::string::npos)
        << manifest;
    EXPECT_NE(manifest.find("<file href=\"Lesson%201.mp4\" />"), std::string::npos);
    EXPECT_EQ(manifest.find("Created at:  -->"), std::string::npos) << "the time is given";
    int status = 0;
    const std::string listing =
        RunTool({"/usr/bin/unzip", "-l", (folder / "Lesson 1.zip").string()}, m_Dir.File("zip.txt"),
                status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(listing.find("imsmanifest.xml"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Lesson 1.mp4"), std::string::npos) << listing;
}

}  // namespace
