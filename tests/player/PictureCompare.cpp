/*
 * Measures how far two pictures differ, taking each pixel's largest colour-channel difference, the
 * worst one anywhere, and the share of pixels beyond kChannelTolerance.
 */
#include "tests/player/PictureCompare.h"

#include <algorithm>
#include <cstdlib>

SDiff Compare(const QImage& a, const QImage& b) {
    SDiff d;
    // Differing sizes or a null picture keep SDiff's defaults, share 1 and worst 255.
    if (a.size() != b.size() || a.isNull()) {
        return d;
    }
    const QImage ra = a.convertToFormat(QImage::Format_RGB32);
    const QImage rb = b.convertToFormat(QImage::Format_RGB32);
    size_t differing = 0;
    d.worst = 0;
    for (int y = 0; y < ra.height(); ++y) {
        const auto* pa = reinterpret_cast<const uint32_t*>(ra.constScanLine(y));
        const auto* pb = reinterpret_cast<const uint32_t*>(rb.constScanLine(y));
        for (int x = 0; x < ra.width(); ++x) {
            int worst = 0;
            // Shifts 0, 8 and 16 cover the colour bytes of RGB32, and the top byte is never
            // compared.
            for (int s = 0; s < 24; s += 8) {
                worst = std::max(worst, std::abs(int(pa[x] >> s & 0xFF) - int(pb[x] >> s & 0xFF)));
            }
            d.worst = std::max(d.worst, worst);
            differing += worst > kChannelTolerance ? 1 : 0;
        }
    }
    // For example, 250 of 10000 pixels past tolerance give 0.025.
    d.share = double(differing) / (double(ra.width()) * ra.height());
    return d;
}
