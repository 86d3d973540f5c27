// A 60-second 1280 x 720 recording of a desktop session made in memory for the benchmarks:
// typing, a scrolling list, a menu opened and closed again and a window opening every ten
// seconds, captured ten times a second, with the mouse moving all the time, clicking at each
// window and the keys sounding.
#pragma once

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "project/model/CursorImage.h"
#include "project/model/DemoProject.h"
#include "project/stream/CaptureStream.h"
#include "project/stream/FrameCompositor.h"
#include "project/stream/StreamFile.h"

namespace {

// Pixel columns of the screen image; each pixel is one uint32_t colour, rows follow one another in
// m_Screen, and m_Screen, m_Before and m_Menu each hold kW * kH of them.
constexpr int kW = 1280;
constexpr int kH = 720;
constexpr int kFrames = 600;  // 60 s at 10 captures per second

// The whole recording is made in the constructor, so Project() and Compositor() return a finished
// recording. The constructor first begins the stream, because Capture appends frames to it. It
// stops the stream to learn the data and index files before opening them for reading. The
// compositor is made last, because it reads the project that the frames went into.
class CSessionRecording {
public:
    CSessionRecording(const std::filesystem::path& dir, int frames)
        : m_nFrames(frames), m_Screen(size_t(kW) * kH, 0x3A6EA5), m_Before(m_Screen) {
        m_Stream.Begin(m_Project, dir.string(), kW, kH, true);
        Record();
        SCaptureFiles files;
        m_Stream.Stop(files);
        m_File.OpenCapture(files.dataPath, files.indexPath);
        m_Compositor = std::make_unique<CFrameCompositor>(m_Project);
        m_Compositor->SetSources({&m_File});
        m_Compositor->Options().bOutputRunning = true;
    }

    CDemoProject& Project() { return m_Project; }
    CFrameCompositor& Compositor() { return *m_Compositor; }

private:
    // Fills an inclusive rectangle with no bounds check, so callers keep it inside kW x kH;
    // Fill(0, 0, 1, 1, c) sets four pixels.
    void Fill(int l, int t, int r, int b, uint32_t c) {
        for (int y = t; y <= b; ++y) {
            for (int x = l; x <= r; ++x) {
                m_Screen[size_t(y) * kW + x] = c;
            }
        }
    }
    // Draws a 7 x 12 character cell. A pixel turns dark when bit (dx*3+dy)%11 of seed is set; for
    // example dx=1, dy=2 reads bit 5. Only bits 0 to 10 of the seed matter, and unset bits leave
    // the background.
    void Glyph(int x, int y, unsigned seed) {
        for (int dy = 0; dy < 12; ++dy) {
            for (int dx = 0; dx < 7; ++dx) {
                if (((seed >> ((dx * 3 + dy) % 11)) & 1) != 0) {
                    m_Screen[size_t(y + dy) * kW + x + dx] = 0x202020;
                }
            }
        }
    }
    // A 16 x 16 arrow in the cursor table.
    void AddCursor() {
        CCursorImageTable& table = m_Project.m_CursorImages;
        table.m_bPresent = true;
        table.m_nWidth = 16;
        table.m_nHeight = 16;
        CCursorImage arrow;
        arrow.m_hCursor = 1;
        arrow.m_pPixels.assign(16 * 16, kCursorPixelTransparent);
        for (int y = 0; y < 16; ++y) {
            // Row y is y/2+2 pixels wide, with colour 0 at both ends and white between; row 4, for
            // example, spans x 0..3 with x 1 and 2 white. Pixels outside stay transparent.
            for (int x = 0; x <= y / 2 + 1; ++x) {
                arrow.m_pPixels[size_t(y) * 16 + x] = x == 0 || x == y / 2 + 1 ? 0 : 0xFFFFFF;
            }
        }
        table.Add(std::move(arrow));
    }
    // The mouse glides around the screen, a little further each frame.
    static void Mouse(CFrameInfo& frame, int f) {
        // Handle 1 is the arrow that AddCursor puts in the table.
        frame.m_hCursor = 1;
        frame.m_bCursorFromTable = 1;
        // X stays in 140..1140 and Y in 60..660, and the end point is the next frame's start, so
        // the values fit int16_t and each frame's motion joins the next.
        frame.m_nCursorX = 640 + int(500 * std::sin(f / 37.0));
        frame.m_nCursorY = 360 + int(300 * std::cos(f / 23.0));
        frame.m_nCursorEndX = int16_t(640 + int(500 * std::sin((f + 1) / 37.0)));
        frame.m_nCursorEndY = int16_t(360 + int(300 * std::cos((f + 1) / 23.0)));
        // The button goes down at frame 99 of each hundred and comes up at frame 0 of the next,
        // which is the frame where a new window appears; keys sound on frames 71..99.
        frame.m_bClickDown = f % 100 == 99 ? 1 : 0;
        frame.m_bClickUp = f % 100 == 0 ? 1 : 0;
        frame.m_bKeyDown = f % 100 > 70 ? 1 : 0;
    }
    void Capture(int l, int t, int r, int b) {
        // Frame count before appending, so the first capture gets f = 0.
        const int f = int(m_Project.FrameCount());
        CFrameInfo& frame = m_Stream.AppendCapturedFrame();
        Mouse(frame, f);
        // Old pixels come from m_Before and new ones from m_Screen, for the same rectangle.
        m_Stream.WriteRect(l, t, r, b, m_Before.data(), kW, kRecordOldPixels);
        m_Stream.WriteRect(l, t, r, b, m_Screen.data(), kW, kRecordNewPixels);
        frame.m_nDuration = 10;
        frame.m_nRecordedDuration = 10;
        // Copying the rectangle into m_Before makes the next capture's old pixels match what this
        // capture recorded as new.
        for (int y = t; y <= b; ++y) {
            std::copy_n(&m_Screen[size_t(y) * kW + l], r - l + 1, &m_Before[size_t(y) * kW + l]);
        }
    }
    void Window(int n) {
        // The position varies with n; n=1 gives l=177, t=113. Even the largest values, l=379 and
        // t=209, keep the 761 x 461 window inside 1280 x 720.
        const int l = 80 + (n * 97) % 300;
        const int t = 60 + (n * 53) % 150;
        Fill(l, t, l + 760, t + 460, 0xF0F0F0);
        Fill(l, t, l + 760, t + 28, 0x2050A0);
        // 40 glyphs in two rows of 20, 9 pixels apart across and 16 down.
        for (int i = 0; i < 40; ++i) {
            Glyph(l + 12 + (i % 20) * 9, t + 50 + (i / 20) * 16, 0x9E3779B9u * (n + i));
        }
    }

