/*
 * Lays the project's frames out on the movie's timelines. The play order and each frame's start
 * time, in 10 ms units, are planned first; the layout then reports each frame's start, end and
 * pauses while the movie grows frame by frame. Past movie frame 8000, or when a frame's sound
 * would overrun the current segment, the movie continues in a new segment timeline, and the frame
 * before each split sets control variables naming that segment and its starting movie frame.
 * Segment timelines end up as named sprites on consecutive main-timeline frames, each with a jump
 * sprite on frame 0. Shared state lives in the publish context, where nNextFrame is the movie
 * frame being filled and segments holds the timelines.
 */
#include "publish/TimelineStep.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "project/model/DemoProject.h"
#include "project/model/FrameInfo.h"
#include "publish/MovieLayers.h"
#include "publish/PublishContext.h"
#include "publish/PublishSettings.h"
#include "publish/ScriptBuilder.h"
#include "publish/SeekControl.h"
#include "swf/SwfAction.h"
#include "swf/SwfEditText.h"
#include "swf/SwfShapeObject.h"
#include "swf/SwfSpriteObject.h"

// Gives the frame's publish length in 10 ms units (DurationMs multiplies by 10). An explicit
// duration wins; otherwise it is a single-frame sound's length, then the natural duration, then
// the recorded one. Timed talk bubbles are scaled by the delay scale, and effects from fade-in
// through cross-fade add their length. For example, a timed bubble frame with natural 300, scale
// 1.5 and a 50 fade gives 450 + 50 = 500.
int32_t PublishDuration(const CFrameInfo& frame, float swfDelayScale) {
    int32_t d = frame.m_nDuration;
    if (d == 0) {
        if (frame.m_bSingleFrameSound != 0 && frame.m_nSoundDuration != 0) {
            d = frame.m_nSoundDuration;
        } else if (frame.m_nNaturalDuration != 0) {
            d = frame.m_nNaturalDuration;
        } else {
            d = frame.m_nRecordedDuration;
        }
    }
    if (frame.HasTalkBubble() && frame.m_bBubbleOnHover == 0 && frame.m_bBubbleShowUntil == 0) {
        d = int32_t(double(d) * swfDelayScale);
    }
    if (frame.m_nFrameEffect >= kEffectFadeIn && frame.m_nFrameEffect <= kEffectCrossFade) {
        d += frame.m_nFrameEffectDuration;
    }
    return std::max(0, d);
}

// Lists the 0-based project indices of the frames in the order they play. Deleted frames are
// skipped, and a linear-play goto jumps to its 1-based target. Each frame's jump is taken only
// once, so frames 0,1,2 with frame 1 going to frame 1 give 0,1,0,1,2. A target of 0 or below ends
// the list, and so does a target past the last frame.
std::vector<uint32_t> PlayOrder(const CDemoProject& project) {
    std::vector<const CFrameInfo*> frames;
    for (const CFrameInfo* f = project.FirstFrame(); f != nullptr; f = f->m_pNext) {
        frames.push_back(f);
    }
    std::vector<uint32_t> order;
    std::set<uint32_t> jumped;
    uint32_t i = 0;
    while (i < frames.size()) {
        const CFrameInfo& f = *frames[i];
        if (f.m_bDeleted != 0) {
            ++i;
            continue;
        }
        order.push_back(i);
        if (f.m_bFrameGoto != 0 && f.m_bLinearPlay != 0 && jumped.insert(i).second) {
            if (f.m_nFrameGotoFrame <= 0) {
                break;
            }
            i = uint32_t(f.m_nFrameGotoFrame - 1);
            continue;
        }
        ++i;
    }
    return order;
}

CTimelineStep::CTimelineStep(SPublishContext& context) : m_context(context) {}

