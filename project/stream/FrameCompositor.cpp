/*
 * Rebuilds the picture of any frame of a recorded movie from its stream records, then adds the
 * editor's overlays on a copy. GoToFrame picks a start with PlanWalk: the current picture, the
 * first frame or the last frame. It then builds frames one at a time with BuildAt, which finds
 * each frame's byte range in its stream and has ApplyRecords decode pixel and cursor records into
 * m_Picture. Forward walks apply new pixels and backward walks apply old ones. ShownPicture copies
 * m_Picture into m_Shown and draws edited pictures, layers and the cursor there, so overlays never
 * feed into later frames. The pan pictures, decoded blocks, cursor bitmaps and data ranges are
 * cached and dropped when the sources or the cursor look change.
 */
#include "project/stream/FrameCompositor.h"

#include <zlib.h>

#include <algorithm>

#include "project/model/DemoProject.h"
#include "project/stream/PictureBlock.h"
#include "project/stream/StreamFile.h"

namespace {

constexpr uint32_t kOpaque = 0xFF000000;

// Per-channel mix of crSrc over crDst by nAlpha out of 255, truncated; the result's alpha byte is
// 0. Example: white at alpha 128 over black gives 255*128/255 = 128 per channel.
uint32_t Blend(uint32_t crSrc, uint32_t crDst, uint32_t nAlpha) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t s = (crSrc >> shift) & 0xFF;
        const uint32_t d = (crDst >> shift) & 0xFF;
        out |= ((s * nAlpha + d * (255 - nAlpha)) / 255) << shift;
    }
    return out;
}

// Adler-32 of a whole picture block; DecodedBlock uses it with the block's size to tell whether a
// cached decode still matches.
uint32_t BlockChecksum(const std::vector<uint8_t>& block) {
    return static_cast<uint32_t>(
        adler32(adler32(0, nullptr, 0), block.data(), static_cast<uInt>(block.size())));
}

}  // namespace

// Keeps a reference to the project, whose frame list, size and cursor table every call reads, so
// the project must outlive the compositor.
CFrameCompositor::CFrameCompositor(CDemoProject& project) : m_Project(project) {}

CFrameCompositor::~CFrameCompositor() = default;

// Clearing m_bFramesRead makes the next RefreshFrames rebuild the frame list even while frames are
// held.
void CFrameCompositor::SetSources(std::vector<const CStreamFile*> sources) {
    m_Sources = std::move(sources);
    m_bFramesRead = false;
    // Positions found in the old streams mean nothing in the new ones.
    for (CFrameInfo* p = m_Project.FirstFrame(); p != nullptr; p = p->m_pNext) {
        // A start of 0 means the range has not been looked up, so BuildAt asks the stream again.
        p->m_nDataStart = 0;
        p->m_nDataEnd = 0;
    }
    Reset();
}

// Forgets the built picture, so the next GoToFrame starts over from the first frame. Registered
// layers and m_nDecoded are kept.
void CFrameCompositor::Reset() {
    m_nCurrent = 0;
    m_pCurrent = nullptr;
    m_nDirection = 1;
    m_bBuilt = false;
    m_bMissing = false;
    m_bDamaged = false;
    m_Cursor = SCursorLayer{};
    m_Picture = CPixelPicture{};
    m_nOriginX = 0;
    m_nOriginY = 0;
    m_Blocks.clear();
    // The cursor table may have changed with the streams.
    m_CursorBitmaps.clear();
}

// At most one layer per frame: registering again drops the old entry and its cached decode, and
// puts the frame last in the drawing order.
void CFrameCompositor::RegisterLayer(const CFrameInfo* pFrame, uint32_t nFirst) {
    UnregisterLayer(pFrame);
    m_Layers.push_back(SLayer{pFrame, nFirst});
}

void CFrameCompositor::UnregisterLayer(const CFrameInfo* pFrame) {
    std::erase_if(m_Layers, [pFrame](const SLayer& layer) { return layer.pFrame == pFrame; });
    m_Blocks.erase(pFrame);
}

// While m_bHoldFrames is set, the list read once is kept until SetSources. Otherwise it is read
// anew on every call, because m_bFramesRead stays false.
void CFrameCompositor::RefreshFrames() {
    if (m_bHoldFrames && m_bFramesRead) {
        return;
    }
    m_bFramesRead = m_bHoldFrames;
    m_Frames.clear();
    m_StreamPictures.clear();
    // The n-th frame of a source that is not a duplicate shows that source's n-th picture.
    // Frames of a source that is not open count among themselves; they are never decoded.
    std::vector<uint32_t> nextPicture(m_Sources.size() + 1, 0);
    // nextPicture has one counter per source and one last slot shared by frames whose source is
    // negative or past the list. Example: non-duplicate frames of sources 0, 0, 1, 0 get pictures
    // 0, 1, 0, 2; a duplicate takes its m_nStreamFrame and moves no counter.
    for (CFrameInfo* p = m_Project.FirstFrame(); p != nullptr; p = p->m_pNext) {
        m_Frames.push_back(p);
        if (p->m_bDuplicate) {
            m_StreamPictures.push_back(p->m_nStreamFrame);
        } else {
            const size_t nSource =
                p->m_nSource >= 0 ? static_cast<size_t>(p->m_nSource) : m_Sources.size();
            m_StreamPictures.push_back(nextPicture[std::min(nSource, m_Sources.size())]++);
        }
    }
    // A frame list that shrank below the current index leaves no current picture to walk from.
    if (m_bBuilt && m_nCurrent >= m_Frames.size()) {
        m_bBuilt = false;
    }
}

