/*
 * Records and plays PCM through a PulseAudio server, using one threaded main loop whose thread
 * runs every stream and context callback. One SConnection holds the loop and the context, and
 * CPulseSoundDevices and each recording and playback share it through shared_ptr, so the
 * connection lives until the last of them is gone. A call from another thread takes the loop's
 * lock, sends a request and sleeps in pa_threaded_mainloop_wait until a callback signals the loop.
 * Connect must succeed first; until it does, the other calls return empty, false or nothing.
 * Recording hands each block to the caller's function on the loop thread, and playback asks the
 * fill function for each block and drains once it hands out fewer bytes than asked.
 */
#include "platform/PulseSoundDevices.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>

// Owns the loop and the context; it is shared between the device list and every stream made from
// it.
struct CPulseSoundDevices::SConnection {
    pa_threaded_mainloop* pLoop = nullptr;
    pa_context* pContext = nullptr;

    // Stops the loop thread first, so no callback runs while the context is disconnected and
    // released; the loop is freed last because the context was created on its API.
    ~SConnection() {
        if (pLoop) {
            pa_threaded_mainloop_stop(pLoop);
        }
        if (pContext) {
            pa_context_disconnect(pContext);
            pa_context_unref(pContext);
        }
        if (pLoop) {
            pa_threaded_mainloop_free(pLoop);
        }
    }
};

namespace {

using SConnection = CPulseSoundDevices::SConnection;

// Holds the main loop's lock for a scope.
class CLoopLock {
public:
    explicit CLoopLock(pa_threaded_mainloop* p) : m_p(p) { pa_threaded_mainloop_lock(m_p); }
    ~CLoopLock() { pa_threaded_mainloop_unlock(m_p); }
    CLoopLock(const CLoopLock&) = delete;
    CLoopLock& operator=(const CLoopLock&) = delete;

private:
    pa_threaded_mainloop* m_p;
};

// Waits, with the lock held, until the operation has run its callbacks.
void WaitFor(pa_threaded_mainloop* pLoop, pa_operation* op) {
    if (!op) {
        return;
    }
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
        pa_threaded_mainloop_wait(pLoop);
    }
    pa_operation_unref(op);
}

// The 0 means the signalling thread does not wait for the woken thread to accept.
void SignalLoop(pa_threaded_mainloop* pLoop) {
    pa_threaded_mainloop_signal(pLoop, 0);
}

// Any bit count other than 8 becomes signed 16-bit little-endian; rate and channel count are
// copied as given.
pa_sample_spec SampleSpec(const SPcmFormat& format) {
    pa_sample_spec ss{};
    ss.format = format.nBits == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    ss.rate = static_cast<uint32_t>(format.nRate);
    ss.channels = static_cast<uint8_t>(format.nChannels);
    return ss;
}

// Waits with the lock held until the stream is ready or has failed.
bool WaitReady(pa_threaded_mainloop* pLoop, pa_stream* s, std::string& why) {
    // Needs the stream's state callback to signal the loop, or the wait would not wake on a change
    // of state; the error text is the context's last error.
    for (;;) {
        const pa_stream_state_t st = pa_stream_get_state(s);
        if (st == PA_STREAM_READY) {
            return true;
        }
        if (!PA_STREAM_IS_GOOD(st)) {
            why = pa_strerror(pa_context_errno(pa_stream_get_context(s)));
            return false;
        }
        pa_threaded_mainloop_wait(pLoop);
    }
}

// The user pointer is the loop, not an object; this wakes whoever waits in WaitReady.
void StreamStateChanged(pa_stream*, void* pUser) {
    SignalLoop(static_cast<pa_threaded_mainloop*>(pUser));
}

// Wakes the WaitFor in Cork once the server has answered the cork request.
void OperationDone(pa_stream*, int, void* pUser) {
    SignalLoop(static_cast<pa_threaded_mainloop*>(pUser));
}

// Disconnects a stream; after it returns no callback of the stream runs.
void CloseStream(SConnection& c, pa_stream*& s) {
    if (!s) {
        return;
    }
    CLoopLock lock(c.pLoop);
    pa_stream_set_read_callback(s, nullptr, nullptr);
    pa_stream_set_write_callback(s, nullptr, nullptr);
    pa_stream_set_state_callback(s, nullptr, nullptr);
    pa_stream_disconnect(s);
    pa_stream_unref(s);
    s = nullptr;
}

