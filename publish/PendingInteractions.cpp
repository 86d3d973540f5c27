/*
 * Completes a frame link in the segment frame where it was placed. The address is converted for
 * the movie. It is refused with an error line if it has a script scheme or does not fit, and
 * otherwise added as a GetURL. A go-to becomes variables set on the control sprite, and a Stop
 * follows.
 */
#include "publish/PendingInteractions.h"

#include "project/model/FrameInfo.h"
#include "publish/InteractionCompletion.h"
#include "publish/ScriptBuilder.h"
#include "swf/SwfAction.h"
#include "swf/SwfMovie.h"

void CompleteFrameLink(const SPendingInteraction& entry, const std::vector<uint32_t>& frameStart,
                       std::string& errors) {
    const CFrameInfo& frame = *entry.pFrame;
    CSwfFrame& at = entry.pSegment->GetFrame(entry.nLocalFrame);
    if (frame.m_bFrameUrl != 0 && frame.m_pszFrameUrl && !frame.m_pszFrameUrl->empty()) {
        const std::string url = SwfUrlText(*frame.m_pszFrameUrl);
        const std::string target = SwfTargetText(frame.m_pszFrameTarget.value_or(""));
        if (const std::string scheme = StoredScriptScheme(*frame.m_pszFrameUrl, url);
            !scheme.empty()) {
            errors += ScriptAddressError("The URL", entry.nNumber, scheme) + "\n";
        } else if (UrlFitsMovie(url, target, "frame " + std::to_string(entry.nNumber), errors)) {
            at.AddAction(CSwfAction::GetUrl(url, target));
        }
    }
    CScriptBuilder script;
    if (frame.m_bFrameGoto != 0 && frame.m_bLinearPlay == 0) {
        const int32_t target = frame.m_nFrameGotoFrame;
        // The target is 1-based and frameStart is 0-based; the position sent is 1-based. For
        // target 3 with frameStart[2] = 120, the position is "121". A target out of range stops
        // playback.
        if (target > 0 && size_t(target) <= frameStart.size()) {
            script.Set("/control:position", FormatSwfInteger(int32_t(frameStart[target - 1]) + 1));
            script.Set("/control:seek_flag", "1").Set("/control:keep_playing", "1");
        } else {
            script.Set("/control:playing", "0");
        }
    }
    // Stop is added on every call, so the movie halts at the link's frame even when there is no
    // go-to.
    script.Stop();
    script.AddTo(at);
}