// The canvas is the project size, or the size of the first frame's pan picture when that is at
// least as large both ways, which turns on pan mode. An empty size or one above kMaxCanvasPixels
// drops the picture and returns false; a new size reallocates the canvas to black and forces a
// rebuild.
bool CFrameCompositor::EnsureCanvas() {
    int nWidth = m_Project.m_nWidth;
    int nHeight = m_Project.m_nHeight;
    bool bPan = false;
    if (!m_Frames.empty()) {
        if (const CPixelPicture* pPan = PanPicture(*m_Frames.front());
            pPan != nullptr && pPan->m_nWidth >= nWidth && pPan->m_nHeight >= nHeight) {
            nWidth = pPan->m_nWidth;
            nHeight = pPan->m_nHeight;
            bPan = true;
        }
    }
    if (nWidth <= 0 || nHeight <= 0 ||
        static_cast<uint64_t>(nWidth) * static_cast<uint64_t>(nHeight) > kMaxCanvasPixels) {
        m_Picture = CPixelPicture{};
        m_bBuilt = false;
        return false;
    }
    m_bPan = bPan;
    if (m_Picture.m_nWidth != nWidth || m_Picture.m_nHeight != nHeight) {
        m_Picture.m_nWidth = nWidth;
        m_Picture.m_nHeight = nHeight;
        m_Picture.m_Pixels.assign(static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight), 0);
        m_bBuilt = false;
    }
    return true;
}

// Decodes the frame's pan picture once and caches it in the frame; a failed decode sets
// m_bDamaged, caches nothing and is tried again on the next call.
const CPixelPicture* CFrameCompositor::PanPicture(CFrameInfo& frame) {
    if (!frame.m_pPanPicture) {
        return nullptr;
    }
    if (!frame.m_pPanPictureCache) {
        auto pPicture = std::make_shared<CPixelPicture>();
        if (!DecodePictureBlock(*frame.m_pPanPicture, *pPicture)) {
            m_bDamaged = true;
            return nullptr;
        }
        frame.m_pPanPictureCache = std::move(pPicture);
    }
    return frame.m_pPanPictureCache.get();
}

// In pan mode the recorded area sits at the frame's pan offset inside the larger canvas, otherwise
// at (0, 0).
void CFrameCompositor::Origin(const CFrameInfo& frame, int& nX, int& nY) const {
    nX = m_bPan ? frame.m_nPanX : 0;
    nY = m_bPan ? frame.m_nPanY : 0;
}

// Only the recordings of sources above 0 get an offset; source 0 and sources that are not open
// stay at (0, 0).
void CFrameCompositor::SourceOffset(const CFrameInfo& frame, int& nX, int& nY) const {
    nX = 0;
    nY = 0;
    const CStreamFile* pSource = frame.m_nSource > 0 ? SourceOf(frame) : nullptr;
    if (pSource == nullptr) {
        return;
    }
    // Another project's recording sits centred in the recorded area, as combining placed its
    // overlays; one that is larger keeps its top-left corner.
    nX = std::max(0, (m_Project.m_nWidth - pSource->Header().nWidth) / 2);
    nY = std::max(0, (m_Project.m_nHeight - pSource->Header().nHeight) / 2);
}

// Source 0 and unavailable sources count as covering, so only a smaller recording of another
// source fails the test.
bool CFrameCompositor::CoversRecordedArea(const CFrameInfo& frame) const {
    const CStreamFile* pSource = frame.m_nSource > 0 ? SourceOf(frame) : nullptr;
    return pSource == nullptr || (pSource->Header().nWidth >= m_Project.m_nWidth &&
                                  pSource->Header().nHeight >= m_Project.m_nHeight);
}

// A run is a stretch of frames from one source. Frame 0 never begins a run, which keeps
// m_Frames[nIndex - 1] in range.
bool CFrameCompositor::BeginsRun(uint32_t nIndex) const {
    return nIndex > 0 && m_Frames[nIndex - 1]->m_nSource != m_Frames[nIndex]->m_nSource;
}

// Never in pan mode, where the pan picture covers the canvas, and never for a frame whose stream
// is unavailable.
bool CFrameCompositor::ClearsFirst(uint32_t nIndex) const {
    const CFrameInfo& frame = *m_Frames[nIndex];
    if (m_bPan || SourceOf(frame) == nullptr) {
        return false;
    }
    // The first frame of another project's run starts from an empty picture, as it does in its
    // own project; so does a key frame of a smaller recording, whose border it does not cover.
    return BeginsRun(nIndex) || (frame.m_bKeyFrame != 0 && !CoversRecordedArea(frame));
}

const CStreamFile* CFrameCompositor::SourceOf(const CFrameInfo& frame) const {
    const int32_t nSource = frame.m_nSource;
    if (nSource < 0 || static_cast<size_t>(nSource) >= m_Sources.size()) {
        return nullptr;
    }
    const CStreamFile* pSource = m_Sources[static_cast<size_t>(nSource)];
    return pSource != nullptr && pSource->IsOpen() ? pSource : nullptr;
}

// Tells whether building this frame alone gives its whole picture, so the frames before it can be
// skipped. In pan mode that needs a pan picture of exactly the canvas size, and this call may
// decode it.
bool CFrameCompositor::StartsAfresh(uint32_t nIndex) {
    CFrameInfo& frame = *m_Frames[nIndex];
    if (SourceOf(frame) == nullptr) {
        return false;
    }
    if (m_bPan) {
        const CPixelPicture* pPan = PanPicture(frame);
        return pPan != nullptr && pPan->m_nWidth == m_Picture.m_nWidth &&
               pPan->m_nHeight == m_Picture.m_nHeight;
    }
    return frame.m_bKeyFrame != 0 || frame.m_bRedrawAll != 0 || ClearsFirst(nIndex);
}

