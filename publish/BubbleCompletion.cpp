/*
 * Places a talk bubble's sprite in the movie once every frame has its movie frame: its "in"
 * motions from its start frame, one unchanged placement carried from its resting frame, then the
 * last of its "out" motions ending with its span. A navigating bubble also gets next and previous
 * buttons whose actions set the control sprite's seek variables, carried over the same span. Frame
 * actions link each bubble's resting frame to its neighbours through prev_pos and next_pos.
 * SBubbleChain carries the resting frame of the navigating bubble completed before, so bubbles
 * must be completed in movie order for the links to point the right way.
 */
#include "publish/BubbleCompletion.h"

#include <algorithm>
#include <memory>

#include "project/model/FrameInfo.h"
#include "publish/InteractionCompletion.h"
#include "publish/MovieSegments.h"
#include "publish/OverlayCarry.h"
#include "publish/PendingInteractions.h"
#include "publish/PublishContext.h"
#include "swf/SwfAction.h"
#include "swf/SwfButton.h"
#include "swf/SwfSpriteObject.h"

namespace {

constexpr uint16_t kLayerNavigatingBubble = 60005;
constexpr uint16_t kLayerNavigationButton = 60006;
constexpr int kOnRelease = 6;
constexpr int kKeyOnly = 0;
constexpr uint8_t kKeyLeft = 1;
constexpr uint8_t kKeyRight = 2;

// Finds the timeline `pSegment` among the segments and returns its first absolute frame; a
// timeline not found gives 0.
uint32_t SegmentStart(CMovieSegments& segments, const CSwfMovie* pSegment) {
    for (uint32_t k = 0; k < segments.Count(); ++k) {
        if (&segments.Timeline(k) == pSegment) {
            return segments.StartOf(k);
        }
    }
    return 0;
}

// A seek to the 1-based movie frame `position` that plays on, on release and on the key.
void AddSeek(CSwfButton& button, int32_t position, uint8_t key) {
    // Each condition gets its own three actions, and NextCondition closes that set before the next
    // one starts; only the key condition carries the key code.
    for (const int condition : {kOnRelease, kKeyOnly}) {
        const uint8_t code = condition == kKeyOnly ? key : 0;
        button.AddAction(CSwfAction::SetVariable("/control:position", position), condition, code);
        button.AddAction(CSwfAction::SetVariable("/control:seek_flag", "1"), condition, code);
        button.AddAction(CSwfAction::SetVariable("/control:keep_playing", "1"), condition, code);
        button.NextCondition();
    }
}

void Move(CSwfSpriteObject& sprite, const SBubbleMotion& motion) {
    sprite.SetScale(motion.nScale, motion.nScale);
    sprite.SetTranslate(motion.nDx, motion.nDy);
    // The colour transform is switched on only when the alpha differs from 256.
    sprite.SetColorTransform(false, motion.nAlpha != 256, 256, 256, 256, motion.nAlpha, 0, 0, 0, 0);
}

// One placement per frame from `from`, each ending in the next frame.
void Animate(CMovieSegments& segments, CSwfSpriteObject& sprite, uint32_t from,
             const SBubbleMotion* motions, size_t count) {
    for (size_t k = 0; k < count; ++k) {
        CSwfFrame& frame = segments.FrameShowing(from + uint32_t(k));
        // A sprite placed in the frame before must be removed before it is placed again with the
        // new motion.
        if (k > 0) {
            frame.RemoveObject(sprite);
        }
        Move(sprite, motions[k]);
        frame.AddObject(sprite);
    }
    if (count > 0) {
        // Removing the sprite in the frame after the last motion makes the animation end there.
        segments.FrameShowing(from + uint32_t(count)).RemoveObject(sprite);
    }
    // Later placements of the same sprite, such as the carried one, start from a default motion
    // and not from the last one applied here.
    Move(sprite, {});
}

}  // namespace

