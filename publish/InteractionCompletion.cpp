/*
 * Finishes the hotspots once every project frame has its movie frame, given by the frame starts
 * and fade starts of SFrameTimes. CompleteHotspot gives each button its release actions: an
 * address and a seek script through the control sprite's variables. The address is used only after
 * its text is converted, script schemes are refused and the size is checked. It also adds
 * roll-over and roll-out pairs, starts the picture's fade-out when its time is over, and carries
 * sprite and button over the frames they show in. A hotspot with a movie file also gets load and
 * placement actions on its own frame.
 */
#include "publish/InteractionCompletion.h"

#include <algorithm>
#include <cctype>

#include "platform/Prompter.h"
#include "platform/TextCodec.h"
#include "project/model/DemoProject.h"
#include "project/model/FrameInfo.h"
#include "publish/MovieLayers.h"
#include "publish/OverlayCarry.h"
#include "publish/PublishContext.h"
#include "publish/PublishSettings.h"
#include "publish/ScriptBuilder.h"
#include "swf/SwfAction.h"
#include "swf/SwfActionRecord.h"
#include "swf/SwfButton.h"
#include "swf/SwfMovie.h"
#include "swf/SwfSpriteObject.h"

namespace {

enum : int { kPropAlpha = 6 };
constexpr uint8_t kLoadIntoTarget = 64;

// C0 and C1 control characters and DEL: the player would end a string at a zero, and none of them
// belongs in an address or a window name.
bool IsControl(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// The movie frame where the entry's segment shows its local frame.
uint32_t AbsoluteFrame(CMovieSegments& segments, const SPendingInteraction& entry) {
    // Finds the entry's segment by address; when none matches, the local frame is returned
    // unchanged.
    for (uint32_t k = 0; k < segments.Count(); ++k) {
        if (&segments.Timeline(k) == entry.pSegment) {
            return segments.StartOf(k) + entry.nLocalFrame;
        }
    }
    return entry.nLocalFrame;
}

// The release script that sends the movie to `position` (1-based), or stops it at 0.
CScriptBuilder SeekScript(uint32_t position) {
    CScriptBuilder script;
    // Position 0 means no target, so the movie stops instead of seeking.
    if (position > 0) {
        script.Set("/control:position", FormatSwfInteger(int32_t(position)));
        script.Set("/control:seek_flag", "1").Set("/control:keep_playing", "1");
    } else {
        script.Set("/control:playing", "0").Stop();
    }
    return script;
}

void AddScript(CSwfButton& button, CScriptBuilder& script, int condition) {
    for (auto& record : script.List().TakeAll()) {
        button.AddRecord(std::move(record), condition);
    }
}

// Roll-over plays the named sprite, roll-out sends it back to its first frame.
void AddHoverPair(CSwfButton& button, const std::string& sprite) {
    button.NextCondition();
    CScriptBuilder over;
    // Target("") sends the later actions back to the main timeline.
    AddScript(button, over.Target(sprite).Play().Target(""), kCondIdleToOverUp);
    button.NextCondition();
    CScriptBuilder out;
    AddScript(button, out.Target(sprite).Goto(0).Target(""), kCondOverUpToIdle);
}

}  // namespace

uint32_t MovieFrameOf(const std::vector<uint32_t>& frameStarts, int32_t number, uint32_t end) {
    // Out-of-range numbers fall back to `end`, and no result passes it. With starts {0, 10, 25}
    // and end 30, number 3 gives 25, and 0 or 4 give 30.
    if (number < 1 || size_t(number) > frameStarts.size()) {
        return end;
    }
    return std::min(frameStarts[size_t(number) - 1], end);
}

uint32_t SeekPosition(const SFrameTimes& times, int32_t number, uint32_t end, bool useFadeStart) {
    // A nonzero fade start marks a Fade-out transition, and the seek then lands just after it. The
    // +1 turns a 0-based movie frame into a 1-based position, so a start of 25 gives 26.
    if (useFadeStart && number >= 1 && size_t(number) <= times.fadeStarts.size()) {
        if (const uint32_t fade = times.fadeStarts[size_t(number) - 1]; fade != 0) {
            return fade + 1;
        }
    }
    return MovieFrameOf(times.starts, number, end) + 1;
}

std::string SwfUrlText(const std::string& url) {
    std::string text;
    // Converts Windows-1252 to UTF-8. Control characters are percent-escaped from their UTF-8
    // bytes instead of being written raw.
    for (char16_t c : FromWindows1252(url)) {
        if (IsControl(c)) {
            std::string bytes;
            AppendUtf8(bytes, c);
            AppendPercentEscaped(text, bytes);
        } else {
            AppendUtf8(text, c);
        }
    }
    return text;
}

std::string SwfTargetText(const std::string& target) {
    std::u16string text = FromWindows1252(target);
    // A window name has no escape, so control characters are dropped.
    std::erase_if(text, IsControl);
    return Utf16ToUtf8(text);
}

bool UrlFitsMovie(const std::string& url, const std::string& target, const std::string& owner,
                  std::string& errors) {
    // The address and the target each end with a zero byte in the action's payload.
    const size_t bytes = url.size() + 1 + target.size() + 1;
    if (bytes <= CSwfActionRecord::kMaxPayload) {
        return true;
    }
    errors += "The address of " + owner + " is left out: it takes " + std::to_string(bytes) +
              " bytes, and a movie holds at most " + std::to_string(CSwfActionRecord::kMaxPayload) +
              ".\n";
    return false;
}

std::string ScriptScheme(std::string_view url) {
    // A browser drops leading spaces and control characters, and tabs and line breaks anywhere.
    while (!url.empty() && static_cast<unsigned char>(url.front()) <= 0x20) {
        url.remove_prefix(1);
    }
    std::string scheme;
    // Reads the scheme up to the first colon, lowercased and with tabs and line breaks skipped, so
    // " Java\tScript:x" gives "javascript". Any other scheme, a character outside letters, digits,
    // '+', '-' and '.', or no colon gives an empty text.
    for (char ch : url) {
        if (ch == '\t' || ch == '\n' || ch == '\r') {
            continue;
        }
        if (ch == ':') {
            for (const char* script : {"javascript", "vbscript", "data"}) {
                if (scheme == script) {
                    return scheme;
                }
            }
            return {};
        }
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '+' && ch != '-' && ch != '.') {
            return {};
        }
        scheme += char(std::tolower(static_cast<unsigned char>(ch)));
    }
    return {};
}