// Sets the stage size and a frame rate clamped to 1–120. It then fills frame 0: the optional
// video-export marker, the control variables the scripts read, high quality, the panel offset, the
// background and an off-stage credit text.
void CTimelineStep::StartMainTimeline() {
    const SMovieGeometry& g = m_context.geometry;
    const int32_t rate = std::clamp(m_context.settings.m_nFrameRate, 1, 120);
    CSwfMovie& main = m_context.segments.Main();
    main.SetStageSize(g.StageWidth(), g.StageHeight());
    main.SetFrameRate(uint8_t(rate));

    CSwfFrame& first = main.GetFrame(0);
    if (m_context.settings.m_bVideoExport) {
        // A dot at the top-right pixel, white and black in turn, by which the recorder tells
        // the movie's frames apart.
        auto marker = main.NewTimeline();
        CSwfRectangle* pPrevious = nullptr;
        // Each of the 100 marker frames adds a fresh dot and removes the previous one, so one dot
        // is on stage per frame; the context keeps every dot.
        for (uint32_t i = 0; i < 100; ++i) {
            auto dot = std::make_unique<CSwfRectangle>(g.U(g.nWidth - 1), 0, g.U(g.nWidth) - 1,
                                                       g.U(1) - 1);
            const uint8_t level = i % 2 == 0 ? 255 : 0;
            dot->SetFillColor(CSwfColor(level, level, level, 255));
            dot->SetLineWidth(0);
            CSwfFrame& frame = marker->GetFrame(i);
            frame.AddObject(*dot);
            if (pPrevious != nullptr) {
                frame.RemoveObject(*pPrevious);
            }
            pPrevious = &m_context.Keep(std::move(dot));
        }
        auto sprite = std::make_unique<CSwfSpriteObject>(std::move(marker), CSwfString("avimovie"));
        sprite->SetLayer(kLayerSyncMarker);
        first.AddObject(m_context.Keep(std::move(sprite)));
    }
    CScriptBuilder init;
    init.Set("/control:export_completed", "false").Set("/control:add_speech", "0");
    init.Set("/control:down_click", "0").Set("/control:up_click", "0");
    init.Set("/control:keyboard_click", "0");
    // The seek script stops the sprite named here: it must name the main timeline from the start.
    init.Set("/control:playing_movie", "../").Set("/control:start_frame", "0");
    init.AddTo(first);
    first.AddAction(CSwfAction::SetProperty("", kPropHighQuality, "2"));
    if (g.nPanelWidth > 0) {
        // The chapter index panel takes the left of the widened stage; the picture moves right.
        first.AddAction(
            CSwfAction::SetProperty("", kPropX, FormatSwfInteger(g.nPanelWidth * g.nTwips / 20)));
    }
    AddFrameZero(main);
    // The credit spans -200 to -50 in both axes, outside the stage's visible area.
    auto credit =
        std::make_unique<CSwfEditText>(g.U(-200), g.U(-200), g.U(-50), g.U(-50),
                                       u"This screencast was created with Quillo screen recorder");
    credit->SetEditable(false);
    credit->SetLayer(kLayerPicture);
    first.AddObject(m_context.Keep(std::move(credit)));
}

// Gives a timeline the stage size and the main frame rate, and puts a picture-sized rectangle in
// the user's background colour on its frame 0. Only the main timeline gets the white background
// colour. A segment timeline gets the high-quality setting instead, which the main timeline
// already received in StartMainTimeline.
void CTimelineStep::AddFrameZero(CSwfMovie& timeline) {
    const SMovieGeometry& g = m_context.geometry;
    CSwfMovie& main = m_context.segments.Main();
    timeline.SetStageSize(g.StageWidth(), g.StageHeight());
    timeline.SetFrameRate(main.FrameRate());
    CSwfFrame& frame = timeline.GetFrame(0);
    if (&timeline == &main) {
        frame.SetBackgroundColor(0xFFFFFF);
    } else {
        frame.AddAction(CSwfAction::SetProperty("", kPropHighQuality, "2"));
    }
    const uint32_t colour = m_context.settings.m_crBackground;
    auto background = std::make_unique<CSwfRectangle>(0, 0, g.U(m_context.nPictureWidth) - 1,
                                                      g.U(m_context.nPictureHeight) - 1);
    background->SetFillColor(SwfColorFromRef(colour));
    background->SetLineColor(SwfColorFromRef(colour));
    background->SetLayer(kLayerPicture);
    frame.AddObject(m_context.Keep(std::move(background)));
}

