/*
 * Builds the pieces of one project frame's hotspot in the movie. A new timeline gets the style's
 * animation and, for an Image hotspot, its picture, and is wrapped in a sprite named from the
 * start frame. An invisible button goes over the hotspot rectangle. Every object goes to the
 * publish context to own. Build returns them in a pending entry with the target and until frames,
 * and the button gets its actions only once every frame's movie position is known. Hotspot movies
 * are copied beside the published movie, and m_copied, shared across Build calls, keeps each
 * source at one name.
 */
#include "publish/HotspotSprite.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "project/model/FrameInfo.h"
#include "project/model/Hotspot.h"
#include "project/stream/FrameCompositor.h"
#include "publish/HotspotImage.h"
#include "publish/HotspotStyles.h"
#include "publish/MovieLayers.h"
#include "publish/PictureFile.h"
#include "publish/PublishContext.h"
#include "publish/PublishSettings.h"
#include "publish/package/PackageText.h"
#include "swf/SwfAction.h"
#include "swf/SwfBitmapTags.h"
#include "swf/SwfButton.h"
#include "swf/SwfFileHeader.h"
#include "swf/SwfMovie.h"
#include "swf/SwfShapeObject.h"
#include "swf/SwfSpriteObject.h"

namespace fs = std::filesystem;

CHotspotSprite::CHotspotSprite(SPublishContext& context) : m_context(context) {}

// For start 120 this gives "hot120"; the completion code drops the first three characters to
// target "tb120".
std::string CHotspotSprite::SpriteName(uint32_t start) {
    return "hot" + std::to_string(start);
}

// Lets the drawing helpers hand each object to the publish context and get a reference to it back.
KeepObject CHotspotSprite::Keeper() {
    return [this](std::unique_ptr<CSwfObject> object) -> CSwfObject& {
        return m_context.Keep(std::move(object));
    };
}

std::string CHotspotSprite::CopyBesideMovie(const std::string& source, std::string& why) {
    // A source already copied gets its earlier name again, without a second copy.
    if (auto it = m_copied.find(source); it != m_copied.end()) {
        return UrlEscape(it->second);
    }
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) {
        why = "the file " + source + " cannot be found";
        return {};
    }
    const fs::path outDir = fs::path(m_context.settings.m_strOutputPath).parent_path();
    const fs::path wanted = fs::path(source).filename();
    // Two hotspot movies of the same name from different folders get different names.
    std::string name = wanted.string();
    // Only names this object has already given out count as taken: two "intro.swf" sources become
    // "intro.swf" and "intro-2.swf".
    for (int n = 2;; ++n) {
        bool taken = false;
        for (const auto& [from, to] : m_copied) {
            taken = taken || to == name;
        }
        if (!taken) {
            break;
        }
        name = wanted.stem().string() + "-" + std::to_string(n) + wanted.extension().string();
    }
    const fs::path target = outDir / name;
    // When the target is the source itself, as when the movie is published into the folder holding
    // the hotspot movie, nothing is copied.
    if (!(fs::exists(target, ec) && fs::equivalent(source, target, ec))) {
        fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            why = "the file " + source + " cannot be copied to " + target.string() + ": " +
                  ec.message();
            return {};
        }
    }
    // Recorded only after success, so a failed source keeps no name and is tried again by a later
    // hotspot.
    m_copied.emplace(source, name);
    return UrlEscape(name);
}

void CHotspotSprite::AddPicture(const CFrameInfo& frame, int32_t number, CSwfMovie& timeline,
                                uint32_t first, SPendingInteraction& entry, std::string& errors) {
    std::string why;
    std::unique_ptr<CSwfDefineBitsLossless> bitmap;
    if (!frame.m_pszHotspotImage || frame.m_pszHotspotImage->empty()) {
        why = "it has no picture file";
    } else {
        bitmap = LoadPictureBitmap(*frame.m_pszHotspotImage, why);
    }
    if (!bitmap) {
        errors += "The picture of the hotspot on frame " + std::to_string(number) +
                  " is left out: " + why + "\n";
        return;
    }
    SPublishContext& c = m_context;
    // Fade lengths convert as value × rate / 100 movie frames, with the rate held to 1–120: 150 at
    // 15 frames a second gives 22.
    const int32_t rate = std::clamp(c.settings.m_nFrameRate, 1, 120);
    SImageHotspotLook look;
    look.rc = frame.m_rcHotspot;
    look.nTwips = c.geometry.nTwips;
    look.nWidthPct = CHotspot(frame).ImageWidthPercent();
    look.nHeightPct = CHotspot(frame).ImageHeightPercent();
    look.nTransparency = frame.m_nImageTransparency;
    look.nFadeInFrames = std::max(0, int32_t(frame.m_nImageFadeIn)) * rate / 100;
    look.nFadeOutFrames = std::max(0, int32_t(frame.m_nImageFadeOut)) * rate / 100;
    const SImageFadeOut fade = DrawImageHotspot(look, timeline, first, std::move(bitmap), Keeper());
    // Kept in the entry so the completion code can start the fade-out when the hotspot's time is
    // over.
    entry.nFadeOutFirst = fade.nFirst;
    entry.nFadeOutLength = fade.nLength;
}