    // Frame 0 captures the whole screen. Each block of 100 frames then brings a new window at
    // offset 0, a menu at 40 and 45, ten scroll frames at 60..69, and one typed glyph on every
    // other frame.
    void Record() {
        AddCursor();
        Window(0);
        Capture(0, 0, kW - 1, kH - 1);
        int caret = 0;
        for (int f = 1; f < m_nFrames; ++f) {
            const int n = f / 100;
            if (f % 100 == 0) {
                Window(n);
                Capture(0, 0, kW - 1, kH - 1);
            } else if (f % 100 == 40 || f % 100 == 45) {
                // A menu opens and closes again: the same pictures come back.
                const bool open = f % 100 == 40;
                if (open) {
                    // Snapshot of the whole screen, so that closing the menu at offset 45 restores
                    // exactly the pixels from before it opened.
                    m_Menu.assign(m_Screen.begin(), m_Screen.end());
                    Fill(900, 40, 1100, 400, 0xFAFAFA);
                    for (int i = 0; i < 12; ++i) {
                        Glyph(910, 50 + i * 28, 0x1234567u * (i + 1));
                    }
                } else {
                    m_Screen = m_Menu;
                }
                Capture(900, 40, 1100, 400);
            } else if (f % 100 >= 60 && f % 100 < 70) {
                // The list scrolls: a large area changes by a shift.
                for (int y = 420; y < 700; ++y) {
                    for (int x = 60; x < 600; ++x) {
                        // (y + f*16)/16 equals y/16 + f, so each frame moves the stripes up by one
                        // 16-pixel row.
                        m_Screen[size_t(y) * kW + x] =
                            ((x / 9 + (y + f * 16) / 16) % 5 == 0) ? 0x202020 : 0xFFFFFF;
                    }
                }
                Capture(60, 420, 599, 699);
            } else {
                // The caret runs over 60 columns and 10 rows from 120,300 and wraps after 600
                // glyphs; caret 61 draws at x=129, y=316.
                const int x = 120 + (caret % 60) * 9;
                const int y = 300 + (caret / 60 % 10) * 16;
                Glyph(x, y, 0x5Bu * (caret + 7));
                ++caret;
                // Only the 7 x 12 cell of the new glyph is captured.
                Capture(x, y, x + 6, y + 11);
            }
        }
    }

    int m_nFrames;
    CDemoProject m_Project;
    CCaptureStream m_Stream;
    CStreamFile m_File;
    std::unique_ptr<CFrameCompositor> m_Compositor;
    std::vector<uint32_t> m_Screen;
    std::vector<uint32_t> m_Before;
    // Full-screen copy taken when the menu opens.
    std::vector<uint32_t> m_Menu;
};

}  // namespace
