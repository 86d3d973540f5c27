/*
 * Records narration from a sound device into a temporary WAV file and later moves it to its final
 * name with its analysis. Begin creates and locks the file, writes a zero-size header and starts
 * the device, whose callback OnBlock appends blocks under m_fileMutex. CheckDevice reports device
 * loss or a full disk once each, Finish stops the device and rewrites the header with the
 * whole-frame data size, and Store then moves and analyses the file.
 */
#include "sound/NarrationRecorder.h"

#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <strings.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "sound/RecordedSound.h"

namespace fs = std::filesystem;

namespace {

bool StartsWithNoCase(const std::string& name, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return name.size() >= n && ::strncasecmp(name.c_str(), prefix, n) == 0;
}

}  // namespace

// 8-bit samples are unsigned around 128, so |b - 128| * 2 spans 0 ... 256; 16-bit ones are divided
// by 128, so 16384 gives 128 and -32768 gives 256. The result is clamped to 255, and an odd
// trailing byte is ignored.
int PcmBlockLevel(std::span<const uint8_t> block, int nBits) {
    int peak = 0;
    if (nBits == 8) {
        for (const uint8_t b : block) {
            peak = std::max(peak, std::abs(b - 128) * 2);
        }
    } else {
        for (size_t i = 0; i + 1 < block.size(); i += 2) {
            const auto s = static_cast<int16_t>(block[i] | (block[i + 1] << 8));
            peak = std::max(peak, std::abs(int{s}) / 128);
        }
    }
    return std::min(peak, 255);
}

SPcmFormat SNarrationSettings::Format() const {
    if (bAutoDetect) {
        return {11025, 1, 16};
    }
    // The frequency is passed as set; only the channels (1 or 2) and bits (8, anything else
    // meaning 16) are forced into range.
    return {nFrequency, std::clamp(nChannels, 1, 2), nBits == 8 ? 8 : 16};
}

SAnalysisOptions SNarrationSettings::Analysis() const {
    SAnalysisOptions o;
    o.bNormalize = bNormalize;
    o.nMaxVolumePct = std::clamp(nMaxVolumePct, 1, 100);
    o.bRemoveNoise = bRemoveNoise;
    // The stored list index is zero-based, so the default index 3 gives a detection level of 4.
    o.fDetectionLevel = static_cast<float>(nDetectionLevel + 1);
    return o;
}

int ChooseInput(const std::vector<std::string>& names) {
    if (names.empty()) {
        return -1;
    }
    int chosen = -1;
    bool bMicrophone = false;
    // Matching is case-insensitive. The last "microphone" match wins; a "wave out" match counts
    // only before any microphone, so the last of those wins otherwise: "Line", "Wave Out Mix",
    // "Microphone", "Mic 2" gives 2.
    for (size_t i = 0; i < names.size(); ++i) {
        if (StartsWithNoCase(names[i], "microphone")) {
            chosen = static_cast<int>(i);
            bMicrophone = true;
        } else if (!bMicrophone && StartsWithNoCase(names[i], "wave out")) {
            chosen = static_cast<int>(i);
        }
    }
    return chosen < 0 ? 0 : chosen;
}

// 16000 Hz shows as 11025 (1), 32000 as 22050 (2) and 44000 as 44100 (3).
int FrequencyListIndex(int nFrequency) {
    if (nFrequency <= 10999) {
        return 0;
    }
    if (nFrequency <= 21999) {
        return 1;
    }
    return nFrequency > 43999 ? 3 : 2;
}

bool MoveFileInto(const std::string& from, const std::string& to, std::string& why) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) {
        return true;
    }
    if (ec != std::errc::cross_device_link) {
        why = "cannot move " + from + " to " + to + ": " + ec.message();
        return false;
    }
    // Another file system: a copy under a temporary name, renamed into place, then the delete.
    const std::string partial = to + ".part";
    fs::copy_file(from, partial, fs::copy_options::overwrite_existing, ec);
    if (!ec) {
        fs::rename(partial, to, ec);
    }
    if (ec) {
        why = "cannot copy " + from + " to " + to + ": " + ec.message();
        std::error_code ignored;
        fs::remove(partial, ignored);
        return false;
    }
    fs::remove(from, ec);
    return true;
}

CNarrationRecorder::CNarrationRecorder(ISoundDevices& devices, IPrompter& prompter)
    : m_devices(devices), m_prompter(prompter) {
    std::error_code ec;
    // When no temporary folder is known the path stays empty, and Begin then makes its file in the
    // working folder.
    m_tempDir = fs::temp_directory_path(ec).string();
}

CNarrationRecorder::~CNarrationRecorder() {
    Finish();
}

