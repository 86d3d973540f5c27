// `quillo sound info|decode|mp3|denoise|devices|play`: the headless view of the sound files, their
// analysis, their MP3 encoding and the device layer.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <optional>
#include <thread>

#include "cli/Command.h"
#include "cli/Subcommands.h"
#include "platform/ConsolePrompter.h"
#include "platform/PulseSoundDevices.h"
#include "sound/MovieSound.h"
#include "sound/Mp3Encoder.h"
#include "sound/NarrationRecorder.h"
#include "sound/RecordedSound.h"
#include "sound/Resampler.h"
#include "sound/SoundDecoder.h"
#include "sound/SoundFile.h"
#include "sound/SoundPath.h"
#include "sound/SoundProfileFile.h"
#include "sound/WavFile.h"

extern "C" {
#include <libavutil/log.h>
}

namespace fs = std::filesystem;

namespace {

// The command name used in every message of the sound subcommands.
constexpr std::string_view kName = "sound";

// Prints the WAV header's details only when the file parses as WAV with a format chunk, and then
// the decoder's view, which any decodable format gets.
int Info(const std::string& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        return Failure(kName, "cannot open " + file);
    }
    std::printf("%s\n", file.c_str());
    const auto wav = ReadWavInfoFromFile(file);
    if (wav && wav->bHasFormat) {
        // The tag name can end in newlines, and they are stripped so the line stays whole.
        std::string tag(WavFormatTagName(wav->format.nFormatTag));
        while (!tag.empty() && tag.back() == '\n') {
            tag.pop_back();
        }
        std::printf("  wav format  %u %s\n", wav->format.nFormatTag, tag.c_str());
        std::printf("  read        %s\n", wav->bDirect ? "directly" : "through the decoder");
        // The rate is refused before the decoder is opened, and non-WAV files skip this check.
        if (!IsPlayableRate(wav->format.nSamplesPerSec)) {
            return Failure(kName, UnplayableRateReason(file, wav->format.nSamplesPerSec));
        }
    }
    CSoundDecoder decoder;
    std::string why;
    if (!decoder.Open(file, why)) {
        return Failure(kName, why);
    }
    std::printf("  channels    %d\n  rate        %d Hz\n  bits        %d\n", decoder.Channels(),
                decoder.Rate(), decoder.Bits());
    std::printf("  duration    %lld ms\n", static_cast<long long>(SoundFileDurationMs(file)));
    return kExitOk;
}

// A folder for the decoded copy of one command run, removed afterwards.
class CScratchFolder {
public:
    // mkdtemp replaces the XXXXXX in place. When it fails, m_path stays empty, so Folder() returns
    // an empty string and the destructor removes nothing.
    CScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "quillo-sound-XXXXXX").string();
        if (::mkdtemp(pattern.data())) {
            m_path = pattern;
        }
    }
    // The whole tree goes with the object, so callers declare it before the loader or encoder that
    // writes into it; locals die in reverse order, so it outlives them.
    ~CScratchFolder() {
        std::error_code ec;
        if (!m_path.empty()) {
            fs::remove_all(m_path, ec);
        }
    }
    // Not copyable, so no two objects ever remove the same folder.
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;
    // Ends in '/', so callers can append file names directly.
    std::string Folder() const { return m_path.empty() ? std::string() : m_path + "/"; }

private:
    std::string m_path;
};

// 16-bit data is copied in the byte order it already has, and an odd trailing byte is dropped (7
// bytes give 3 samples). 8-bit data is widened byte by byte through WidenSample8.
std::vector<int16_t> As16Bit(const SMovieSound& sound) {
    std::vector<int16_t> s;
    if (sound.format.m_b16Bit) {
        s.resize(sound.bytes.size() / 2);
        std::memcpy(s.data(), sound.bytes.data(), s.size() * 2);
    } else {
        s.reserve(sound.bytes.size());
        for (uint8_t b : sound.bytes) {
            s.push_back(WidenSample8(b));
        }
    }
    return s;
}

