/*
 * Decodes one IMA ADPCM block of one or two channels into interleaved 16-bit samples, which are
 * appended to out. Each channel's four-byte header gives its first sample and its step index.
 * After that, each nibble moves a predictor by an amount taken from the step table.
 */
#include "sound/ImaAdpcm.h"

#include <algorithm>

#include "platform/AdpcmSteps.h"
#include "project/store/ByteOrder.h"

namespace {

constexpr int kIndexChange[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

struct SChannel {
    int nPredictor = 0;
    int nIndex = 0;

    int16_t Next(unsigned nNibble) {
        const int step = kAdpcmSteps[nIndex];
        // The difference sums fractions of the step: step 16 with nibble 5 gives 2 + 4 + 16 = 22,
        // which is added because bit 3 is clear.
        int diff = step >> 3;
        if (nNibble & 1) {
            diff += step >> 2;
        }
        if (nNibble & 2) {
            diff += step >> 1;
        }
        if (nNibble & 4) {
            diff += step;
        }
        nPredictor = std::clamp(nNibble & 8 ? nPredictor - diff : nPredictor + diff, -32768, 32767);
        // The index stays within 0 to 88, the range the step table is read with; the header's
        // index is capped the same way.
        nIndex = std::clamp(nIndex + kIndexChange[nNibble & 7], 0, 88);
        return static_cast<int16_t>(nPredictor);
    }
};

}  // namespace

bool DecodeImaAdpcmBlock(std::span<const uint8_t> block, int nChannels, std::vector<int16_t>& out) {
    const size_t nHeader = 4 * static_cast<size_t>(nChannels);
    if (nChannels < 1 || nChannels > 2 || block.size() < nHeader) {
        return false;
    }
    SChannel channels[2];
    for (int c = 0; c < nChannels; ++c) {
        const uint8_t* p = block.data() + 4 * c;
        channels[c].nPredictor = static_cast<int16_t>(GetU16(p));
        channels[c].nIndex = std::min<int>(p[2], 88);
        out.push_back(static_cast<int16_t>(channels[c].nPredictor));
    }
    // Each channel takes four bytes (eight samples) in turn.
    const size_t nGroup = 4 * static_cast<size_t>(nChannels);
    const size_t nGroups = (block.size() - nHeader) / nGroup;
    int16_t frame[2][8];
    // Trailing bytes too few to make a whole group are not decoded.
    for (size_t g = 0; g < nGroups; ++g) {
        const uint8_t* p = block.data() + nHeader + g * nGroup;
        for (int c = 0; c < nChannels; ++c) {
            for (int i = 0; i < 4; ++i) {
                const uint8_t b = p[4 * c + i];
                // Each byte gives two samples, low nibble first.
                frame[c][2 * i] = channels[c].Next(b & 0x0F);
                frame[c][2 * i + 1] = channels[c].Next(b >> 4);
            }
        }
        // Frames are written out in order with the channels side by side, so stereo output
        // alternates between the two channels.
        for (int i = 0; i < 8; ++i) {
            for (int c = 0; c < nChannels; ++c) {
                out.push_back(frame[c][i]);
            }
        }
    }
    return true;
}
