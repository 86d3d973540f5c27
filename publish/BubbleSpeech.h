// The speech of a talk bubble that shows while the pointer is over its hotspot: the speech engine
// renders it into a temporary WAV file, which is read in the movie's sample frequency and
// channels and becomes the bubble timeline's own sound.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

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

private:
    void AddError(const std::string& line);

    SPublishContext& m_context;
    bool m_bReportedUnavailable = false;
};