void CompleteTalkBubble(SPublishContext& context, const SPendingInteraction& entry,
                        const SFrameTimes& times, SBubbleChain& chain) {
    const SBubbleEntry& bubble = *entry.pBubble;
    CMovieSegments& segments = context.segments;
    const uint32_t at = SegmentStart(segments, entry.pSegment) + entry.nLocalFrame;
    const std::vector<SBubbleMotion>& in = bubble.animation.in;
    const std::vector<SBubbleMotion>& out = bubble.animation.out;
    const uint32_t rest = at + uint32_t(in.size());
    // Keeping `end` at least rest + 1 keeps end - rest - 1 from wrapping below zero. With at = 10,
    // three "in" motions and MovieFrameOf giving 15: rest = 13, end = 15, and with any "out"
    // motions outCount = min(size, 1) = 1, so the last "out" motion plays at frame 14.
    const uint32_t end =
        std::max(MovieFrameOf(times.starts, bubble.nUntilFrame, context.nNextFrame), rest + 1);
    const bool navigating = bubble.pNext != nullptr;
    if (navigating) {
        bubble.pSprite->SetLayer(kLayerNavigatingBubble);
    }
    // The "out" effect ends with the bubble; a short span keeps only its last frames.
    const size_t outCount = std::min<size_t>(out.size(), end - rest - 1);
    const uint32_t outStart = end - uint32_t(outCount);
    Animate(segments, *bubble.pSprite, at, in.data(), in.size());
    CarryObject(segments, *bubble.pSprite, rest, outStart);
    Animate(segments, *bubble.pSprite, outStart, out.data() + (out.size() - outCount), outCount);
    context.nLastEffectFrame = std::max(context.nLastEffectFrame, end);
    if (!navigating) {
        return;
    }
    // Positions are 1-based movie frames: the next bubble's seek lands on the frame this one's
    // span ends at, the previous one on the earlier bubble's resting frame.
    int32_t previous = 0;
    // The previous bubble's resting frame comes from the chain when one was completed; otherwise
    // the project frame of the earlier bubble is mapped to its movie frame. A result of 0 leaves
    // the previous button without a seek.
    if (chain.bAny) {
        previous = int32_t(chain.nRest) + 1;
    } else if (bubble.nPreviousBubble > 0) {
        previous = int32_t(MovieFrameOf(times.starts, bubble.nPreviousBubble, at)) + 1;
    }
    // A bubble that goes with its frame sends "next" into the fade-out that ends the frame.
    uint32_t next = end + 1;
    if (entry.pFrame->m_bBubbleShowUntil == 0) {
        // The seek is kept between the frame after the resting frame and the frame the span ends
        // at, both 1-based.
        next = std::clamp(SeekPosition(times, bubble.nUntilFrame, context.nNextFrame, true),
                          rest + 2, end + 1);
    }
    AddSeek(*bubble.pNext, int32_t(next), kKeyRight);
    bubble.pNext->SetLayer(kLayerNavigationButton);
    CarryObject(segments, *bubble.pNext, rest, end);
    if (bubble.pPrevious && previous > 0) {
        AddSeek(*bubble.pPrevious, previous, kKeyLeft);
        bubble.pPrevious->SetLayer(kLayerNavigationButton);
        CarryObject(segments, *bubble.pPrevious, rest, end);
    }
    if (outCount > 0) {
        CSwfFrame& leaving = segments.FrameShowing(outStart);
        // The first frame of the "out" motions points "previous" back at this bubble's own resting
        // frame.
        leaving.AddAction(CSwfAction::SetVariable("/control:prev_pos", int32_t(rest) + 1));
        leaving.AddAction(CSwfAction::SetVariable("/control:prev_flag", "1"));
    }
    CSwfFrame& resting = segments.FrameShowing(rest);
    resting.AddAction(CSwfAction::SetVariable("/control:prev_pos", previous));
    resting.AddAction(CSwfAction::SetVariable("/control:prev_flag", "1"));
    // The earlier bubble's resting frame only now learns where "next" leads, so the chain must be
    // updated after this.
    if (chain.bAny) {
        CSwfFrame& earlier = segments.FrameShowing(chain.nRest);
        earlier.AddAction(CSwfAction::SetVariable("/control:next_pos", int32_t(rest) + 1));
        earlier.AddAction(CSwfAction::SetVariable("/control:next_flag", "1"));
    }
    chain.bAny = true;
    chain.nRest = rest;
}
