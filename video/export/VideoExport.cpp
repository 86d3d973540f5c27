/*
 * Exports a project as a video on a worker thread. It first publishes the project to a temporary
 * movie at the video's frame rate, then plays that movie tick by tick, rendering each new movie
 * frame into a writer. Click and key sounds are mixed into the soundtrack whenever the movie
 * raises its markers. Start runs Export, which stages the output file, calls Run, commits or
 * discards the result, and may wrap a finished video into a SCORM folder and zip. m_results is
 * filled on the worker and handed to the done callback. The cancel flag is seen by both publishing
 * and playback through CCancelPrompter.
 */
#include "video/export/VideoExport.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "platform/Prompter.h"
#include "platform/ReplacingFile.h"
#include "player/Player.h"
#include "player/PlayerError.h"
#include "project/file/ProjectFile.h"
#include "publish/ClickSoundData.h"
#include "publish/MoviePublisher.h"
#include "publish/PublishRandom.h"
#include "publish/SoundtrackMix.h"
#include "publish/SoundtrackStep.h"
#include "publish/package/ScormPackage.h"
#include "sound/Resampler.h"
#include "sound/WavFile.h"

namespace fs = std::filesystem;

namespace {

// Passes everything to the user's prompter and adds the export's own cancel, so that a cancel
// also reaches the publish of the movie.
class CCancelPrompter : public IPrompter {
public:
    CCancelPrompter(IPrompter& inner, std::atomic<bool>& cancel)
        : m_inner(inner), m_cancel(cancel) {}
    EMsgAnswer Message(const SPromptMessage& message) override { return m_inner.Message(message); }
    std::optional<std::string> AskSaveName(const SFileRequest& request) override {
        return m_inner.AskSaveName(request);
    }
    std::optional<std::string> AskOpenName(const SFileRequest& request) override {
        return m_inner.AskOpenName(request);
    }
    void BeginProgress(std::string_view caption) override { m_inner.BeginProgress(caption); }
    void SetProgress(int percent) override { m_inner.SetProgress(percent); }
    // A cancel from either the export's own flag or the user's prompter stops the work.
    bool IsCancelled() override { return m_cancel || m_inner.IsCancelled(); }
    void EndProgress() override { m_inner.EndProgress(); }

private:
    IPrompter& m_inner;
    std::atomic<bool>& m_cancel;
};

// Reads the whole file; nullopt is returned only when it cannot be opened.
std::optional<std::vector<uint8_t>> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Interleaved samples converted from `fromRate` to `toRate`, each channel apart.
std::vector<int16_t> Resample(const std::vector<int16_t>& samples, int channels, int fromRate,
                              int toRate) {
    // Equal rates or no samples return the input unchanged, so no resampler is built.
    if (fromRate == toRate || samples.empty()) {
        return samples;
    }
    // Each channel is split out and resampled on its own; the reason string a resampler reports is
    // not looked at.
    std::vector<std::vector<int16_t>> outs(static_cast<size_t>(channels));
    for (int c = 0; c < channels; ++c) {
        std::vector<int16_t> one;
        one.reserve(samples.size() / size_t(channels));
        for (size_t i = size_t(c); i < samples.size(); i += size_t(channels)) {
            one.push_back(samples[i]);
        }
        CResampler resampler(double(toRate) / double(fromRate));
        std::string why;
        resampler.Resample(one, outs[size_t(c)], why);
    }
    // Channels may come back with different lengths, so all are cut to the shortest to keep the
    // interleaving aligned.
    size_t n = outs[0].size();
    for (const auto& o : outs) {
        n = std::min(n, o.size());
    }
    std::vector<int16_t> out(n * size_t(channels));
    for (size_t i = 0; i < n; ++i) {
        for (int c = 0; c < channels; ++c) {
            out[i * size_t(channels) + size_t(c)] = outs[size_t(c)][i];
        }
    }
    return out;
}

// The built-in click and key sounds at the video's rate and channels, scaled by the volume.
std::array<std::vector<int16_t>, 6> LoadClickSounds(int rate, int channels, int32_t volume) {
    std::array<std::vector<int16_t>, 6> sounds;
    for (size_t k = 0; k < sounds.size(); ++k) {
        const SClickSoundData& data = ClickSoundTable()[k];
        const std::optional<SWavInfo> info = ReadWavInfo(data.wav);
        // A sound that is not 16-bit PCM, or whose data runs past the end of its bytes, leaves its
        // slot empty; mixing an empty slot adds nothing.
        if (!info || !info->bHasData || info->format.nFormatTag != kWaveFormatPcm ||
            info->format.nBitsPerSample != 16 ||
            info->nDataOffset + info->nDataBytes > data.wav.size()) {
            continue;
        }
        // Only the first channel of a stereo sound is read: the stride is 2 × inChannels bytes, so
        // 400 data bytes of stereo give 100 mono samples.
        const int inChannels = std::clamp<int>(info->format.nChannels, 1, 2);
        std::vector<int16_t> mono(info->nDataBytes / 2 / size_t(inChannels));
        for (size_t i = 0; i < mono.size(); ++i) {
            const size_t at = info->nDataOffset + i * 2 * size_t(inChannels);
            mono[i] = int16_t(uint16_t(data.wav[at]) | uint16_t(data.wav[at + 1]) << 8);
        }
        mono = Resample(mono, 1, int(info->format.nSamplesPerSec), rate);
        std::vector<int16_t>& out = sounds[k];
        out.reserve(mono.size() * size_t(channels));
        for (const int16_t v : mono) {
            // Volume is read on a 32767 scale: 32767 keeps the level and 16384 roughly halves it.
            // Each sample is copied into every output channel.
            const int16_t scaled = int16_t(int32_t(v) * volume / 32767);
            for (int c = 0; c < channels; ++c) {
                out.push_back(scaled);
            }
        }
    }
    return sounds;
}

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", s);
    return text;
}

}  // namespace

