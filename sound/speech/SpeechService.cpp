/*
 * Chooses the text a frame speaks, renders it through the shared engine into a 16-bit mono WAV
 * file, and speaks it in the preview on a worker thread. RenderSpeechText collects every sample in
 * memory before WriteWav writes the header and data, so the file is only created once synthesis
 * has succeeded. CSpeechVoice keeps at most one worker: Speak sets the cancel flag, joins the
 * previous worker and starts a new one, and the worker's sink checks that flag around each write,
 * so cancelling stops synthesis at the next block.
 */
#include "sound/speech/SpeechService.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/TextCodec.h"
#include "project/model/FrameInfo.h"
#include "sound/speech/SpeechMarkup.h"

namespace {

// Little-endian, as WAV stores its fields, whatever the host's byte order.
void PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v) {
    PutU16(p, static_cast<uint16_t>(v));
    PutU16(p + 2, static_cast<uint16_t>(v >> 16));
}

// The 44-byte header of a 16-bit mono PCM WAV file.
std::array<uint8_t, 44> WavHeader(int nSampleRate, uint32_t nDataBytes) {
    std::array<uint8_t, 44> h{};
    std::copy_n("RIFF", 4, h.begin());
    // The RIFF size counts the whole file but its first 8 bytes: 36 header bytes plus the data.
    PutU32(&h[4], 36 + nDataBytes);
    std::copy_n("WAVEfmt ", 8, h.begin() + 8);
    // A 16-byte format chunk, format 1 (PCM), one channel.
    PutU32(&h[16], 16);
    PutU16(&h[20], 1);
    PutU16(&h[22], 1);
    PutU32(&h[24], static_cast<uint32_t>(nSampleRate));
    // One 16-bit channel takes 2 bytes per sample, so 22050 Hz gives 44100 bytes a second, with a
    // block of 2 bytes and 16 bits per sample.
    PutU32(&h[28], static_cast<uint32_t>(nSampleRate) * 2);
    PutU16(&h[32], 2);
    PutU16(&h[34], 16);
    std::copy_n("data", 4, h.begin() + 36);
    PutU32(&h[40], nDataBytes);
    return h;
}

bool WriteWav(const std::string& path, int nSampleRate, const std::vector<int16_t>& samples,
              std::string& why) {
    std::vector<uint8_t> data(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        PutU16(&data[i * 2], static_cast<uint16_t>(samples[i]));
    }
    const auto header = WavHeader(nSampleRate, static_cast<uint32_t>(data.size()));
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        why = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size() &&
                         std::fwrite(data.data(), 1, data.size(), file) == data.size() &&
                         std::fflush(file) == 0;
    // When a write failed, its errno is the reason given; otherwise the errno left by fclose is.
    int error = errno;
    const bool closed = std::fclose(file) == 0;
    if (written) {
        error = errno;
    }
    const bool ok = written && closed;
    if (!ok) {
        why = "cannot write " + path + ": " + std::strerror(error);
        std::error_code ignored;
        // A file that failed to write is removed, so no partial file remains at the path.
        std::filesystem::remove(path, ignored);
    }
    return ok;
}

}  // namespace

// For example "/tmp" and "/tmp/" both give "/tmp/" followed by the name; an empty folder gives the
// bare name.
std::string SpeechFilePath(const std::string& tempFolder, const char* name) {
    if (tempFolder.empty()) {
        return name;
    }
    return tempFolder.back() == '/' ? tempFolder + name : tempFolder + "/" + name;
}

SSpeechText SpeechTextFrom(std::u16string_view text, bool bMarkup) {
    if (bMarkup) {
        SSpeechText spoken{{}, true, {}};
        spoken.utf8 = SpeechMarkupToSsml(text, &spoken.notes);
        return spoken;
    }
    return {Utf16ToUtf8(text), false, {}};
}

SSpeechText SpeechTextOf(const CFrameRecord& frame) {
    // The alternate speech is used only when the frame asks to speak and it is not empty; a frame
    // with no text speaks an empty plain string.
    if (frame.m_bSpeak != 0 && frame.m_pSpeech && !frame.m_pSpeech->empty()) {
        return SpeechTextFrom(*frame.m_pSpeech, true);
    }
    return SpeechTextFrom(frame.m_pText ? std::u16string_view(*frame.m_pText) : u"", false);
}