// Tells whether applying this frame's old pixels gives back the previous frame's picture. A
// redraw-all frame, a pan frame with its own picture and the first frame of a run may be built on
// a filled, copied or cleared picture, so a backward walk cannot cross them.
bool CFrameCompositor::RestoresBackward(uint32_t nIndex) const {
    const CFrameInfo& frame = *m_Frames[nIndex];
    return SourceOf(frame) != nullptr && !frame.m_bRedrawAll && !(m_bPan && frame.m_pPanPicture) &&
           !BeginsRun(nIndex);
}

// Builds one frame in the given direction over the current m_Picture without changing the current
// frame, so the result is right only when the picture holds the frame before it (forward) or after
// it (backward). Returns false when there is no canvas, the frame is not in the list or building
// fails.
bool CFrameCompositor::BuildFrame(CFrameInfo& frame, int nDirection) {
    RefreshFrames();
    if (!EnsureCanvas()) {
        return false;
    }
    auto it = std::find(m_Frames.begin(), m_Frames.end(), &frame);
    if (it == m_Frames.end()) {
        return false;
    }
    return BuildAt(static_cast<uint32_t>(it - m_Frames.begin()), nDirection >= 0 ? 1 : -1);
}

bool CFrameCompositor::BuildAt(uint32_t nIndex, int nDirection) {
    CFrameInfo& frame = *m_Frames[nIndex];
    // The cursor layer belongs to the last frame built and stays absent unless this build reads a
    // cursor record.
    m_Cursor.bPresent = false;
    ++m_nDecoded;
    // Filling and clearing happen only forward; backward, the picture already holds the following
    // frame, and the old pixels turn it back.
    if (frame.m_bRedrawAll && nDirection > 0) {
        std::fill(m_Picture.m_Pixels.begin(), m_Picture.m_Pixels.end(),
                  m_Options.crBackground & 0xFFFFFF);
    } else if (nDirection > 0 && ClearsFirst(nIndex)) {
        std::fill(m_Picture.m_Pixels.begin(), m_Picture.m_Pixels.end(), 0);
    }
    // A frame of an unavailable source changes nothing beyond the filling above and only raises
    // m_bMissing.
    const CStreamFile* pSource = SourceOf(frame);
    if (pSource == nullptr) {
        m_bMissing = true;
        return false;
    }
    // The pan picture is copied into the canvas's top-left corner with its alpha byte dropped,
    // before the frame's records are applied over it.
    if (m_bPan && nDirection > 0) {
        if (const CPixelPicture* pPan = PanPicture(frame)) {
            const int nWidth = std::min(pPan->m_nWidth, m_Picture.m_nWidth);
            for (int y = 0; y < std::min(pPan->m_nHeight, m_Picture.m_nHeight); ++y) {
                const uint32_t* pFrom =
                    pPan->m_Pixels.data() + static_cast<size_t>(y) * pPan->m_nWidth;
                uint32_t* pTo =
                    m_Picture.m_Pixels.data() + static_cast<size_t>(y) * m_Picture.m_nWidth;
                for (int x = 0; x < nWidth; ++x) {
                    pTo[x] = pFrom[x] & 0xFFFFFF;
                }
            }
        }
    }
    // The byte range is looked up once and kept in the frame; a picture reported as cut is still
    // used, but it marks the picture damaged.
    if (frame.m_nDataStart == 0) {
        uint64_t nStart = 0;
        uint64_t nEnd = 0;
        bool bCut = false;
        if (!pSource->PictureRange(m_StreamPictures[nIndex], nStart, nEnd, bCut)) {
            m_bDamaged = true;
            return false;
        }
        m_bDamaged = m_bDamaged || bCut;
        frame.m_nDataStart = static_cast<int64_t>(nStart);
        frame.m_nDataEnd = static_cast<int64_t>(nEnd);
    }
    // For the project's own stream this is the position after reading: the next picture going
    // forward, this one going backward.
    if (frame.m_nSource == 0) {
        m_Project.m_nStreamPos = m_StreamPictures[nIndex] + (nDirection > 0 ? 1 : 0);
    }
    return ApplyRecords(frame, *pSource, nDirection);
}

bool CFrameCompositor::ApplyRecords(CFrameInfo& frame, const CStreamFile& source, int nDirection) {
    if (frame.m_nDataStart < 0 || frame.m_nDataEnd < frame.m_nDataStart ||
        !source.ReadData(static_cast<uint64_t>(frame.m_nDataStart),
                         static_cast<uint64_t>(frame.m_nDataEnd), m_Bytes)) {
        m_bDamaged = true;
        return false;
    }
    // Zlib pixels named in the stream header take precedence; otherwise the project's colour depth
    // picks 24-bit or 15-bit run-length coding.
    EPixelCoding coding = EPixelCoding::Rle24;
    if (source.Header().bZlibPixels) {
        coding = EPixelCoding::Zlib32;
    } else if (!m_Project.m_b24BitColor) {
        coding = EPixelCoding::Rle15;
    }
    m_Decoder.SetCoding(coding);
    m_Decoder.ClearDamage();
    CByteReader reader(m_Bytes);
    bool bOk = true;
    // Reads record heads until the data ends; a truncated head fails the frame but keeps what was
    // applied so far. Forward keeps new-pixel records and skips old ones, backward the reverse.
    // Cursor records are read only forward; going backward their pixels are skipped so the reader
    // stays at the next record. Record types not handled here consume nothing in this loop.
    for (;;) {
        SStreamRecordHead head;
        const ERecordRead result = ReadRecordHead(reader, head);
        if (result == ERecordRead::Truncated) {
            bOk = false;
        }
        if (result != ERecordRead::Ok) {
            break;
        }
        if (head.nType == kRecordOldPixels || head.nType == kRecordNewPixels) {
            const bool bKeep = (head.nType == kRecordNewPixels) == (nDirection > 0);
            ApplyRect(head, reader, frame, bKeep);
        } else if (head.nType == kRecordCursor) {
            if (nDirection > 0) {
                ReadCursor(head, reader, frame);
            } else {
                m_Decoder.SkipRect(reader, head.rect.PixelCount());
            }
        }
    }
    // Decoder damage and truncation both fail the frame and mark the picture damaged; pixels
    // already written stay in it.
    if (m_Decoder.Damaged() || !bOk) {
        m_bDamaged = true;
        return false;
    }
    return true;
}

