/*
 * Plays a sound file through the device layer. PlaySoundFile finds and opens the file and an
 * optional cleaned copy, skips to the start, and starts a playback whose callback fills each
 * device buffer through a shared SSession. CSampleSource turns decoder output into 16-bit samples
 * and reopens the decoder to loop. Each filled block passes through the sound profile, ducking
 * under a foreground player, auto gain and fade, and then sets the heard flag that ducking players
 * read. The duration functions give a file's length in milliseconds.
 */
#include "sound/SoundFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/Prompter.h"
#include "sound/BackgroundDuck.h"
#include "sound/SoundDecoder.h"
#include "sound/WavFile.h"

namespace {

// Requests of 1 to 25 hundredths are too short to be heard.
constexpr int32_t kShortestHundredths = 25;

// Decoded 16-bit samples of a file, from a start, wrapping around when looped.
class CSampleSource {
public:
    bool Open(const std::string& path, bool bLoop, std::string& why) {
        m_path = path;
        m_bLoop = bLoop;
        return m_decoder.Open(path, why);
    }
    const CSoundDecoder& Decoder() const { return m_decoder; }

    // Skips `nFrames` sample frames.
    void Skip(int64_t nFrames) {
        // Reads and discards at most 8192 frames at a time, stopping early when nothing more
        // comes.
        std::vector<int16_t> sink;
        while (nFrames > 0) {
            sink.clear();
            const int64_t n = Read(sink, static_cast<size_t>(std::min<int64_t>(nFrames, 8192)));
            if (n <= 0) {
                return;
            }
            nFrames -= n;
        }
    }

    // Appends up to `nFrames` frames; the frames appended.
    int64_t Read(std::vector<int16_t>& out, size_t nFrames) {
        const size_t nFrameBytes = static_cast<size_t>(m_decoder.BytesPerFrame());
        m_bytes.clear();
        // The decoder is asked for whole frames, measured in bytes.
        int64_t n = m_decoder.Read(m_bytes, nFrames * nFrameBytes);
        // At the end of a looped sound the decoder is reopened and read again; m_bAnySamples keeps
        // an empty file from being reopened forever, and a failed reopen ends the sound.
        if (n == 0 && m_bLoop && m_bAnySamples) {
            std::string why;
            if (!m_decoder.Open(m_path, why)) {
                return 0;
            }
            n = m_decoder.Read(m_bytes, nFrames * nFrameBytes);
        }
        if (n <= 0) {
            return 0;
        }
        m_bAnySamples = true;
        // Eight-bit samples are widened one by one, so callers always get 16-bit samples.
        if (m_decoder.Bits() == 8) {
            for (uint8_t b : m_bytes) {
                out.push_back(WidenSample8(b));
            }
        } else {
            const size_t nOld = out.size();
            out.resize(nOld + m_bytes.size() / 2);
            std::memcpy(out.data() + nOld, m_bytes.data(), m_bytes.size() / 2 * 2);
        }
        return static_cast<int64_t>(m_bytes.size() / nFrameBytes);
    }

private:
    CSoundDecoder m_decoder;
    std::string m_path;
    bool m_bLoop = false;
    bool m_bAnySamples = false;
    std::vector<uint8_t> m_bytes;
};

}  // namespace

// The decoding and processing of one playback, run on the device layer's thread.
struct CSoundFilePlayer::SSession {
    CSampleSource sound;
    std::optional<CSampleSource> cleaned;
    SPlayRequest request;
    int nChannels = 1;
    int nRate = 0;
    std::optional<int64_t> nFramesLeft;  // to the end of the requested length
    SNoiseGate gate;
    float fAutoGain = kAutoGainStart;
    std::atomic<float>* pFade = nullptr;
    std::atomic<bool>* pHeard = nullptr;
    const std::atomic<bool>* pForegroundHeard = nullptr;  // set: this sound ducks under it
    std::optional<CBackgroundDuck> duck;
    std::vector<int16_t> block;
    std::vector<int16_t> cleanedBlock;

