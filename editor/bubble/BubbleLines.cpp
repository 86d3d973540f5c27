/*
 * Turns a frame's stored bubble text into display lines. SplitBubbleText breaks typed text at
 * control characters. BubbleDisplayLines chooses between the editor's counted lines and that
 * split, caps both at kMaxBubbleLines and reports through pLeftOut how many characters were
 * dropped.
 */
#include "editor/bubble/BubbleLines.h"

#include <algorithm>

#include "project/model/TalkBubble.h"

namespace {

constexpr char16_t kLineFeed = u'\n';

// Every character below 32, such as a line feed or carriage return, ends a line; tabs are already
// spaces by the time this is asked.
bool IsControl(char16_t c) {
    return c < 32;
}

std::u16string WithoutTrailingSpace(std::u16string line) {
    // Only one trailing space goes: "ab  " becomes "ab ".
    if (!line.empty() && line.back() == u' ') {
        line.pop_back();
    }
    return line;
}

std::u16string WithTabsAsSpaces(std::u16string text) {
    std::replace(text.begin(), text.end(), u'\t', u' ');
    return text;
}

// Skips control characters from `pos` up to and including the first line feed.
std::size_t SkipLineEnd(std::u16string_view text, std::size_t pos) {
    // For "\r\n" both characters are skipped; for "\n\n" only the first, so the second starts an
    // empty line shown as a single space.
    while (pos < text.size() && IsControl(text[pos])) {
        if (text[pos++] == kLineFeed) {
            break;
        }
    }
    return pos;
}

}  // namespace

std::vector<std::u16string> SplitBubbleText(std::u16string_view typed, std::size_t* pLeftOut) {
    // The typed text ends at its terminator when it carries one.
    if (const std::size_t nul = typed.find(u'\0'); nul != std::u16string_view::npos) {
        typed = typed.substr(0, nul);
    }
    const std::u16string spaced = WithTabsAsSpaces(std::u16string(typed));
    const std::u16string_view text = spaced;
    std::vector<std::u16string> lines;
    std::size_t pos = 0;
    // The loop stops after kMaxBubbleLines lines, and whatever is left from pos is counted as left
    // out.
    while (pos < text.size() && lines.size() < kMaxBubbleLines) {
        if (IsControl(text[pos])) {
            lines.emplace_back(u" ");
            pos = SkipLineEnd(text, pos);
            continue;
        }
        std::size_t end = pos;
        // A run longer than kMaxSplitLineLength is broken into several lines with no control
        // character between them; SkipLineEnd then skips nothing.
        while (end < text.size() && !IsControl(text[end]) && end - pos < kMaxSplitLineLength) {
            ++end;
        }
        lines.emplace_back(text.substr(pos, end - pos));
        pos = SkipLineEnd(text, end);
    }
    if (pLeftOut) {
        *pLeftOut = text.size() - pos;
    }
    return lines;
}

std::vector<SBubbleLine> BubbleDisplayLines(const CFrameRecord& frame, std::size_t* pLeftOut) {
    std::vector<SBubbleLine> out;
    std::size_t nLeftOut = 0;
    // Text set without a layout waits for the editor; until then its typed lines are shown.
    const bool bCounted = frame.m_bCountedLines != 0 && frame.m_pFormat &&
                          !(!frame.m_pFormat->empty() && frame.m_pFormat->front() == kLinesUnlaid);
    if (bCounted) {
        std::vector<std::u16string> lines = DecodeBubbleLines(*frame.m_pFormat, true);
        // Only the characters of the lines past the cap are counted, not any line ends between
        // them.
        for (std::size_t i = kMaxBubbleLines; i < lines.size(); ++i) {
            nLeftOut += lines[i].size();
        }
        if (lines.size() > kMaxBubbleLines) {
            lines.resize(kMaxBubbleLines);
        }
        for (std::u16string& line : lines) {
            line = WithTabsAsSpaces(std::move(line));
            std::u16string drawn = WithoutTrailingSpace(line);
            // Counted lines are measured with their trailing space but drawn without it; split
            // lines use the trimmed text for both.
            out.push_back({std::move(drawn), std::move(line)});
        }
    } else {
        const std::u16string_view text = frame.m_pText ? std::u16string_view(*frame.m_pText) : u"";
        for (std::u16string& line : SplitBubbleText(text, &nLeftOut)) {
            std::u16string drawn = WithoutTrailingSpace(std::move(line));
            out.push_back({drawn, drawn});
        }
    }
    if (pLeftOut) {
        *pLeftOut = nLeftOut;
    }
    return out;
}
