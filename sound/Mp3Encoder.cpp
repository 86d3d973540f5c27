/*
 * Encodes 16-bit PCM to MP3 through an encoder plugin bound at run time, and makes MP3 files from
 * a project sound, reusing an earlier result when it can. EncodeMp3 loads the wanted part through
 * the movie sound loader with a short look-ahead, resamples it to the MP3 rate and trims it. It
 * then compares a settings fingerprint and file times against the existing output. Only when that
 * check fails is the sound encoded into a replacing file, which takes the output's place on
 * success, and the fingerprint is then stored as an extended attribute. EncodeSamples feeds the
 * plugin chunk by chunk and completes the header once the file is closed.
 */
#include "sound/Mp3Encoder.h"

#include <dlfcn.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <vector>

#include "platform/ReplacingFile.h"
#include "sound/MovieSound.h"
#include "sound/Resampler.h"
#include "sound/SoundPath.h"

namespace fs = std::filesystem;

namespace {

// Highest VBR bitrates, picked by quality; rates above 22050 Hz start two entries higher.
constexpr int kMaxBitrates[] = {16, 24, 32, 48, 64, 96, 128, 160};

// The extended attribute an encoded MP3 keeps its settings in, for the reuse rule.
constexpr const char* kSettingsAttribute = "user.quillo.mp3-settings";
// The noise gate looks this far past the wanted part.
constexpr int64_t kLookAheadMs = 100;

std::string StoredFingerprint(const std::string& path) {
    char value[512];
    const ssize_t n = ::getxattr(path.c_str(), kSettingsAttribute, value, sizeof value);
    // A missing attribute, or one longer than the buffer, makes getxattr fail and gives an empty
    // fingerprint, which never matches Mp3Fingerprint's text.
    return n > 0 ? std::string(value, size_t(n)) : std::string();
}

// Whether `output` is up to date: made with these settings and no older than any of `sources`
// (a missing source does not count).
bool UpToDate(const std::string& output, const std::string& fingerprint,
              const std::vector<std::string>& sources) {
    std::error_code ec;
    // A missing output, or one made with other settings, is never up to date.
    if (!fs::is_regular_file(output, ec) || StoredFingerprint(output) != fingerprint) {
        return false;
    }
    const auto made = fs::last_write_time(output, ec);
    if (ec) {
        return false;
    }
    for (const std::string& source : sources) {
        std::error_code missing;
        const auto changed = fs::last_write_time(source, missing);
        // One source newer than the output is enough to redo it; a source whose time cannot be
        // read is ignored.
        if (!missing && changed > made) {
            return false;
        }
    }
    return true;
}

// Closes the file and releases the stream however the encoding ends.
class CEncodeRun {
public:
    // Holds the api by reference, so the bound api must outlive the run. EncodeSamples clears
    // m_bOpen and m_pFile when it closes both itself, so that the destructor does not close them
    // again.
    CEncodeRun(const SMp3EncoderApi& api, std::FILE* file) : m_api(api), m_pFile(file) {}
    ~CEncodeRun() {
        if (m_bOpen) {
            m_api.pClose(m_stream);
        }
        if (m_pFile != nullptr) {
            std::fclose(m_pFile);
        }
    }
    CEncodeRun(const CEncodeRun&) = delete;
    CEncodeRun& operator=(const CEncodeRun&) = delete;

    const SMp3EncoderApi& m_api;
    std::FILE* m_pFile;
    BeStream m_stream = 0;
    bool m_bOpen = false;
};

}  // namespace

