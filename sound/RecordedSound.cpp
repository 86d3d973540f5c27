/*
 * Runs the steps that follow a recording in a fixed order: the stale cleaned copy and profile are
 * deleted, the sound is analysed, and its silence level, gain and zero offset are written to the
 * profile file. Noise removal is requested only for 16-bit sounds; other depths are still analysed
 * and normalised.
 */
#include "sound/RecordedSound.h"

#include <filesystem>

#include "sound/SoundPath.h"
#include "sound/SoundProfileFile.h"
#include "sound/WavFile.h"

std::optional<SSoundProfile> AnalyseRecordedSound(const std::string& sound,
                                                  const SAnalysisOptions& options,
                                                  const AnalysisProgressFn& progress,
                                                  std::string& why) {
    const std::string cleaned = CleanedCopyName(sound);
    const std::string profileFile = ProfileFileName(sound);
    std::error_code ec;
    // Deleting first means a failed analysis cannot leave an older copy or profile behind; the
    // error code keeps a missing file from counting as a failure.
    std::filesystem::remove(cleaned, ec);
    std::filesystem::remove(profileFile, ec);

    const auto info = ReadWavInfoFromFile(sound);
    // An unreadable header counts as not 16-bit, so noise removal is turned off.
    const bool b16 = info && info->format.nBitsPerSample == 16;
    SAnalysisOptions used = options;
    used.bRemoveNoise = options.bRemoveNoise && b16;
    const auto result =
        AnalyzeSound(sound, used, used.bRemoveNoise ? cleaned : std::string(), progress, why);
    if (!result) {
        // Removes whatever part of the cleaned copy a failed or cancelled analysis may have
        // written.
        std::filesystem::remove(cleaned, ec);
        return std::nullopt;
    }
    // Here nothing was written to `cleaned`, so a copy with only the sound's format is made; if it
    // cannot be completed it is deleted so no broken copy remains.
    if (!used.bRemoveNoise && options.bNormalize && info) {
        CWavWriter empty;
        if (!empty.Open(cleaned, info->format) || !empty.Finish()) {
            std::filesystem::remove(cleaned, ec);
            why = "cannot write " + cleaned;
            return std::nullopt;
        }
    }
    SSoundProfile profile;
    profile.nBlend = 256;
    profile.nSilence = result->nSilence;
    profile.nFoundSilence = result->nSilence;
    profile.fGain = result->fGain;
    profile.nZeroOffset = result->nZeroOffset;
    if (!WriteSoundProfileFile(profileFile, profile)) {
        why = "cannot write " + profileFile;
        return std::nullopt;
    }
    return profile;
}