void CFrameCompositor::ApplyRect(const SStreamRecordHead& head, CByteReader& reader,
                                 CFrameInfo& frame, bool bKeep) {
    const SStreamRect& rc = head.rect;
    // An invalid rectangle marks damage and skips no pixel data.
    if (!rc.Valid()) {
        m_bDamaged = true;
        m_Decoder.SkipRect(reader, 0);
        return;
    }
    const uint64_t nPixels = rc.PixelCount();
    if (!bKeep) {
        m_Decoder.SkipRect(reader, nPixels);
        return;
    }
    int nLastRow = rc.nBottom;
    // Old records may reach below the project height, and rows past its last row are decoded and
    // dropped. A rectangle larger than a third of the area marks the frame a key frame, e.g.
    // 500x400 = 200000 > 160000 in an 800x600 project; this changes the frame for later walks.
    if (m_Project.m_bOldRecordSize) {
        nLastRow = std::min(nLastRow, m_Project.m_nHeight - 1);
        const int64_t nArea = static_cast<int64_t>(rc.nRight - rc.nLeft) * (rc.nBottom - rc.nTop);
        if (nArea > static_cast<int64_t>(m_Project.m_nWidth) * m_Project.m_nHeight / 3) {
            frame.m_bKeyFrame = 1;
        }
    }
    int nOriginX = 0;
    int nOriginY = 0;
    Origin(frame, nOriginX, nOriginY);
    int nSourceX = 0;
    int nSourceY = 0;
    SourceOffset(frame, nSourceX, nSourceY);
    nOriginX += nSourceX;
    nOriginY += nSourceY;
    // Right and bottom are inclusive: the rectangle spans x0 to x1 and y0 to y1.
    const int x0 = rc.nLeft + nOriginX;
    const int y0 = rc.nTop + nOriginY;
    const int x1 = rc.nRight + nOriginX;
    const int y1 = nLastRow + nOriginY;
    const CPixelPicture& pic = m_Picture;
    // nLastRow < rc.nTop happens when clipping at the project height has removed every row.
    if (x0 < 0 || y0 < 0 || x1 >= pic.m_nWidth || y1 >= pic.m_nHeight || nLastRow < rc.nTop) {
        // Nothing of a rectangle outside the picture is stored; its bytes are passed over.
        m_bDamaged = true;
        m_Decoder.SkipRect(reader, nPixels);
        return;
    }
    m_Decoder.BeginRect(reader, nPixels);
    const size_t nStride = static_cast<size_t>(pic.m_nWidth);
    const int nRows = rc.Height();
    const int nKept = y1 - y0 + 1;
    // Pixels arrive column by column, each column top to bottom; the rows cut off by nLastRow are
    // read and dropped so that the next column starts at the right pixel.
    for (int x = x0; x <= x1; ++x) {
        uint32_t* p = m_Picture.m_Pixels.data() + static_cast<size_t>(y0) * nStride + x;
        for (int y = 0; y < nKept; ++y, p += nStride) {
            *p = m_Decoder.NextPixel();
        }
        m_Decoder.SkipPixels(static_cast<uint64_t>(nRows - nKept));
    }
}

