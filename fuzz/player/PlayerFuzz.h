// The player's fuzz entry, shared by the libFuzzer target and the test that replays the
// committed corpus. The input is a whole movie; it is read, played for a few frames with
// clicks and keys, and drawn.
#pragma once

#include <cstddef>
#include <cstdint>

int FuzzPlayer(const uint8_t* pData, size_t nSize);
