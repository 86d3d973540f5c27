// The mouse options of `quillo publish` and `quillo frame --overlays`: each overrides one of the
// cursor, click and key settings that the project stores.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "publish/PublishSettings.h"

struct SMouseFlags {
    std::optional<bool> display, highlight, shadow, hidden, ring, clickSound, keySound;
    std::optional<int32_t> clickSize, volume;
    std::optional<uint32_t> color;  // 0x00BBGGRR

    void ApplyTo(CPublishSettings& settings) const;
};

// Reads one mouse option at args[i] and its value, moving i onto the value; false when args[i] is
// not one. `error` then says what is wrong with a value, if anything.
bool ReadMouseFlag(std::span<const std::string> args, size_t& i, SMouseFlags& flags,
                   std::string& error);
