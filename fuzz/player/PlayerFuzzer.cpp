/*
 * libFuzzer's entry point; each input goes whole to FuzzPlayer.
 */
#include "fuzz/player/PlayerFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    return FuzzPlayer(pData, nSize);
}
