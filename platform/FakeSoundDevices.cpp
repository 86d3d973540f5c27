/*
 * Stands in for sound hardware with files. Each recording or playback runs a CWorker thread that
 * handles one block of about nBlockMs of PCM per step. A recording reads each block from its
 * device's file and passes it to onBlock. A playback asks fill for a block, scales it by the
 * volume and appends it to the playback file, if there is one. The device list and each device's
 * selected input are guarded by m_mutex.
 */
#include "platform/FakeSoundDevices.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// Runs `step` on its own thread until it returns false or the worker is stopped; `step` is not
// called while paused.
class CWorker {
public:
    ~CWorker() { Stop(); }

    void Start(bool bPaused, int nPaceMs, std::function<bool()> step) {
        // m_bPaused is set before the thread starts, so a worker started paused never calls step
        // until SetPaused(false).
        m_bPaused = bPaused;
        m_thread = std::thread([this, nPaceMs, step = std::move(step)] {
            for (;;) {
                {
                    std::unique_lock lock(m_mutex);
                    // Stop wins over a pause, so a paused worker still ends and can be joined.
                    m_cv.wait(lock, [this] { return m_bStop || !m_bPaused; });
                    if (m_bStop) {
                        return;
                    }
                }
                // step runs without the lock, so SetPaused never waits for a block to be read or
                // filled.
                if (!step()) {
                    m_bDone = true;
                    return;
                }
                // The pacing wait ends early on Stop but not on a pause; a pause takes effect at
                // the next round.
                if (nPaceMs > 0) {
                    std::unique_lock lock(m_mutex);
                    m_cv.wait_for(lock, std::chrono::milliseconds(nPaceMs),
                                  [this] { return m_bStop; });
                }
            }
        });
    }
    void SetPaused(bool bPaused) {
        {
            std::lock_guard lock(m_mutex);
            // m_bPaused is atomic for IsPaused, but it is written under the mutex so that the
            // thread cannot miss the change between its check and its sleep.
            m_bPaused = bPaused;
        }
        m_cv.notify_all();
    }
    bool IsPaused() const { return m_bPaused; }
    bool IsDone() const { return m_bDone; }
    // Calling Stop again, or on a worker never started, only sets the flag, because the thread is
    // no longer joinable.
    void Stop() {
        {
            std::lock_guard lock(m_mutex);
            m_bStop = true;
        }
        m_cv.notify_all();
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::atomic<bool> m_bPaused{false};
    std::atomic<bool> m_bDone{false};
    // Read and written only under m_mutex.
    bool m_bStop = false;
    std::thread m_thread;
};

size_t BlockBytes(const SPcmFormat& format, int nBlockMs) {
    // A block holds nBlockMs of frames (50 ms when the value is not positive) and at least one
    // frame. For example, 8000 Hz and 50 ms give 400 frames times BytesPerFrame(); at 1 Hz the
    // product rounds to 0 and is raised to 1.
    const int nMs = nBlockMs > 0 ? nBlockMs : 50;
    return static_cast<size_t>(std::max(1, format.nRate * nMs / 1000)) *
           static_cast<size_t>(format.BytesPerFrame());
}

class CFakeRecording : public ISoundRecording {
public:
    CFakeRecording(std::FILE* pFile, const SPcmFormat& format, int nBlockMs, bool bPaused,
                   SoundBlockFn onBlock)
        : m_pFile(pFile), m_format(format) {
        // The pace is nBlockMs as given, so a non-positive value reads blocks back to back while
        // each block still holds 50 ms.
        m_worker.Start(bPaused, nBlockMs,
                       [this, n = BlockBytes(format, nBlockMs), onBlock = std::move(onBlock)] {
                           std::vector<uint8_t> block(n);
                           const size_t nRead = std::fread(block.data(), 1, n, m_pFile);
                           // End of file or a read error ends the recording; a short final block
                           // is still passed on.
                           if (nRead == 0) {
                               return false;
                           }
                           m_nBytes += static_cast<int64_t>(nRead);
                           // onBlock returning false ends the worker just as end of file does.
                           return onBlock({block.data(), nRead});
                       });
    }
    ~CFakeRecording() override {
        // The worker is joined before the file is closed, because its thread reads from m_pFile.
        Stop();
        std::fclose(m_pFile);
    }
    void Pause() override { m_worker.SetPaused(true); }
    void Resume() override { m_worker.SetPaused(false); }
    bool IsPaused() const override { return m_worker.IsPaused(); }
    void Stop() override { m_worker.Stop(); }
    bool HasFailed() const override { return false; }
    int64_t PositionMs() const override {
        // Bytes delivered so far turned into milliseconds; for example, 17640 bytes at 44100 Hz
        // with 4-byte frames is 100 ms.
        return m_nBytes * 1000 / (int64_t{m_format.nRate} * m_format.BytesPerFrame());
    }

private:
    std::FILE* m_pFile;
    SPcmFormat m_format;
    std::atomic<int64_t> m_nBytes{0};
    CWorker m_worker;
};

class CFakePlayback : public ISoundPlayback {
public:
    CFakePlayback(std::FILE* pFile, const SPcmFormat& format, int nBlockMs, double fVolume,
                  SoundFillFn fill)
        : m_pFile(pFile), m_fVolume(fVolume) {
        // Playback never starts paused.
        m_worker.Start(false, nBlockMs,
                       [this, format, n = BlockBytes(format, nBlockMs), fill = std::move(fill)] {
                           std::vector<uint8_t> block(n);
                           // Only n bytes count even if fill reports more. A short fill ends the
                           // playback after what was filled is written, and HasEnded then reports
                           // true.
                           const size_t nFilled = std::min(n, fill(block));
                           Scale(block.data(), nFilled, format.nBits);
                           if (m_pFile) {
                               std::fwrite(block.data(), 1, nFilled, m_pFile);
                               // Flushed after each block so the file can be read while playback
                               // runs.
                               std::fflush(m_pFile);
                           }
                           return nFilled == n;
                       });
    }
    ~CFakePlayback() override {
        Stop();
        if (m_pFile) {
            std::fclose(m_pFile);
        }
    }
    void Pause() override { m_worker.SetPaused(true); }
    void Resume() override { m_worker.SetPaused(false); }
    void SetVolume(double fVolume) override { m_fVolume = fVolume; }
    void Stop() override { m_worker.Stop(); }
    bool HasEnded() const override { return m_worker.IsDone(); }

private:
    // Applies the volume in place. 8-bit samples are unsigned around 128, so at volume 0.5 a
    // sample of 200 becomes 128 + 36 = 164. Any other size is handled as 16-bit samples in the
    // machine's byte order, and an odd trailing byte is left as it is.
    void Scale(uint8_t* p, size_t n, int nBits) const {
        const double v = m_fVolume;
        if (nBits == 8) {
            for (size_t i = 0; i < n; ++i) {
                p[i] = static_cast<uint8_t>(128 + static_cast<int>((p[i] - 128) * v));
            }
            return;
        }
        for (size_t i = 0; i + 1 < n; i += 2) {
            int16_t s;
            std::memcpy(&s, p + i, 2);
            s = static_cast<int16_t>(s * v);
            std::memcpy(p + i, &s, 2);
        }
    }

