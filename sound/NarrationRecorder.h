// The narration recorder: records spoken narration from a sound input into a WAV file, with the
// screen (its position is then the recording clock) or for a single frame, and stores it under
// its final name with its analysis and noise profile. It owns the choice of recording device and
// input and the recording format.
#pragma once

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Prompter.h"
#include "platform/SoundDevice.h"
#include "recording/Narration.h"
#include "sound/NoiseReducer.h"
#include "sound/SoundProfile.h"
#include "sound/WavFile.h"

inline constexpr const char* kNoRecordingDevice = "No recording device found";
inline constexpr const char* kDefaultRecordingDevice = "Default";
inline constexpr const char* kNarrationWarningCaption = "Quillo Warning";
inline constexpr const char* kNoTempRecordingText = "Unable to open temporary recording file";
inline constexpr const char* kNoRecordingDeviceText = "Unable to initialize recording device";
inline constexpr const char* kSoundDiskFullText =
    "Disk full - unable to continue recording sound.     ";
inline constexpr const char* kSoundDiskFullCaption = "Quillo Warning - Disk Full";
inline constexpr const char* kDeviceLostText =
    "The sound recording device stopped delivering sound. The narration recorded so far is "
    "kept; the screen recording goes on.";

// The recorder's choices: the format settings of the settings file and the options of the
// "Sound recording settings..." dialog.
struct SNarrationSettings {
    bool bAutoDetect = true;  // record_auto_detect: always 11025 Hz, mono, 16 bits
    int nFrequency = 11025;   // record_frequency
    int nChannels = 1;        // record_channels
    int nBits = 16;           // record_bits
    int nDevice = -1;         // index in the device list, 0 = "Default", -1 = not chosen yet
    int nInput = -1;          // index in the input list, -1 = chosen automatically
    bool bRemoveNoise = true;
    int nMaxVolumePct = 90;
    bool bNormalize = true;
    int nDetectionLevel = 3;  // list index; the analysis uses index + 1
    bool bShowMonitor = false;

    SPcmFormat Format() const;
    SAnalysisOptions Analysis() const;
};

// The input taken when none was chosen: the last whose name begins with "microphone", else the
// first beginning with "wave out", else the first (0). -1 when there are none.
int ChooseInput(const std::vector<std::string>& names);

// The peak of a block of PCM samples on the level display's 0 ... 255 scale.
int PcmBlockLevel(std::span<const uint8_t> block, int nBits);

// The frequency list entry (5500, 11025, 22050, 44100 Hz) a frequency is shown as.
int FrequencyListIndex(int nFrequency);
inline constexpr int kRecordFrequencies[] = {5500, 11025, 22050, 44100};

class CNarrationRecorder : public INarration {
public:
    CNarrationRecorder(ISoundDevices& devices, IPrompter& prompter);
    ~CNarrationRecorder() override;
    CNarrationRecorder(const CNarrationRecorder&) = delete;
    CNarrationRecorder& operator=(const CNarrationRecorder&) = delete;

    void SetSettings(const SNarrationSettings& settings) { m_settings = settings; }
    const SNarrationSettings& Settings() const { return m_settings; }
    // The folder the temporary narration file is made in.
    void SetTempDir(std::string dir) { m_tempDir = std::move(dir); }

    // "Default" and every recording device, or only "No recording device found".
    std::vector<std::string> DeviceList();
    // The server's name of a device list entry; empty for "Default".
    std::string DeviceId(int nListIndex);
    bool CanRecord();

    // INarration
    bool Start() override;
    bool Recording() const override { return m_pRecording != nullptr; }
    bool Running() const override;
    int64_t PositionMs() const override;
    void Pause() override;
    void Resume() override;
    void CheckDevice() override;
    void Finish() override;
    void Discard() override;

    // Starts paused; a single-frame recording starts it with its preview.
    bool StartPaused();

    // The finished narration's temporary file (empty when none).
    const std::string& TempFile() const { return m_tempPath; }
    // StoreNarrationFile of the finished narration.
    std::optional<SSoundProfile> Store(const std::string& target,
                                       const AnalysisProgressFn& progress, std::string& why);

    // The level of the last recorded block, 0 ... 255.
    int Level() const { return m_nLevel.load(); }
    // The device went away or the disk filled during the last narration.
    bool Interrupted() const { return m_bLost.load() || m_bDiskFull.load(); }

private:
    bool Begin(bool bPaused);
    bool OnBlock(std::span<const uint8_t> block);

    ISoundDevices& m_devices;
    IPrompter& m_prompter;
    SNarrationSettings m_settings;
    std::string m_tempDir;
    std::string m_tempPath;
    SPcmFormat m_format;
    std::unique_ptr<ISoundRecording> m_pRecording;
    std::mutex m_fileMutex;
    std::FILE* m_pFile = nullptr;
    uint64_t m_nDataBytes = 0;
    std::atomic<int> m_nLevel{0};
    std::atomic<bool> m_bDiskFull{false};
    std::atomic<bool> m_bLost{false};
    bool m_bToldDiskFull = false;
    bool m_bToldLost = false;
};

// Moves `from` to `to`: a rename, or a copy and delete across file systems. On failure `from`
// is left as it was and `why` says what went wrong.
bool MoveFileInto(const std::string& from, const std::string& to, std::string& why);

// Moves a finished narration `wav` to `target` (replacing it), analyses it and writes its noise
// profile beside it. Nothing, with `why`, when it cannot be moved: `wav` then stays and `why`
// names it. A failed analysis still stores the sound, with the neutral profile.
std::optional<SSoundProfile> StoreNarrationFile(const std::string& wav, const std::string& target,
                                                const SAnalysisOptions& options,
                                                const AnalysisProgressFn& progress,
                                                std::string& why);
