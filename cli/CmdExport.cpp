// `quillo export FILE.lumo OUT.avi|.mp4|.webm|.gif [--size WxH|preview] [--fps N]
// [--codec NAME] [--no-sound] [--sound-rate 5.5|11|22|44] [--channels mono|stereo] [--scorm]
// [--zip] [mouse options]`: exports the project as a video, played frame by frame from its
// video-export movie. Without --size the video has the movie's size; --codec chooses an encoder
// the container can hold (`--codec list` lists them); the sound is the movie's soundtrack with
// its click and key sounds. Prints the video, its size, frames, picture size, rate, codec and
// how long the export took.
#include <charconv>
#include <cstdio>
#include <filesystem>

#include "cli/Command.h"
#include "cli/MouseFlags.h"
#include "cli/OpenedProject.h"
#include "cli/Subcommands.h"
#include "publish/ProjectPublishSettings.h"
#include "settings/AppSettings.h"
#include "settings/ProgramState.h"
#include "settings/PublishOptions.h"
#include "settings/RegistryValues.h"
#include "settings/SettingsFolder.h"
#include "video/export/VideoExport.h"

namespace {

// Accepts only a whole decimal int: from_chars must succeed and consume every character, so "12px"
// or an empty string is refused, and a value too large for int reports an error instead of
// wrapping.
bool ParseNumber(const std::string& text, int& out) {
    const auto res = std::from_chars(text.data(), text.data() + text.size(), out);
    return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

// "preview" stores 0 for both sides instead of a size. Any other text is split at its first 'x',
// and each side must be 1 to kMaxVideoSide: "640x480" gives 640 and 480, while "640x", "x480" or
// "0x480" fail.
bool ParseSize(const std::string& text, int& w, int& h) {
    if (text == "preview") {
        w = h = 0;
        return true;
    }
    const size_t x = text.find('x');
    return x != std::string::npos && ParseNumber(text.substr(0, x), w) &&
           ParseNumber(text.substr(x + 1), h) && w >= 1 && h >= 1 && w <= kMaxVideoSide &&
           h <= kMaxVideoSide;
}

// Builds the text for `--codec list` and for the unknown-codec message: one indented line per
// codec offered for the container, its name and then its caption.
std::string CodecNames(EVideoContainer container) {
    std::string names;
    for (const SVideoCodecChoice& c : OfferedCodecs(container)) {
        names += "  " + c.name + "  " + c.caption + "\n";
    }
    return names;
}

}  // namespace

int RunExport(std::span<const std::string> args) {
    SMouseFlags mouse;
    std::string project;
    std::string out;
    SVideoExportSettings video;
    std::string codec;
    // An option that takes a value moves i past that value. hasValue keeps such an option at the
    // end of args from reading past the end; it then falls through to the unknown-option branch
    // and is reported as missing its value.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        std::string error;
        // Mouse options are tried first. A recognised mouse option with a bad value still returns
        // true but fills error, so both outcomes are checked.
        if (ReadMouseFlag(args, i, mouse, error)) {
            if (!error.empty()) {
                return UsageError("export", error);
            }
        } else if (a == "--size" && hasValue) {
            const std::string& v = args[++i];
            // ParseSize writes straight into the export settings, including the 0 x 0 of
            // "preview".
            if (!ParseSize(v, video.nWidth, video.nHeight)) {
                return UsageError("export", "the size is WxH (1 to " +
                                                std::to_string(kMaxVideoSide) +
                                                " each) or preview, not '" + v + "'");
            }
        } else if (a == "--fps" && hasValue) {
            const std::string& v = args[++i];
            if (!ParseNumber(v, video.nFrameRate) || video.nFrameRate < 1 ||
                video.nFrameRate > 120) {
                return UsageError("export", "the frame rate must be 1 to 120, not '" + v + "'");
            }
        } else if (a == "--codec" && hasValue) {
            codec = args[++i];
        } else if (a == "--no-sound") {
            video.bSound = false;
        } else if (a == "--sound-rate" && hasValue) {
            const std::string& v = args[++i];
            // The position of the matching text becomes the rate index: "5.5" gives 0 and "44"
            // gives 3. The -1 set first is left only when nothing matched.
            static constexpr const char* kRates[] = {"5.5", "11", "22", "44"};
            video.sound.nRateIndex = -1;
            for (int r = 0; r < 4; ++r) {
                if (v == kRates[r]) {
                    video.sound.nRateIndex = r;
                }
            }
            if (video.sound.nRateIndex < 0) {
                return UsageError("export",
                                  "the sound rate is 5.5, 11, 22 or 44 (kHz), not '" + v + "'");
            }
        } else if (a == "--channels" && hasValue) {
            const std::string& v = args[++i];
            if (v != "mono" && v != "stereo") {
                return UsageError("export", "the channels are mono or stereo, not '" + v + "'");
            }
            video.sound.bStereo = v == "stereo";
        } else if (a == "--scorm") {
            video.bScorm = true;
        } else if (a == "--zip") {
            // --zip turns on the SCORM output too, so it works without --scorm.
            video.bScorm = video.bScormZip = true;
        } else if (!a.empty() && a[0] == '-') {
            return UsageError("export", "unknown option or missing value: " + a);
        } else if (project.empty()) {
            project = a;
        } else if (out.empty()) {
            out = a;
        } else {
            return UsageError("export", "too many arguments");
        }
    }
    if (project.empty() || out.empty()) {
        return UsageError("export", "the project file and the video file are needed");
    }
    // The container comes from the output name's extension. It is needed before the codec checks,
    // because the codecs offered depend on it.
    const std::optional<EVideoContainer> container = ContainerOfPath(out);
    if (!container) {
        return UsageError("export",
                          "the video is named .avi, .mp4, .webm or .gif, not '" + out + "'");
    }
    // "list" is checked only once the container is known. It ends the command before the project
    // is opened.
    if (codec == "list") {
        std::printf("%s", CodecNames(*container).c_str());
        return kExitOk;
    }
    if (!codec.empty()) {
        bool offered = false;
        for (const SVideoCodecChoice& c : OfferedCodecs(*container)) {
            // The codec must match the name of an offered codec exactly; a caption is not
            // accepted.
            offered = offered || c.name == codec;
        }
        if (!offered) {
            return UsageError("export", "the codec '" + codec + "' is not one for " +
                                            ContainerName(*container) + " here; these are:\n" +
                                            CodecNames(*container));
        }
    }
    // Checked before the project is opened, so the export can never replace the project file.
    if (IsSameFile(out, project)) {
        return Failure("export", "will not write the video over the project file " + project);
    }
    std::string why;
    auto opened = OpenProjectForCommand(project, why);
    if (!opened) {
        return Failure("export", why);
    }
    video.strOutputPath = out;
    video.strProjectPath = project;
    video.strCodec = codec;
    if (!codec.empty()) {
        // The chosen codec is tried on a short video of the size it will get first.
        SVideoFormat probe;
        probe.container = *container;
        probe.codec = codec;
        probe.fps = video.nFrameRate;
        // PictureSize derives the final picture size from the export settings and the project's
        // recorded size, so the probe tests the codec at the dimensions the video will really
        // have. A non-empty warning stops the export before any frame is made.
        CVideoExporter::PictureSize(video, *container, opened->project.m_nWidth,
                                    opened->project.m_nHeight, probe.width, probe.height);
        if (const std::string warning = TestCodec(probe, {}); !warning.empty()) {
            return Failure("export", warning);
        }
    }