CVideoExporter::CVideoExporter(CDemoProject& project, CFrameCompositor& compositor,
                               IPrompter& prompter)
    : m_project(project), m_compositor(compositor), m_prompter(prompter) {}

// Cancels and joins so the worker never outlives the object it uses through this.
CVideoExporter::~CVideoExporter() {
    Cancel();
    Wait();
}

bool CVideoExporter::Start(std::function<void(const SVideoExportResults&)> done) {
    // exchange returns the previous value, so a Start while an export is running returns false and
    // changes nothing.
    if (m_bRunning.exchange(true)) {
        return false;
    }
    // Joins a finished earlier worker before m_worker is reassigned, because assigning over a
    // joinable thread terminates the program.
    Wait();
    m_bCancel = false;
    m_worker = std::thread([this, done = std::move(done)] {
        Export();
        // Running is cleared before done runs, so the callback already sees the exporter as idle.
        m_bRunning = false;
        if (done) {
            done(m_results);
        }
    });
    return true;
}

void CVideoExporter::Wait() {
    // Skips the join when called on the worker itself, since a thread joining itself throws.
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id()) {
        m_worker.join();
    }
}

void CVideoExporter::PictureSize(const SVideoExportSettings& settings, EVideoContainer container,
                                 int movieWidth, int movieHeight, int& width, int& height) {
    // A zero or negative size falls back to the movie's stage size, then is clamped to
    // 1..kMaxVideoSide.
    width = settings.nWidth > 0 ? settings.nWidth : movieWidth;
    height = settings.nHeight > 0 ? settings.nHeight : movieHeight;
    width = std::clamp(width, 1, kMaxVideoSide);
    height = std::clamp(height, 1, kMaxVideoSide);
    // MP4 and WebM carry their colours at half resolution, which needs even sides.
    if (container == EVideoContainer::Mp4 || container == EVideoContainer::WebM) {
        // Odd sides are rounded up, so 641 × 361 becomes 642 × 362.
        width += width % 2;
        height += height % 2;
    }
}

void CVideoExporter::Export() {
    const auto begun = std::chrono::steady_clock::now();
    m_results = SVideoExportResults();
    const std::string path = m_settings.strOutputPath;
    m_results.strVideoPath = path;
    // Refuses to write the video over the project it came from.
    if (!m_settings.strProjectPath.empty() && IsSameFile(path, m_settings.strProjectPath)) {
        m_results.strError = "Will not write the video over the project file " + path;
        return;
    }
    const std::optional<EVideoContainer> container = ContainerOfPath(path);
    if (!container) {
        m_results.strError = "A video is named .avi, .mp4, .webm or .gif, not " + path;
        return;
    }
    CReplacingFile staged;
    // Opening and closing at once creates the staged temporary path that Run writes into; the real
    // target is touched only by Commit.
    if (!staged.Open(path) || !staged.Close()) {
        m_results.strError = "Unable to create the video " + path + ": " + staged.Error();
        return;
    }
    const bool made = Run(staged.TempPath(), *container);
    // A cancelled run that still returns true is committed, so a partial video is kept.
    if (made && !staged.Commit()) {
        m_results.strError = "Unable to write the video " + path + ": " + staged.Error();
    } else if (made) {
        m_results.bMade = true;
        std::error_code ec;
        const auto size = fs::file_size(path, ec);
        // Rounds to the nearest kilobyte, so 1536 bytes give 2; -1 means the size could not be
        // read.
        m_results.nSizeKB = ec ? -1 : int64_t((size + 512) / 1024);
        // A cancelled export keeps its video but gets no SCORM package.
        if (!m_results.bCancelled && (m_settings.bScorm || m_settings.bScormZip)) {
            MakeScorm();
        }
    } else {
        staged.Discard();
    }
    m_results.fSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
}