// Waits for the server's answer, so the pause or resume has taken effect when it returns; without
// a stream it does nothing.
void Cork(SConnection& c, pa_stream* s, bool bCork) {
    if (!s) {
        return;
    }
    CLoopLock lock(c.pLoop);
    WaitFor(c.pLoop, pa_stream_cork(s, bCork ? 1 : 0, OperationDone, c.pLoop));
}

class CPulseRecording : public ISoundRecording {
public:
    CPulseRecording(std::shared_ptr<SConnection> c, const SPcmFormat& format, SoundBlockFn onBlock)
        : m_c(std::move(c)), m_format(format), m_onBlock(std::move(onBlock)) {}
    ~CPulseRecording() override { Stop(); }

    bool Start(const std::string& device, bool bStartPaused, std::string& why) {
        // The lock is held through the whole setup, so no callback can run between creating the
        // stream and installing its callbacks.
        CLoopLock lock(m_c->pLoop);
        const pa_sample_spec ss = SampleSpec(m_format);
        m_pStream = pa_stream_new(m_c->pContext, "Quillo narration", &ss, nullptr);
        if (!m_pStream) {
            why = pa_strerror(pa_context_errno(m_c->pContext));
            return false;
        }
        pa_stream_set_state_callback(m_pStream, StreamStateChanged, m_c->pLoop);
        pa_stream_set_read_callback(m_pStream, Readable, this);
        // Blocks of about 50 ms, as a level display wants them.
        pa_buffer_attr attr;
        attr.maxlength = static_cast<uint32_t>(-1);
        // Bytes for a twentieth of a second: at 44100 Hz, 2 channels and 16 bits, 44100 / 20 =
        // 2205 frames times 4 bytes gives 8820 bytes.
        attr.fragsize = static_cast<uint32_t>(m_format.nRate / 20 * m_format.BytesPerFrame());
        // -1 leaves maxlength and the playback-only fields to the server.
        attr.tlength = attr.prebuf = attr.minreq = static_cast<uint32_t>(-1);
        // A chosen device that goes away ends the recording rather than letting the server move
        // it to another source, which would record something else unnoticed.
        const auto flags = static_cast<pa_stream_flags_t>(
            PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
            (bStartPaused ? PA_STREAM_START_CORKED : 0) |
            (device.empty() ? 0 : PA_STREAM_DONT_MOVE));
        // Set before connecting, so IsPaused already matches a stream that starts corked.
        m_bPaused = bStartPaused;
        if (pa_stream_connect_record(m_pStream, device.empty() ? nullptr : device.c_str(), &attr,
                                     flags) < 0) {
            why = pa_strerror(pa_context_errno(m_c->pContext));
            return false;
        }
        // On failure the stream stays set, and the destructor's Stop closes it.
        return WaitReady(m_c->pLoop, m_pStream, why);
    }

    void Pause() override {
        Cork(*m_c, m_pStream, true);
        m_bPaused = true;
    }
    void Resume() override {
        Cork(*m_c, m_pStream, false);
        m_bPaused = false;
    }
    bool IsPaused() const override { return m_bPaused; }
    void Stop() override { CloseStream(*m_c, m_pStream); }
    bool HasFailed() const override {
        // False with no stream, that is never started or already stopped.
        if (!m_pStream) {
            return false;
        }
        CLoopLock lock(m_c->pLoop);
        return !PA_STREAM_IS_GOOD(pa_stream_get_state(m_pStream)) ||
               !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_c->pContext));
    }

    // The bytes taken from the stream plus those waiting in its buffer, as time.
    int64_t PositionMs() const override {
        // This first read covers the case with no stream; it is read again under the lock so that
        // it and the readable size come from the same moment. Worked: at 44100 Hz stereo 16-bit a
        // frame is 4 bytes, so 176400 bytes give 176400 * 1000 / 176400 = 1000 ms.
        int64_t nBytes = m_nDelivered;
        if (m_pStream) {
            CLoopLock lock(m_c->pLoop);
            nBytes = m_nDelivered;
            const size_t nWaiting = pa_stream_readable_size(m_pStream);
            // An error makes readable_size return (size_t)-1, which is then left out.
            if (nWaiting != static_cast<size_t>(-1)) {
                nBytes += static_cast<int64_t>(nWaiting);
            }
        }
        return nBytes * 1000 / (int64_t{m_format.nRate} * m_format.BytesPerFrame());
    }

