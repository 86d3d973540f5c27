// MP3 encoding through the encoder plug-in loaded from the program's folder: the movie's rate,
// bit rates by rate and quality, mono or stereo, and a VBR header.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sound/SoundProfile.h"
#include "sound/mp3/Mp3EncoderApi.h"

inline constexpr const char* kMp3PluginFile = "libquilloenc.so";

// The plug-in's calls; beWriteInfoTag may be missing.
struct SMp3EncoderApi {
    BeInitStreamFn pInit = nullptr;
    BeEncodeChunkFn pEncode = nullptr;
    BeDeinitStreamFn pDeinit = nullptr;
    BeCloseStreamFn pClose = nullptr;
    BeVersionFn pVersion = nullptr;
    BeWriteVbrHeaderFn pWriteVbrHeader = nullptr;
    BeWriteInfoTagFn pWriteInfoTag = nullptr;
};

// Binds the plug-in from `folder` once per process (later calls return the first result);
// nothing when it cannot be loaded or one of the first six calls is missing, with `why`.
const SMp3EncoderApi* BindMp3Plugin(const std::string& folder, std::string& why);

// What the movie asks of an MP3 soundtrack.
struct SMp3Settings {
    int nRateIndex = 1;  // 0 ... 3: 5500 (encoded as 11025), 11025, 22050, 44100 Hz
    int nQuality = 2;    // 0 ... 3, the step of the most bit rate
    int nPreset = 0;
    bool bStereo = false;  // keep a stereo sound stereo
    int nVolume = 32767;   // 0 ... 32767
};

// The rate an MP3 soundtrack is encoded at: MPEG audio has no 5.5 kHz, so 11025 Hz stands in.
int Mp3Rate(int nRateIndex);
// The configuration record for a sound of `nChannels` at `nInputRate`.
SBeConfig Mp3Config(const SMp3Settings& settings, int nInputRate, int nChannels);

// What the MP3 of one sound file is made with: the movie's MP3 settings, the part of the sound
// and its profile (applied with the cleaned copy when one lies beside the sound).
struct SMp3FileSettings {
    SMp3Settings mp3;
    int64_t nStartMs = 0;
    int64_t nLengthMs = 0;  // 0: to the end of the sound
    SSoundProfile profile;
};

// The MP3 of a sound file as it was left.
struct SMp3Made {
    bool bReused = false;  // an earlier one was up to date, nothing was encoded
    int nRate = 0;
    int nChannels = 0;
};

// What the reuse rule compares besides the file times.
std::string Mp3Fingerprint(const SMp3FileSettings& settings);

class CMp3Encoder {
public:
    explicit CMp3Encoder(const SMp3EncoderApi& api) : m_api(api) {}

    // Told the share of the samples consumed (0 to 100) after each chunk; false stops the
    // encoding.
    using TProgress = std::function<bool(int percent)>;

    // Encodes interleaved 16-bit samples (`nChannels` at `nRate`) into `output`; false with
    // `why` on a failure (a partial file may remain), and false with an empty `why` when
    // `progress` stopped it.
    bool EncodeSamples(std::span<const int16_t> samples, int nRate, int nChannels,
                       const SMp3Settings& settings, const std::string& output, std::string& why,
                       const TProgress& progress = {});

    // Encodes the part of `soundFile` that the settings ask for, profiled, at the movie's MP3
    // rate, into `output`, which is replaced only once it is complete. An `output` that is not
    // older than the sound file, its cleaned copy and the `compared` files, and was made with the
    // same settings, is kept without encoding. Decoded copies of sounds that are not WAV files go
    // into `cacheFolder`. Nothing, with `why`, on a failure (an empty `why` when `progress`
    // stopped it); an existing `output` is then left as it was.
    std::optional<SMp3Made> EncodeMp3(const std::string& soundFile,
                                      const SMp3FileSettings& settings, const std::string& output,
                                      const std::string& cacheFolder,
                                      const std::vector<std::string>& compared, std::string& why,
                                      const TProgress& progress = {});

private:
    const SMp3EncoderApi& m_api;
};