std::string StoredScriptScheme(const std::string& stored, const std::string& movieText) {
    // Both texts are checked, the stored one first.
    const std::string scheme = ScriptScheme(stored);
    return scheme.empty() ? ScriptScheme(movieText) : scheme;
}

std::string ScriptAddressError(const std::string& what, int32_t number, const std::string& scheme) {
    return what + " of frame " + std::to_string(number) + " opens a " + scheme +
           ": address, which would run a script in the page; the movie leaves it out.";
}

namespace {

// Whether the frame plays a sound of its own or continues the synchronised sound of another.
bool PlaysSound(const CFrameInfo& frame) {
    // A frame that continues another frame's synchronised sound counts when that owner plays.
    const auto plays = [](const CFrameInfo& f) { return f.HasSound() && f.m_bPlaySound != 0; };
    return plays(frame) || (frame.m_pSyncOwner != nullptr && plays(*frame.m_pSyncOwner));
}

}  // namespace

uint32_t HotspotSeekPosition(SPublishContext& c, const SPendingInteraction& entry,
                             const SFrameTimes& times) {
    const CFrameInfo& frame = *entry.pFrame;
    // No target frame gives 0, which SeekScript turns into a stop.
    if (entry.nTargetFrame <= 0) {
        return 0;
    }
    const uint32_t end = c.nNextFrame;
    // The fade start is used only for the default target, not for an explicit goto.
    uint32_t position = SeekPosition(times, entry.nTargetFrame, end, frame.m_bHotspotGoto == 0);
    // An MP3 stream needs a frame to find its place again after a seek: a click that only goes on
    // to the next frame skips one more, so that the sound does not stutter.
    const int64_t number = c.project.IndexOf(&frame) + 1;
    // Suppose frame 5 starts at movie frame 100 and frame 6 at 130. A click to frame 6 seeks to
    // 131, which becomes 132. A negative index from IndexOf leaves number at 0 or below and skips
    // this.
    if (c.settings.m_sound.nCompression == 2 && number > 0 && PlaysSound(frame) &&
        position == MovieFrameOf(times.starts, int32_t(number + 1), end) + 1) {
        ++position;
    }
    return position;
}

