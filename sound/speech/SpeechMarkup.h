// The marked-up speech text of talk bubbles, turned into the SSML the speech engine reads.
// Known tags: silence (msec), rate (speed, absspeed), pitch (middle, absmiddle), volume (level),
// emph and spell. Unknown tags are dropped with their text kept; unclosed tags end with the text,
// stray closing tags are ignored and a '<' without its '>' is spoken as text.
#pragma once

#include <string>
#include <string_view>

// The longest silence a silence tag makes.
inline constexpr int kMaxSilenceMs = 60000;

// A complete <speak> document in UTF-8. A silence tag outside 0 to kMaxSilenceMs is bounded to
// it, with a line saying so appended to `pNotes`.
std::string SpeechMarkupToSsml(std::u16string_view markup, std::string* pNotes = nullptr);
