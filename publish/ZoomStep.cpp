/*
 * Tracks the part of the picture the movie shows, frame by frame. Start resets the view to the
 * whole picture, FollowPan moves a panned recording's area, TargetOf picks each frame's view, and
 * AddSteps spreads the zoom steps over movie frames and writes each one through SetView as
 * SetProperty scripts. m_view holds the view after the last steps and m_nPrevFirst the previous
 * frame's start, so AddSteps expects one call per frame in play order. A "Zoom to Region" view
 * lives on in m_kept until a "Zoom Out" frame clears m_bZoomKept.
 */
#include "publish/ZoomStep.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "project/model/FrameInfo.h"
#include "publish/MovieLayers.h"
#include "publish/PublishContext.h"
#include "publish/PublishSettings.h"
#include "swf/SwfAction.h"

CZoomStep::CZoomStep(SPublishContext& context) : m_context(context) {}

SZoomView CZoomStep::Whole() const {
    return WholePicture(m_context.geometry.nWidth, m_context.geometry.nHeight);
}

bool CZoomStep::Zoomed() const {
    return !(m_view == Whole());
}

void CZoomStep::Start() {
    m_view = Whole();
    m_first = m_view;
}

void CZoomStep::FollowPan(const CFrameInfo& frame) {
    // The old position is saved before it moves, so steps placed before a frame's start can still
    // show the earlier area; without panning, prev simply equals the current position.
    SAreaPosition& area = m_context.area;
    area.nPrevX = area.nX;
    area.nPrevY = area.nY;
    if (m_context.bPanned) {
        const SMovieGeometry& g = m_context.geometry;
        // Keeps the area inside the larger picture; for example a 1600-pixel-wide picture and an
        // 800-wide movie turn a pan X of 1000 into 800.
        area.nX = std::clamp<int32_t>(frame.m_nPanX, 0, m_context.nPictureWidth - g.nWidth);
        area.nY = std::clamp<int32_t>(frame.m_nPanY, 0, m_context.nPictureHeight - g.nHeight);
    }
}

bool CZoomStep::ShowsZoomed(const SZoomView& target) const {
    return Zoomed() || !(target == Whole());
}

void CZoomStep::StartSegment() {
    const SAreaPosition& area = m_context.area;
    // Only a zoomed or panned view needs scripts at a segment's start; otherwise the segment
    // already shows the whole picture at (0, 0).
    if (Zoomed() || area.nX != 0 || area.nY != 0) {
        SetView(m_context.nNextFrame, m_view, area.nX, area.nY);
    }
}

SZoomView CZoomStep::TargetOf(const CFrameInfo& frame) {
    const int32_t W = m_context.geometry.nWidth;
    const int32_t H = m_context.geometry.nHeight;
    if (frame.m_nFrameEffect == kEffectZoomOut) {
        m_bZoomKept = false;
        return Whole();
    }
    SRect region = frame.m_rcZoom;
    // The region follows the cursor only when the frame asks for it and both cursor coordinates
    // were recorded.
    if (frame.m_bZoomFollowMouse != 0 && frame.m_nCursorX != kCursorUnknown &&
        frame.m_nCursorY != kCursorUnknown) {
        region = FollowRegion(region, frame.m_nCursorX, frame.m_nCursorY, W, H);
    }
    if (frame.m_nFrameEffect == kEffectZoomToRegion) {
        m_kept = ZoomRegionView(region, W, H);
        m_bZoomKept = true;
        return m_kept;
    }
    // A plain zoom shows its region for this frame only; m_kept and m_bZoomKept are left as they
    // were.
    if (frame.m_bZoom != 0) {
        return ZoomRegionView(region, W, H);
    }
    return m_bZoomKept ? m_kept : Whole();
}

