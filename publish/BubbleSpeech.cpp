/*
 * Turns a frame's talk bubble text into speech for the movie: the speech engine writes into a
 * fresh temporary WAV file, which is loaded with the movie's channel count, brought to the movie's
 * sample rate when it differs, and wrapped as an event sound. Every failure adds a line to the
 * publish context's error text and yields nothing, so the movie is published without that speech.
 * The engine's unavailable report is added only once per CBubbleSpeech, through
 * m_bReportedUnavailable. SpeaksOnHover and SpeaksInSoundtrack sort bubbles into those spoken on
 * hover and those spoken in the soundtrack.
 */
#include "publish/BubbleSpeech.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sstream>
#include <utility>
#include <vector>

#include "project/model/FrameInfo.h"
#include "publish/PublishContext.h"
#include "publish/PublishSettings.h"
#include "sound/MovieSound.h"
#include "sound/Resampler.h"
#include "sound/speech/SpeechService.h"
#include "swf/SwfEventSound.h"

namespace {

// A fresh, uniquely named speech file, so that two publishes at the same time never share one.
std::string NewSpeechFile(const std::string& folder) {
    std::string pattern = folder;
    // Without a configured folder the system temporary directory is used; its error code is not
    // checked.
    if (pattern.empty()) {
        std::error_code ec;
        pattern = std::filesystem::temp_directory_path(ec).string();
    }
    if (pattern.empty() || pattern.back() != '/') {
        pattern += '/';
    }
    pattern += "QLtemptalkbubbleXXXXXX.wav";
    // mkstemps keeps the last four characters, ".wav", and replaces the six X characters, creating
    // the file so that no other publish can take the same name; the descriptor is closed at once
    // because the engine writes to the path.
    const int fd = mkstemps(pattern.data(), 4);
    if (fd < 0) {
        return {};
    }
    ::close(fd);
    return pattern;
}

// Removes the file when the speech has been read or has failed.
class CRemoveOnExit {
public:
    explicit CRemoveOnExit(std::string path) : m_path(std::move(path)) {}
    ~CRemoveOnExit() {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    CRemoveOnExit(const CRemoveOnExit&) = delete;
    CRemoveOnExit& operator=(const CRemoveOnExit&) = delete;

private:
    std::string m_path;
};

}  // namespace

bool CBubbleSpeech::SpeaksOnHover(const CFrameRecord& frame) const {
    return frame.m_bBubbleOnHover != 0 && (frame.m_bSpeak != 0 || m_context.settings.m_bSpeakText);
}

void CBubbleSpeech::AddError(const std::string& line) {
    m_context.strErrors += line + "\n";
}

bool CBubbleSpeech::SpeaksInSoundtrack(const CFrameRecord& frame) const {
    return frame.HasTalkBubble() && frame.m_bBubbleOnHover == 0 &&
           (frame.m_bSpeak != 0 || m_context.settings.m_bSpeakText);
}

std::optional<std::vector<int16_t>> CBubbleSpeech::RenderSamples(const CFrameRecord& frame,
                                                                 int32_t number) {
    const std::string which = "The talk bubble of frame " + std::to_string(number);
    const CPublishSettings& settings = m_context.settings;
    const std::string path = NewSpeechFile(settings.m_strTempFolder);
    if (path.empty()) {
        AddError(which + " is not spoken: no temporary file can be made for its speech.");
        return std::nullopt;
    }
    // Declared once the file exists, so the file is removed on every return below, including after
    // the samples have been read into memory.
    const CRemoveOnExit removal(path);
    const SSpeechText text = SpeechTextOf(frame);
    std::istringstream notes(text.notes);
    // Each line of the text's notes becomes its own error line naming the frame.
    for (std::string line; std::getline(notes, line);) {
        AddError(which + ": " + line + ".");
    }
    const ESpeechResult result = RenderSpeechText(text, path);
    if (result == ESpeechResult::kUnavailable) {
        if (!m_bReportedUnavailable) {
            AddError(kSpeechStartError);
            m_bReportedUnavailable = true;
        }
        return std::nullopt;
    }
    if (result != ESpeechResult::kOk) {
        AddError(which + " is not spoken: the speech engine made nothing of its text.");
        return std::nullopt;
    }
    const SMovieSoundSettings& sound = settings.m_sound;
    SFrameSoundSettings wanted;
    wanted.nLengthMs = std::numeric_limits<int32_t>::max();
    wanted.nMovieChannels = sound.bStereo ? 2 : 1;
    // The loader is given the file's folder, up to and including the last '/'.
    CMovieSoundLoader loader(path.substr(0, path.rfind('/') + 1));
    std::string why;
    const auto loaded = loader.LoadSoundForMovie(path, &wanted, false, why);
    if (!loaded) {
        AddError(which + " is not spoken: " + why + ".");
        return std::nullopt;
    }
    // The bytes are taken as 16-bit samples; an odd last byte is dropped, so 10001 bytes give 5000
    // samples.
    std::vector<int16_t> samples(loaded->bytes.size() / 2);
    std::memcpy(samples.data(), loaded->bytes.data(), samples.size() * 2);
    // Conversion runs only when the loaded rate differs from the rate the movie's rate index
    // selects.
    if (loaded->format.m_nSamplesPerSec != kMovieRates[sound.nRateIndex]) {
        auto converted = ConvertSoundRate(samples, loaded->format.m_nSamplesPerSec,
                                          sound.nRateIndex, sound.bStereo, why);
        if (!converted) {
            AddError(which + " is not spoken: " + why + ".");
            return std::nullopt;
        }
        samples = std::move(*converted);
    }
    if (samples.empty()) {
        AddError(which + " is not spoken: its speech holds no samples.");
        return std::nullopt;
    }
    return samples;
}

std::unique_ptr<CSwfEventSound> CBubbleSpeech::Render(const CFrameRecord& frame, int32_t number) {
    const auto samples = RenderSamples(frame, number);
    if (!samples) {
        return nullptr;
    }
    const SMovieSoundSettings& sound = m_context.settings.m_sound;
    // The samples go back into a byte buffer of twice their count for the event sound.
    std::vector<uint8_t> pcm(samples->size() * 2);
    std::memcpy(pcm.data(), samples->data(), pcm.size());
    auto speech =
        std::make_unique<CSwfEventSound>(std::move(pcm), uint8_t(sound.nRateIndex), true,
                                         sound.bStereo, sound.nAdpcmBits, sound.SampleVolume());
    // Speech that passed RenderSamples can still make a sound that reports itself invalid; that
    // case is reported like empty speech.
    if (!speech->IsValid()) {
        AddError("The talk bubble of frame " + std::to_string(number) +
                 " is not spoken: its speech holds no samples.");
        return nullptr;
    }
    return speech;
}
