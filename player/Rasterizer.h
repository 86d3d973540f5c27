// Area coverage of paths made of straight and quadratic edges, anti-aliased exactly by the
// signed area each edge leaves in each pixel. Edges whose direction encloses an area twice add
// up and are clamped to full coverage, so that strokes made of overlapping pieces stay opaque.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class CRasterizer {
public:
    // A row of coverage: pixels x0 <= x < x1 of row y, coverage 0..1 per pixel.
    using FSpan = std::function<void(int y, int x0, int x1, const float* coverage)>;

    // Starts a new path clipped to a width x height picture.
    void Reset(int width, int height);
    // In pixels; y grows downwards.
    void Line(float x0, float y0, float x1, float y1);
    void Quad(float x0, float y0, float cx, float cy, float x1, float y1);
    bool Empty() const { return m_lines.empty(); }
    // Calls `span` for each row the path touches, top to bottom.
    void Sweep(const FSpan& span);

private:
    struct SLine {
        float x0, y0, x1, y1;
    };
    void Accumulate(const SLine& line, int top, int stride);

    int m_nWidth = 0;
    int m_nHeight = 0;
    float m_minY = 0, m_maxY = 0, m_minX = 0, m_maxX = 0;
    std::vector<SLine> m_lines;
    std::vector<float> m_acc;
    std::vector<float> m_row;
};
