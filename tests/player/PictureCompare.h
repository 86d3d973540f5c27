// Frames of the own player held against the outside player's: how many pixels differ.
#pragma once

#include <QImage>

// A pixel agrees when no channel differs by more than this: anti-aliased edges and smoothed
// bitmaps land within it.
inline constexpr int kChannelTolerance = 24;
// Share of pixels allowed outside the channel tolerance in one frame: edges of shapes and text
// drawn with other fonts.
inline constexpr double kMaxDifferingShare = 0.03;

struct SDiff {
    double share = 1;
    int worst = 255;
};

// Pictures of different sizes differ everywhere.
SDiff Compare(const QImage& a, const QImage& b);