bool CVideoExporter::Run(const std::string& videoPath, EVideoContainer container) {
    SVideoExportResults& res = m_results;
    CCancelPrompter prompter(m_prompter, m_bCancel);
    const auto cancelled = [&] { return prompter.IsCancelled(); };
    // The private folder holds the published movie and its side files for the whole run.
    const CPrivateFolder folder(m_movie.m_strTempFolder);
    if (folder.Path().empty()) {
        res.strError = "Unable to create a temporary folder for the video's movie.";
        return false;
    }

    // The movie, at the video's rate, with the video's sound settings and no side files.
    const int fps = std::clamp(m_settings.nFrameRate, 1, 120);
    CMoviePublisher publisher(m_project, m_compositor, prompter);
    CPublishSettings& movie = publisher.Settings();
    // Starts from the user's publish settings, then overrides rate, sound and side outputs for the
    // video.
    movie = m_movie;
    movie.m_bVideoExport = true;
    movie.m_nFrameRate = fps;
    ApplyVideoSoundSettings(m_settings.sound, movie);
    if (!m_settings.bSound) {
        movie.m_sound.nCompression = 0;
    }
    movie.m_sound.b16Bit = true;
    movie.m_bCreateWebPage = movie.m_bCreateExe = movie.m_bScorm = movie.m_bScormZip = false;
    const std::string movieBase = folder.Path() + "/movie";
    publisher.CreateMovie(movieBase);
    const SPublishResults& published = publisher.Results();
    m_strCreatedAt = published.strCreatedAt;
    // The publisher's error, if any, comes first; addError appends later lines below it.
    res.strError = published.strError;
    const auto addError = [&](const std::string& line) {
        res.strError += (res.strError.empty() ? "" : "\n") + line;
    };
    if (published.bCancelled || cancelled()) {
        res.bCancelled = true;
        res.strNote = "The export was cancelled before its first picture: no video was made.";
        return false;
    }
    // A negative size from the publisher counts as failure even when bFailed is not set.
    if (published.bFailed || published.nSizeKB < 0) {
        if (res.strError.empty()) {
            addError("The movie for the video could not be made.");
        }
        return false;
    }
    const fs::path moviePath = movieBase + ".swf";
    const auto bytes = ReadBytes(moviePath);
    if (!bytes) {
        addError("Unable to read the movie for the video " + moviePath.string());
        return false;
    }
    const fs::path movieFolder = moviePath.parent_path();
    // The loader refuses URLs with a scheme, empty URLs, absolute paths and anything containing
    // "..", so the player reads only files under the movie's folder.
    auto loader = [movieFolder](const std::string& url) -> std::optional<std::vector<uint8_t>> {
        if (url.find("://") != std::string::npos || url.empty() || url[0] == '/' ||
            url.find("..") != std::string::npos) {
            return std::nullopt;
        }
        return ReadBytes(movieFolder / url);
    };

    try {
        CPlayer player(*bytes, "movie.swf", loader);
        SVideoFormat format;
        format.container = container;
        format.codec = m_settings.strCodec;
        format.fps = fps;
        PictureSize(m_settings, container, player.StageWidth(), player.StageHeight(), format.width,
                    format.height);
        // A GIF never carries sound, whatever the settings say.
        const bool sound = m_settings.bSound && container != EVideoContainer::Gif;
        const std::shared_ptr<const SMovieSoundtrack> soundtrack = published.soundtrack;
        const SVideoAudioFormat audio = VideoAudioFormat(movie.m_sound);
        format.audioChannels = audio.nChannels;
        format.audioRate = sound ? audio.nRate : 0;
        // The published soundtrack's rate and channels win over those from the sound settings; the
        // rate is then zeroed again when there is no sound.
        if (soundtrack) {
            format.audioRate = soundtrack->nRate;
            format.audioChannels = soundtrack->nChannels;
        }
        if (!sound) {
            format.audioRate = 0;
        }
        res.nWidth = format.width;
        res.nHeight = format.height;
        res.nFrameRate = fps;
        res.strCodec = format.codec.empty() ? DefaultCodec(container) : format.codec;
        res.bSound = sound;

        CVideoWriter writer;
        if (!writer.Open(videoPath, format)) {
            addError(writer.Error());
            return false;
        }
        // The sound, at the writer's rate, grown as click and key sounds are mixed in.
        const int channels = format.audioChannels;
        // The rate comes from the writer after Open, and the soundtrack and clicks are resampled
        // to it; max(1, rate) keeps the buffer's rate above zero.
        const int rate = writer.AudioRate();
        CSoundtrackBuffer track(std::max(1, rate), channels);
        std::array<std::vector<int16_t>, 6> clicks;
        if (sound) {
            if (soundtrack) {
                track.Samples() = Resample(soundtrack->samples, channels, soundtrack->nRate, rate);
            }
            clicks = LoadClickSounds(rate, channels, movie.m_sound.SampleVolume());
        }
        int64_t soundWritten = 0;
        // Writes the samples from the last written frame up to the frame at ms, growing the track
        // first when it is shorter. Each span is written once, and a time at or before the last
        // write does nothing.
        const auto writeSoundTo = [&](double ms) {
            if (!sound) {
                return true;
            }
            const int64_t to = track.FrameAt(ms);
            if (to <= soundWritten) {
                return true;
            }
            if (int64_t(track.Samples().size()) < to * channels) {
                track.Resize(to);
            }
            const bool ok = writer.WriteSound(std::span<const int16_t>(track.Samples())
                                                  .subspan(size_t(soundWritten * channels),
                                                           size_t((to - soundWritten) * channels)));
            soundWritten = to;
            return ok;
        };

        // Every movie frame is one video frame; the movie's own count bounds the video.
        const int64_t movieFrames = std::max<int64_t>(1, published.nFrameCount);
        // At 25 fps a frame lasts 40 ms, and movie frame f starts at f × 40 ms.
        const double frameMs = 1000.0 / fps;
        SPicture picture;
        picture.Reset(format.width, format.height, 0);
        CPublishRandom random;
        prompter.BeginProgress(container == EVideoContainer::Avi
                                   ? std::string(kProgressCaption)
                                   : std::string("Exporting to ") + ContainerCaption(container));
        int64_t last = -1;
        int64_t written = 0;
        int lastPercent = -1;
        bool ok = true;
        // A movie that stops without saying it has ended is waited for no longer than this.
        const int64_t tickLimit = movieFrames + 2 * fps + 10;
        for (int64_t tick = 0; tick < tickLimit && ok; ++tick) {
            if (cancelled()) {
                res.bCancelled = true;
                break;
            }
            player.Advance();
            // The frame marker only tells an outside recorder the frames apart.
            player.SetVisible("/avimovie", false);
            const std::string shown = player.GetVariable("/control:flashframe");
            // An empty frame variable gives -1, so no picture is written on that tick and its
            // sound is placed at 0 ms.
            const int64_t f = shown.empty() ? -1 : std::atoll(shown.c_str());
            const double atMs = double(std::max<int64_t>(f, 0)) * frameMs;
            if (sound) {
                static constexpr const char* kMarks[] = {"/control:down_click", "/control:up_click",
                                                         "/control:keyboard_click"};
                for (size_t k = 0; k < std::size(kMarks); ++k) {
                    const std::string value = player.GetVariable(kMarks[k]);
                    if (value.empty() || value == "0") {
                        continue;
                    }
                    // The marker is reset after it is read, so each click is mixed in only once.
                    player.SetVariable(kMarks[k], "0");
                    // Down and up clicks use slots 0 and 1. A key click picks slot 2–5; for Next
                    // values in 0..32767, 20000 × 4 / 32768 = 2 selects slot 4.
                    const size_t which = k < 2 ? k : 2 + random.Next() * 4 / 32768;
                    track.Mix(track.FrameAt(atMs), clicks[which]);
                }
            }
            // When the movie jumps, say from last 3 to f 6, the current picture is written n = 3
            // times, and n is capped so the total never exceeds movieFrames.
            if (f > last && written < movieFrames) {
                // Movie frames the movie went past repeat the picture before them.
                const int64_t n = std::min(f - last, movieFrames - written);
                player.Render(picture);
                // Sound is written up to each picture's time, so audio and video stay interleaved
                // in the file.
                ok = writer.WritePicture(picture.pixels, int(n)) && writeSoundTo(atMs);
                written += n;
                last = f;
                const int percent = int(std::min<int64_t>(100, written * 100 / movieFrames));
                if (percent != lastPercent) {
                    prompter.SetProgress(percent);
                    lastPercent = percent;
                }
            }
            // Stops when the movie reports it has finished or when every movie frame has been
            // written.
            if (player.GetVariable("/control:export_completed") == "true" ||
                written >= movieFrames) {
                break;
            }
        }
        // No picture written means no video: a cancel gets a note, anything else gets an error.
        if (ok && written == 0) {
            if (res.bCancelled) {
                res.strNote =
                    "The export was cancelled before its first picture: no video was made.";
            } else {
                addError(kNoImageText);
            }
            return false;
        }
        // A last flush writes the sound up to the end of the last frame, e.g. 250 frames at 25 fps
        // give 10000 ms.
        ok = ok && writeSoundTo(double(written) * frameMs);
        // Close is called even after a failed write, and its result is kept only alongside the
        // earlier one.
        ok = writer.Close() && ok;
        if (!ok) {
            addError(writer.Error());
            return false;
        }
        res.nFrames = written;
        if (res.bCancelled) {
            res.strNote = "The export was cancelled: the video holds its first " +
                          Seconds(double(written) / fps) + " seconds.";
        }
        // The GIF length note is added after any cancel note, on its own line.
        if (container == EVideoContainer::Gif && written > int64_t(kGifWarnSeconds) * fps) {
            res.strNote +=
                std::string(res.strNote.empty() ? "" : "\n") + "The GIF is " +
                Seconds(double(written) / fps) + " seconds long: an animated GIF of more than " +
                std::to_string(kGifWarnSeconds) + " seconds is large; MP4 or WebM is much smaller.";
        }
        return true;
    } catch (const CPlayerError& error) {
        addError(std::string("The movie for the video cannot be played: ") + error.what());
        return false;
    }
}