// Fixes the play order, trims it for an excerpt and lists every project frame, deleted ones too,
// so indices from PlayOrder can be looked up. Start times add each duration divided by the speed
// into a double and truncate only the stored value, so rounding does not build up. For example,
// durations 101 and 101 at speed 2 give starts 0 and 50, then a running sum of 101.
void CTimelineStep::Plan() {
    CDemoProject& project = m_context.project;
    const CPublishSettings& settings = m_context.settings;
    m_order = PlayOrder(project);
    if (settings.m_nFirstFrame > 0) {
        // An excerpt plays from the first frame at or after its start in play order.
        const auto first = std::find_if(m_order.begin(), m_order.end(),
                                        [&](uint32_t i) { return i >= settings.m_nFirstFrame; });
        m_order.erase(m_order.begin(), first);
    }
    for (CFrameInfo* f = project.FirstFrame(); f != nullptr; f = f->m_pNext) {
        m_frames.push_back(f);
    }
    m_fSpeed = settings.m_fPlaybackSpeed > 0 ? settings.m_fPlaybackSpeed : 1.0f;
    m_startTimes.assign(m_order.size(), 0);
    double sum = 0;
    for (size_t j = 0; j < m_order.size(); ++j) {
        m_startTimes[j] = int32_t(sum);
        sum += PublishDuration(*m_frames[m_order[j]], settings.m_fSwfDelayScale) / double(m_fSpeed);
    }
    // Frames never passed to NoteStart keep start 1; FrameStarts returns only the first FrameCount
    // entries.
    m_frameStarts.assign(project.FrameCount() + 8, 1);
    m_fadeStarts.assign(project.FrameCount(), 0);
}

// Opens a new segment at nNextFrame when an automatic split is due or one was requested, and
// reports whether it did. An automatic split is due once (at - 8000) / kSegmentFrames exceeds
// m_nSplits.
bool CTimelineStep::SplitIfDue() {
    const uint32_t at = m_context.nNextFrame;
    const bool due = at >= 8000 && (at - 8000) / kSegmentFrames > m_nSplits;
    if (!due && !m_bSplitRequested) {
        return false;
    }
    CMovieSegments& segments = m_context.segments;
    const uint32_t k = segments.Count();  // the new segment's number
    // First split: main frame at - 1 points the control variables at segment 1, and the main
    // timeline stops at frame at.
    if (k == 1) {
        CScriptBuilder enter;
        enter.Set("/control:playing_movie", "../" + SegmentName("movie", 1));
        enter.Set("/control:start_frame", FormatSwfInteger(int32_t(at)));
        enter.AddTo(segments.Main().GetFrame(at - 1));
        segments.Main().GetFrame(at).AddAction(CSwfAction::Stop());
    } else {
        // Later splits: the ending segment's last frame names segment k, sends the main timeline
        // to frame firstSplit + k - 1, where AddSegmentSprites puts segment k, and stops itself.
        const uint32_t firstSplit = segments.StartOf(1);
        CScriptBuilder leave;
        leave.Set("/control:playing_movie", "../" + SegmentName("movie", k));
        leave.Set("/control:start_frame", FormatSwfInteger(int32_t(at)));
        leave.Target("../").Goto(uint16_t(firstSplit + k - 1)).Target("").Stop();
        leave.AddTo(segments.Frame(at - 1));
    }
    AddFrameZero(segments.Open(at));
    const uint32_t credit = m_bSplitRequested ? m_nSplitCredit : 0;
    // A requested split's credit counts as frames already used, which delays the next automatic
    // split. With no credit, a split at frame 8000 leaves m_nSplits at 0, so the next one is due
    // once at - 8000 reaches kSegmentFrames.
    m_nSplits = at + credit >= 8000 ? (at - 8000 + credit) / kSegmentFrames : 0;
    m_bSplitRequested = false;
    m_nSplitCredit = 0;
    return true;
}

void CTimelineStep::RequestSplit(uint32_t credit) {
    m_bSplitRequested = true;
    m_nSplitCredit = credit;
}