const SMp3EncoderApi* BindMp3Plugin(const std::string& folder, std::string& why) {
    // The plugin is bound once per process: later calls get the same api or the same error,
    // whatever folder they pass.
    static std::once_flag once;
    static SMp3EncoderApi api;
    static bool bound = false;
    static std::string error;
    std::call_once(once, [&] {
        const std::string path = (fs::path(folder) / kMp3PluginFile).string();
        // RTLD_NOW resolves all symbols at load time, so a plugin with unresolved dependencies
        // fails here rather than partway through encoding.
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* e = ::dlerror();
            error = e != nullptr ? e : path + " cannot be loaded";
            return;
        }
        api.pInit = reinterpret_cast<BeInitStreamFn>(::dlsym(handle, "beInitStream"));
        api.pEncode = reinterpret_cast<BeEncodeChunkFn>(::dlsym(handle, "beEncodeChunk"));
        api.pDeinit = reinterpret_cast<BeDeinitStreamFn>(::dlsym(handle, "beDeinitStream"));
        api.pClose = reinterpret_cast<BeCloseStreamFn>(::dlsym(handle, "beCloseStream"));
        api.pVersion = reinterpret_cast<BeVersionFn>(::dlsym(handle, "beVersion"));
        api.pWriteVbrHeader =
            reinterpret_cast<BeWriteVbrHeaderFn>(::dlsym(handle, "beWriteVBRHeader"));
        api.pWriteInfoTag = reinterpret_cast<BeWriteInfoTagFn>(::dlsym(handle, "beWriteInfoTag"));
        // The info-tag function is optional and is left out of this check; EncodeSamples falls
        // back to the VBR header writer when it is missing.
        if (api.pInit == nullptr || api.pEncode == nullptr || api.pDeinit == nullptr ||
            api.pClose == nullptr || api.pVersion == nullptr || api.pWriteVbrHeader == nullptr) {
            error = path + ": a function of the encoder interface is missing";
            ::dlclose(handle);
            return;
        }
        // On success the handle stays open for the rest of the process, since the api's pointers
        // point into it.
        bound = true;
    });
    why = error;
    return bound ? &api : nullptr;
}

int Mp3Rate(int nRateIndex) {
    // An index of 0 or below uses entry 1, and indexes above 3 use entry 3.
    return nRateIndex <= 0 ? kMovieRates[1] : kMovieRates[std::min(nRateIndex, 3)];
}

SBeConfig Mp3Config(const SMp3Settings& settings, int nInputRate, int nChannels) {
    SBeConfig config{};
    config.dwConfig = kBeConfigLame;
    SBeConfigLame& c = config.lhv1;
    c.dwStructVersion = kBeStructVersion;
    c.dwStructSize = kBeStructSize;
    const int rate = Mp3Rate(settings.nRateIndex);
    c.dwSampleRate = uint32_t(nInputRate);
    c.dwReSampleRate = uint32_t(rate);
    // Stereo is encoded only from stereo input with the stereo setting on.
    c.nMode = nChannels == 2 && settings.bStereo ? kBeModeStereo : kBeModeMono;
    const bool high = rate > 22050;
    c.dwBitrate = high ? 32 : 16;
    // Quality picks the maximum bitrate, shifted two entries up above 22050 Hz and clamped to the
    // table: quality 3 above 22050 Hz gives entry 5, which is 96.
    const int index =
        std::clamp(settings.nQuality + (high ? 2 : 0), 0, int(std::size(kMaxBitrates)) - 1);
    c.dwMaxBitrate = uint32_t(kMaxBitrates[index]);
    c.nPreset = settings.nPreset;
    c.bOriginal = 1;
    c.bWriteVBRHeader = 1;
    c.bEnableVBR = 1;
    c.nVBRQuality = 0;
    return config;
}

