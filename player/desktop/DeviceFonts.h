// The desktop's fonts for text that a movie shows in a font it does not carry: the system
// font that best matches the name, drawn by the player like an embedded one.
#pragma once

#include <memory>

#include "player/Characters.h"

// Null when the system has no usable font.
std::shared_ptr<const SFont> DesktopDeviceFont(const SFont& named);