    size_t Fill(std::span<uint8_t> out) {
        // The device buffer's size sets the 16-bit frames wanted, capped by what remains of the
        // requested length. Example: a 4096-byte buffer in stereo asks for 1024 frames.
        size_t nFrames = out.size() / (2 * static_cast<size_t>(nChannels));
        if (nFramesLeft) {
            nFrames =
                static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(nFrames), *nFramesLeft));
        }
        block.clear();
        // Reads repeat until enough frames arrive, so fewer bytes than the buffer holds are
        // returned only at the end of the sound or on a failed read.
        while (block.size() < nFrames * nChannels) {
            if (sound.Read(block, nFrames - block.size() / nChannels) <= 0) {
                break;
            }
        }
        const size_t nGot = block.size() / nChannels;
        // Once the frames left reach 0, every later call returns 0 bytes.
        if (nFramesLeft) {
            *nFramesLeft -= static_cast<int64_t>(nGot);
        }
        Process();
        std::memcpy(out.data(), block.data(), block.size() * 2);
        return block.size() * 2;
    }

    void Process() {
        SSoundProfile profile;
        // Blend and silence come from the request's live atomics when present, otherwise 1024 and
        // 0.
        profile.nBlend = request.pBlend ? request.pBlend->load() : 1024;
        profile.nSilence = request.pSilence ? request.pSilence->load() : 0;
        profile.fGain = request.fGain;
        profile.nZeroOffset = request.nZeroOffset;
        cleanedBlock.clear();
        // The cleaned copy is read in step with the main sound, up to the same sample count.
        if (cleaned) {
            while (cleanedBlock.size() < block.size() &&
                   cleaned->Read(cleanedBlock, (block.size() - cleanedBlock.size()) / nChannels) >
                       0) {
            }
            cleanedBlock.resize(std::min(cleanedBlock.size(), block.size()));
        }
        ApplySoundProfile(block, {}, nRate, nChannels, profile, cleaned.has_value(), cleanedBlock,
                          gate);
        // Ducking sets the shared fade from whether the foreground is heard and how many frames
        // this block spans.
        if (duck && pForegroundHeard && pFade) {
            pFade->store(duck->Step(pForegroundHeard->load(),
                                    static_cast<int64_t>(block.size()) / nChannels, nRate));
        }
        const float fFade = pFade ? pFade->load() : 1.0f;
        if (request.pAutoGain && request.pAutoGain->load()) {
            ApplyAutoGain16(block, fAutoGain, fFade);
        } else {
            // Without auto gain the running gain returns to its start value, so turning auto gain
            // on again starts fresh.
            fAutoGain = kAutoGainStart;
        }
        if (fFade != 1.0f) {
            for (int16_t& s : block) {
                s = static_cast<int16_t>(s * fFade);
            }
        }
        // This flag is what a player ducking under this one reads as its pForegroundHeard.
        if (pHeard) {
            pHeard->store(std::any_of(block.begin(), block.end(), [](int16_t s) {
                return s > kAudibleSample || s < -kAudibleSample;
            }));
        }
    }
};

int64_t SoundFileDurationMs(const std::string& path) {
    if (const auto wav = ReadWavInfoFromFile(path); wav && wav->bDirect) {
        // Example: 441000 bytes at 22050 Hz with 2-byte frames gives 10000 ms.
        return static_cast<int64_t>(wav->nDataBytes * 1000 / wav->format.nSamplesPerSec /
                                    wav->format.nBlockAlign);
    }
    CSoundDecoder decoder;
    std::string why;
    if (!decoder.Open(path, why)) {
        return 0;
    }
    // Without a declared frame count, the whole file is decoded to count its frames; 0 ms when the
    // file can't be opened.
    int64_t nFrames = decoder.DeclaredFrames();
    if (nFrames <= 0) {
        std::vector<uint8_t> sink;
        for (int64_t n; (n = decoder.Read(sink, 1 << 16)) > 0; sink.clear()) {
            nFrames += n / decoder.BytesPerFrame();
        }
    }
    return nFrames * 1000 / decoder.Rate();
}

int64_t GetSoundDurationMs(const std::string& relative, const std::string& absolute,
                           const SSoundSearch& where) {
    const auto path = FindSoundFile(relative, absolute, where);
    // 0 when the file is not found.
    return path ? SoundFileDurationMs(*path) : 0;
}

CSoundFilePlayer::CSoundFilePlayer(ISoundDevices& devices, IPrompter* pPrompter, SSoundSearch where)
    : m_devices(devices), m_pPrompter(pPrompter), m_where(std::move(where)) {}

CSoundFilePlayer::~CSoundFilePlayer() {
    Stop();
}

void CSoundFilePlayer::Stop() {
    if (m_pPlayback) {
        // The playback is stopped before the session is released, and the heard flag is cleared so
        // a player ducking under this one no longer sees it heard.
        m_pPlayback->Stop();
        m_pPlayback.reset();
    }
    m_pSession.reset();
    m_bHeard = false;
}