// Takes IN and OUT.wav in any order among the options, and always writes 16-bit PCM.
int Decode(std::span<const std::string> args) {
    std::vector<std::string> files;
    std::optional<int> nRate;
    bool bMono = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--mono") {
            bMono = true;
        } else if (args[i] == "--rate" && i + 1 < args.size()) {
            // A value with trailing characters becomes -1, which matches no movie rate, so the
            // check below rejects it. A "--rate" with no value falls through to the unknown-option
            // branch.
            char* end = nullptr;
            const long v = std::strtol(args[++i].c_str(), &end, 10);
            nRate = *end == '\0' ? static_cast<int>(v) : -1;
        } else if (args[i].rfind("--", 0) == 0) {
            return UsageError(kName, "unknown option " + args[i]);
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.size() != 2) {
        return UsageError(kName, "decode needs IN and OUT.wav");
    }
    int nRateIndex = -1;
    if (nRate) {
        // The four movie rates are searched for the requested one, and its index is kept for the
        // resampler.
        for (int i = 0; i < 4; ++i) {
            if (kMovieRates[i] == *nRate) {
                nRateIndex = i;
            }
        }
        if (nRateIndex < 0) {
            return UsageError(kName, "--rate must be 5500, 11025, 22050 or 44100");
        }
    }
    std::error_code ec;
    // Compares the real files, so different spellings or links to the input are also refused,
    // before anything is loaded.
    if (fs::exists(files[1], ec) && fs::equivalent(files[0], files[1], ec)) {
        return Failure(kName, "the output would overwrite the input " + files[0]);
    }
    CScratchFolder scratch;
    CMovieSoundLoader loader(scratch.Folder());
    std::string why;
    const auto sound = loader.LoadSoundForMovie(files[0], nullptr, false, why);
    if (!sound) {
        return Failure(kName, why);
    }
    std::vector<int16_t> samples = As16Bit(*sound);
    int nChannels = sound->format.Channels();
    // Averages each left/right pair in place. Slot i is written only after slots 2i and 2i+1 are
    // read, and 2i is never less than i, so no unread sample is lost. The sum is formed in int:
    // L=1000, R=-200 gives 400.
    if (bMono && nChannels == 2) {
        for (size_t i = 0; i < samples.size() / 2; ++i) {
            samples[i] = static_cast<int16_t>((samples[2 * i] + samples[2 * i + 1]) / 2);
        }
        samples.resize(samples.size() / 2);
        nChannels = 1;
    }
    int nOutRate = sound->format.m_nSamplesPerSec;
    // Resamples only when the requested rate differs from the decoded one.
    if (nRateIndex >= 0 && kMovieRates[nRateIndex] != nOutRate) {
        auto converted = ConvertSoundRate(samples, nOutRate, nRateIndex, nChannels == 2, why);
        if (!converted) {
            return Failure(kName, why);
        }
        samples = std::move(*converted);
        nOutRate = kMovieRates[nRateIndex];
    }
    // Written beside the target and renamed over it, so that a failed write leaves no half file.
    const std::string partial = files[1] + ".part";
    CWavWriter writer;
    const bool bOk =
        writer.Open(partial, SWavFormat::Pcm(static_cast<uint32_t>(nOutRate),
                                             static_cast<uint16_t>(nChannels), 16)) &&
        writer.Write({reinterpret_cast<const uint8_t*>(samples.data()), samples.size() * 2}) &&
        writer.Finish();
    if (!bOk) {
        fs::remove(partial, ec);
        return Failure(kName, "cannot write " + files[1]);
    }
    // The rename replaces an existing target, and on failure the partial file is removed.
    fs::rename(partial, files[1], ec);
    if (ec) {
        fs::remove(partial, ec);
        return Failure(kName, "cannot write " + files[1]);
    }
    // Frames are samples per channel: 44100 stereo samples print 22050 frames.
    std::printf("%s\n  channels    %d\n  rate        %d Hz\n  frames      %zu\n", files[1].c_str(),
                nChannels, nOutRate, samples.size() / static_cast<size_t>(nChannels));
    return kExitOk;
}

// A whole number option within [low, high]; nothing when it is not one.
std::optional<long> NumberIn(const std::string& text, long low, long high) {
    // The empty text is refused explicitly, because strtol leaves end at its terminator and it
    // would otherwise parse as 0. "12x" and out-of-range values such as "-5" with low 0 give
    // nothing.
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < low || v > high) {
        return std::nullopt;
    }
    return v;
}