private:
    // Runs on the loop thread with the lock held, called by the server when data is readable.
    static void Readable(pa_stream* s, size_t, void* pUser) {
        auto* self = static_cast<CPulseRecording*>(pUser);
        const void* pData = nullptr;
        size_t n = 0;
        // Takes every fragment waiting, not only the length announced in the call. Each peek that
        // returns bytes is followed by pa_stream_drop, hole or not, or the same fragment would be
        // peeked again.
        while (pa_stream_readable_size(s) > 0 && pa_stream_peek(s, &pData, &n) == 0 && n > 0) {
            // A hole (no data) is skipped; the stream time still counts it.
            if (pData && !self->m_bEnded) {
                self->m_nDelivered += static_cast<int64_t>(n);
                if (!self->m_onBlock({static_cast<const uint8_t*>(pData), n})) {
                    // The receiver cannot take more (a full disk): no further block is delivered.
                    self->m_bEnded = true;
                    // The cork cannot be waited for here, as the loop's own thread would wait on
                    // itself, so the operation is released at once; m_bEnded already stops
                    // delivery in the meantime.
                    pa_operation* op = pa_stream_cork(s, 1, nullptr, nullptr);
                    if (op) {
                        pa_operation_unref(op);
                    }
                }
            }
            pa_stream_drop(s);
        }
    }

    // Keeps the connection alive for as long as this object exists.
    std::shared_ptr<SConnection> m_c;
    SPcmFormat m_format;
    SoundBlockFn m_onBlock;
    pa_stream* m_pStream = nullptr;
    // Written by the caller's thread and read from any thread.
    std::atomic<bool> m_bPaused{false};
    bool m_bEnded = false;  // touched only on the loop's thread
    // Written on the loop thread and read by PositionMs on the caller's thread.
    std::atomic<int64_t> m_nDelivered{0};
};

class CPulsePlayback : public ISoundPlayback {
public:
    CPulsePlayback(std::shared_ptr<SConnection> c, const SPcmFormat& format, SoundFillFn fill)
        : m_c(std::move(c)), m_format(format), m_fill(std::move(fill)) {}
    ~CPulsePlayback() override { Stop(); }

    // The volume is set on every channel at connect, from a linear factor mapped to the server's
    // software volume scale.
    bool Start(double fVolume, std::string& why) {
        CLoopLock lock(m_c->pLoop);
        const pa_sample_spec ss = SampleSpec(m_format);
        m_pStream = pa_stream_new(m_c->pContext, "Quillo sound", &ss, nullptr);
        if (!m_pStream) {
            why = pa_strerror(pa_context_errno(m_c->pContext));
            return false;
        }
        pa_stream_set_state_callback(m_pStream, StreamStateChanged, m_c->pLoop);
        pa_stream_set_write_callback(m_pStream, Writable, this);
        pa_cvolume volume;
        pa_cvolume_set(&volume, ss.channels, pa_sw_volume_from_linear(fVolume));
        // A null device picks the default output, and null buffer attributes leave them to the
        // server.
        if (pa_stream_connect_playback(m_pStream, nullptr, nullptr,
                                       static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING |
                                                                      PA_STREAM_AUTO_TIMING_UPDATE),
                                       &volume, nullptr) < 0) {
            why = pa_strerror(pa_context_errno(m_c->pContext));
            return false;
        }
        return WaitReady(m_c->pLoop, m_pStream, why);
    }

    void Pause() override { Cork(*m_c, m_pStream, true); }
    void Resume() override { Cork(*m_c, m_pStream, false); }
    // Changes the stream's sink input, found by the stream's index; the server's answer is not
    // waited for.
    void SetVolume(double fVolume) override {
        if (!m_pStream) {
            return;
        }
        CLoopLock lock(m_c->pLoop);
        pa_cvolume volume;
        pa_cvolume_set(&volume, static_cast<unsigned>(m_format.nChannels),
                       pa_sw_volume_from_linear(fVolume));
        pa_operation* op = pa_context_set_sink_input_volume(
            m_c->pContext, pa_stream_get_index(m_pStream), &volume, nullptr, nullptr);
        if (op) {
            pa_operation_unref(op);
        }
    }
    void Stop() override { CloseStream(*m_c, m_pStream); }
    bool HasEnded() const override { return m_bDrained; }

