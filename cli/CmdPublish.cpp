// `quillo publish FILE.lumo [-o OUTBASE] [--fps N] [--quality small|appearance] [--loop]
// [--no-controls] [--scheme NAME] [--info-picture FILE] [--chapter-index over|beside] [--html]
// [--exe] [--exe-player] [--scorm] [--zip] [--accept-unfinished] [--sound none|adpcm|mp3]
// [--sound-preset NAME] [--sound-rate 5.5|11|22|44] [--channels mono|stereo]
// [--sound-quality 2..5] [mouse options]`:
// publishes the project as a movie OUTBASE.swf (by default beside the project, named after it)
// with the project's stored publish settings and those of "config.txt" and the program state file
// in the settings folder, the flags overriding the
// common ones:
// --no-controls leaves the control bar out, --scheme colours it with a built-in or user colour
// scheme, --info-picture shows FILE in the information panel instead of the project's picture,
// --chapter-index adds the index of the chapters over the picture or in a panel beside it. Beside
// the movie go the build report and, as the settings and flags say, the page (--html), the
// executable (--exe; --exe-player makes it play the movie in Quillo's own player instead of the
// browser) and the SCORM package (--scorm; --zip adds its ZIP file). The sound options
// override the stored soundtrack encoding, its sample frequency, channels and quality (ADPCM bits
// per sample; for MP3 the quality step of the bit rate); --sound-preset sets those three and the
// sample size as the named "Compression preset:" does (high-compression, medium-compression,
// normal, medium-quality, high-quality), and the single options given with it win. The mouse
// options --mouse, --highlight,
// --shadow, --hidden-activity, --click-ring, --click-sound and --key-sound (each on or off),
// --click-size N (1 to 100 pixels), --color RRGGBB and --volume N (0 to 30) override the stored
// cursor, click and key settings. The new files replace those of the previous publish to OUTBASE
// together, or, when one cannot be written, none of them do and the command fails. A project that
// was never finished publishes with default durations and no overlays, which fails the command
// unless --accept-unfinished is given. Progress goes to stderr, the results to stdout.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "cli/Command.h"
#include "cli/MouseFlags.h"
#include "cli/OpenedProject.h"
#include "cli/Subcommands.h"
#include "publish/MoviePublisher.h"
#include "publish/ProjectPublishSettings.h"
#include "publish/SoundPreset.h"
#include "publish/package/PublishedPage.h"
#include "settings/AppSettings.h"
#include "settings/ControlScheme.h"
#include "settings/ProgramState.h"
#include "settings/PublishOptions.h"
#include "settings/RegistryValues.h"
#include "settings/SettingsFolder.h"