void CFrameCompositor::ReadCursor(const SStreamRecordHead& head, CByteReader& reader,
                                  CFrameInfo& frame) {
    const SStreamRect& rc = head.rect;
    int nOriginX = 0;
    int nOriginY = 0;
    Origin(frame, nOriginX, nOriginY);
    int nSourceX = 0;
    int nSourceY = 0;
    SourceOffset(frame, nSourceX, nSourceY);
    // The whole cursor rectangle must lie inside the picture; otherwise its data is skipped,
    // damage is marked and the frame shows no cursor.
    if (!rc.Valid() || rc.nLeft + nSourceX + nOriginX < 0 || rc.nTop + nSourceY + nOriginY < 0 ||
        rc.nRight + nSourceX + nOriginX >= m_Picture.m_nWidth ||
        rc.nBottom + nSourceY + nOriginY >= m_Picture.m_nHeight) {
        m_bDamaged = true;
        m_Decoder.SkipRect(reader, rc.PixelCount());
        return;
    }
    // Cursor positions are kept in pixels of the recorded area.
    frame.m_nRecCursorX = rc.nLeft + nSourceX;
    frame.m_nRecCursorY = rc.nTop + nSourceY;
    // A known m_nCursorX is kept; only kCursorUnknown takes the recorded place.
    if (frame.m_nCursorX == kCursorUnknown) {
        frame.m_nCursorX = frame.m_nRecCursorX;
        frame.m_nCursorY = frame.m_nRecCursorY;
    }
    SCursorLayer& layer = m_Cursor;
    layer.bPresent = true;
    layer.nX = frame.m_nCursorX;
    layer.nY = frame.m_nCursorY;

    const CCursorImageTable& table = m_Project.m_CursorImages;
    // A usable table picture replaces the stream's pixels, which are skipped. Transparent pixels
    // become 0, the invert value becomes an opaque pixel marked kInvert for DrawCursor, and all
    // others become opaque colours.
    const CCursorImage* pImage = table.m_bPresent && frame.m_bCursorFromTable
                                     ? table.Find(frame.m_hCursor, frame.m_nCursorSource)
                                     : nullptr;
    if (pImage != nullptr && table.m_nWidth > 0 && table.m_nHeight > 0 &&
        pImage->m_pPixels.size() ==
            static_cast<size_t>(table.m_nWidth) * static_cast<size_t>(table.m_nHeight)) {
        m_Decoder.SkipRect(reader, rc.PixelCount());
        layer.bFromTable = true;
        layer.nWidth = table.m_nWidth;
        layer.nHeight = table.m_nHeight;
        layer.pixels.resize(pImage->m_pPixels.size());
        layer.kinds.assign(pImage->m_pPixels.size(), SCursorLayer::kColour);
        for (size_t i = 0; i < pImage->m_pPixels.size(); ++i) {
            const uint32_t px = pImage->m_pPixels[i];
            if (px == kCursorPixelTransparent) {
                layer.pixels[i] = 0;
            } else if (px == kCursorPixelInvert) {
                layer.pixels[i] = kOpaque;
                layer.kinds[i] = SCursorLayer::kInvert;
            } else {
                layer.pixels[i] = kOpaque | (px & 0xFFFFFF);
            }
        }
        return;
    }
    // Without a table picture, the stream's rectangle itself is the cursor, with every pixel
    // opaque; pixels arrive column by column and are stored row by row.
    layer.bFromTable = false;
    layer.nWidth = rc.Width();
    layer.nHeight = rc.Height();
    layer.pixels.resize(static_cast<size_t>(layer.nWidth) * static_cast<size_t>(layer.nHeight));
    layer.kinds.assign(layer.pixels.size(), SCursorLayer::kColour);
    m_Decoder.BeginRect(reader, rc.PixelCount());
    for (int x = 0; x < layer.nWidth; ++x) {
        for (int y = 0; y < layer.nHeight; ++y) {
            layer.pixels[static_cast<size_t>(y) * static_cast<size_t>(layer.nWidth) + x] =
                kOpaque | m_Decoder.NextPixel();
        }
    }
}

bool CFrameCompositor::Matches(const CFrameInfo& frame, unsigned nSearch) const {
    // When deleted frames are hidden, a deleted frame never matches; otherwise a frame matches
    // when the condition of any searched flag holds. Long delays count only with bSearchLongDelays
    // set.
    if (m_Options.bHideDeleted && frame.m_bDeleted) {
        return false;
    }
    return ((nSearch & kSearchBubble) && frame.HasTalkBubble()) ||
           ((nSearch & kSearchHotspot) && frame.HasHotspot()) ||
           ((nSearch & kSearchUrl) && (frame.m_bHotspotUrl || frame.m_bFrameUrl)) ||
           ((nSearch & kSearchPicture) && frame.HasActivePicture()) ||
           ((nSearch & kSearchClick) && (frame.m_bClickDown || frame.m_bClickUp)) ||
           ((nSearch & kSearchEffect) && frame.m_nFrameEffect != kEffectNone) ||
           ((nSearch & kSearchLongDelay) && m_Options.bSearchLongDelays &&
            frame.m_nDuration >= m_Options.nLongDelayMinimum) ||
           ((nSearch & kSearchSound) && frame.HasSound()) ||
           ((nSearch & kSearchChapter) && frame.HasChapter());
}

// Looks for a frame that is not deleted, first from nTarget onward in nDirection, then from
// nTarget the other way. Example: frames 3 and 4 deleted, target 3, direction 1 gives frame 5, or
// frame 2 when 4 is the last frame. If every frame is deleted, nTarget itself is returned.
uint32_t CFrameCompositor::SkipDeleted(uint32_t nTarget, int nDirection) const {
    const int64_t n = static_cast<int64_t>(m_Frames.size());
    for (int nWay : {nDirection, -nDirection}) {
        for (int64_t i = nTarget; i >= 0 && i < n; i += nWay) {
            if (!m_Frames[static_cast<size_t>(i)]->m_bDeleted) {
                return static_cast<uint32_t>(i);
            }
        }
    }
    return nTarget;
}

// Walking from the current picture is chosen only when the target is nearer to it than to either
// end. Example with 100 frames and current 50: target 55 walks from 50; target 90, 10 from the
// end, starts from the last frame if that qualifies, else from the first; target 10 starts from
// the first.
CFrameCompositor::SWalk CFrameCompositor::PlanWalk(uint32_t nCurrent, uint32_t nTarget) const {
    const uint32_t n = static_cast<uint32_t>(m_Frames.size());
    if (nTarget == nCurrent) {
        return SWalk{EWalkStart::Current, 1};
    }
    const uint32_t nDistance = nTarget > nCurrent ? nTarget - nCurrent : nCurrent - nTarget;
    if (nDistance < n - nTarget && nDistance < nTarget) {
        return SWalk{EWalkStart::Current, nTarget > nCurrent ? 1 : -1};
    }
    // Starting over from the last frame walking backward needs a last picture that restores the
    // whole area by itself; any other stream starts over from the first frame.
    if (n - nTarget < nTarget && !m_bPan && m_Frames.back()->m_bKeyFrame &&
        SourceOf(*m_Frames.back()) != nullptr) {
        return SWalk{EWalkStart::Last, -1};
    }
    return SWalk{EWalkStart::First, 1};
}

bool CFrameCompositor::CanWalkBackward(uint32_t nLow, uint32_t nHigh) const {
    for (uint32_t i = nLow; i <= nHigh; ++i) {
        if (!RestoresBackward(i)) {
            return false;
        }
    }
    return true;
}

