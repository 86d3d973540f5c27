// The editor lowers a background sound while the frame's own sound is heard: each block of the
// background looks at whether the frame sound's last block was audible and moves the background's
// fade factor accordingly.
#pragma once

#include <cstdint>

// A block whose output has a sample above this magnitude is heard.
inline constexpr int kAudibleSample = 50;

class CBackgroundDuck {
public:
    // `fFloor`: the fade factor the background goes down to while the frame's sound is heard.
    explicit CBackgroundDuck(float fFloor);

    // The fade factor for a block of `nFrames` sample frames at `nRate` Hz. While the frame's
    // sound is heard the factor drops by 0.2 a block down to the floor, and stays down for a
    // second after the sound was last heard; then it rises back to 1.0 over a second.
    float Step(bool bForegroundHeard, int64_t nFrames, int nRate);
    float Fade() const { return m_fFade; }

private:
    float m_fFloor;
    float m_fFade = 1.0f;
    int64_t m_nHold = 0;
};