// Encodes a sound file as the MP3 a movie would carry: its part, its noise profile (from
// "_denoise.dat" beside it, with the cleaned copy) and the movie's rate, quality and channels.
int Mp3(std::span<const std::string> args) {
    std::vector<std::string> files;
    SMp3FileSettings settings;
    // The default is the third entry of kMovieRates until --rate replaces it.
    settings.mp3.nRateIndex = 2;
    bool bProfile = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool bValue = i + 1 < args.size();
        if (a == "--stereo") {
            settings.mp3.bStereo = true;
        } else if (a == "--profile") {
            bProfile = true;
        } else if (a == "--rate" && bValue) {
            // The number is read within 0..44100 and must then equal a movie rate. found is null
            // when the number itself was rejected, and the end pointer means no rate matched.
            const auto v = NumberIn(args[++i], 0, 44100);
            const int* found =
                v ? std::find(std::begin(kMovieRates), std::end(kMovieRates), int(*v)) : nullptr;
            if (found == nullptr || found == std::end(kMovieRates)) {
                return UsageError(kName, "--rate must be 5500, 11025, 22050 or 44100");
            }
            settings.mp3.nRateIndex = int(found - std::begin(kMovieRates));
        } else if (a == "--quality" && bValue) {
            const auto v = NumberIn(args[++i], 2, 5);
            if (!v) {
                return UsageError(kName, "--quality takes 2 to 5");
            }
            // Quality 2..5 is stored as 0..3, so --quality 4 gives 2.
            settings.mp3.nQuality = int(*v) - 2;
        } else if (a == "--volume" && bValue) {
            const auto v = NumberIn(args[++i], 0, 100);
            if (!v) {
                return UsageError(kName, "--volume takes 0 to 100 (percent)");
            }
            // Percent is scaled to 0..32767 in integer arithmetic: 50 gives 1638350 / 100 = 16383.
            settings.mp3.nVolume = int(*v * 32767 / 100);
        } else if ((a == "--start" || a == "--length") && bValue) {
            const auto v = NumberIn(args[++i], 0, std::numeric_limits<int32_t>::max());
            if (!v) {
                return UsageError(kName, a + " takes milliseconds");
            }
            (a == "--start" ? settings.nStartMs : settings.nLengthMs) = *v;
        } else if (a.rfind("--", 0) == 0) {
            return UsageError(kName, "unknown option " + a);
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) {
        return UsageError(kName, "mp3 needs IN and OUT.mp3");
    }
    // The profile beside the input must already exist, and a missing one is a failure that names
    // the expected file.
    if (bProfile) {
        const auto profile = ReadSoundProfileFile(ProfileFileName(files[0]));
        if (!profile) {
            return Failure(kName, "no noise profile " + ProfileFileName(files[0]) +
                                      " (made by quillo sound denoise)");
        }
        settings.profile = *profile;
    }
    std::error_code ec;
    // The encoder plugin is looked for beside the running executable. When /proc/self/exe cannot
    // be read, an empty folder is passed instead.
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    std::string why;
    const SMp3EncoderApi* api =
        BindMp3Plugin(ec ? std::string() : program.parent_path().string(), why);
    if (api == nullptr) {
        return Failure(kName, "MP3 encoding is not available: " + why);
    }
    // Only a warning; the rate index is passed on unchanged.
    if (settings.mp3.nRateIndex == 0) {
        std::fprintf(stderr, "quillo sound: MP3 has no 5.5 kHz: the sound is encoded at 11 kHz\n");
    }
    CScratchFolder scratch;
    CMp3Encoder encoder(*api);
    // The report says whether an existing output was reused instead of being encoded again.
    const auto made = encoder.EncodeMp3(files[0], settings, files[1], scratch.Folder(), {}, why);
    if (!made) {
        return Failure(kName, why);
    }
    std::printf("%s\n  channels    %d\n  rate        %d Hz\n  %s\n", files[1].c_str(),
                made->nChannels, made->nRate,
                made->bReused ? "reused      (unchanged since it was made)" : "encoded");
    return kExitOk;
}