private:
    // Runs on the loop thread when the server wants data. Once the sound has ended, further
    // requests are ignored so nothing is written behind the drain.
    static void Writable(pa_stream* s, size_t nBytes, void* pUser) {
        auto* self = static_cast<CPulsePlayback*>(pUser);
        if (self->m_bFilled) {
            return;
        }
        const size_t nFrame = static_cast<size_t>(self->m_format.BytesPerFrame());
        void* pData = nullptr;
        if (pa_stream_begin_write(s, &pData, &nBytes) < 0 || !pData) {
            return;
        }
        // Trims to whole frames: with 4-byte frames, 4099 becomes 4096. The min below keeps a fill
        // function that claims more than it was given within the buffer.
        nBytes -= nBytes % nFrame;
        const size_t nFilled =
            std::min(nBytes, self->m_fill({static_cast<uint8_t*>(pData), nBytes}));
        if (nFilled > 0) {
            pa_stream_write(s, pData, nFilled - nFilled % nFrame, nullptr, 0, PA_SEEK_RELATIVE);
        } else {
            // Nothing filled: the buffer taken by begin_write is handed back unused.
            pa_stream_cancel_write(s);
        }
        // A short fill ends the sound: the stream is drained, and Drained marks it ended once the
        // server has played everything written.
        if (nFilled < nBytes) {
            self->m_bFilled = true;
            pa_operation* op = pa_stream_drain(s, Drained, self);
            if (op) {
                pa_operation_unref(op);
            }
        }
    }
    static void Drained(pa_stream*, int, void* pUser) {
        static_cast<CPulsePlayback*>(pUser)->m_bDrained = true;
    }

    std::shared_ptr<SConnection> m_c;
    SPcmFormat m_format;
    SoundFillFn m_fill;
    pa_stream* m_pStream = nullptr;
    bool m_bFilled = false;  // touched only on the loop's thread
    // Set on the loop thread and read by HasEnded on the caller's thread.
    std::atomic<bool> m_bDrained{false};
};

void ContextStateChanged(pa_context*, void* pUser) {
    SignalLoop(static_cast<pa_threaded_mainloop*>(pUser));
}

// Either list pointer may be null; one callback fills device entries, port names, or both.
struct SSourceQuery {
    pa_threaded_mainloop* pLoop;
    std::vector<SSoundDeviceInfo>* pDevices = nullptr;
    std::vector<std::string>* pPorts = nullptr;
};

// Called once per source, then once more with eol set (negative on error), which is when the
// waiting thread is woken.
void SourceListed(pa_context*, const pa_source_info* info, int eol, void* pUser) {
    auto* q = static_cast<SSourceQuery*>(pUser);
    if (eol || !info) {
        SignalLoop(q->pLoop);
        return;
    }
    if (q->pDevices) {
        // A source without a description is listed under its name.
        q->pDevices->push_back({info->name, info->description ? info->description : info->name});
    }
    if (q->pPorts) {
        for (uint32_t i = 0; i < info->n_ports; ++i) {
            q->pPorts->push_back(info->ports[i]->name);
        }
    }
}

struct SSuccess {
    pa_threaded_mainloop* pLoop;
    // Stays false when the request could not be sent at all.
    bool bOk = false;
};

void ContextSuccess(pa_context*, int nSuccess, void* pUser) {
    auto* s = static_cast<SSuccess*>(pUser);
    s->bOk = nSuccess != 0;
    SignalLoop(s->pLoop);
}

}  // namespace

CPulseSoundDevices::CPulseSoundDevices() = default;
CPulseSoundDevices::~CPulseSoundDevices() = default;