int RunPublish(std::span<const std::string> args) {
    SMouseFlags mouse;
    std::string project;
    std::string outBase;
    CPublishSettings flags;
    bool fps = false;
    bool quality = false;
    bool loop = false;
    bool noControls = false;
    std::string scheme;
    std::string infoPicture;
    std::optional<bool> indexBeside;
    bool html = false;
    bool exe = false;
    bool ownPlayer = false;
    bool scorm = false;
    bool zip = false;
    std::optional<int32_t> soundCompression;
    std::optional<SSoundPreset> soundPreset;
    std::optional<int32_t> soundRate;
    std::optional<bool> stereo;
    std::optional<int32_t> soundQuality;
    bool acceptUnfinished = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        std::string error;
        if (ReadMouseFlag(args, i, mouse, error)) {
            if (!error.empty()) {
                return UsageError("publish", error);
            }
        } else if (a == "-o" && hasValue) {
            outBase = args[++i];
        } else if (a == "--fps" && hasValue) {
            const std::string& v = args[++i];
            auto res = std::from_chars(v.data(), v.data() + v.size(), flags.m_nFrameRate);
            if (res.ec != std::errc() || res.ptr != v.data() + v.size() || flags.m_nFrameRate < 1 ||
                flags.m_nFrameRate > 120) {
                return UsageError("publish", "the frame rate must be 1 to 120, not '" + v + "'");
            }
            fps = true;
        } else if (a == "--quality" && hasValue) {
            const std::string& v = args[++i];
            if (v == "small") {
                flags.m_nPictureQuality = kQualitySmallFile;
            } else if (v == "appearance") {
                flags.m_nPictureQuality = kQualityAppearance;
            } else {
                return UsageError("publish", "the quality is small or appearance, not '" + v + "'");
            }
            quality = true;
        } else if (a == "--loop") {
            loop = true;
        } else if (a == "--no-controls") {
            noControls = true;
        } else if (a == "--scheme" && hasValue) {
            scheme = args[++i];
        } else if (a == "--info-picture" && hasValue) {
            infoPicture = args[++i];
            if (infoPicture.empty()) {
                return UsageError("publish", "the information panel picture needs a file name");
            }
        } else if (a == "--chapter-index" && hasValue) {
            const std::string& v = args[++i];
            if (v != "over" && v != "beside") {
                return UsageError("publish",
                                  "the chapter index goes over or beside, not '" + v + "'");
            }
            indexBeside = v == "beside";
        } else if (a == "--html") {
            html = true;
        } else if (a == "--exe") {
            exe = true;
        } else if (a == "--exe-player") {
            exe = ownPlayer = true;
        } else if (a == "--scorm") {
            scorm = true;
        } else if (a == "--zip") {
            scorm = zip = true;
        } else if (a == "--sound" && hasValue) {
            const std::string& v = args[++i];
            if (v != "none" && v != "adpcm" && v != "mp3") {
                return UsageError("publish", "the sound is none, adpcm or mp3, not '" + v + "'");
            }
            soundCompression = v == "none" ? 0 : v == "adpcm" ? 1 : 2;
        } else if (a == "--sound-preset" && hasValue) {
            const std::string& v = args[++i];
            soundPreset = SoundPresetNamed(v);
            if (!soundPreset) {
                std::string names;
                for (const SSoundPreset& p : kSoundPresets) {
                    names += (names.empty() ? "" : ", ") + std::string(p.cliName);
                }
                return UsageError("publish",
                                  "the sound preset is one of " + names + ", not '" + v + "'");
            }
        } else if (a == "--sound-rate" && hasValue) {
            const std::string& v = args[++i];
            static constexpr const char* kRates[] = {"5.5", "11", "22", "44"};
            for (int32_t r = 0; r < 4; ++r) {
                if (v == kRates[r]) {
                    soundRate = r;
                }
            }
            if (!soundRate) {
                return UsageError("publish",
                                  "the sound rate is 5.5, 11, 22 or 44 (kHz), not '" + v + "'");
            }
        } else if (a == "--channels" && hasValue) {
            const std::string& v = args[++i];
            if (v != "mono" && v != "stereo") {
                return UsageError("publish", "the channels are mono or stereo, not '" + v + "'");
            }
            stereo = v == "stereo";
        } else if (a == "--sound-quality" && hasValue) {
            const std::string& v = args[++i];
            int32_t q = 0;
            auto res = std::from_chars(v.data(), v.data() + v.size(), q);
            if (res.ec != std::errc() || res.ptr != v.data() + v.size() || q < 2 || q > 5) {
                return UsageError("publish", "the sound quality is 2 to 5, not '" + v + "'");
            }
            soundQuality = q;
        } else if (a == "--accept-unfinished") {
            acceptUnfinished = true;
        } else if (!a.empty() && a[0] == '-') {
            return UsageError("publish", "unknown option or missing value: " + a);
        } else if (project.empty()) {
            project = a;
        } else {
            return UsageError("publish", "too many arguments");
        }
    }
    if (project.empty()) {
        return UsageError("publish", "the project file is missing");
    }
    if (outBase.empty()) {
        outBase = DefaultOutputBase(project);
    } else if (outBase.size() > 4 && outBase.ends_with(".swf")) {
        outBase.resize(outBase.size() - 4);
    }

    if (IsSameFile(outBase + ".swf", project)) {
        return Failure("publish", "will not write the movie over the project file " + project);
    }
    std::string why;
    auto opened = OpenProjectForCommand(project, why);
    if (!opened) {
        return Failure("publish", why);
    }
    opened->compositor->Options().bOutputRunning = true;
    opened->prompter.SetShowProgress(true);
    CMoviePublisher publisher(opened->project, *opened->compositor, opened->prompter);
    CPublishSettings& settings = publisher.Settings();
    ApplyProjectPublishSettings(opened->project.m_Settings, settings);
    ApplyDisplaySize(opened->project.m_Settings, opened->project.m_nWidth,
                     opened->project.m_nHeight, settings);
    const CRegistryValues registry;
    const CSettingsFolder folder(RunningProgramFolder(), &registry);
    CAppSettings config;
    CProgramState state;
    if (!folder.Path().empty()) {
        config.LoadConfig(folder);
        state.ReadFile(folder.File(CProgramState::kFileName));
    }
    ApplyProgramPublishSettings(config, state, settings);
    if (fps) {
        settings.m_nFrameRate = flags.m_nFrameRate;
    }
    if (quality) {
        settings.m_nPictureQuality = flags.m_nPictureQuality;
    }
    mouse.ApplyTo(settings);
    settings.m_bLoopMovie = settings.m_bLoopMovie || loop;
    settings.m_bControlBar = settings.m_bControlBar && !noControls;
    if (!scheme.empty()) {
        CControlSchemeList schemes;
        if (!folder.Path().empty()) {
            schemes.Load(folder.File(CControlSchemeList::kFileName));
        }
        const CControlScheme* pScheme = schemes.Find(scheme);
        if (pScheme == nullptr) {
            return Failure("publish", "there is no colour scheme named '" + scheme +
                                          "' (quillo schemes lists them)");
        }
        settings.m_crControlBar = pScheme->m_cr;
    }
    if (!infoPicture.empty()) {
        settings.m_strInfoPicture = std::filesystem::absolute(infoPicture).string();
    }
    if (indexBeside) {
        settings.m_bChapterIndex = true;
        settings.m_bChapterIndexBeside = *indexBeside;
    }
    settings.m_bCreateWebPage = settings.m_bCreateWebPage || html;
    settings.m_bCreateExe = settings.m_bCreateExe || exe;
    if (ownPlayer) {
        settings.m_nPlayUsing = 1;
    }
    settings.m_bScorm = settings.m_bScorm || scorm;
    settings.m_bScormZip = settings.m_bScormZip || zip;
    if (soundCompression) {
        settings.m_sound.nCompression = *soundCompression;
    }
    if (soundPreset) {
        ApplySoundPreset(*soundPreset, settings.m_sound);
    }
    if (soundRate) {
        settings.m_sound.nRateIndex = *soundRate;
    }
    if (stereo) {
        settings.m_sound.bStereo = *stereo;
    }
    if (soundQuality) {
        settings.m_sound.nAdpcmBits = *soundQuality;
    }

    publisher.Start(outBase, {});
    publisher.Wait();
    const SPublishResults& r = publisher.Results();
    std::string errors;
    for (size_t start = 0; start < r.strError.size();) {
        size_t end = r.strError.find('\n', start);
        end = end == std::string::npos ? r.strError.size() : end;
        const std::string line = r.strError.substr(start, end - start);
        start = end + 1;
        if (acceptUnfinished && line == CMoviePublisher::kUnfinishedProjectText) {
            // Accepted: said, but no error.
            std::fprintf(stderr, "quillo publish: %s\n", line.c_str());
            continue;
        }
        errors += (errors.empty() ? "" : "\n") + line;
    }
    if (!errors.empty()) {
        return Failure("publish", errors);
    }
    if (r.bCancelled) {
        return Failure("publish", r.strReport);
    }
    std::printf("movie %s\nsize %lld KB\nplaying time %d s\nframes %u\nbuild %d\nreport %s.txt\n",
                r.strMoviePath.c_str(), static_cast<long long>(r.nSizeKB), r.nPlayingSeconds,
                r.nFrameCount, r.nBuildNumber, outBase.c_str());
    return kExitOk;
}
