/*
 * Lays the control bar out from both ends: the left buttons run from kGap rightward, the volume
 * slider and right buttons run from the right edge inward, and the seek track and time displays
 * take what is left between them, or a second row when the size has one. The helpers pick a colour
 * that reads on a background by luminance and give each button's symbol as polygons in a unit
 * square.
 */
#include "publish/controlbar/BarLayout.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int32_t kGap = 2;
// The total time's place: the time's width and the " / " before it, and the least the track keeps
// before the bar gives the total time up.
constexpr int32_t kTotalPrefixWidth = 12;
constexpr int32_t kTrackRoomForTotal = 60;
// Luminance difference (0..255) below which a colour does not read on a background.
constexpr int kReadableContrast = 60;

int Luminance(uint32_t color) {
    const int r = int(color & 0xFF);
    const int g = int((color >> 8) & 0xFF);
    const int b = int((color >> 16) & 0xFF);
    // Weighted luminance of a 0x00BBGGRR colour: white gives 255 and black 0.
    return (299 * r + 587 * g + 114 * b) / 1000;
}

TUnitPolygon Box(float x1, float y1, float x2, float y2) {
    return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
}

std::vector<TUnitPolygon> Mirrored(std::vector<TUnitPolygon> polygons) {
    for (TUnitPolygon& p : polygons) {
        for (SUnitPoint& pt : p) {
            // Mirrors about the square's vertical centre; the points keep their order, so each
            // polygon's winding is reversed.
            pt.x = 1.0f - pt.x;
        }
    }
    return polygons;
}

}  // namespace

SBarLayout LayoutBar(int32_t width, const SBarSize& size, const SBarSwitches& switches,
                     int32_t timeWidth) {
    SBarLayout l;
    l.panel = {0, 0, width, size.Total()};
    const int32_t rowH = size.nHeight;
    // Buttons are inset by kGap at the top and bottom and are at least 1 pixel tall.
    const int32_t buttonH = std::max(1, rowH - 2 * kGap);
    const int32_t g = size.nButton;

    std::vector<EBarButton> left = {kButtonStart, kButtonPrevious, kButtonPlay};
    if (switches.bInfo) {
        left.push_back(kButtonInfo);
    }
    if (switches.bStopEnd) {
        left.push_back(kButtonStop);
    }
    std::vector<EBarButton> right = {kButtonNext};
    if (switches.bStopEnd) {
        right.push_back(kButtonEnd);
    }
    if (switches.bVolume) {
        right.push_back(kButtonVolume);
    }

    int32_t x = kGap;
    for (EBarButton kind : left) {
        l.buttons.push_back({kind, {x, kGap, g, buttonH}});
        // Pause takes Play's own box, and x advances only once for the pair.
        if (kind == kButtonPlay && !switches.bStopEnd) {
            l.buttons.push_back({kButtonPause, {x, kGap, g, buttonH}});
        }
        x += g + kGap;
    }
    const int32_t volumeW = switches.bVolume ? std::max(2 * g, 24) : 0;
    // r becomes the right edge of the right buttons, with the volume slider and its gap kept to
    // its right.
    int32_t r = width - kGap - volumeW - (switches.bVolume ? kGap : 0);
    if (switches.bVolume) {
        const int32_t trackH = std::max(3, rowH / 4);
        l.volumeTrack = {r + kGap, (rowH - trackH) / 2, volumeW, trackH};
        const int32_t thumbW = std::max(4, g / 3);
        l.volumeThumb = {l.volumeTrack.x, kGap + 1, thumbW, std::max(1, buttonH - 2)};
        l.nVolumeTravel = std::max(1, volumeW - thumbW);
    }
    // Walking the list backwards puts Next leftmost, and the right buttons are stored in the
    // reverse of their list order.
    for (auto it = right.rbegin(); it != right.rend(); ++it) {
        r -= g;
        l.buttons.push_back({*it, {r, kGap, g, buttonH}});
        r -= kGap;
    }
    // With a second row the track and the time take the whole of it.
    int32_t trackLeft = x + kGap;
    int32_t trackRight = r - kGap;
    int32_t rowTop = 0;
    if (size.nExtraRow > 0) {
        trackLeft = kGap * 2;
        trackRight = width - kGap * 2;
        rowTop = rowH;
    }
    if (switches.bTime) {
        const int32_t totalWidth = timeWidth + kTotalPrefixWidth;
        // The total is shown only if the track keeps kTrackRoomForTotal pixels; for example track
        // 100..400 with timeWidth 40 leaves 300 - 40 - 52 - 4 = 204, so it is shown.
        if (trackRight - trackLeft - timeWidth - totalWidth - 2 * kGap >= kTrackRoomForTotal) {
            l.total = {trackRight - totalWidth, rowTop + (rowH - 16) / 2, totalWidth, 16};
            trackRight -= totalWidth;
        }
        l.time = {trackRight - timeWidth, rowTop + (rowH - 16) / 2, timeWidth, 16};
        // The time sits right against the total with no gap, then one gap separates it from the
        // track.
        trackRight -= timeWidth + kGap;
    }
    const int32_t trackH = std::max(4, rowH / 2);
    // The track keeps a width of 4 even when the buttons leave less room.
    l.track = {trackLeft, rowTop + (rowH - trackH) / 2, std::max(4, trackRight - trackLeft),
               trackH};
    // The thumb is a tenth of the track plus 2 pixels, at most 3/4 of a button and at least 3; for
    // example a 200-pixel track with 20-pixel buttons gives 22, capped at 15.
    const int32_t thumbW = std::max(3, std::min((l.track.w + 20) / 10, std::max(3, g * 3 / 4)));
    l.thumb = {l.track.x + 1, rowTop + kGap, thumbW, buttonH};
    l.nTravel = std::max(1, l.track.w - thumbW - 2);
    return l;
}