void CFrameCompositor::WalkForward(uint32_t nFrom, uint32_t nTarget) {
    // A picture that replaces the whole area makes everything before it unnecessary.
    uint32_t nBegin = nFrom;
    // Searches from nTarget down to nFrom for the latest frame that starts afresh and clears the
    // damage flag there; with none found, every frame from nFrom is built. The i-- > nFrom form
    // also stops for nFrom 0. A failed build does not stop the walk; the flags record it.
    for (uint32_t i = nTarget + 1; i-- > nFrom;) {
        if (StartsAfresh(i)) {
            nBegin = i;
            m_bDamaged = false;
            break;
        }
    }
    for (uint32_t i = nBegin; i <= nTarget; ++i) {
        BuildAt(i, 1);
    }
}

// Outside pan mode, the lowest key frame above nTarget, up to nFrom, begins the undo: its old
// pixels restore the whole picture before it, so later frames need not be undone. The damage flag
// clears only if that frame covers the recorded area.
void CFrameCompositor::WalkBackward(uint32_t nFrom, uint32_t nTarget) {
    uint32_t nBegin = nFrom;
    if (!m_bPan) {
        for (uint32_t i = nTarget + 1; i <= nFrom; ++i) {
            if (m_Frames[i]->m_bKeyFrame) {
                nBegin = i;
                if (CoversRecordedArea(*m_Frames[i])) {
                    m_bDamaged = false;
                }
                break;
            }
        }
    }
    // Frames nBegin down to nTarget+1 are undone with their old pixels, which leaves the target's
    // picture; the target is then built forward to read its cursor and set the stream position.
    for (uint32_t i = nBegin + 1; i-- > nTarget + 1;) {
        BuildAt(i, -1);
    }
    BuildAt(nTarget, 1);
}

// Starts from a black canvas at frame 0; WalkForward may still jump to a later frame that starts
// afresh.
void CFrameCompositor::StartOverForward(uint32_t nTarget) {
    std::fill(m_Picture.m_Pixels.begin(), m_Picture.m_Pixels.end(), 0);
    m_bDamaged = false;
    WalkForward(0, nTarget);
}

// The damage flag belongs to the picture: pixels of data that could not be decoded stay in it
// while later frames are applied over it, so the flag is kept from walk to walk and is cleared
// only where a picture that replaces the whole area is about to be built.
uint32_t CFrameCompositor::GoToFrame(uint32_t nIndex, unsigned nSearch) {
    // m_bMissing and m_nDecoded describe this call only.
    RefreshFrames();
    m_bMissing = false;
    m_nDecoded = 0;
    if (m_Frames.empty() || !EnsureCanvas()) {
        m_pCurrent = nullptr;
        m_nCurrent = 0;
        return 0;
    }
    const uint32_t n = static_cast<uint32_t>(m_Frames.size());
    // An index past the end goes to the last frame.
    uint32_t nTarget = std::min(nIndex, n - 1);
    const uint32_t nCurrent = m_bBuilt ? m_nCurrent : 0;

    SWalk walk = m_bBuilt ? PlanWalk(nCurrent, nTarget) : SWalk{EWalkStart::First, 1};
    // A search steps from the current frame toward the target and stops at the first match, or at
    // the target itself, so i stays in range; the walk then starts from the current picture.
    if (nSearch != kSearchNone && m_bBuilt && nTarget != nCurrent) {
        walk = SWalk{EWalkStart::Current, nTarget > nCurrent ? 1 : -1};
        for (uint32_t i = nCurrent + walk.nDirection;; i += walk.nDirection) {
            if (Matches(*m_Frames[i], nSearch) || i == nTarget) {
                nTarget = i;
                break;
            }
        }
    }
    // A deleted target moves to the nearest frame that is not deleted, looked for in the walk's
    // direction first, and the walk is planned anew for it.
    if (m_Options.bHideDeleted && m_Frames[nTarget]->m_bDeleted) {
        nTarget = SkipDeleted(nTarget, walk.nDirection);
        walk = m_bBuilt ? PlanWalk(nCurrent, nTarget) : SWalk{EWalkStart::First, 1};
    }

    // A target that starts afresh is built alone, whatever the plan says.
    if (StartsAfresh(nTarget)) {
        m_bDamaged = false;
        BuildAt(nTarget, 1);
    } else if (walk.start == EWalkStart::First) {
        StartOverForward(nTarget);
    } else if (walk.start == EWalkStart::Last) {
        // The walk goes backward from the last frame only if every frame above the target can be
        // undone; otherwise it starts over from the first.
        if (CanWalkBackward(nTarget + 1, n - 1)) {
            if (!CoversRecordedArea(*m_Frames[n - 1])) {
                // The last picture restores only its own part; the border stays empty.
                std::fill(m_Picture.m_Pixels.begin(), m_Picture.m_Pixels.end(), 0);
            }
            WalkBackward(n - 1, nTarget);
        } else {
            StartOverForward(nTarget);
        }
    } else if (nTarget == nCurrent) {
        BuildAt(nTarget, 1);
    } else if (nTarget > nCurrent) {
        WalkForward(nCurrent + 1, nTarget);
    } else if (CanWalkBackward(nTarget + 1, nCurrent)) {
        WalkBackward(nCurrent, nTarget);
    } else {
        StartOverForward(nTarget);
    }

    // The new current frame, its canvas origin and the walk's direction are kept for the next plan
    // and for ShownPicture.
    m_nCurrent = nTarget;
    m_pCurrent = m_Frames[nTarget];
    Origin(*m_pCurrent, m_nOriginX, m_nOriginY);
    m_nDirection = walk.nDirection;
    m_bBuilt = true;
    m_Project.SetCurrentFrame(nTarget);
    return nTarget;
}

