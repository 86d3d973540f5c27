// Readers of the definition tags' bodies. Each throws CPlayerError on a damaged body.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "player/Characters.h"

class CByteReader;
class CMessages;

// DefineShape (1), DefineShape2 (2 = count extended), DefineShape3 (3 = RGBA colours) and
// DefineShape4 (4), after the character id.
SShape ReadShape(CByteReader& in, int shapeVersion);
// A glyph outline: bit counts and records, its area drawn by fill 0.
SShape ReadGlyph(CByteReader& in);

// DefineBitsLossless (alpha false) or DefineBitsLossless2, after the id.
SBitmap ReadLossless(CByteReader& in, bool alpha);
// JPEG data with an optional zlib alpha plane (DefineBitsJPEG2/3).
SBitmap ReadJpeg(std::span<const uint8_t> jpeg, std::span<const uint8_t> alpha);

SButton ReadButton2(CByteReader& in);
SFont ReadFont2(CByteReader& in, bool font3);
SEditText ReadEditText(CByteReader& in);
SSound ReadSound(CByteReader& in);
// StartSound's body: the sound's id and how it starts.
SStartSound ReadStartSound(CByteReader& in);
// SoundStreamHead and SoundStreamHead2: the format of the blocks that follow.
SSoundStream ReadStreamHead(CByteReader& in);
SPlace ReadPlace2(CByteReader& in, CMessages& messages);
SPlace ReadPlace1(CByteReader& in);