std::vector<std::string> CNarrationRecorder::DeviceList() {
    const auto devices = m_devices.RecordingDevices();
    if (devices.empty()) {
        // Entry 0 is "Default" and device i sits at entry i + 1, which DeviceId undoes; with no
        // devices the list holds only the no-device text.
        return {kNoRecordingDevice};
    }
    std::vector<std::string> list{kDefaultRecordingDevice};
    for (const auto& d : devices) {
        list.push_back(d.description);
    }
    return list;
}

std::string CNarrationRecorder::DeviceId(int nListIndex) {
    const auto devices = m_devices.RecordingDevices();
    // Indexes 0 and -1, and any past the current device list, give the empty id of the default
    // device.
    if (nListIndex <= 0 || static_cast<size_t>(nListIndex) > devices.size()) {
        return {};
    }
    return devices[static_cast<size_t>(nListIndex) - 1].id;
}

bool CNarrationRecorder::CanRecord() {
    return !m_devices.RecordingDevices().empty();
}

bool CNarrationRecorder::Start() {
    return Begin(false);
}

bool CNarrationRecorder::StartPaused() {
    return Begin(true);
}

bool CNarrationRecorder::Begin(bool bPaused) {
    if (!CanRecord()) {
        return false;
    }
    // Any earlier recording is finished first, so its file is closed and its header completed
    // before this one's state is reset.
    Finish();
    const std::string device = DeviceId(m_settings.nDevice);
    const auto inputs = m_devices.Inputs(device);
    // A stored input index is used only while it fits the device's current inputs; otherwise
    // ChooseInput picks one, and a device without inputs selects none.
    const int nInput =
        m_settings.nInput >= 0 && static_cast<size_t>(m_settings.nInput) < inputs.size()
            ? m_settings.nInput
            : ChooseInput(inputs);
    if (nInput >= 0) {
        m_devices.SelectInput(device, inputs[static_cast<size_t>(nInput)]);
    }
    m_format = m_settings.Format();

    std::string pattern = m_tempDir;
    if (!pattern.empty() && pattern.back() != '/') {
        pattern += '/';
    }
    pattern += "WAVXXXXXX.tmp";
    // mkstemps replaces the six X's and keeps the 4-character ".tmp" suffix, giving the "WAV*.tmp"
    // names that recovery looks for.
    const int fd = ::mkstemps(pattern.data(), 4);
    if (fd >= 0) {
        // Held while it is written, so that recovery never takes a live narration.
        ::flock(fd, LOCK_EX | LOCK_NB);
    }
    std::FILE* pFile = fd >= 0 ? ::fdopen(fd, "w+b") : nullptr;
    if (pFile == nullptr) {
        if (fd >= 0) {
            ::close(fd);
            ::unlink(pattern.c_str());
        }
        m_prompter.Error(kNoTempRecordingText, kNarrationWarningCaption);
        return false;
    }
    // The header goes first, with sizes of 0, so that a narration cut short still reads as WAV.
    const auto header = MakeWavHeader(SWavFormat::Pcm(static_cast<uint32_t>(m_format.nRate),
                                                      static_cast<uint16_t>(m_format.nChannels),
                                                      static_cast<uint16_t>(m_format.nBits)),
                                      0);
    std::fwrite(header.data(), 1, header.size(), pFile);
    std::fflush(pFile);
    {
        // OnBlock reads these from the device callback, so they are set under the mutex before
        // StartRecording can deliver a block.
        std::lock_guard lock(m_fileMutex);
        m_pFile = pFile;
        m_nDataBytes = 0;
    }
    m_tempPath = pattern;
    m_bDiskFull = false;
    m_bLost = false;
    m_bToldDiskFull = false;
    m_bToldLost = false;
    m_nLevel = 0;
    std::string why;
    m_pRecording = m_devices.StartRecording(
        device, m_format, bPaused, [this](std::span<const uint8_t> b) { return OnBlock(b); }, why);
    if (!m_pRecording) {
        {
            std::lock_guard lock(m_fileMutex);
            std::fclose(m_pFile);
            m_pFile = nullptr;
        }
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
        m_prompter.Error(kNoRecordingDeviceText, kNarrationWarningCaption);
        return false;
    }
    return true;
}

bool CNarrationRecorder::OnBlock(std::span<const uint8_t> block) {
    m_nLevel = PcmBlockLevel(block, m_format.nBits);
    std::lock_guard lock(m_fileMutex);
    if (m_pFile == nullptr) {
        return false;
    }
    const size_t written = std::fwrite(block.data(), 1, block.size(), m_pFile);
    // Bytes of a partial write are still counted, and Finish later cuts the data to whole frames.
    // A short write or a failed flush marks the disk full and returns false.
    m_nDataBytes += written;
    if (written < block.size() || std::fflush(m_pFile) != 0) {
        m_bDiskFull = true;
        return false;
    }
    return true;
}