// Requests a split when a sound starting at nNextFrame would run past the segment's limit, which
// is kFirstSegmentFrames while only the main timeline exists. A segment not yet past its start is
// never split, and the credit is capped at kFirstSegmentFrames.
void CTimelineStep::FitSound(uint32_t soundFrames) {
    const CMovieSegments& segments = m_context.segments;
    const uint32_t at = m_context.nNextFrame;
    const uint32_t start = segments.CurrentStart();
    const uint32_t limit = segments.Count() == 1 ? kFirstSegmentFrames : kSegmentFrames;
    if (soundFrames > 0 && at > start && at - start + soundFrames > limit) {
        RequestSplit(std::min(soundFrames, kFirstSegmentFrames));
    }
}

// Records where project frame index starts, never below movie frame 1. Deleted frames between the
// first unreported index and this one share that start. m_nFirstUnstarted only grows, so when a
// goto replays a frame, its deleted neighbours keep their first start while its own entry takes
// the later one.
void CTimelineStep::NoteStart(uint32_t index) {
    const uint32_t at = std::max<uint32_t>(1, m_context.nNextFrame);
    for (uint32_t d = m_nFirstUnstarted; d < index; ++d) {
        if (m_frames[d]->m_bDeleted != 0) {
            m_frameStarts[d] = at;
        }
    }
    m_nFirstUnstarted = std::max(m_nFirstUnstarted, index + 1);
    m_frameStarts[index] = at;
}

std::vector<uint32_t> CTimelineStep::FrameStarts() const {
    return std::vector<uint32_t>(m_frameStarts.begin(),
                                 m_frameStarts.begin() + m_context.project.FrameCount());
}

void CTimelineStep::NoteFadeStart(uint32_t index, uint32_t movieFrame) {
    // Indices past the project's frame count are ignored.
    if (index < m_fadeStarts.size()) {
        m_fadeStarts[index] = movieFrame;
    }
}

std::vector<uint32_t> CTimelineStep::FadeStarts() const {
    return m_fadeStarts;
}

// Movie frame where play-order entry j ends: the timing origin plus (start + duration), converted
// from 10 ms units to movie frames and floored. A cross-fade ends its effect length earlier. For
// example, with 100 ms frames, start 150 and duration 200 give origin + 35, and a 50 cross-fade
// makes it origin + 30.
double CTimelineStep::RawEnd(size_t j) const {
    const CFrameInfo& frame = *m_frames[m_order[j]];
    const double frameMs = m_context.fMovieFrameMs;
    const double d = PublishDuration(frame, m_context.settings.m_fSwfDelayScale) / double(m_fSpeed);
    double end = m_nTimingOrigin + std::floor((d + m_startTimes[j]) * 10.0 / frameMs);
    if (frame.m_nFrameEffect == kEffectCrossFade) {
        end = std::floor(end - frame.m_nFrameEffectDuration * 10.0 / frameMs);
    }
    return end;
}

// Never returns nNextFrame or earlier, so every entry gets at least one movie frame even when its
// time has already passed.
uint32_t CTimelineStep::EndFrame(size_t j) const {
    const double end = RawEnd(j);
    const uint32_t at = m_context.nNextFrame;
    return end > double(at) ? uint32_t(end) : at + 1;
}

// StartMs and DurationMs give the same timing in milliseconds, with the origin counted in movie
// frames.
double CTimelineStep::StartMs(size_t j) const {
    return m_nTimingOrigin * m_context.fMovieFrameMs + m_startTimes[j] * 10.0;
}

double CTimelineStep::DurationMs(size_t j) const {
    const CFrameInfo& frame = *m_frames[m_order[j]];
    return PublishDuration(frame, m_context.settings.m_fSwfDelayScale) * 10.0 / double(m_fSpeed);
}

// True when nNextFrame has already used up the entry's time, which is the case where EndFrame
// stretches it to nNextFrame + 1.
bool CTimelineStep::EndsWithinFrame(size_t j) const {
    return RawEnd(j) <= double(m_context.nNextFrame);
}

// Frames with no explicit duration get a frame of their own after nNextFrame that sets playing to
// 0 and stops; nNextFrame then moves past it. Video export adds no pause.
void CTimelineStep::AddPause(const CFrameInfo& frame) {
    if (frame.m_nDuration != 0 || m_context.settings.m_bVideoExport) {
        return;
    }
    ++m_context.nNextFrame;
    CScriptBuilder pause;
    pause.Set("/control:playing", "0").Stop();
    pause.AddTo(m_context.Frame(m_context.nNextFrame));
    ++m_context.nNextFrame;
}