// Keeps one decoded picture per frame, reused while the block's checksum and size match; a failed
// decode marks damage and drops the frame's entry.
const CPixelPicture* CFrameCompositor::DecodedBlock(const CFrameInfo& frame,
                                                    const std::vector<uint8_t>& block) {
    const uint32_t nChecksum = BlockChecksum(block);
    auto it = m_Blocks.find(&frame);
    if (it != m_Blocks.end() && it->second.nChecksum == nChecksum &&
        it->second.nSize == block.size()) {
        return &it->second.picture;
    }
    SDecodedBlock decoded;
    if (!DecodePictureBlock(block, decoded.picture)) {
        m_bDamaged = true;
        m_Blocks.erase(&frame);
        return nullptr;
    }
    decoded.nChecksum = nChecksum;
    decoded.nSize = block.size();
    return &(m_Blocks[&frame] = std::move(decoded)).picture;
}

// The picture is centred in the owner's recorded area and clipped to the shown frame's recorded
// area and to the canvas. Example: a 400x300 picture in an 800x600 project lands at (200, 150)
// plus the owner's origin. Transparency of 0 to 100 percent maps to alpha 255 to 0 (50 gives 128),
// and pixels equal to 0 count as transparent.
void CFrameCompositor::BlendLayerPicture(const CFrameInfo& owner, const CFrameInfo& shown) {
    const CPixelPicture* pPic = DecodedBlock(owner, *owner.m_pPicture);
    if (pPic == nullptr) {
        return;
    }
    const int nWidth = m_Project.m_nWidth;
    const int nHeight = m_Project.m_nHeight;
    int nOwnerX = 0;
    int nOwnerY = 0;
    int nShownX = 0;
    int nShownY = 0;
    Origin(owner, nOwnerX, nOwnerY);
    Origin(shown, nShownX, nShownY);
    // Centred in the recorded area of the frame that owns it.
    const int nLeft = nOwnerX + (nWidth - pPic->m_nWidth) / 2;
    const int nTop = nOwnerY + (nHeight - pPic->m_nHeight) / 2;
    const int nClipLeft = std::max({nLeft, nShownX, 0});
    const int nClipTop = std::max({nTop, nShownY, 0});
    const int nClipRight = std::min({nLeft + pPic->m_nWidth, nShownX + nWidth, m_Shown.m_nWidth});
    const int nClipBottom =
        std::min({nTop + pPic->m_nHeight, nShownY + nHeight, m_Shown.m_nHeight});
    const uint32_t nTransparency = std::min<uint32_t>(owner.m_nPictureTransparency, 100);
    const uint32_t nAlpha = 255 - nTransparency * 255 / 100;
    for (int y = nClipTop; y < nClipBottom; ++y) {
        for (int x = nClipLeft; x < nClipRight; ++x) {
            const uint32_t px = pPic->m_Pixels[static_cast<size_t>(y - nTop) * pPic->m_nWidth +
                                               static_cast<size_t>(x - nLeft)];
            if (px == 0) {
                continue;
            }
            uint32_t& dst = m_Shown.m_Pixels[static_cast<size_t>(y) * m_Shown.m_nWidth + x];
            dst = Blend(px, dst, nAlpha);
        }
    }
}

void CFrameCompositor::DrawEditedPictures() {
    const CFrameInfo& shown = *m_pCurrent;
    // A picture that is not a layer replaces the recorded area, scaled by nearest pixel: with a
    // 400x300 picture in an 800x600 project, x = 799 reads column 399. Other frames' layers are
    // then not drawn on this frame.
    if (shown.HasActivePicture() && !shown.m_bPictureLayer) {
        const CPixelPicture* pPic = DecodedBlock(shown, *shown.m_pPicture);
        if (pPic == nullptr || pPic->m_nWidth <= 0 || pPic->m_nHeight <= 0) {
            return;
        }
        // The edited picture replaces the recorded area, stretched when its size differs.
        const int nWidth = m_Project.m_nWidth;
        const int nHeight = m_Project.m_nHeight;
        int nX0 = 0;
        int nY0 = 0;
        Origin(shown, nX0, nY0);
        for (int y = 0; y < nHeight && nY0 + y < m_Shown.m_nHeight; ++y) {
            const int sy = static_cast<int>(static_cast<int64_t>(y) * pPic->m_nHeight / nHeight);
            for (int x = 0; x < nWidth && nX0 + x < m_Shown.m_nWidth; ++x) {
                const int sx = static_cast<int>(static_cast<int64_t>(x) * pPic->m_nWidth / nWidth);
                m_Shown.m_Pixels[static_cast<size_t>(nY0 + y) * m_Shown.m_nWidth + nX0 + x] =
                    pPic->m_Pixels[static_cast<size_t>(sy) * pPic->m_nWidth + sx] & 0xFFFFFF;
            }
        }
        return;
    }
    // Layers are drawn in registration order, later ones over earlier ones. A layer applies on its
    // first frame and, when it follows, on later frames up to m_nPictureUntil; owners no longer in
    // the list are skipped.
    const uint32_t s = m_nCurrent;
    for (const SLayer& layer : m_Layers) {
        const CFrameInfo* pOwner = layer.pFrame;
        if (std::find(m_Frames.begin(), m_Frames.end(), pOwner) == m_Frames.end() ||
            !pOwner->HasActivePicture() || !pOwner->m_bPictureLayer) {
            continue;
        }
        const bool bApplies =
            layer.nFirst == s || (layer.nFirst < s && pOwner->m_bPictureFollowing &&
                                  pOwner->m_nPictureUntil >= static_cast<int32_t>(s));
        if (bApplies && !(pOwner == &shown && !pOwner->m_bPictureFollowing)) {
            BlendLayerPicture(*pOwner, shown);
        }
    }
    // The shown frame's own layer that does not follow is left out of the loop and drawn last, on
    // top of every other layer.
    if (shown.HasActivePicture() && shown.m_bPictureLayer && !shown.m_bPictureFollowing) {
        BlendLayerPicture(shown, shown);
    }
}