void CVideoExporter::MakeScorm() {
    const fs::path video(m_settings.strOutputPath);
    const std::string base = video.stem().string();
    const std::string name = video.filename().string();
    // The package folder is derived from the video's folder and stem, and the video is moved into
    // it.
    const fs::path folder = ScormFolder(video.parent_path(), base);
    std::error_code ec;
    fs::create_directories(folder, ec);
    // When the folder cannot be made, the video stays where it was written.
    if (ec) {
        m_results.strError += (m_results.strError.empty() ? "" : "\n") +
                              std::string(kScormFolderText) + folder.string() + "    ";
        return;
    }
    SScormManifest manifest;
    // An empty identifier falls back to the file's stem, and an empty version falls back to "1.0".
    manifest.strIdentifier =
        m_movie.m_strScormIdentifier.empty() ? base : m_movie.m_strScormIdentifier;
    manifest.strVersion = m_movie.m_strScormVersion.empty() ? "1.0" : m_movie.m_strScormVersion;
    manifest.strCreatedAt = m_strCreatedAt;
    manifest.strTitle = base;
    manifest.strLaunch = name;
    manifest.files = {name};
    const fs::path moved = folder / name;
    // If the move fails, no manifest is written and the reported video path stays at the original
    // place.
    fs::rename(video, moved, ec);
    std::string why;
    if (ec || !WriteFileReplacing((folder / "imsmanifest.xml").string(),
                                  ScormManifestText(manifest), &why)) {
        m_results.strError += (m_results.strError.empty() ? "" : "\n") +
                              std::string("Unable to make the SCORM package in ") +
                              folder.string() + ": " + (ec ? ec.message() : why);
        return;
    }
    // The results point at the moved video only after both the move and the manifest succeed.
    m_results.strVideoPath = moved.string();
    if (m_settings.bScormZip) {
        // A zip failure is reported as an error, but the folder package is kept.
        if (!WriteScormZip(folder, {name}, folder / (base + ".zip"), why)) {
            m_results.strError += (m_results.strError.empty() ? "" : "\n") + why;
        }
    }
}
