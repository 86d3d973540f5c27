/*
 * Collects overlays while the frames are walked. Chapters are noted with their movie frame. Bubble
 * sprites are built at once and kept in a list, and hotspots are built by CHotspotSprite. Each
 * frame link takes a movie frame of its own. Every overlay records an SPendingInteraction with the
 * segment and local frame where it was placed. CompleteInteractions must run once every project
 * frame's start is known; it completes each entry by its kind.
 */
#include "publish/OverlayStep.h"

#include <cstdio>
#include <string>

#include "editor/bubble/BubbleGui.h"
#include "editor/bubble/BubbleLayout.h"
#include "editor/bubble/BubbleLines.h"
#include "project/model/DemoProject.h"
#include "project/model/FrameInfo.h"
#include "publish/BubbleSprite.h"
#include "publish/ChapterIndex.h"
#include "publish/InteractionCompletion.h"
#include "publish/PublishContext.h"
#include "publish/PublishSettings.h"
#include "swf/SwfEventSound.h"
#include "swf/SwfMovie.h"
#include "swf/SwfSpriteObject.h"

namespace {
// This layer is above kLayerPicture (1) and below kLayerTransition (65501).
constexpr uint16_t kLayerBubble = 60004;
}  // namespace

COverlayStep::COverlayStep(SPublishContext& context)
    : m_context(context), m_hotspots(context), m_speech(context) {}

void COverlayStep::NoteChapter(const CFrameInfo& frame, uint32_t index) {
    // Chapters after the first kMaxChapters (1024) are dropped without an error line.
    if (frame.HasChapter() && m_chapters.size() < kMaxChapters) {
        m_chapters.emplace_back(index, m_context.nNextFrame);
    }
}

void COverlayStep::AddTalkBubble(const CFrameInfo& frame, uint32_t index) {
    // Bubbles are laid out with the preview's font engine.
    if (!frame.HasTalkBubble() || !EnsureBubbleGui()) {
        return;
    }
    SPublishContext& c = m_context;
    const CBubbleLayout layout = LayoutBubble(c.project, frame, MovieBubbleView(c));
    ReportCutText(layout, index + 1);
    // The bubble starts at the current movie frame; nNextFrame is not advanced, so the bubble
    // shares that frame with the picture.
    const uint32_t at = c.nNextFrame;
    SBubbleLook look;
    look.nFade = c.settings.m_bFadeInText ? kBubbleFadeSteps : 1;
    look.bHidden = frame.m_bBubbleOnHover != 0;
    if (m_speech.SpeaksOnHover(frame)) {
        if (auto speech = m_speech.Render(frame, int32_t(index + 1))) {
            look.pSpeech = &c.Keep(std::move(speech));
        }
    }
    char name[32];
    // The sprite is named after its movie frame: a bubble at frame 42 is "tb42".
    std::snprintf(name, sizeof name, "tb%u", at);
    auto sprite = std::make_unique<CSwfSpriteObject>(BuildBubbleTimeline(c, frame, layout, look),
                                                     CSwfString(name));
    sprite->SetLayer(kLayerBubble);

    // m_bubbles is a std::list, so the address of each entry, stored in the pending entry, stays
    // valid as more bubbles are added.
    SBubbleEntry& bubble = m_bubbles.emplace_back();
    bubble.pSprite = &c.Keep(std::move(sprite));
    // The until frame gets the same +1 as `index`. Without a chosen until frame, the bubble goes
    // at the next project frame: index 4 (frame 5) gives 6.
    bubble.nUntilFrame =
        frame.m_bBubbleShowUntil != 0 ? frame.m_nBubbleUntilFrame + 1 : int32_t(index + 2);
    // Only a bubble shown from the start is animated; a hover bubble is not.
    if (frame.m_bBubbleAnimation != 0 && frame.m_pBubbleAnimation && !look.bHidden) {
        const SRect& rc = layout.rcBubble;
        bubble.animation =
            PlanBubbleAnimation(*frame.m_pBubbleAnimation, c.segments.Main().FrameRate(), rc,
                                c.geometry.nWidth, c.geometry.nHeight, c.geometry.nTwips);
    }
    if (layout.navigation.bShown) {
        bubble.pNext = &MakeNavigationButton(c, frame, layout, true);
        if (layout.navigation.bPrevious) {
            bubble.pPrevious = &MakeNavigationButton(c, frame, layout, false);
            bubble.nPreviousBubble = layout.navigation.nPreviousTarget;
        }
    }
    CMovieSegments& segments = c.segments;
    // The local frame is relative to the open segment: at 1042 in a segment starting at 1000, it
    // is 42.
    SPendingInteraction entry{SPendingInteraction::kTalkBubble, &frame, int32_t(index + 1),
                              &segments.Current(), at - segments.CurrentStart()};
    entry.pBubble = &bubble;
    m_pending.push_back(entry);
}