// Analyses a recorded sound as a finished narration is analysed: the cleaned copy and the
// profile are written beside it.
int Denoise(std::span<const std::string> args) {
    // Takes exactly one file; a second plain argument is reported as unknown.
    std::string file;
    SAnalysisOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--no-normalize") {
            options.bNormalize = false;
        } else if (a == "--keep-noise") {
            options.bRemoveNoise = false;
        } else if ((a == "--max-volume" || a == "--level") && i + 1 < args.size()) {
            char* end = nullptr;
            const long v = std::strtol(args[++i].c_str(), &end, 10);
            const bool bVolume = a == "--max-volume";
            // --max-volume accepts 1 to 100 and --level accepts 1 to 10, and trailing characters
            // are refused for both.
            if (*end != '\0' || v < 1 || v > (bVolume ? 100 : 10)) {
                return UsageError(kName, a + (bVolume ? " takes 1 to 100" : " takes 1 to 10"));
            }
            if (bVolume) {
                options.nMaxVolumePct = static_cast<int>(v);
            } else {
                options.fDetectionLevel = static_cast<float>(v);
            }
        } else if (a.rfind("--", 0) == 0 || !file.empty()) {
            return UsageError(kName, "unknown argument " + a);
        } else {
            file = a;
        }
    }
    if (file.empty()) {
        return UsageError(kName, "denoise needs IN.wav");
    }
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        return Failure(kName, "cannot open " + file);
    }
    // The timing covers only the analysis, not the argument checks.
    const auto start = std::chrono::steady_clock::now();
    std::string why;
    const auto profile = AnalyseRecordedSound(file, options, nullptr, why);
    if (!profile) {
        return Failure(kName, why);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s\n", file.c_str());
    // The cleaned copy is listed only when the analysis left one on disk.
    if (fs::exists(CleanedCopyName(file), ec)) {
        std::printf("  cleaned     %s\n", CleanedCopyName(file).c_str());
    }
    std::printf("  profile     %s\n", ProfileFileName(file).c_str());
    std::printf("  blend       %d\n  silence     %d\n  found       %d\n", profile->nBlend,
                profile->nSilence, profile->nFoundSilence);
    std::printf("  gain        %f\n  offset      %d\n", static_cast<double>(profile->fGain),
                profile->nZeroOffset);
    std::printf("  took        %.3f s\n", seconds);
    return kExitOk;
}

// The device list of the "Sound recording settings..." dialog with each device's inputs; "*"
// marks the input chosen when none was chosen by hand.
int Devices() {
    // Needs a live sound server connection; the recorder only lists what these devices report.
    CPulseSoundDevices devices;
    std::string why;
    if (!devices.Connect(why)) {
        return Failure(kName, why);
    }
    CConsolePrompter prompter;
    CNarrationRecorder recorder(devices, prompter);
    const auto list = recorder.DeviceList();
    for (size_t i = 0; i < list.size(); ++i) {
        // The placeholder entry ends the list, and it is printed without an index or inputs.
        if (list[i] == kNoRecordingDevice) {
            std::printf("%s\n", kNoRecordingDevice);
            break;
        }
        const std::string id = recorder.DeviceId(static_cast<int>(i));
        std::printf("%zu  %s%s\n", i, list[i].c_str(),
                    id.empty() ? "" : ("  (" + id + ")").c_str());
        const auto inputs = devices.Inputs(id);
        // An index that matches no input leaves every line unmarked.
        const int chosen = ChooseInput(inputs);
        for (size_t k = 0; k < inputs.size(); ++k) {
            std::printf("   %c %zu  %s\n", static_cast<int>(k) == chosen ? '*' : ' ', k,
                        inputs[k].c_str());
        }
    }
    return kExitOk;
}

// Blocks, polling every 20 ms, until playback ends, and only then prints the file's duration.
int Play(const std::string& file) {
    CPulseSoundDevices devices;
    std::string why;
    if (!devices.Connect(why)) {
        return Failure(kName, why);
    }
    CSoundFilePlayer player(devices, nullptr, SSoundSearch{});
    SPlayRequest request;
    request.absolute = file;
    if (!player.PlaySoundFile(request)) {
        return Failure(kName, "cannot play " + file);
    }
    while (player.IsPlaying()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::printf("played %s (%lld ms)\n", file.c_str(),
                static_cast<long long>(SoundFileDurationMs(file)));
    return kExitOk;
}

}  // namespace

// Dispatches on the first word. info and play need exactly one file, and devices takes none.
int RunSound(std::span<const std::string> args) {
    // The decoder's own notes on odd streams are not the user's business here.
    av_log_set_level(AV_LOG_ERROR);
    if (args.empty()) {
        return UsageError(kName, "missing info, decode, mp3, denoise, devices or play");
    }
    const std::string& what = args[0];
    const auto rest = args.subspan(1);
    if (what == "info" || what == "play") {
        if (rest.size() != 1) {
            return UsageError(kName, what + " needs one FILE");
        }
        return what == "info" ? Info(rest[0]) : Play(rest[0]);
    }
    if (what == "decode") {
        return Decode(rest);
    }
    if (what == "mp3") {
        return Mp3(rest);
    }
    if (what == "devices") {
        return rest.empty() ? Devices() : UsageError(kName, "devices takes no argument");
    }
    if (what == "denoise") {
        return Denoise(rest);
    }
    return UsageError(kName, "unknown sound command " + what);
}
