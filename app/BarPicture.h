// A still picture of the player control bar as the movie shows it at its start, drawn from the
// bar's own layout and faces: the scheme page's preview.
#pragma once

#include <QColor>
#include <QImage>

#include "publish/controlbar/BarLayout.h"
#include "settings/ControlScheme.h"

struct SBarPictureRequest {
    int32_t nWidth = 400;
    EBarStyle style = kBarClassic;
    TControlColors colors{};
    SBarSwitches switches;
    QColor background;  // around the bar
};

// The bar is as high as a movie of the requested width would have it: 23 pixels for "Classic"
// and 29 for the other looks, two rows when a styled bar does not fit in one.
QImage DrawBarPicture(const SBarPictureRequest& request);

// 0x00BBGGRR as a colour, and back.
QColor ColorOfRef(uint32_t ref, int alpha = 255);
uint32_t RefOfColor(const QColor& color);
