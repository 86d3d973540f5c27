// The analysis of a recorded narration: its zero offset and peak, the quiet stretches that hold
// only background noise, the noise's spectrum learnt from them and a cleaned copy in which the
// noise is suppressed by spectral gating, a normalisation gain and a silence level.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct SAnalysisOptions {
    bool bNormalize = true;
    int nMaxVolumePct = 90;  // the peak the gain brings the sound to, in % of full scale
    bool bRemoveNoise = true;
    float fDetectionLevel = 4.0f;  // how much louder than the noise a frequency must be to stay
};

struct SAnalysisResult {
    int32_t nSilence = 0;  // the noise-gate threshold in 16-bit units
    float fGain = 1.0f;
    int32_t nZeroOffset = 0;
};

// Called with the percent done; false cancels the analysis.
using AnalysisProgressFn = std::function<bool(int nPercent)>;

// Analyses the 8- or 16-bit PCM WAV `file`. With noise removal and a `cleanedFile` name, the
// cleaned copy is written there (the file's bytes with the samples replaced; a channel without
// a quiet stretch keeps its unprocessed samples). Nothing, with `why`, when the file cannot be
// analysed or the analysis was cancelled.
std::optional<SAnalysisResult> AnalyzeSound(const std::string& file,
                                            const SAnalysisOptions& options,
                                            const std::string& cleanedFile,
                                            const AnalysisProgressFn& progress, std::string& why);
