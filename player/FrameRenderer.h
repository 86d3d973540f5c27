// Draws a display list into a picture: shapes with their fills and strokes, bitmaps, buttons
// in their current state, sprites, text with embedded glyphs, colour transforms and clipping
// layers.
#pragma once

#include <functional>
#include <string>

#include "player/Clip.h"
#include "player/Messages.h"
#include "player/Picture.h"
#include "player/Rasterizer.h"
#include "player/ScaleMode.h"

class CFrameRenderer {
public:
    // Reads a text field's variable relative to the timeline the field is on.
    using FVariable = std::function<SValue(CClip&, const std::string&)>;
    // The font that draws text in a font the movie names without its glyphs; null when there
    // is none.
    using FDeviceFont = std::function<const SFont*(const SFont& named)>;

    CFrameRenderer(const CMovieDefinition& movie, FVariable variable, CMessages& messages,
                   FDeviceFont deviceFont = {})
        : m_movie(movie),
          m_variable(std::move(variable)),
          m_messages(messages),
          m_deviceFont(std::move(deviceFont)) {}
    // Fills the picture with the background and draws the stage scaled to it as `mode` says.
    void Render(CClip& root, SPicture& picture, EScaleMode mode);

private:
    void DrawClip(CClip& clip, const SMatrix& m, const SCxform& cx, const SMask& mask);
    void DrawObject(CClip& parent, SDisplayObject& object, const SMatrix& m, const SCxform& cx,
                    const SMask& mask);
    void DrawShape(const CMovieDefinition& movie, const SShape& shape, const SMatrix& m,
                   const SCxform& cx, const SMask& mask);
    void DrawText(CClip& parent, const SEditText& text, const SMatrix& m, const SCxform& cx,
                  const SMask& mask);
    void AddEdges(const std::vector<SEdge>& edges, const SMatrix& m);
    void AddStrokes(const std::vector<SEdge>& edges, const SMatrix& m, double width);
    void AddPolygon(const double* xy, int points);
    void FillPath(const CPaint& paint, const SMask& mask);

    const CMovieDefinition& m_movie;
    FVariable m_variable;
    CMessages& m_messages;
    FDeviceFont m_deviceFont;
    SPicture* m_pPicture = nullptr;
    // While a clipping layer is drawn: the coverage it leaves instead of colour.
    SMask* m_pMaskOut = nullptr;
    CRasterizer m_raster;
};