bool CMp3Encoder::EncodeSamples(std::span<const int16_t> samples, int nRate, int nChannels,
                                const SMp3Settings& settings, const std::string& output,
                                std::string& why, const TProgress& progress) {
    std::FILE* file = std::fopen(output.c_str(), "wb");
    if (file == nullptr) {
        why = "Unable to save audio to " + output;
        return false;
    }
    CEncodeRun run(m_api, file);
    SBeConfig config = Mp3Config(settings, nRate, nChannels);
    const bool mono = config.lhv1.nMode == kBeModeMono;
    uint32_t chunk = 0;
    uint32_t bufferSize = 0;
    if (const BeErr e = m_api.pInit(&config, &chunk, &bufferSize, &run.m_stream);
        e != kBeErrSuccessful) {
        why = "Error opening encoding stream (" + std::to_string(e) + ")";
        return false;
    }
    run.m_bOpen = true;
    // A zero chunk size would make the frame step 0, and the loop would never advance.
    if (chunk == 0) {
        why = "Error opening encoding stream (0)";
        return false;
    }
    // The output buffer is at least 7200 bytes, even if the plugin asks for less.
    std::vector<uint8_t> out(std::max<uint32_t>(bufferSize, 7200));
    std::vector<int16_t> in(chunk);
    const size_t inChannels = size_t(nChannels);
    const size_t frames = samples.size() / inChannels;
    // chunk counts samples, so a stereo chunk holds half as many frames.
    const size_t framesPerChunk = mono ? chunk : chunk / 2;
    for (size_t f = 0; f < frames; f += framesPerChunk) {
        const size_t n = std::min(framesPerChunk, frames - f);
        for (size_t i = 0; i < n; ++i) {
            const int16_t* frame = samples.data() + (f + i) * inChannels;
            if (mono) {
                // Stereo input to a mono stream is averaged, then every sample is scaled with
                // 32767 as full volume: 20000 and 10000 at volume 32767 give 15000.
                const int32_t v = inChannels == 2 ? (int32_t(frame[0]) + frame[1]) / 2 : frame[0];
                in[i] = int16_t(v * settings.nVolume / 32767);
            } else {
                in[2 * i] = int16_t(int32_t(frame[0]) * settings.nVolume / 32767);
                in[2 * i + 1] = int16_t(int32_t(frame[1]) * settings.nVolume / 32767);
            }
        }
        uint32_t produced = 0;
        const uint32_t count = uint32_t(mono ? n : n * 2);
        if (const BeErr e = m_api.pEncode(run.m_stream, count, in.data(), out.data(), &produced);
            e != kBeErrSuccessful) {
            why = "beEncodeChunk() failed (" + std::to_string(e) + ")";
            return false;
        }
        if (std::fwrite(out.data(), 1, produced, file) != produced) {
            why = "MP3: output file write error";
            return false;
        }
        // Progress is the percentage of frames done. A false return cancels with an empty reason,
        // which tells a cancel apart from a failure.
        if (progress && !progress(int((f + n) * 100 / frames))) {
            why.clear();
            return false;
        }
    }
    // Flushes the encoder's remaining output to the file.
    uint32_t produced = 0;
    if (const BeErr e = m_api.pDeinit(run.m_stream, out.data(), &produced); e != kBeErrSuccessful) {
        why = "beExitStream failed (" + std::to_string(e) + ")";
        return false;
    }
    if (std::fwrite(out.data(), 1, produced, file) != produced) {
        why = "MP3: output file write error (2)";
        return false;
    }
    // The stream and file are closed before the header is completed through the file's name.
    // Clearing run's fields keeps the destructor from closing them a second time.
    m_api.pClose(run.m_stream);
    run.m_bOpen = false;
    run.m_pFile = nullptr;
    if (std::fclose(file) != 0) {
        why = "MP3: output file write error (2)";
        return false;
    }
    const BeErr tag = m_api.pWriteInfoTag != nullptr
                          ? m_api.pWriteInfoTag(run.m_stream, output.c_str())
                          : m_api.pWriteVbrHeader(output.c_str());
    if (tag != kBeErrSuccessful) {
        why = "MP3: the header of " + output + " cannot be completed";
        return false;
    }
    return true;
}

std::string Mp3Fingerprint(const SMp3FileSettings& settings) {
    const SMp3Settings& m = settings.mp3;
    const SSoundProfile& p = settings.profile;
    char text[400];
    std::snprintf(text, sizeof text,
                  "rate %d quality %d preset %d stereo %d volume %d "
                  "clip %lld %lld profile %d %d %d %.9g %d",
                  m.nRateIndex, m.nQuality, m.nPreset, m.bStereo ? 1 : 0, m.nVolume,
                  static_cast<long long>(settings.nStartMs),
                  static_cast<long long>(settings.nLengthMs), p.nBlend, p.nSilence, p.nFoundSilence,
                  double(p.fGain), p.nZeroOffset);
    return text;
}