void COverlayStep::ReportCutText(const CBubbleLayout& layout, uint32_t number) {
    const std::string which = "The talk bubble of frame " + std::to_string(number);
    if (layout.nLeftOutCharacters > 0) {
        m_context.strErrors += which + " is longer than a bubble holds: its last " +
                               std::to_string(layout.nLeftOutCharacters) + " characters, after " +
                               std::to_string(kMaxBubbleLines) + " lines, are left out.\n";
    }
    if (layout.nCutLines > 0) {
        const std::size_t shown = layout.lines.size();
        // For example, 12 lines with 9 shown reports "has 12 lines and the picture has room for 9:
        // its last 3 lines".
        m_context.strErrors += which + " has " + std::to_string(shown + layout.nCutLines) +
                               " lines and the picture has room for " + std::to_string(shown) +
                               ": its last " + std::to_string(layout.nCutLines) +
                               " lines are not shown.\n";
    }
}

void COverlayStep::AddHotspot(const CFrameInfo& frame, uint32_t index) {
    if (!frame.HasHotspot()) {
        return;
    }
    m_pending.push_back(m_hotspots.Build(frame, int32_t(index + 1), m_context.strErrors));
}

void COverlayStep::AddFrameLink(const CFrameInfo& frame, uint32_t index) {
    // Go-to counts only without linear play, the same test CompleteFrameLink uses.
    const bool link =
        frame.m_bFrameUrl != 0 || (frame.m_bFrameGoto != 0 && frame.m_bLinearPlay == 0);
    if (!link || m_context.settings.m_bVideoExport) {
        return;
    }
    CMovieSegments& segments = m_context.segments;
    const uint32_t at = m_context.nNextFrame;
    m_pending.push_back({SPendingInteraction::kFrameLink, &frame, int32_t(index + 1),
                         &segments.Current(), at - segments.CurrentStart()});
    // The link's frame is fetched and nNextFrame advanced, so the link has a movie frame of its
    // own and later content starts after it.
    m_context.Frame(at);
    ++m_context.nNextFrame;
}

void COverlayStep::CompleteInteractions(const std::vector<uint32_t>& frameStarts,
                                        const std::vector<uint32_t>& fadeStarts) {
    const SFrameTimes times{frameStarts, fadeStarts};
    SBubbleChain chain;
    // Entries are completed in the order they were recorded, and one SBubbleChain is shared by
    // every talk bubble.
    for (const SPendingInteraction& entry : m_pending) {
        if (entry.nKind == SPendingInteraction::kFrameLink) {
            CompleteFrameLink(entry, frameStarts, m_context.strErrors);
        } else if (entry.nKind == SPendingInteraction::kTalkBubble) {
            CompleteTalkBubble(m_context, entry, times, chain);
        } else if (entry.nKind == SPendingInteraction::kHotspot) {
            CompleteHotspot(m_context, entry, times);
        }
    }
}

void COverlayStep::AddChapterIndex(CSwfMovie& control) {
    const CPublishSettings& settings = m_context.settings;
    if (!ChapterIndexWanted(settings) || m_chapters.empty() || !EnsureBubbleGui()) {
        return;
    }
    std::vector<SChapterEntry> chapters;
    // Chapters whose project frame FrameAt no longer finds are left out of the index.
    for (const auto& [index, movieFrame] : m_chapters) {
        if (const CFrameInfo* pFrame = m_context.project.FrameAt(index)) {
            chapters.push_back({pFrame, movieFrame});
        }
    }
    AddChapterIndexSprite(m_context, control, chapters);
}