void CZoomStep::AddSteps(const CFrameInfo& frame, const SZoomView& target, uint32_t first,
                         uint32_t end) {
    const CPublishSettings& settings = m_context.settings;
    const SAreaPosition& area = m_context.area;
    const double frameMs = m_context.fMovieFrameMs;
    // One zoom step every 1/10 s.
    const double framesPerStep = 100.0 / frameMs;
    auto offset = [&](uint32_t k) { return uint32_t(std::floor(k * framesPerStep)); };
    const uint32_t segmentStart = m_context.segments.CurrentStart();
    // Steps go before the frame only with the option set and at least one movie frame between the
    // later of the previous frame's start and the segment's start, and this frame's start.
    const bool before = settings.m_bZoomBeforeFrame && first > std::max(m_nPrevFirst, segmentStart);
    const uint32_t low = before ? std::max(m_nPrevFirst + 1, segmentStart) : first;
    const uint32_t room = before ? first - low : (end > first ? end - first - 1 : 0);
    // The room in movie frames caps the step count at one step per 1/10 s plus one; for example 10
    // frames at 50 ms allow 6 steps.
    const uint32_t maxSteps = uint32_t(room * frameMs / 100.0) + 1;
    const std::vector<SZoomView> steps =
        ZoomSteps(m_view, target, settings.m_nZoomPanRate, maxSteps, frame.m_bZoomCut != 0);
    const uint32_t n = uint32_t(steps.size());
    std::map<uint32_t, SZoomView> at;
    for (uint32_t k = 1; k <= n; ++k) {
        // Before the frame, steps are counted back from `first`, so the last lands on it and none
        // falls before `low`; for example 3 steps at 2 frames each with first 100 land at 96, 98
        // and 100. Otherwise step k goes at first + offset(k-1), but no later than end - 1.
        const uint32_t movieFrame = before
                                        ? first - std::min(first - low, offset(n) - offset(k))
                                        : std::min(first + offset(k - 1), std::max(first, end - 1));
        // The map keeps one view per movie frame (a later step that lands on the same frame
        // replaces an earlier one) and replays them in frame order.
        at[movieFrame] = steps[k - 1];
    }
    // A seek to the frame's start finds the view it shows; a pan moves at once.
    if (steps.empty() && (area.Moved() || !(target == Whole()))) {
        at[first] = target;
    }
    for (const auto& [movieFrame, view] : at) {
        // Before the frame starts the previous frame's area is shown.
        const bool earlier = movieFrame < first;
        SetView(movieFrame, view, earlier ? area.nPrevX : area.nX, earlier ? area.nPrevY : area.nY);
    }
    // The view counts as reached even when no step was written.
    m_view = target;
    m_nPrevFirst = first;
}

void CZoomStep::SetView(uint32_t absolute, const SZoomView& view, int32_t panX, int32_t panY) {
    const SMovieGeometry& g = m_context.geometry;
    const SZoomView shown{view.left + panX, view.top + panY, view.width, view.height};
    const SViewTransform t = TransformFor(shown, g.nWidth);
    // The view at movie frame 0 is what FirstView reports.
    if (absolute == 0) {
        m_first = shown;
    }
    // Positions are scaled by nTwips / 20 and shifted right by the panel's width.
    const double unit = g.nTwips / 20.0;
    const double panel = g.nPanelWidth * unit;
    CSwfFrame& at = m_context.Frame(absolute);
    at.AddAction(CSwfAction::SetProperty("", kPropX, FormatSwfFixed(panel + t.x * unit)));
    at.AddAction(CSwfAction::SetProperty("", kPropY, FormatSwfFixed(t.y * unit)));
    at.AddAction(CSwfAction::SetProperty("", kPropXScale, FormatSwfFixed(100.0 * t.scale)));
    at.AddAction(CSwfAction::SetProperty("", kPropYScale, FormatSwfFixed(100.0 * t.scale)));
    // With a single segment the control sprite gets the inverse of the timeline's transform, its
    // offset negated and divided by the scale and its scale g.fZoom / t.scale; for example t.scale
    // 2 with fZoom 1 sets it to 50%.
    if (m_context.segments.Count() == 1) {
        // The main timeline carries the control sprite, which keeps its place and size.
        at.AddAction(
            CSwfAction::SetProperty("control", kPropX, FormatSwfFixed(-t.x * unit / t.scale)));
        at.AddAction(
            CSwfAction::SetProperty("control", kPropY, FormatSwfFixed(-t.y * unit / t.scale)));
        const std::string zoom = FormatSwfFixed(g.fZoom / t.scale);
        at.AddAction(CSwfAction::SetProperty("control", kPropXScale, zoom));
        at.AddAction(CSwfAction::SetProperty("control", kPropYScale, zoom));
    }
}
