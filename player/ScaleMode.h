// How the stage fills a picture of another size: whole and centred with bars ("show all"),
// covering it and cropped ("no border"), stretched to it ("exact fit"), or at its own size,
// centred ("no scale").
#pragma once

#include <optional>
#include <string>

#include "player/Geometry.h"

enum class EScaleMode { ShowAll, NoBorder, ExactFit, NoScale };

// Stage units (twips) to picture pixels.
SMatrix StageToPicture(const SRect& stage, int width, int height, EScaleMode mode);

// "showAll", "noBorder", "exactFit", "noScale" (case ignored), as pages name them.
std::optional<EScaleMode> ScaleModeNamed(const std::string& name);