SPendingInteraction CHotspotSprite::Build(const CFrameInfo& frame, int32_t number,
                                          std::string& errors) {
    SPublishContext& c = m_context;
    const uint32_t start = c.nNextFrame;
    CMovieSegments& segments = c.segments;
    const int32_t tw = c.geometry.nTwips;

    SPendingInteraction entry;
    entry.nKind = SPendingInteraction::kHotspot;
    entry.pFrame = &frame;
    entry.nNumber = number;
    entry.pSegment = &segments.Current();
    entry.nLocalFrame = start - segments.CurrentStart();
    // Without a goto, a click goes to the next frame. "Show until" makes the hotspot last through
    // that frame and, without a goto, also becomes the click target: frame 4 shown until 7 gets
    // until and target 8.
    if (frame.m_bHotspotGoto != 0) {
        entry.nTargetFrame = frame.m_nHotspotGotoFrame;
    } else {
        entry.nTargetFrame = number + 1;
    }
    if (frame.m_bHotspotShowUntil != 0) {
        entry.nUntilFrame = frame.m_nHotspotUntilFrame + 1;
        if (frame.m_bHotspotGoto == 0) {
            entry.nTargetFrame = entry.nUntilFrame;
        }
    } else {
        entry.nUntilFrame = number + 1;
    }

    auto timeline = c.segments.Main().NewTimeline();
    timeline->SetFrameRate(uint8_t(c.settings.m_nFrameRate));
    uint32_t first = 0;
    // On hover, frame 0 stops the sprite, so the animation waits and starts at frame 1. The
    // button's roll-over plays it, and roll-out sends it back to frame 0.
    if (frame.m_bHotspotAnimateOnHover != 0) {
        timeline->GetFrame(0).AddAction(CSwfAction::Stop());
        first = 1;
    }
    const SRect& rc = frame.m_rcHotspot;
    SHotspotLook look;
    look.nStyle = frame.m_nHotspotStyle;
    look.rc = rc;
    look.nTwips = tw;
    look.crColor = frame.m_crHotspot;
    look.nThickness = frame.m_nHotspotThickness;
    look.nLevel = frame.m_nHotspotLevel;
    look.bExact = frame.m_bHotspotRectExact != 0;
    look.nFrameRate = c.settings.m_nFrameRate;
    const CPixelPicture& recorded = c.compositor.Picture();
    look.nPictureWidth = recorded.m_nWidth;
    look.nPictureHeight = recorded.m_nHeight;
    // Only the swelling styles show the picture under the hotspot, with its cursor and edits.
    if (look.nStyle == kHotspotPulse || look.nStyle == kHotspotEnlarge) {
        look.pPicture = &c.compositor.ShownPicture().m_Pixels;
    }
    DrawHotspotAnimation(look, *timeline, first, Keeper());
    // The sprite has at least one frame even without a picture.
    timeline->GetFrame(0);

    if (frame.m_nHotspotStyle == kHotspotImage) {
        AddPicture(frame, number, *timeline, first, entry, errors);
    }
    if (frame.m_nHotspotStyle == kHotspotFlashMovie && frame.m_pszHotspotImage) {
        std::string why;
        entry.strLoadMovie = CopyBesideMovie(*frame.m_pszHotspotImage, why);
        if (entry.strLoadMovie.empty()) {
            errors += "The Flash movie of the hotspot on frame " + std::to_string(number) +
                      " is left out: " + why + "\n";
        }
        // The lock lets the movie go once more than two frames of the hotspot movie have
        // loaded; a shorter one would hold the movie for ever, and it loads at once anyway.
        const std::optional<uint16_t> frames = ReadSwfFrameCount(*frame.m_pszHotspotImage);
        // A frame count that cannot be read counts as 0, so there is no lock.
        entry.bLocksWhileLoading = c.settings.m_bSecureLoad && !entry.strLoadMovie.empty() &&
                                   frames.value_or(0) > kLockedFramesLoaded;
    }

    // The completion code targets the sprite by this name for hover, fade-out and movie loading.
    const std::string name = SpriteName(start);
    auto& sprite =
        c.Keep(std::make_unique<CSwfSpriteObject>(std::move(timeline), CSwfString(name)));
    const uint16_t layer = frame.m_bHotspotOverText != 0 ? kLayerHotspotOverText : kLayerHotspot;
    sprite.SetLayer(layer);
    entry.pSprite = &sprite;

    // The button's states are the hotspot rectangle: invisible, but the whole rectangle is hit.
    auto state = [&]() -> CSwfObject& {
        auto shape = std::make_unique<CSwfRectangle>(rc.left * tw, rc.top * tw, rc.right * tw,
                                                     rc.bottom * tw);
        shape->SetLineWidth(0);
        shape->SetFillColor(CSwfColor(255, 255, 255, 0));
        return c.Keep(std::move(shape));
    };
    // One rectangle fills the first three button states, and a second, kept on its own, fills the
    // last.
    CSwfObject& up = state();
    CSwfObject& hit = state();
    // No actions are added here; they come once the target and until frames have movie positions.
    auto& button = c.Keep(std::make_unique<CSwfButton>(up, up, up, hit));
    button.SetLayer(layer);
    entry.pButton = &button;
    return entry;
}