    // The compositor switches to running output and progress display is turned on before the
    // exporter is built around them.
    opened->compositor->Options().bOutputRunning = true;
    opened->prompter.SetShowProgress(true);
    CVideoExporter exporter(opened->project, *opened->compositor, opened->prompter);
    CPublishSettings& settings = exporter.MovieSettings();
    // Publish settings are layered in a fixed order: the project's own first, then the program's
    // config and state from the settings folder (read only when that folder has a path), and the
    // mouse options last.
    ApplyProjectPublishSettings(opened->project.m_Settings, settings);
    const CRegistryValues registry;
    const CSettingsFolder folder(RunningProgramFolder(), &registry);
    CAppSettings config;
    CProgramState state;
    if (!folder.Path().empty()) {
        config.LoadConfig(folder);
        state.ReadFile(folder.File(CProgramState::kFileName));
    }
    ApplyProgramPublishSettings(config, state, settings);
    mouse.ApplyTo(settings);
    // Replaces the exporter's video settings as a whole with the ones built from the command line.
    exporter.Settings() = video;

    exporter.Export();
    const SVideoExportResults& r = exporter.Results();
    // A note goes to stderr whether or not a video was made.
    if (!r.strNote.empty()) {
        std::fprintf(stderr, "quillo export: %s\n", r.strNote.c_str());
    }
    if (r.bMade) {
        // The closing rate is frames per second of export time: 300 frames in 12.5 s prints 24.0.
        // A time of zero prints 0.0 instead of dividing.
        std::printf(
            "video %s\nsize %lld KB\nframes %lld\npicture %d x %d\nrate %d per second\ncodec "
            "%s\nsound %s\ntime %.2f s (%.1f frames per second)\n",
            r.strVideoPath.c_str(), static_cast<long long>(r.nSizeKB),
            static_cast<long long>(r.nFrames), r.nWidth, r.nHeight, r.nFrameRate,
            r.strCodec.c_str(), r.bSound ? "yes" : "no", r.fSeconds,
            r.fSeconds > 0 ? double(r.nFrames) / r.fSeconds : 0.0);
    }
    // An error takes precedence. A cancelled run that still made a file fails with its note as the
    // message. A run that made nothing and reported no error fails with a generic message.
    if (!r.strError.empty()) {
        return Failure("export", r.strError);
    }
    if (r.bCancelled || !r.bMade) {
        return Failure("export", r.bMade ? r.strNote : "no video was made");
    }
    return kExitOk;
}
