/*
 * Holds the main timeline as segment 0 and later segments in the order they are opened. A movie
 * frame maps to a segment's local frame by subtracting that segment's start.
 */
#include "publish/MovieSegments.h"

#include <utility>

CMovieSegments::CMovieSegments() {
    m_segments.push_back({nullptr, &m_main, 0});
}

CSwfFrame& CMovieSegments::Frame(uint32_t absolute) {
    const SSegment& segment = m_segments.back();
    return segment.pTimeline->GetFrame(absolute - segment.nStart);
}

CSwfFrame& CMovieSegments::FrameShowing(uint32_t absolute) {
    const SSegment& segment = m_segments[SegmentOf(absolute)];
    return segment.pTimeline->GetFrame(absolute - segment.nStart);
}

CSwfMovie& CMovieSegments::Open(uint32_t start) {
    auto timeline = m_main.NewTimeline();
    CSwfMovie* pTimeline = timeline.get();
    m_segments.push_back({std::move(timeline), pTimeline, start});
    return *pTimeline;
}

uint32_t CMovieSegments::SegmentOf(uint32_t absolute) const {
    uint32_t k = 0;
    // The scan stops before the first later segment that starts after `absolute`, so starts must
    // rise in opening order. With starts 0, 100, 250, frame 120 gives segment 1 and local frame
    // 20.
    while (k + 1 < m_segments.size() && m_segments[k + 1].nStart <= absolute) {
        ++k;
    }
    return k;
}
