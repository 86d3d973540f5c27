// The pictures of a published movie rebuilt from its own tags, without a player: the structural
// judge's report names every definition, placement and removal, and the movie file gives the
// bitmaps' pixels. The movie is followed as it plays when nobody seeks: the main timeline up to
// its first segment sprite, then each segment sprite's frames in turn. Shapes filled with one
// bitmap or one colour are drawn by depth; other characters (control bar, texts, buttons) are
// left out, as they lie outside the picture.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SRebuiltPicture {
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top to bottom
    std::vector<uint8_t> jpeg;     // 1 where the pixel comes from a JPEG bitmap
};

class CMovieRebuild {
public:
    // `parsed`: the structural judge's report of `movie`. The picture is width x height pixels
    // at the stage's top left corner.
    bool Open(const std::string& movie, const QJsonObject& parsed, int width, int height);
    const std::string& Error() const { return m_strError; }

    // Movie frames as played, and the first one of each segment after the main timeline's.
    uint32_t FrameCount() const { return m_nFrameCount; }
    std::vector<uint32_t> SegmentStarts() const;
    // The first movie frame that shows a bitmap.
    uint32_t FirstPictureFrame() const { return m_nFirstPicture; }
    // The highest depth any timeline places an object at.
    int HighestDepth() const { return m_nHighestDepth; }

    // Movie frame `index`; frames are asked for in increasing order. False with Error() when a
    // character cannot be drawn.
    bool Frame(uint32_t index, SRebuiltPicture& out);

private:
    struct SPlace {
        bool bPlace = true;
        int nDepth = 0;
        int nId = 0;
        int64_t nX = 0;
        int64_t nY = 0;
        QString strName;
        bool bPlain = true;  // no scale, rotation or colour transform
    };
    struct STimeline {
        std::vector<std::vector<SPlace>> frames;
    };
    struct SShape {
        int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // bounds in units, inclusive
        int nBitmap = -1;
        int64_t nFillX = 0, nFillY = 0;
        double fScaleX = 1, fScaleY = 1;
        uint32_t nColour = 0;  // 0xAARRGGBB of a solid fill
        bool bFilled = false;
    };
    struct SBitmap {
        int nWidth = 0;
        int nHeight = 0;
        std::vector<uint32_t> argb;  // not premultiplied
        bool bJpeg = false;
    };
    struct SShown {
        int nId = 0;
        int64_t nX = 0;
        int64_t nY = 0;
        bool bPlain = true;
    };
    using TDisplay = std::map<int, SShown>;

    void Collect(const QJsonArray& tags, STimeline& timeline);
    static void Apply(const std::vector<SPlace>& ops, TDisplay& display);
    bool Draw(const TDisplay& display, int64_t ox, int64_t oy, int segmentSprite,
              SRebuiltPicture& out);
    bool DrawShape(const SShape& shape, int64_t ox, int64_t oy, SRebuiltPicture& out);
    const SBitmap* Bitmap(int id);
    bool Body(int64_t at, const uint8_t*& body, uint32_t& length) const;

    std::string m_strError;
    std::vector<uint8_t> m_file;  // the movie uncompressed, header included
    int m_nWidth = 0;
    int m_nHeight = 0;
    double m_fUnits = 20;  // units per picture pixel
    std::map<int, SShape> m_shapes;
    std::map<int, std::pair<int, int64_t>> m_bitmapTags;  // id -> tag code, offset
    std::map<int, STimeline> m_sprites;
    std::map<int, SBitmap> m_bitmaps;
    size_t m_nBitmapBytes = 0;
    STimeline m_main;
    struct SSegment {
        uint32_t nMainFrame;
        int nSprite;
        uint32_t nStart;  // movie frame
    };
    std::vector<SSegment> m_segments;
    uint32_t m_nFrameCount = 0;
    uint32_t m_nFirstPicture = 0;
    int m_nHighestDepth = 0;
    // Playing state.
    TDisplay m_mainShown;
    int64_t m_nMainAt = -1;
    TDisplay m_segmentShown;
    int m_nSegment = -1;
    int64_t m_nSegmentAt = -1;
};
