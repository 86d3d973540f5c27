/*
 * Copies a just-recorded sound's file names and noise-profile values into a frame, then either
 * sets the frame's own sound length or lays the sound over the following frames with a fresh
 * synchronisation.
 */
#include "sound/RecordedFrameSound.h"

#include "project/model/FrameTiming.h"
#include "project/model/SoundSync.h"

void AttachRecordedSound(CDemoProject& project, CFrameInfo& frame,
                         const SRecordedFrameSound& sound) {
    // A frame that already had a sound keeps its volume; only a frame getting its first sound is
    // set to full scale.
    if (!frame.HasSound()) {
        frame.m_nSoundVolume = 32767;
    }
    frame.m_pszSound = sound.file;
    frame.m_pszSoundRel = sound.relative;
    frame.m_bPlaySound = 1;
    frame.m_nSoundParamA = sound.profile.nBlend;
    frame.m_nSoundParamB = sound.profile.nSilence;
    frame.m_nSoundParamC = sound.profile.nFoundSilence;
    frame.m_fSoundParamD = sound.profile.fGain;
    frame.m_nSoundParamE = sound.profile.nZeroOffset;
    frame.m_bSingleFrameSound = sound.bSingleFrame ? 1 : 0;
    // A single-frame sound takes its length directly and leaves the frame's synchronisation flags
    // as they were.
    if (sound.bSingleFrame) {
        UpdateSingleFrameSoundLength(frame, sound.nLengthMs);
        return;
    }
    // The new sound is laid over the following frames anew, without asking.
    frame.m_bSyncCalculated = 0;
    SSoundSyncContext context;
    context.bEnableSyncSound = true;
    context.nSoundLengthMs = sound.nLengthMs;
    SynchroniseSound(project, frame, context);
    if (!frame.m_bBackgroundSound) {
        frame.m_bSyncSound = 1;
    }
}
