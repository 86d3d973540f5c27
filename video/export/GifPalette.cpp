/*
 * Builds one palette for a whole clip from 15-bit pictures. It counts how often each colour occurs
 * across all pictures, then splits the occupied colours by median cut into at most 256 boxes.
 * Measure refreshes a box's pixel count and widest channel after each split. At the end every
 * colour is mapped to its box's index, and the box's entry is set to the pixel-weighted average
 * colour widened to 8 bits a channel.
 */
#include "video/export/GifPalette.h"

#include <algorithm>

namespace {

// Channel 0 is bits 10–14, 1 is bits 5–9 and 2 is bits 0–4, so 0x7C00 gives 31 for k=0 and 0 for
// k=1 or 2.
int Channel(uint16_t c, int k) {
    return (c >> (10 - 5 * k)) & 31;
}

struct SBox {
    std::vector<uint16_t> colours;  // distinct colours in the box
    int64_t count = 0;              // pixels in the box
    int longest = 0;                // channel of the widest range
    int range = 0;
};

// Ties between channels go to the lowest k because the test is a strict greater-than, and range
// starts at -1 so a box whose channels are all flat still gets range 0.
void Measure(SBox& box, const std::vector<uint64_t>& histogram) {
    box.count = 0;
    int lo[3] = {31, 31, 31};
    int hi[3] = {0, 0, 0};
    for (const uint16_t c : box.colours) {
        box.count += int64_t(histogram[c]);
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], Channel(c, k));
            hi[k] = std::max(hi[k], Channel(c, k));
        }
    }
    box.range = -1;
    for (int k = 0; k < 3; ++k) {
        if (hi[k] - lo[k] > box.range) {
            box.range = hi[k] - lo[k];
            box.longest = k;
        }
    }
}

}  // namespace

CGifPalette::CGifPalette(const std::vector<std::vector<uint16_t>>& pictures) : m_index(32768, 0) {
    std::vector<uint64_t> histogram(32768, 0);
    for (const auto& picture : pictures) {
        for (const uint16_t c : picture) {
            // The mask drops the top bit, so every index stays below 32768 whatever the caller
            // passes.
            ++histogram[c & 0x7FFF];
        }
    }
    std::vector<SBox> boxes(1);
    for (uint32_t c = 0; c < 32768; ++c) {
        if (histogram[c] != 0) {
            boxes[0].colours.push_back(uint16_t(c));
        }
    }
    // With no pixels at all, every index stays 0 and every entry stays black.
    if (boxes[0].colours.empty()) {
        return;
    }
    Measure(boxes[0], histogram);
    while (boxes.size() < 256) {
        // The box with the most pixels that can still be split, weighed by its spread.
        SBox* pick = nullptr;
        for (SBox& box : boxes) {
            // Only boxes with two or more colours can be split; 100 pixels of range 0 weigh 100,
            // while 10 pixels of range 19 weigh 200 and win.
            if (box.colours.size() > 1 &&
                (pick == nullptr ||
                 box.count * (box.range + 1) > pick->count * (pick->range + 1))) {
                pick = &box;
            }
        }
        if (pick == nullptr) {
            break;
        }
        const int k = pick->longest;
        std::sort(pick->colours.begin(), pick->colours.end(),
                  [k](uint16_t a, uint16_t b) { return Channel(a, k) < Channel(b, k); });
        // The cut is the first colour index at which the pixels before it reach half; weights
        // 5,1,1,1 give half 4 and cut 1.
        int64_t half = pick->count / 2;
        size_t cut = 1;
        for (int64_t seen = 0; cut < pick->colours.size(); ++cut) {
            seen += int64_t(histogram[pick->colours[cut - 1]]);
            if (seen >= half) {
                break;
            }
        }
        // The clamp keeps both halves non-empty, so the split always makes progress.
        cut = std::clamp<size_t>(cut, 1, pick->colours.size() - 1);
        SBox upper;
        upper.colours.assign(pick->colours.begin() + std::ptrdiff_t(cut), pick->colours.end());
        pick->colours.resize(cut);
        Measure(*pick, histogram);
        Measure(upper, histogram);
        boxes.push_back(std::move(upper));
    }
    for (size_t i = 0; i < boxes.size(); ++i) {
        uint64_t sum[3] = {0, 0, 0};
        uint64_t n = 0;
        for (const uint16_t c : boxes[i].colours) {
            for (int k = 0; k < 3; ++k) {
                sum[k] += histogram[c] * uint64_t(Channel(c, k));
            }
            n += histogram[c];
            m_index[c] = uint8_t(i);
        }
        uint32_t rgb = 0;
        for (int k = 0; k < 3; ++k) {
            // Rounds the weighted mean and expands 5 bits to 8 by repeating the high bits: 31
            // becomes 255 and 16 becomes 132.
            const uint32_t v5 = uint32_t((sum[k] + n / 2) / std::max<uint64_t>(1, n));
            rgb = (rgb << 8) | ((v5 << 3) | (v5 >> 2));
        }
        m_colours[i] = 0xFF000000u | rgb;
    }
}