int32_t SymbolSide(const SBarRect& button, int32_t symbolSize) {
    // The symbol's side is 4 less than the smallest of the button's sides and symbolSize, but at
    // least 3.
    return std::max(3, std::min({button.w, button.h, symbolSize}) - 4);
}

SThumbEdge ThumbEdge(const std::array<uint32_t, 6>& colors) {
    const bool hidden = colors[1] == colors[2] && colors[2] == colors[5];
    const uint32_t color = hidden ? colors[0] : colors[1];
    // The alpha drops to 150 only when the chosen colour differs from Edge, so a Symbol colour
    // equal to Edge stays opaque.
    return {color, uint8_t(color == colors[1] ? 255 : 150)};
}

uint32_t ReadableOn(uint32_t background, std::initializer_list<uint32_t> candidates) {
    const int under = Luminance(background);
    for (uint32_t color : candidates) {
        if (std::abs(Luminance(color) - under) >= kReadableContrast) {
            return color;
        }
    }
    // Without a readable candidate: black on backgrounds of luminance 128 or more, white on darker
    // ones.
    return under >= 128 ? 0x000000u : 0xFFFFFFu;
}

std::vector<TUnitPolygon> ButtonSymbol(EBarButton kind) {
    const TUnitPolygon play = {{0.22f, 0.12f}, {0.88f, 0.5f}, {0.22f, 0.88f}};
    switch (kind) {
        case kButtonStart:
            return {Box(0.12f, 0.15f, 0.26f, 0.85f),
                    {{0.88f, 0.15f}, {0.3f, 0.5f}, {0.88f, 0.85f}}};
        case kButtonPrevious:
            return {{{0.52f, 0.15f}, {0.06f, 0.5f}, {0.52f, 0.85f}},
                    {{0.94f, 0.15f}, {0.48f, 0.5f}, {0.94f, 0.85f}}};
        case kButtonPlay:
            return {play};
        case kButtonPause:
            return {Box(0.2f, 0.14f, 0.42f, 0.86f), Box(0.58f, 0.14f, 0.8f, 0.86f)};
        case kButtonInfo:
            return {Box(0.41f, 0.08f, 0.59f, 0.26f), Box(0.41f, 0.36f, 0.59f, 0.92f)};
        case kButtonStop:
            return {Box(0.18f, 0.18f, 0.82f, 0.82f)};
        case kButtonNext:
            return Mirrored(ButtonSymbol(kButtonPrevious));
        case kButtonEnd:
            return Mirrored(ButtonSymbol(kButtonStart));
        case kButtonVolume:
            return {{{0.08f, 0.36f},
                     {0.3f, 0.36f},
                     {0.6f, 0.1f},
                     {0.6f, 0.9f},
                     {0.3f, 0.64f},
                     {0.08f, 0.64f}},
                    Box(0.7f, 0.3f, 0.8f, 0.7f),
                    Box(0.86f, 0.18f, 0.95f, 0.82f)};
    }
    // Reached only for a value outside the listed buttons.
    return {};
}

std::vector<TUnitPolygon> StartButtonSymbol() {
    return {{{0.38f, 0.27f}, {0.76f, 0.5f}, {0.38f, 0.73f}}};
}
