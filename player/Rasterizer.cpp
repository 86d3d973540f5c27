/*
 * Line() and Quad() collect a path's edges, with curves flattened into lines, and track their
 * bounds. Sweep() then allocates an accumulation buffer for the rows those bounds span.
 * Accumulate() adds each edge's signed area into that buffer, and a running sum along each row
 * turns it into coverage, which is handed row by row to the span callback. Reset() must come
 * before each new path; the buffers are reused from one Sweep() to the next.
 */
#include "player/Rasterizer.h"

#include <algorithm>
#include <cmath>

void CRasterizer::Reset(int width, int height) {
    // Negative sizes act as an empty picture, and the bounds start inverted so that the first edge
    // sets them.
    m_nWidth = std::max(width, 0);
    m_nHeight = std::max(height, 0);
    m_lines.clear();
    m_minY = m_minX = 1e30f;
    m_maxY = m_maxX = -1e30f;
}

void CRasterizer::Line(float x0, float y0, float x1, float y1) {
    // Horizontal edges leave no area, so they are dropped along with any edge that has a
    // non-finite end.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1) ||
        y0 == y1) {
        return;
    }
    // Pieces beside the picture still count: left of it they cover whole pixels, so x is
    // clamped to the picture's columns; above or below it they add nothing.
    const float w = static_cast<float>(m_nWidth);
    x0 = std::clamp(x0, 0.0f, w);
    x1 = std::clamp(x1, 0.0f, w);
    m_lines.push_back({x0, y0, x1, y1});
    m_minY = std::min({m_minY, y0, y1});
    m_maxY = std::max({m_maxY, y0, y1});
    m_minX = std::min({m_minX, x0, x1});
    m_maxX = std::max({m_maxX, x0, x1});
}

void CRasterizer::Quad(float x0, float y0, float cx, float cy, float x1, float y1) {
    const float dx = x0 - 2 * cx + x1;
    const float dy = y0 - 2 * cy + y1;
    const float dev = std::sqrt(dx * dx + dy * dy);
    if (!std::isfinite(dev)) {
        return;
    }
    // dev is the size of the curve's second difference, and the piece count grows with its square
    // root; a straight quad has dev 0 and gives 1 piece, while dev 8 gives sqrt(16) = 4 pieces,
    // with at most 64.
    const int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(dev * 2.0f))), 1, 64);
    float px = x0, py = y0;
    for (int i = 1; i <= n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const float u = 1 - t;
        const float x = u * u * x0 + 2 * u * t * cx + t * t * x1;
        const float y = u * u * y0 + 2 * u * t * cy + t * t * y1;
        Line(px, py, x, y);
        px = x;
        py = y;
    }
}

void CRasterizer::Accumulate(const SLine& line, int top, int stride) {
    // The edge is turned to run downwards, and dir keeps its original sense, so that edges drawn
    // upwards subtract.
    float dir = 1;
    float x0 = line.x0, y0 = line.y0, x1 = line.x1, y1 = line.y1;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        dir = -1;
    }
    const float dxdy = (x1 - x0) / (y1 - y0);
    float x = x0;
    const float yTop = static_cast<float>(top);
    if (y0 < yTop) {
        // An edge that begins above the first buffered row is moved along its slope to the row's
        // top edge.
        x += (yTop - y0) * dxdy;
    }
    const int rowStart = std::max(static_cast<int>(std::floor(y0)), top);
    // Rows below the picture are skipped; rows above `top` were handled by moving x.
    const int rowEnd = std::min(static_cast<int>(std::ceil(y1)), m_nHeight);
    const float maxX = static_cast<float>(m_nWidth);
    for (int y = rowStart; y < rowEnd; ++y) {
        float* row = &m_acc[static_cast<size_t>(y - top) * static_cast<size_t>(stride)];
        const float dy =
            std::min(static_cast<float>(y + 1), y1) - std::max(static_cast<float>(y), y0);
        const float xNext = std::clamp(x + dxdy * dy, 0.0f, maxX);
        const float d = dy * dir;
        const float xa = std::min(x, xNext);
        const float xb = std::max(x, xNext);
        const float xaFloor = std::floor(xa);
        const int xai = static_cast<int>(xaFloor);
        const float xbCeil = std::ceil(xb);
        const int xbi = static_cast<int>(xbCeil);
        // Here the piece spans at most one pixel boundary, so d is split by the piece's mean x.
        // For example, d = 1 with its middle 0.25 into the pixel adds 0.75 here and 0.25 to the
        // next pixel, and the running sum then reads 0.75 and then 1.
        if (xbi <= xai + 1) {
            const float xmf = 0.5f * (x + xNext) - xaFloor;
            row[xai] += d - d * xmf;
            row[xai + 1] += d * xmf;
        } else {
            const float s = 1.0f / (xb - xa);
            const float xaf = xa - xaFloor;
            const float a0 = 0.5f * s * (1 - xaf) * (1 - xaf);
            const float xbf = xb - xbCeil + 1;
            const float am = 0.5f * s * xbf * xbf;
            row[xai] += d * a0;
            if (xbi == xai + 2) {
                row[xai + 1] += d * (1 - a0 - am);
            } else {
                const float a1 = s * (1.5f - xaf);
                row[xai + 1] += d * (a1 - a0);
                for (int xi = xai + 2; xi < xbi - 1; ++xi) {
                    row[xi] += d * s;
                }
                const float a2 = a1 + static_cast<float>(xbi - xai - 3) * s;
                row[xbi - 1] += d * (1 - a2 - am);
            }
            row[xbi] += d * am;
        }
        x = xNext;
    }
}

void CRasterizer::Sweep(const FSpan& span) {
    if (m_lines.empty() || m_nWidth == 0 || m_nHeight == 0) {
        return;
    }
    const int top = std::max(0, static_cast<int>(std::floor(m_minY)));
    const int bottom = std::min(m_nHeight, static_cast<int>(std::ceil(m_maxY)));
    if (bottom <= top) {
        return;
    }
    const int left = std::max(0, static_cast<int>(std::floor(m_minX)));
    const int right = std::min(m_nWidth, static_cast<int>(std::ceil(m_maxX)) + 1);
    // Two spare columns, because Accumulate writes up to one pixel past the clamped right end.
    const int stride = m_nWidth + 2;
    m_acc.assign(static_cast<size_t>(bottom - top) * static_cast<size_t>(stride), 0.0f);
    for (const SLine& line : m_lines) {
        Accumulate(line, top, stride);
    }
    m_row.resize(static_cast<size_t>(m_nWidth) + 1);
    for (int y = top; y < bottom; ++y) {
        const float* acc = &m_acc[static_cast<size_t>(y - top) * static_cast<size_t>(stride)];
        float sum = 0;
        int first = -1, last = -1;
        // Everything left of `left` sums to zero: no edge reaches it.
        for (int x = left; x < m_nWidth; ++x) {
            sum += acc[x];
            // The absolute value lets either winding direction fill, and the clamp keeps
            // same-direction overlaps at full coverage.
            const float c = std::min(1.0f, std::fabs(sum));
            m_row[static_cast<size_t>(x)] = c;
            // Coverage under 1/512 counts as empty; past `right` no edge adds to the sum, so once
            // it is near zero the rest of the row is too.
            if (c > 1.0f / 512) {
                if (first < 0) {
                    first = x;
                }
                last = x;
            } else if (x >= right) {
                break;
            }
        }
        if (first >= 0) {
            // The coverage pointer is indexed by absolute x, so the callback reads coverage[first]
            // through coverage[last].
            span(y, first, last + 1, m_row.data());
        }
    }
}