ESpeechResult RenderSpeechText(const SSpeechText& text, const std::string& path,
                               const std::string& voice, std::string* pWhy) {
    std::error_code ignored;
    // The old file goes first, so every failing return leaves no file at the path.
    std::filesystem::remove(path, ignored);
    CSpeechEngine& engine = CSpeechEngine::Instance();
    if (!engine.Started()) {
        return ESpeechResult::kUnavailable;
    }
    // Plain text with nothing to say gives no file rather than a file of silence.
    if (!text.bMarkup && text.utf8.find_first_not_of(" \t\r\n") == std::string::npos) {
        return ESpeechResult::kFailed;
    }
    std::vector<int16_t> samples;
    const CSpeechEngine::TSampleSink sink = [&](const int16_t* block, std::size_t count) {
        samples.insert(samples.end(), block, block + count);
        return true;
    };
    // A synthesis that succeeded but produced no samples also counts as failed.
    if (!engine.Synthesize(text, voice, sink) || samples.empty()) {
        return ESpeechResult::kFailed;
    }
    std::string why;
    if (!WriteWav(path, engine.SampleRate(), samples, why)) {
        if (pWhy) {
            *pWhy = why;
        }
        return ESpeechResult::kFailed;
    }
    return ESpeechResult::kOk;
}

ESpeechResult RenderSpeech(const CFrameRecord& frame, const std::string& path) {
    return RenderSpeechText(SpeechTextOf(frame), path);
}

CSpeechVoice::CSpeechVoice(std::unique_ptr<ISpeechOutput> pOutput)
    : m_pOutput(std::move(pOutput)) {}

CSpeechVoice::~CSpeechVoice() {
    Cancel();
}

ESpeechResult CSpeechVoice::Speak(const SSpeechText& text) {
    const std::lock_guard lock(m_mutex);
    if (!CSpeechEngine::Instance().Started()) {
        return ESpeechResult::kUnavailable;
    }
    // The running speech is cancelled and joined under the mutex before m_worker is reused, since
    // assigning to a joinable std::thread terminates the program.
    m_bCancel = true;
    if (m_worker.joinable()) {
        m_worker.join();
    }
    m_bCancel = false;
    m_bSpeaking = true;
    // The text is copied into the thread, so the caller's text need not outlive the call.
    m_worker = std::thread([this, text] { Run(text); });
    return ESpeechResult::kOk;
}

// The flag stays set after the join; the next Speak clears it.
void CSpeechVoice::Cancel() {
    const std::lock_guard lock(m_mutex);
    m_bCancel = true;
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void CSpeechVoice::Run(SSpeechText text) {
    CSpeechEngine& engine = CSpeechEngine::Instance();
    if (m_pOutput && m_pOutput->Open(engine.SampleRate())) {
        const CSpeechEngine::TSampleSink sink = [this](const int16_t* block, std::size_t count) {
            // The flag is checked after the write as well, since Write may block while a cancel
            // arrives.
            return !m_bCancel && m_pOutput->Write(block, count) && !m_bCancel;
        };
        engine.Synthesize(text, {}, sink);
        // Draining is skipped once cancelled, and Close then drops what has not played.
        if (!m_bCancel) {
            m_pOutput->Drain(m_bCancel);
        }
        m_pOutput->Close(m_bCancel);
    }
    // Cleared whenever the worker ends, including when the output could not be opened.
    m_bSpeaking = false;
}

bool SpeakBubble(CSpeechVoice& voice, const CFrameRecord& frame, bool bSpeakAnnotatedText) {
    // Frames without a talk bubble never speak; otherwise the frame's own flag or the project-wide
    // setting is enough.
    if (!frame.HasTalkBubble() || (frame.m_bSpeak == 0 && !bSpeakAnnotatedText)) {
        return false;
    }
    return voice.SpeakNow(frame) == ESpeechResult::kOk;
}
