/*
 * Builds the matrix that places the stage in a picture for each scale mode, and turns a mode's
 * name into the enum.
 */
#include "player/ScaleMode.h"

#include <algorithm>
#include <cctype>

SMatrix StageToPicture(const SRect& stage, int width, int height, EScaleMode mode) {
    const double w = stage.xMax - stage.xMin;
    const double h = stage.yMax - stage.yMin;
    if (width <= 0 || height <= 0 || w <= 0 || h <= 0) {
        // A degenerate picture or stage gives an all-zero matrix, which maps every point to the
        // origin.
        return {0, 0, 0, 0, 0, 0};
    }
    double sx = width / w;
    double sy = height / h;
    switch (mode) {
        case EScaleMode::ShowAll:
            // For example, an 11000 x 8000 twip stage in a 1100 x 600 picture has sx 0.1 and sy
            // 0.075; "show all" uses 0.075, giving 825 pixels of width centred at (1100 - 825) / 2
            // = 137.5.
            sx = sy = std::min(sx, sy);
            break;
        case EScaleMode::NoBorder:
            sx = sy = std::max(sx, sy);
            break;
        case EScaleMode::ExactFit:
            break;
        case EScaleMode::NoScale:
            // One pixel per 20 stage units.
            sx = sy = 1.0 / 20;
            break;
    }
    // The translation centres the scaled stage and cancels the stage rectangle's own origin.
    return {sx,
            0,
            0,
            sy,
            (width - w * sx) / 2 - stage.xMin * sx,
            (height - h * sy) / 2 - stage.yMin * sy};
}

std::optional<EScaleMode> ScaleModeNamed(const std::string& name) {
    std::string lower(name);
    // Characters go through unsigned char so that std::tolower never sees a negative value.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "showall") {
        return EScaleMode::ShowAll;
    }
    if (lower == "noborder") {
        return EScaleMode::NoBorder;
    }
    if (lower == "exactfit") {
        return EScaleMode::ExactFit;
    }
    if (lower == "noscale") {
        return EScaleMode::NoScale;
    }
    return std::nullopt;
}