// Builds the connection step by step; on any failure m_p keeps its old value and c's destructor
// frees what was made.
bool CPulseSoundDevices::Connect(std::string& why) {
    auto c = std::make_shared<SConnection>();
    c->pLoop = pa_threaded_mainloop_new();
    if (!c->pLoop) {
        why = "cannot create the sound main loop";
        return false;
    }
    c->pContext = pa_context_new(pa_threaded_mainloop_get_api(c->pLoop), "Quillo");
    if (!c->pContext) {
        why = "cannot create a sound server context";
        return false;
    }
    pa_context_set_state_callback(c->pContext, ContextStateChanged, c->pLoop);
    // NOAUTOSPAWN fails rather than starting a server when none is running.
    if (pa_context_connect(c->pContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        why = std::string("cannot reach the sound server: ") +
              pa_strerror(pa_context_errno(c->pContext));
        return false;
    }
    bool bReady = false;
    {
        CLoopLock lock(c->pLoop);
        // The loop is started with the lock already held, so its thread cannot report a state
        // change before this thread has checked the state and begun to wait.
        if (pa_threaded_mainloop_start(c->pLoop) < 0) {
            why = "cannot start the sound main loop";
            return false;
        }
        // Waits through the connecting states; any final state other than ready ends the wait with
        // the context's error.
        for (;;) {
            const pa_context_state_t st = pa_context_get_state(c->pContext);
            if (st == PA_CONTEXT_READY) {
                bReady = true;
                break;
            }
            if (!PA_CONTEXT_IS_GOOD(st)) {
                why = std::string("cannot reach the sound server: ") +
                      pa_strerror(pa_context_errno(c->pContext));
                break;
            }
            pa_threaded_mainloop_wait(c->pLoop);
        }
    }
    // The connection is freed, when it failed, only after the lock is released.
    if (bReady) {
        // Replaced only on success, so a failed Connect leaves any earlier connection in use.
        m_p = std::move(c);
    }
    return bReady;
}

// Empty when not connected, and also when the request cannot be sent.
std::vector<SSoundDeviceInfo> CPulseSoundDevices::RecordingDevices() {
    std::vector<SSoundDeviceInfo> devices;
    if (!m_p) {
        return devices;
    }
    CLoopLock lock(m_p->pLoop);
    SSourceQuery q{m_p->pLoop, &devices, nullptr};
    WaitFor(m_p->pLoop, pa_context_get_source_info_list(m_p->pContext, SourceListed, &q));
    return devices;
}

std::vector<std::string> CPulseSoundDevices::Inputs(const std::string& device) {
    std::vector<std::string> ports;
    if (!m_p) {
        return ports;
    }
    CLoopLock lock(m_p->pLoop);
    SSourceQuery q{m_p->pLoop, nullptr, &ports};
    WaitFor(m_p->pLoop,
            pa_context_get_source_info_by_name(m_p->pContext, device.c_str(), SourceListed, &q));
    return ports;
}

// True only when the server reported success.
bool CPulseSoundDevices::SelectInput(const std::string& device, const std::string& input) {
    if (!m_p) {
        return false;
    }
    CLoopLock lock(m_p->pLoop);
    SSuccess s{m_p->pLoop};
    WaitFor(m_p->pLoop, pa_context_set_source_port_by_name(m_p->pContext, device.c_str(),
                                                           input.c_str(), ContextSuccess, &s));
    return s.bOk;
}

std::unique_ptr<ISoundRecording> CPulseSoundDevices::StartRecording(const std::string& device,
                                                                    const SPcmFormat& format,
                                                                    bool bStartPaused,
                                                                    SoundBlockFn onBlock,
                                                                    std::string& why) {
    if (!m_p) {
        why = "not connected to a sound server";
        return nullptr;
    }
    // The recording shares m_p, so the connection outlives this object while the recording exists;
    // on failure rec is destroyed, and its Stop closes any half-made stream.
    auto rec = std::make_unique<CPulseRecording>(m_p, format, std::move(onBlock));
    if (!rec->Start(device, bStartPaused, why)) {
        return nullptr;
    }
    return rec;
}

std::unique_ptr<ISoundPlayback> CPulseSoundDevices::StartPlayback(const SPcmFormat& format,
                                                                  double fVolume, SoundFillFn fill,
                                                                  std::string& why) {
    if (!m_p) {
        why = "not connected to a sound server";
        return nullptr;
    }
    // Same sharing as a recording; a failed start destroys the playback, and its Stop closes any
    // stream already made.
    auto play = std::make_unique<CPulsePlayback>(m_p, format, std::move(fill));
    if (!play->Start(fVolume, why)) {
        return nullptr;
    }
    return play;
}