void CompleteHotspot(SPublishContext& c, const SPendingInteraction& entry,
                     const SFrameTimes& times) {
    const CFrameInfo& frame = *entry.pFrame;
    CSwfButton& button = *entry.pButton;
    // An ignored click drops the address and the seek; hover actions still apply.
    const bool ignore = frame.m_bIgnoreClick != 0;
    const uint32_t end = c.nNextFrame;
    bool acts = false;

    if (frame.m_bHotspotUrl != 0 && frame.m_pszHotspotUrl && !frame.m_pszHotspotUrl->empty() &&
        !ignore) {
        const std::string target = SwfTargetText(frame.m_pszHotspotTarget.value_or(""));
        const std::string url = SwfUrlText(*frame.m_pszHotspotUrl);
        if (const std::string scheme = StoredScriptScheme(*frame.m_pszHotspotUrl, url);
            !scheme.empty()) {
            c.strErrors += ScriptAddressError("The hotspot", entry.nNumber, scheme) + "\n";
        } else if (UrlFitsMovie(url, target,
                                "the hotspot on frame " + std::to_string(entry.nNumber),
                                c.strErrors)) {
            button.AddAction(CSwfAction::GetUrl(url, target), kCondOverDownToOverUp);
            acts = true;
        }
    }
    if (!ignore && !c.settings.m_bVideoExport) {
        const uint32_t position = HotspotSeekPosition(c, entry, times);
        CScriptBuilder seek = SeekScript(position);
        AddScript(button, seek, kCondOverDownToOverUp);
        acts = true;
    }
    const std::string name = entry.pSprite->Name() ? entry.pSprite->Name()->Bytes() : "";
    if (frame.m_bHotspotAnimateOnHover != 0) {
        AddHoverPair(button, name);
        acts = true;
    }
    if (frame.m_bBubbleOnHover != 0 && frame.HasTalkBubble()) {
        // For "hot120" this targets "tb120".
        AddHoverPair(button, "tb" + name.substr(3));
        acts = true;
    }

    const uint32_t from = AbsoluteFrame(c.segments, entry);
    // The hotspot lasts at least one movie frame, even when its until frame maps to its own start
    // or before it.
    const uint32_t until = std::max(MovieFrameOf(times.starts, entry.nUntilFrame, end), from + 1);
    uint32_t shownUntil = until;
    // A picture that goes before the movie ends fades out after its time; on hover it simply
    // goes with the pointer.
    if (entry.nFadeOutLength > 0 && frame.m_bHotspotAnimateOnHover == 0 && until < end) {
        // At movie frame `until`, the sprite is sent to its first fade-out frame and played. It is
        // then carried on for the fade, so until 200 with a fade of 6 carries it to 206.
        CScriptBuilder fade;
        fade.Target(name).Goto(uint16_t(entry.nFadeOutFirst)).Play().Target("");
        fade.AddTo(c.segments.FrameShowing(until));
        shownUntil = until + entry.nFadeOutLength;
    }
    CarryObject(c.segments, *entry.pSprite, from, shownUntil);
    // A button with no actions is left out. An acting button ends at `until`, so it takes no
    // clicks during the fade-out.
    if (acts) {
        CarryObject(c.segments, button, from, until);
    }
    c.nLastEffectFrame = std::max(c.nLastEffectFrame, shownUntil);

    if (!entry.strLoadMovie.empty()) {
        const SMovieGeometry& g = c.geometry;
        CSwfFrame& at = entry.pSegment->GetFrame(entry.nLocalFrame);
        // Loads the hotspot movie into the sprite by its name, then sets its scale, alpha and
        // position from the frame's image settings and hotspot rectangle.
        at.AddAction(CSwfAction::GetUrlViaStack(entry.strLoadMovie, name, kLoadIntoTarget));
        at.AddAction(CSwfAction::SetProperty(name, kPropXScale, int32_t(frame.m_nImageWidthPct)));
        at.AddAction(CSwfAction::SetProperty(name, kPropYScale, int32_t(frame.m_nImageHeightPct)));
        at.AddAction(
            CSwfAction::SetProperty(name, kPropAlpha, int32_t(100 - frame.m_nImageTransparency)));
        at.AddAction(CSwfAction::SetProperty(name, kPropX, frame.m_rcHotspot.left / g.Divisor()));
        at.AddAction(CSwfAction::SetProperty(name, kPropY, frame.m_rcHotspot.top / g.Divisor()));
        if (entry.bLocksWhileLoading) {
            // The control sprite holds the playing segment until this movie has loaded.
            CScriptBuilder lock;
            lock.Set("/control:locked_movie", name).Set("/control:locked", "1");
            lock.AddTo(at);
        }
    }
}
