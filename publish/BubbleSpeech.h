// The speech of a talk bubble: the speech engine renders it into a temporary WAV file, which is
// read in the movie's sample frequency and channels. A bubble shown while the pointer is over its
// hotspot gets it as its timeline's own sound; any other goes into the soundtrack.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct CFrameRecord;
class CSwfEventSound;
struct SPublishContext;

class CBubbleSpeech {
public:
    explicit CBubbleSpeech(SPublishContext& context) : m_context(context) {}

    // Whether the frame's bubble is spoken when hovering shows it.
    bool SpeaksOnHover(const CFrameRecord& frame) const;
    // The bubble's speech as a sound, or null when it cannot be made; then the publish error text
    // says why (a missing speech engine once per publish). `number` is the 1-based frame number.
    std::unique_ptr<CSwfEventSound> Render(const CFrameRecord& frame, int32_t number);

    // Whether the frame's bubble is spoken into the soundtrack: spoken, and not shown on hover.
    bool SpeaksInSoundtrack(const CFrameRecord& frame) const;
    // The speech as 16-bit samples in the movie's rate and channels, before any volume; nothing
    // when it cannot be made, and then the publish error text says why.
    std::optional<std::vector<int16_t>> RenderSamples(const CFrameRecord& frame, int32_t number);

private:
    void AddError(const std::string& line);

    SPublishContext& m_context;
    bool m_bReportedUnavailable = false;
};