// A hotspot waiting for a click hides the cursor unless the frame or the options show it; a mouse
// hidden in the frame hides it only while output is running.
bool CFrameCompositor::CursorHidden(const CFrameInfo& frame) const {
    if (frame.m_bCursorNotShown) {
        return true;
    }
    if (frame.HotspotWaitsForClick() && !frame.m_bShowMouse && !m_Options.bShowHiddenMouse) {
        return true;
    }
    return frame.m_bMouseHidden && m_Options.bOutputRunning;
}

// An empty look turns the halo and shadow off; the cached bitmaps were built for the old look, so
// they are dropped.
void CFrameCompositor::SetCursorLook(std::optional<SCursorLookSettings> look) {
    m_CursorLook = look;
    m_CursorBitmaps.clear();
}

// Bitmaps are built once per table picture and kept until SetSources, Reset or SetCursorLook
// clears them. The position comes from the frame's cursor in recorded-area pixels, and Origin adds
// the pan offset.
void CFrameCompositor::DrawCursorHaloAndShadow(const CFrameInfo& frame) {
    const CCursorImageTable& table = m_Project.m_CursorImages;
    SCursorShown shown = CursorShownIn(frame, table, *m_CursorLook);
    if (shown.pImage == nullptr) {
        return;
    }
    auto found = m_CursorBitmaps.find(shown.pImage);
    if (found == m_CursorBitmaps.end()) {
        found = m_CursorBitmaps
                    .emplace(shown.pImage, BuildCursorBitmaps(*shown.pImage, table.m_nWidth,
                                                              table.m_nHeight, *m_CursorLook))
                    .first;
    }
    // The cursor itself follows, drawn as the editor marks it.
    shown.bCursor = false;
    int nOriginX = 0;
    int nOriginY = 0;
    Origin(frame, nOriginX, nOriginY);
    DrawCursorLook(m_Shown.m_Pixels, m_Shown.m_nWidth, m_Shown.m_nHeight, nOriginX, nOriginY,
                   found->second, shown);
}

void CFrameCompositor::DrawCursor() {
    const CFrameInfo& frame = *m_pCurrent;
    const SCursorLayer& layer = m_Cursor;
    // The halo and shadow go under the cursor for table cursors when a look is set and table
    // cursors are not drawn apart.
    if (layer.bPresent && layer.bFromTable && m_CursorLook && !m_Options.bTableCursorApart) {
        DrawCursorHaloAndShadow(frame);
    }
    // With no cursor, a hidden cursor or a table cursor drawn apart, the picture keeps only what
    // was drawn above.
    if (!layer.bPresent || CursorHidden(frame) ||
        (layer.bFromTable && m_Options.bTableCursorApart)) {
        return;
    }
    // In the editor, table cursors are marked: half strength for a hotspot waiting for a click or
    // a hidden mouse, a full red channel on mouse down, a full green one on mouse up. Example for
    // half strength: white 0xFFFFFF becomes 0x7F7F7F, blended at 128 of 255.
    enum class EMark { None, Half, Down, Up } mark = EMark::None;
    if (layer.bFromTable && !m_Options.bOutputRunning) {
        if ((frame.HasHotspot() && !frame.m_bShowMouse && !frame.m_bIgnoreClick) ||
            frame.m_bMouseHidden) {
            mark = EMark::Half;
        } else if (frame.m_bClickDown) {
            mark = EMark::Down;
        } else if (frame.m_bClickUp) {
            mark = EMark::Up;
        }
    }
    int nOriginX = 0;
    int nOriginY = 0;
    Origin(frame, nOriginX, nOriginY);
    for (int y = 0; y < layer.nHeight; ++y) {
        const int64_t cy = static_cast<int64_t>(nOriginY) + layer.nY + y;
        if (cy < 0 || cy >= m_Shown.m_nHeight) {
            continue;
        }
        for (int x = 0; x < layer.nWidth; ++x) {
            const int64_t cx = static_cast<int64_t>(nOriginX) + layer.nX + x;
            if (cx < 0 || cx >= m_Shown.m_nWidth) {
                continue;
            }
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(layer.nWidth) + x;
            uint32_t& dst =
                m_Shown
                    .m_Pixels[static_cast<size_t>(cy) * m_Shown.m_nWidth + static_cast<size_t>(cx)];
            uint32_t nAlpha = layer.pixels[i] >> 24;
            if (nAlpha == 0) {
                continue;
            }
            // An invert pixel shows the inverse of the colour beneath it.
            uint32_t cr = layer.kinds[i] == SCursorLayer::kInvert ? (dst ^ 0xFFFFFF)
                                                                  : (layer.pixels[i] & 0xFFFFFF);
            if (mark == EMark::Half) {
                cr = (cr >> 1) & 0x7F7F7F;
                nAlpha = 0x80;
            } else if (mark == EMark::Down) {
                cr |= 0xFF0000;
            } else if (mark == EMark::Up) {
                cr |= 0x00FF00;
            }
            dst = Blend(cr, dst, nAlpha);
        }
    }
}

// The overlays go onto a fresh copy on each call, so m_Picture stays exactly what the records
// built and the next walk continues from it. Before any frame is built, the copy is returned bare.
const CPixelPicture& CFrameCompositor::ShownPicture() {
    m_Shown = m_Picture;
    if (m_pCurrent != nullptr && m_bBuilt) {
        DrawEditedPictures();
        DrawCursor();
    }
    return m_Shown;
}