    std::FILE* m_pFile;
    // Atomic because SetVolume runs on the caller's thread while Scale reads it on the worker's.
    std::atomic<double> m_fVolume;
    CWorker m_worker;
};

}  // namespace

// Devices keep the order they were added in; the first one serves a recording that asks for the
// empty id.
void CFakeSoundDevices::AddDevice(SDevice device) {
    std::lock_guard lock(m_mutex);
    m_devices.push_back(std::move(device));
}

// Callers hold m_mutex; when ids repeat, the first device of that id wins.
const CFakeSoundDevices::SDevice* CFakeSoundDevices::Find(const std::string& id) const {
    for (const SDevice& d : m_devices) {
        if (d.info.id == id) {
            return &d;
        }
    }
    return nullptr;
}

std::string CFakeSoundDevices::SelectedInput(const std::string& device) const {
    std::lock_guard lock(m_mutex);
    const SDevice* d = Find(device);
    return d ? d->selectedInput : std::string();
}

std::vector<SSoundDeviceInfo> CFakeSoundDevices::RecordingDevices() {
    std::lock_guard lock(m_mutex);
    std::vector<SSoundDeviceInfo> out;
    for (const SDevice& d : m_devices) {
        out.push_back(d.info);
    }
    return out;
}

std::vector<std::string> CFakeSoundDevices::Inputs(const std::string& device) {
    std::lock_guard lock(m_mutex);
    const SDevice* d = Find(device);
    return d ? d->inputs : std::vector<std::string>{};
}

bool CFakeSoundDevices::SelectInput(const std::string& device, const std::string& input) {
    std::lock_guard lock(m_mutex);
    auto* d = const_cast<SDevice*>(Find(device));
    // An input not in the device's list is refused, and the selection stays as it was.
    if (!d || std::find(d->inputs.begin(), d->inputs.end(), input) == d->inputs.end()) {
        return false;
    }
    d->selectedInput = input;
    return true;
}

std::unique_ptr<ISoundRecording> CFakeSoundDevices::StartRecording(const std::string& device,
                                                                   const SPcmFormat& format,
                                                                   bool bStartPaused,
                                                                   SoundBlockFn onBlock,
                                                                   std::string& why) {
    std::string file;
    {
        std::lock_guard lock(m_mutex);
        // The empty id takes the first device; with no devices at all the lookup fails.
        const SDevice* d = device.empty() && !m_devices.empty() ? &m_devices.front() : Find(device);
        if (!d) {
            why = "no such recording device: " + device;
            return nullptr;
        }
        file = d->recordedFile;
    }
    // The path was copied under the lock, so the file is opened after the lock is released.
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        why = "cannot open " + file;
        return nullptr;
    }
    // The recording takes f and closes it in its destructor.
    return std::make_unique<CFakeRecording>(f, format, m_nBlockMs, bStartPaused,
                                            std::move(onBlock));
}

std::unique_ptr<ISoundPlayback> CFakeSoundDevices::StartPlayback(const SPcmFormat& format,
                                                                 double fVolume, SoundFillFn fill,
                                                                 std::string& why) {
    std::FILE* f = nullptr;
    // Without a playback file, blocks are still filled and scaled but go nowhere.
    if (!m_playbackFile.empty()) {
        f = std::fopen(m_playbackFile.c_str(), "wb");
        if (!f) {
            why = "cannot create " + m_playbackFile;
            return nullptr;
        }
    }
    return std::make_unique<CFakePlayback>(f, format, m_nBlockMs, fVolume, std::move(fill));
}