bool CNarrationRecorder::Running() const {
    return m_pRecording != nullptr && !m_pRecording->IsPaused() && !m_bLost.load() &&
           !m_bDiskFull.load();
}

int64_t CNarrationRecorder::PositionMs() const {
    return m_pRecording ? m_pRecording->PositionMs() : 0;
}

void CNarrationRecorder::Pause() {
    if (m_pRecording && !m_pRecording->IsPaused()) {
        m_pRecording->Pause();
    }
}

void CNarrationRecorder::Resume() {
    if (m_pRecording && m_pRecording->IsPaused()) {
        m_pRecording->Resume();
    }
}

void CNarrationRecorder::CheckDevice() {
    if (!m_pRecording) {
        return;
    }
    // Loss is latched from the device's failure state, and each condition is reported only once
    // until the next Begin resets the flags.
    if (!m_bLost.load() && m_pRecording->HasFailed()) {
        m_bLost = true;
    }
    if (m_bLost.load() && !m_bToldLost) {
        m_bToldLost = true;
        m_prompter.Warning(kDeviceLostText, kNarrationWarningCaption);
    }
    if (m_bDiskFull.load() && !m_bToldDiskFull) {
        m_bToldDiskFull = true;
        m_prompter.Message({kSoundDiskFullText, kSoundDiskFullCaption, EMsgIcon::Warning});
    }
}

void CNarrationRecorder::Finish() {
    if (!m_pRecording) {
        return;
    }
    // Checking first reports a loss or full disk that happened since the last check, before the
    // recording object is gone.
    CheckDevice();
    m_pRecording->Stop();
    m_pRecording.reset();
    std::lock_guard lock(m_fileMutex);
    if (m_pFile == nullptr) {
        return;
    }
    // Only whole sample frames count; a partial one at a full disk is cut off.
    const uint64_t frameBytes = static_cast<uint64_t>(m_format.BytesPerFrame());
    // The size is cut to whole frames and capped so it fits 32 bits: 16-bit stereo frames are 4
    // bytes, so 10002 bytes recorded give 10000.
    const uint64_t dataBytes =
        std::min<uint64_t>(m_nDataBytes - m_nDataBytes % frameBytes, UINT32_MAX - kWavHeaderSize);
    const auto header = MakeWavHeader(SWavFormat::Pcm(static_cast<uint32_t>(m_format.nRate),
                                                      static_cast<uint16_t>(m_format.nChannels),
                                                      static_cast<uint16_t>(m_format.nBits)),
                                      static_cast<uint32_t>(dataBytes));
    std::fflush(m_pFile);
    // Truncation drops the partial frame from the file itself; any failure here is treated as a
    // full disk.
    if (::ftruncate(::fileno(m_pFile), static_cast<off_t>(kWavHeaderSize + dataBytes)) != 0 ||
        std::fseek(m_pFile, 0, SEEK_SET) != 0 ||
        std::fwrite(header.data(), 1, header.size(), m_pFile) != header.size()) {
        m_bDiskFull = true;
    }
    std::fclose(m_pFile);
    m_pFile = nullptr;
}

void CNarrationRecorder::Discard() {
    Finish();
    if (!m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
}

std::optional<SSoundProfile> StoreNarrationFile(const std::string& wav, const std::string& target,
                                                const SAnalysisOptions& options,
                                                const AnalysisProgressFn& progress,
                                                std::string& why) {
    std::error_code ec;
    // A target that is the narration file itself is kept, so storing a file onto its own name
    // leaves it in place.
    if (fs::exists(target, ec) && !fs::equivalent(target, wav, ec)) {
        fs::remove(target, ec);
    }
    if (!MoveFileInto(wav, target, why)) {
        why += "; the narration stays in " + wav;
        return std::nullopt;
    }
    std::string analysisWhy;
    if (auto profile = AnalyseRecordedSound(target, options, progress, analysisWhy)) {
        return profile;
    }
    // A failed analysis still yields a profile, with nBlend 256, and its reason is dropped, so the
    // caller sees success.
    SSoundProfile neutral;
    neutral.nBlend = 256;
    return neutral;
}

std::optional<SSoundProfile> CNarrationRecorder::Store(const std::string& target,
                                                       const AnalysisProgressFn& progress,
                                                       std::string& why) {
    Finish();
    if (m_tempPath.empty()) {
        why = "no narration was recorded";
        return std::nullopt;
    }
    auto profile = StoreNarrationFile(m_tempPath, target, m_settings.Analysis(), progress, why);
    // The temporary path is cleared only on success, so after a failed move TempFile still names
    // the kept narration.
    if (profile) {
        m_tempPath.clear();
    }
    return profile;
}