// Resumes from the last numbered frame, so each movie frame below end gets its flashframe number
// once across calls.
void CTimelineStep::NumberVideoFrames(uint32_t end) {
    if (!m_context.settings.m_bVideoExport) {
        return;
    }
    for (; m_nNextVideoFrame < end; ++m_nNextVideoFrame) {
        m_context.Frame(m_nNextVideoFrame)
            .AddAction(CSwfAction::SetVariable("/control:flashframe",
                                               FormatSwfInteger(int32_t(m_nNextVideoFrame))));
    }
}

// The last filled frame, nNextFrame - 1, stops the movie unless it loops, and in video export it
// also sets export_completed. A segmented movie also gets the rewind script, which seeks to
// position 1 and keeps playing. It goes in the frame after the end when the movie stops, and in
// the last frame when it loops.
void CTimelineStep::EndOfMovie() {
    const CPublishSettings& settings = m_context.settings;
    const uint32_t last = m_context.nNextFrame - 1;
    const bool segmented = m_context.segments.Count() > 1;
    CScriptBuilder rewind;
    rewind.Set("/control:position", "1").Set("/control:seek_flag", "1");
    rewind.Set("/control:keep_playing", "1").Stop();
    if (!settings.m_bLoopMovie || settings.m_bVideoExport) {
        CScriptBuilder end;
        end.Set("/control:playing", "0").Stop();
        if (settings.m_bVideoExport) {
            end.Set("/control:export_completed", "true");
        }
        end.AddTo(m_context.Frame(last));
        if (segmented) {
            rewind.AddTo(m_context.Frame(last + 1));
        }
    } else if (segmented) {
        rewind.AddTo(m_context.Frame(last));
    }
}

// Hands each segment's timeline from 1 on to a sprite named after it and shows it on main frame
// firstSplit + k - 1, replacing the previous segment's sprite. That frame resets the main timeline
// to the panel offset at unit scale and scales the control sprite by the zoom. Frame 0 also gets
// one controlgoto sprite per segment.
void CTimelineStep::AddSegmentSprites() {
    CMovieSegments& segments = m_context.segments;
    if (segments.Count() < 2) {
        return;
    }
    const SMovieGeometry& g = m_context.geometry;
    CSwfMovie& main = segments.Main();
    const uint32_t firstSplit = segments.StartOf(1);
    const std::string zoom = FormatSwfFixed(g.fZoom);
    CSwfSpriteObject* pPrevious = nullptr;
    for (uint32_t k = 1; k < segments.Count(); ++k) {
        auto sprite = std::make_unique<CSwfSpriteObject>(segments.Take(k),
                                                         CSwfString(SegmentName("movie", k)));
        sprite->SetLayer(kLayerPicture);
        CSwfSpriteObject& kept = m_context.Keep(std::move(sprite));
        CSwfFrame& at = main.GetFrame(firstSplit + k - 1);
        if (pPrevious != nullptr) {
            at.RemoveObject(*pPrevious);
        }
        at.AddObject(kept);
        at.AddAction(
            CSwfAction::SetProperty("", kPropX, FormatSwfInteger(g.nPanelWidth * g.nTwips / 20)));
        at.AddAction(CSwfAction::SetProperty("", kPropY, "0"));
        at.AddAction(CSwfAction::SetProperty("", kPropXScale, "100"));
        at.AddAction(CSwfAction::SetProperty("", kPropYScale, "100"));
        at.AddAction(CSwfAction::SetProperty("control", kPropXScale, zoom));
        at.AddAction(CSwfAction::SetProperty("control", kPropYScale, zoom));
        pPrevious = &kept;

        auto gotoTimeline = main.NewTimeline();
        BuildSegmentGoto(*gotoTimeline, k);
        auto jumper = std::make_unique<CSwfSpriteObject>(std::move(gotoTimeline),
                                                         CSwfString(SegmentName("controlgoto", k)));
        jumper->SetLayer(kLayerControl);
        main.GetFrame(0).AddObject(m_context.Keep(std::move(jumper)));
    }
}
