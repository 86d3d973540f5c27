// The calls and the configuration record of the MP3 encoder plug-in, laid out as the encoder
// interface defines them: 32-bit fields, packed, the configuration of kind kBeConfigLame.
#pragma once

#include <cstdint>

using BeErr = uint32_t;
using BeStream = uintptr_t;

inline constexpr BeErr kBeErrSuccessful = 0;
inline constexpr BeErr kBeErrInvalidFormat = 1;
inline constexpr BeErr kBeErrInvalidFormatParameters = 2;
inline constexpr BeErr kBeErrNoMoreHandles = 3;
inline constexpr BeErr kBeErrInvalidHandle = 4;
inline constexpr BeErr kBeErrBufferTooSmall = 5;

inline constexpr uint32_t kBeConfigLame = 256;
inline constexpr uint32_t kBeStructVersion = 1;
inline constexpr uint32_t kBeStructSize = 331;

inline constexpr int32_t kBeModeStereo = 0;
inline constexpr int32_t kBeModeJointStereo = 1;
inline constexpr int32_t kBeModeMono = 3;

#pragma pack(push, 1)
struct SBeConfigLame {
    uint32_t dwStructVersion;
    uint32_t dwStructSize;
    uint32_t dwSampleRate;    // of the samples given
    uint32_t dwReSampleRate;  // of the MP3 file; 0: the same
    int32_t nMode;
    uint32_t dwBitrate;     // kbit/s; with VBR the least
    uint32_t dwMaxBitrate;  // kbit/s; with VBR the most
    int32_t nPreset;
    uint32_t dwMpegVersion;
    uint32_t dwPsyModel;
    uint32_t dwEmphasis;
    int32_t bPrivate;
    int32_t bCRC;
    int32_t bCopyright;
    int32_t bOriginal;
    int32_t bWriteVBRHeader;
    int32_t bEnableVBR;
    int32_t nVBRQuality;
    uint32_t dwVbrAbr_bps;
    int32_t nVbrMethod;
    int32_t bNoRes;
    int32_t bStrictIso;
    uint16_t nQuality;
    uint8_t btReserved[255 - 4 * sizeof(uint32_t) - sizeof(uint16_t)];
};

struct SBeConfig {
    uint32_t dwConfig;
    SBeConfigLame lhv1;
};

struct SBeVersion {
    uint8_t byDLLMajorVersion;
    uint8_t byDLLMinorVersion;
    uint8_t byMajorVersion;
    uint8_t byMinorVersion;
    uint8_t byDay;
    uint8_t byMonth;
    uint16_t wYear;
    char zHomepage[129];
    uint8_t byAlphaLevel;
    uint8_t byBetaLevel;
    uint8_t byMMXEnabled;
    uint8_t btReserved[125];
};
#pragma pack(pop)

// The structure size the record carries is that of the whole configuration.
static_assert(sizeof(SBeConfig) == kBeStructSize);

extern "C" {
using BeInitStreamFn = BeErr (*)(SBeConfig* config, uint32_t* samples, uint32_t* bufferSize,
                                 BeStream* stream);
using BeEncodeChunkFn = BeErr (*)(BeStream stream, uint32_t samples, const int16_t* pcm,
                                  uint8_t* output, uint32_t* produced);
using BeDeinitStreamFn = BeErr (*)(BeStream stream, uint8_t* output, uint32_t* produced);
using BeCloseStreamFn = BeErr (*)(BeStream stream);
using BeVersionFn = void (*)(SBeVersion* version);
using BeWriteVbrHeaderFn = BeErr (*)(const char* file);
using BeWriteInfoTagFn = BeErr (*)(BeStream stream, const char* file);
}