std::optional<SMp3Made> CMp3Encoder::EncodeMp3(const std::string& soundFile,
                                               const SMp3FileSettings& settings,
                                               const std::string& output,
                                               const std::string& cacheFolder,
                                               const std::vector<std::string>& compared,
                                               std::string& why, const TProgress& progress) {
    std::error_code ec;
    // Refused when the output already exists and is the same file as the input, even when reached
    // through another path.
    if (fs::exists(output, ec) && fs::equivalent(soundFile, output, ec)) {
        why = "Unable to save audio to " + output + ": it is the sound file itself";
        return std::nullopt;
    }
    const std::string fingerprint = Mp3Fingerprint(settings);
    // The output also counts as stale when the cleaned copy or any compared file is newer than it.
    std::vector<std::string> sources = {soundFile, CleanedCopyName(soundFile)};
    sources.insert(sources.end(), compared.begin(), compared.end());
    const int rate = Mp3Rate(settings.mp3.nRateIndex);

    // The part is read 100 ms longer, so that the noise gate sees what follows its end.
    CMovieSoundLoader loader(cacheFolder);
    SFrameSoundSettings part;
    part.nStartMs = std::max<int64_t>(0, settings.nStartMs);
    // An unset length asks for everything, up to int32 max milliseconds, which the loader's size
    // cap then bounds.
    part.nLengthMs = settings.nLengthMs > 0 ? settings.nLengthMs + kLookAheadMs
                                            : std::numeric_limits<int32_t>::max();
    part.profile = settings.profile;
    part.nMovieChannels = 0;  // the sound's own channels
    std::string detail;
    const auto sound = loader.LoadSoundForMovie(soundFile, &part, false, detail);
    if (!sound) {
        why = "Unable to process audio file: " + detail;
        return std::nullopt;
    }
    const int channels = sound->format.Channels();
    std::vector<int16_t> samples(sound->bytes.size() / 2);
    std::memcpy(samples.data(), sound->bytes.data(), samples.size() * 2);
    if (sound->format.m_nSamplesPerSec != rate) {
        // ConvertSoundRate takes the rate index; 0 or below becomes 1, which is the same entry
        // Mp3Rate uses for it.
        auto converted =
            ConvertSoundRate(samples, sound->format.m_nSamplesPerSec,
                             std::max(1, settings.mp3.nRateIndex), channels == 2, detail);
        if (!converted) {
            why = "Unable to process audio file: " + detail;
            return std::nullopt;
        }
        samples = std::move(*converted);
    }
    if (settings.nLengthMs > 0) {
        // Trims to the exact length at the MP3 rate, dropping the look-ahead: 2000 ms at 22050 Hz
        // in stereo keeps 88200 samples.
        const auto wanted = size_t(settings.nLengthMs * rate / 1000) * size_t(channels);
        samples.resize(std::min(samples.size(), wanted));
    }
    if (samples.empty()) {
        why = "Unable to process audio file: " + soundFile + " holds no samples in the wanted part";
        return std::nullopt;
    }
    // Matches the mode that Mp3Config chooses from the same channels and stereo setting.
    const int encodedChannels = channels == 2 && settings.mp3.bStereo ? 2 : 1;
    // The sound is loaded before the reuse check, so a kept file still reports its rate and
    // channels, and the call still fails when the wanted part is empty.
    if (UpToDate(output, fingerprint, sources)) {
        return SMp3Made{true, rate, encodedChannels};
    }

    // Open then Close sets up the replacing file; encoding writes to its temporary path, and only
    // a successful Commit puts the result at output.
    CReplacingFile file;
    if (!file.Open(output) || !file.Close()) {
        why = "Unable to save audio to " + output;
        return std::nullopt;
    }
    if (!EncodeSamples(samples, rate, channels, settings.mp3, file.TempPath(), why, progress)) {
        // Messages that name the temporary path are rewritten to name the output instead.
        if (why.rfind("Unable to save audio to ", 0) == 0) {
            why = "Unable to save audio to " + output;
        }
        return std::nullopt;
    }
    if (!file.Commit()) {
        why = "Unable to save audio to " + output + ": " + file.Error();
        return std::nullopt;
    }
    // Without extended attributes the file is simply never reused.
    ::setxattr(output.c_str(), kSettingsAttribute, fingerprint.data(), fingerprint.size(), 0);
    // false here marks a freshly encoded file, against true for a reused one.
    return SMp3Made{false, rate, encodedChannels};
}