bool CSoundFilePlayer::IsPlaying() const {
    return m_pPlayback && !m_pPlayback->HasEnded();
}

void CSoundFilePlayer::SetFade(float fFade) {
    m_fFade = fFade;
}

void CSoundFilePlayer::SetVolume(int32_t nVolume) {
    // 0 to 32768 maps to 0 to 1.0 on the device; while muted the device gets 0, but the level is
    // kept for unmuting.
    m_nVolume = std::clamp(nVolume, 0, 32768);
    if (m_pPlayback) {
        m_pPlayback->SetVolume(m_bMuted ? 0.0 : m_nVolume / 32768.0);
    }
}

void CSoundFilePlayer::SetMuted(bool bMuted) {
    m_bMuted = bMuted;
    SetVolume(m_nVolume);
}

void CSoundFilePlayer::DuckUnder(const CSoundFilePlayer* pForeground, float fFloor) {
    // Takes effect at the next PlaySoundFile.
    m_pForeground = pForeground;
    m_fDuckFloor = fFloor;
}

bool CSoundFilePlayer::PlaySoundFile(const SPlayRequest& request) {
    Stop();
    // A length of 1 to 25 hundredths counts as played, and nothing is opened.
    if (request.nLengthHundredths >= 1 && request.nLengthHundredths <= kShortestHundredths) {
        return true;
    }
    const auto path = FindSoundFile(request.relative, request.absolute, m_where);
    if (!path) {
        return false;
    }
    // The session is shared with the playback callback, so it stays alive as long as the device
    // can still call Fill.
    auto session = std::make_shared<SSession>();
    session->request = request;
    session->pFade = &m_fFade;
    session->pHeard = &m_bHeard;
    if (m_pForeground != nullptr) {
        // Ducking starts from full fade, with a new duck at the stored floor.
        m_fFade = 1.0f;
        session->pForegroundHeard = &m_pForeground->m_bHeard;
        session->duck.emplace(m_fDuckFloor);
    }
    std::string why;
    if (!session->sound.Open(*path, request.bLoop, why)) {
        // The warning is shown only once per path.
        if (m_pPrompter && m_warned.insert(*path).second) {
            m_pPrompter->Error("Unable to open audio file.     ", "Quillo Warning");
        }
        return false;
    }
    const std::string cleanedName = CleanedCopyName(*path);
    std::error_code ec;
    // The cleaned copy is used only if it opens and has the same channel count as the sound.
    if (std::filesystem::exists(cleanedName, ec)) {
        session->cleaned.emplace();
        if (!session->cleaned->Open(cleanedName, request.bLoop, why) ||
            session->cleaned->Decoder().Channels() != session->sound.Decoder().Channels()) {
            session->cleaned.reset();
        }
    }
    const CSoundDecoder& d = session->sound.Decoder();
    session->nChannels = d.Channels();
    session->nRate = d.Rate();
    if (request.nStartMs) {
        // Example: 2500 ms at 22050 Hz is 55125 frames; for a looped sound lasting 2 seconds
        // (44100 frames) playback starts at frame 11025.
        int64_t nStart = *request.nStartMs * d.Rate() / 1000;
        if (request.bLoop) {
            const int64_t nLength = SoundFileDurationMs(*path) * d.Rate() / 1000;
            nStart = nLength > 0 ? nStart % nLength : 0;
        }
        session->sound.Skip(nStart);
        if (session->cleaned) {
            session->cleaned->Skip(nStart);
        }
    }
    if (request.nLengthHundredths > 0) {
        // Example: 300 hundredths at 22050 Hz gives 66150 frames.
        session->nFramesLeft = int64_t{request.nLengthHundredths} * d.Rate() / 100;
    }
    // Always 16 bits, because CSampleSource widens 8-bit samples.
    const SPcmFormat format{d.Rate(), d.Channels(), 16};
    m_nVolume = std::clamp(request.nVolume, 0, 32768);
    const double fVolume = m_bMuted ? 0.0 : m_nVolume / 32768.0;
    m_pPlayback = m_devices.StartPlayback(
        format, fVolume, [session](std::span<uint8_t> out) { return session->Fill(out); }, why);
    // On failure m_pSession stays empty after the Stop above.
    if (!m_pPlayback) {
        return false;
    }
    m_pSession = std::move(session);
    return true;
}
