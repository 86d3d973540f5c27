// `quillo frame FILE.lumo N OUT.png [--overlays [mouse options]]`: the full picture of frame N
// (1-based) as the compositor rebuilds it, edited pictures and cursor included; with --overlays
// what the published movie shows there: the cursor with its halo and shadow as the project's
// mouse settings (and the mouse options of `quillo publish`) say, and the frame's hotspot and
// talk bubble as the editor's preview shows them.
#include <QImage>
#include <charconv>
#include <cstring>

#include "cli/Command.h"
#include "cli/MouseFlags.h"
#include "cli/OpenedProject.h"
#include "cli/PngFile.h"
#include "cli/Subcommands.h"
#include "editor/FrameOverlays.h"
#include "editor/bubble/BubbleGui.h"
#include "project/file/FrameCheck.h"
#include "project/stream/CursorLook.h"
#include "publish/ProjectPublishSettings.h"
#include "publish/PublishSettings.h"

namespace {

// Draws the frame's hotspot and talk bubble over its picture, at the recorded size.
bool DrawOverlays(const CDemoProject& project, const CFrameInfo& frame,
                  std::vector<uint32_t>& pixels, int32_t nWidth, int32_t nHeight) {
    // With neither a bubble nor a hotspot there is nothing to draw, so the Qt-based bubble drawing
    // is never set up.
    if (!frame.HasTalkBubble() && !frame.HasHotspot()) {
        return true;
    }
    // A false return here makes the caller report the overlays as impossible to draw.
    if (!EnsureBubbleGui()) {
        return false;
    }
    // The pixels are 0x00RRGGBB. The top byte is forced to 0xFF on the way into the QImage and
    // cleared on the way out, so the buffer returns in the same form it came in.
    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    for (int32_t y = 0; y < nHeight; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int32_t x = 0; x < nWidth; ++x) {
            // The index is computed in size_t, so y * nWidth cannot overflow int32_t on large
            // pictures.
            row[x] = pixels[static_cast<std::size_t>(y) * nWidth + x] | 0xFF000000u;
        }
    }
    DrawFrameOverlays(project, frame, image);
    for (int32_t y = 0; y < nHeight; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        for (int32_t x = 0; x < nWidth; ++x) {
            pixels[static_cast<std::size_t>(y) * nWidth + x] = row[x] & 0x00FFFFFFu;
        }
    }
    return true;
}

}  // namespace

int RunFrame(std::span<const std::string> args) {
    // The arguments are positional: project, frame number, output PNG. A fourth argument must be
    // --overlays, and mouse options are read only after it, so mouse options without --overlays
    // are refused.
    if (args.size() < 3) {
        return UsageError("frame", "missing arguments");
    }
    const bool bOverlays = args.size() >= 4 && args[3] == "--overlays";
    if (args.size() >= 4 && !bOverlays) {
        return UsageError("frame", "unknown option '" + args[3] + "'");
    }
    SMouseFlags mouse;
    for (size_t i = 4; i < args.size(); ++i) {
        std::string error;
        if (!ReadMouseFlag(args, i, mouse, error)) {
            return UsageError("frame", "unknown option or missing value: " + args[i]);
        }
        if (!error.empty()) {
            return UsageError("frame", error);
        }
    }
    uint32_t number = 0;
    const std::string& n = args[1];
    // The number is parsed as an unsigned whole number. A minus sign, trailing text and 0 are all
    // refused, and the 1-based number becomes an index by subtracting 1 below.
    auto res = std::from_chars(n.data(), n.data() + n.size(), number);
    if (res.ec != std::errc() || res.ptr != n.data() + n.size() || number == 0) {
        return UsageError("frame", "the frame number must be 1 or more, not '" + n + "'");
    }
    if (IsSameFile(args[2], args[0])) {
        return Failure("frame", "will not write the picture over the project file " + args[0]);
    }
    std::string why;
    auto opened = OpenProjectForCommand(args[0], why);
    if (!opened) {
        return Failure("frame", why);
    }
    // The upper bound is the frame count: a 40-frame project accepts 40 and refuses 41.
    if (number > opened->project.FrameCount()) {
        return Failure("frame", "the project has " + std::to_string(opened->project.FrameCount()) +
                                    " frames, not " + std::to_string(number));
    }
    CFrameCompositor& compositor = *opened->compositor;
    CPublishSettings settings;
    if (bOverlays) {
        // The movie shows the table's cursors as objects of their own, drawn below.
        ApplyProjectPublishSettings(opened->project.m_Settings, settings);
        mouse.ApplyTo(settings);
        compositor.Options().bOutputRunning = true;
        compositor.Options().bTableCursorApart = true;
    }
    compositor.GoToFrame(number - 1);
    // The check follows GoToFrame because it looks at the compositor after the rebuild.
    if (PictureRefused(opened->project, compositor)) {
        return Failure("frame", TooLargeToRebuild(args[0], opened->project));
    }
    const CPixelPicture& picture = compositor.ShownPicture();
    // The picture is copied, so drawing the cursor and overlays never changes the compositor's own
    // picture.
    std::vector<uint32_t> pixels = picture.m_Pixels;
    const CFrameInfo& frame = *opened->project.FrameAt(number - 1);
    if (bOverlays) {
        const CCursorImageTable& table = opened->project.m_CursorImages;
        // CursorShownIn picks the cursor from the frame, the cursor table and the cursor settings.
        // It is drawn offset by the compositor's origin, with bitmaps built at the table's cursor
        // size.
        const SCursorShown shown = CursorShownIn(frame, table, settings.m_cursor);
        if (shown.Any()) {
            DrawCursorLook(pixels, picture.m_nWidth, picture.m_nHeight, compositor.OriginX(),
                           compositor.OriginY(),
                           BuildCursorBitmaps(*shown.pImage, table.m_nWidth, table.m_nHeight,
                                              settings.m_cursor),
                           shown);
        }
    }
    // The size check protects the y * width + x indexing inside DrawOverlays. A buffer that does
    // not match the picture size counts as a failure to draw.
    if (bOverlays &&
        (pixels.size() != static_cast<std::size_t>(picture.m_nWidth) * picture.m_nHeight ||
         !DrawOverlays(opened->project, frame, pixels, picture.m_nWidth, picture.m_nHeight))) {
        return Failure("frame", "cannot draw the overlays of frame " + n);
    }
    // The PNG is written even when the rebuild was incomplete; the failure code returned
    // afterwards marks the file as partial.
    if (!WritePngFile(args[2], pixels, picture.m_nWidth, picture.m_nHeight)) {
        return Failure("frame", "cannot write " + args[2]);
    }
    if (compositor.Damaged() || compositor.PictureMissing()) {
        return Failure("frame", "frame " + n + " could not be rebuilt completely; " + args[2] +
                                    " shows what could");
    }
    return kExitOk;
}
