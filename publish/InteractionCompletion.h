// Completing the hotspots once every project frame has its movie frame: the button's click and
// hover scripts, and the sprite and button placed for as long as the hotspot is shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "publish/PendingInteractions.h"

struct SPublishContext;

// The movie frame at which project frame `number` (1-based) starts; frames past the project
// start where the movie ends.
uint32_t MovieFrameOf(const std::vector<uint32_t>& frameStarts, int32_t number, uint32_t end);

// Where each project frame (0-based) starts in the movie, and where the fade-out that leads into
// it starts (0: none).
struct SFrameTimes {
    const std::vector<uint32_t>& starts;
    const std::vector<uint32_t>& fadeStarts;
};

// The 1-based movie position a seek to project frame `number` asks for: the frame's start, or,
// for a target the user did not choose (`useFadeStart`), the start of the fade-out that leads
// into it, so that the fade is seen.
uint32_t SeekPosition(const SFrameTimes& times, int32_t number, uint32_t end, bool useFadeStart);

// Where a click on the entry's hotspot seeks to (1-based; 0 = "Stop"). With an MP3 soundtrack
// a click that goes on to the next frame, on a frame that plays a sound, goes one frame further.
uint32_t HotspotSeekPosition(SPublishContext& context, const SPendingInteraction& entry,
                             const SFrameTimes& times);

// A stored address or target (8-bit Windows text) as the UTF-8 of a SWF string. Control
// characters, which the player would cut the string at or which no address holds, are
// percent-escaped in an address and left out of a target.
std::string SwfUrlText(const std::string& url);
std::string SwfTargetText(const std::string& target);
// Whether a GetURL of the address and target fits the movie's script record; when it does not,
// a line in `errors` says that the address of `owner` ("frame 3", "the hotspot on frame 3") is
// left out.
bool UrlFitsMovie(const std::string& url, const std::string& target, const std::string& owner,
                  std::string& errors);
// The scheme of an address that would run a script where it is opened: "javascript",
// "vbscript" or "data" (a page of its own making), read as browsers read addresses, so that case,
// leading blanks and control characters, and tabs and line breaks inside do not hide it. Empty
// for every other address: "http:", "https:", "mailto:", relative ones.
std::string ScriptScheme(std::string_view url);
// The script scheme of a stored address, read from the text as stored (where a tab or line
// break inside the scheme is still what a browser skips) and from the text the movie would hold
// (escaped for the movie's string).
std::string StoredScriptScheme(const std::string& stored, const std::string& movieText);
// The publish error line for such an address, which the movie leaves out: `what` names the
// link ("The hotspot", "The URL") and `number` its frame.
std::string ScriptAddressError(const std::string& what, int32_t number, const std::string& scheme);

// Gives the hotspot's button its actions and places the sprite and the button from the
// entry's frame until the movie frame where its until frame starts; an "Image" hotspot's sprite
// stays on for its fade-out after that.
void CompleteHotspot(SPublishContext& context, const SPendingInteraction& entry,
                     const SFrameTimes& times);
