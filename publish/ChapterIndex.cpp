#include "publish/ChapterIndex.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "editor/bubble/BubbleFont.h"
#include "editor/bubble/BubbleLayout.h"
#include "project/model/FrameInfo.h"
#include "publish/BubbleSprite.h"
#include "publish/MovieLayers.h"
#include "publish/PublishContext.h"
#include "publish/PublishSettings.h"
#include "publish/ScriptBuilder.h"
#include "swf/SwfAction.h"
#include "swf/SwfButton.h"
#include "swf/SwfColor.h"
#include "swf/SwfFont.h"
#include "swf/SwfMovie.h"
#include "swf/SwfShapeObject.h"
#include "swf/SwfSpriteObject.h"

namespace {

constexpr size_t kMaxEntries = 1024;
constexpr int kRollOver = 9;
constexpr int kOnRelease = 6;
constexpr int32_t kShadowOffset = 4;
constexpr int32_t kPanelMargin = 5;
// How far the panel beside the picture reaches left of the stage.
constexpr int32_t kBesideBleed = 10;

// A chapter title laid out like a talk bubble with no body: the index's own colours, the
// project's bubble font, left-aligned.
CFrameInfo TitleRecord(const CFrameInfo& chapter, int32_t cx, int32_t cy) {
    CFrameInfo title;
    title.m_pText = chapter.m_pChapter.value_or(u"");
    title.m_pFormat = std::u16string();
    title.m_bCountedLines = 0;
    title.m_nBubbleStyle = kBubbleHeading;
    title.m_nTextAlign = kAlignLeft;
    title.m_crText = 0;
    title.m_crBubble = int32_t(kIndexColour);
    title.m_nPointerX = kNoPointer;
    title.m_nBubbleX = cx;
    title.m_nBubbleY = cy;
    return title;
}

CSwfRectangle& Box(SPublishContext& c, int32_t l, int32_t t, int32_t r, int32_t b, CSwfColor fill) {
    auto box = std::make_unique<CSwfRectangle>(l, t, r, b);
    box->SetFillColor(fill);
    box->SetLineWidth(0);
    return c.Keep(std::move(box));
}

// The index's place and size in one frame: SetProperty on the index timeline itself.
void Place(CSwfFrame& frame, double percent, double x, double y, int32_t twips) {
    const double unit = twips / 20.0;
    frame.AddAction(CSwfAction::SetProperty("", kPropXScale, FormatSwfFixed(percent)));
    frame.AddAction(CSwfAction::SetProperty("", kPropYScale, FormatSwfFixed(percent)));
    frame.AddAction(CSwfAction::SetProperty("", kPropX, FormatSwfFixed(x * unit)));
    frame.AddAction(CSwfAction::SetProperty("", kPropY, FormatSwfFixed(y * unit)));
}

// The titles laid out one under the other, in the index sprite's units: pixels of the control
// sprite, which the movie scales by the zoom.
struct SIndexLayout {
    std::vector<CBubbleLayout> layouts;
    std::u16string allText;
    int32_t nPanelWidth = 0;
    int32_t nLineHeight = 0;
};

SIndexLayout LayOutTitles(const SPublishContext& c, const std::vector<const CFrameInfo*>& titles,
                          bool beside) {
    const SMovieGeometry& g = c.geometry;
    const int32_t tw = g.nTwips;
    const size_t count = std::min(titles.size(), kMaxEntries);
    // Titles keep their size however the control sprite is scaled.
    SBubbleView view = MovieBubbleView(c);
    const double keep = g.fZoom > 0 ? 100.0 / g.fZoom : 1.0;
    view.nShownWidth = std::max(1, int32_t(view.nRecordedWidth * keep));
    view.nShownHeight = std::max(1, int32_t(view.nRecordedHeight * keep));
    // Titles are never cut for want of room on the picture: the index is as tall as they need.
    // Both heights grow alike, which keeps the font's scale.
    const int32_t taller = int32_t(count + 2) * 200 / view.nShownHeight + 1;
    view.nShownHeight *= taller;
    view.nRecordedHeight *= taller;
    const int32_t offset = (tw == 10 ? 5 : tw == 5 ? 15 : 0) + (beside ? 1 : 0);

    SIndexLayout out;
    for (size_t i = 0; i < count; ++i) {
        const CFrameInfo probe = TitleRecord(*titles[i], 0, 0);
        const CBubbleLayout measured = LayoutBubble(c.project, probe, view);
        const int32_t height =
            std::max(1, measured.H * int32_t(std::max<size_t>(1, measured.lines.size())));
        out.nLineHeight = std::max(out.nLineHeight, height);
        const CFrameInfo title = TitleRecord(*titles[i], measured.W / 2 + offset + kPanelMargin,
                                             height * int32_t(i) + height / 2 + kPanelMargin);
        out.layouts.push_back(LayoutBubble(c.project, title, view));
        out.nPanelWidth = std::max(out.nPanelWidth, measured.W + 2 * (offset + kPanelMargin));
        for (const SBubbleLine& line : out.layouts.back().lines) {
            out.allText += line.text;
        }
    }
    if (!out.layouts.empty() && !out.layouts.front().pFont) {
        out.layouts.clear();
    }
    return out;
}

// Over the picture the index is open while the movie is paused, shrinks into the picture's
// bottom-left corner while it plays and grows back when the pointer comes over it.
void AddOpenAndCollapse(SPublishContext& c, CSwfMovie& timeline, int32_t panelWidth,
                        int32_t panelHeight) {
    const SMovieGeometry& g = c.geometry;
    const int32_t tw = g.nTwips;
    // Open at (10, 20); collapsed in the bottom-left corner of the picture.
    const double collapsed = std::max(3000.0 / panelWidth, 1500.0 / panelHeight) * g.fZoom / 100.0;
    const double openX = 10, openY = 20;
    const double shutX = 20;
    const double shutY = g.nHeight - 10 - panelHeight * std::min(collapsed, 100.0) / 100.0;
    auto placeAt = [&](CSwfFrame& frame, double percent) {
        const double t = collapsed < 100.0 ? (100.0 - percent) / (100.0 - collapsed) : 0.0;
        Place(frame, percent, openX + (shutX - openX) * t, openY + (shutY - openY) * t, tw);
    };
    for (uint32_t f = 0; f <= kIndexOpenFrames; ++f) {
        placeAt(timeline.GetFrame(f), 100.0);
    }
    // While the movie is paused the index stays open.
    CScriptBuilder open;
    CScriptBuilder back;
    back.Goto(1).Play();
    open.Get("/control:playing").Code(kActionNot).IfTrue(std::move(back));
    open.AddTo(timeline.GetFrame(kIndexOpenFrames));

    const std::vector<double> growth = IndexGrowth(std::min(collapsed, 100.0));
    uint32_t f = kIndexOpenFrames + 1;
    for (auto it = growth.rbegin() + 1; it != growth.rend(); ++it) {
        placeAt(timeline.GetFrame(f++), *it);
    }
    const uint32_t rest = f - 1;
    timeline.GetFrame(rest).AddAction(CSwfAction::Stop());
    // Collapsed, the whole index is one transparent button that opens it on roll-over.
    CSwfObject& cover = Box(c, 0, 0, panelWidth * tw - 1, panelHeight * tw - 1, {255, 255, 255, 0});
    auto opener = std::make_unique<CSwfButton>(cover, cover, cover, cover);
    opener->AddAction(CSwfAction::Play(), kRollOver);
    opener->SetLayer(5);
    CSwfButton& openButton = c.Keep(std::move(opener));
    timeline.GetFrame(rest).AddObject(openButton);
    timeline.GetFrame(rest + 1).RemoveObject(openButton);
    for (auto it = growth.begin() + 1; it != growth.end(); ++it) {
        placeAt(timeline.GetFrame(f++), *it);
    }
    CScriptBuilder again;
    again.Goto(1).Play();
    again.AddTo(timeline.GetFrame(f - 1));
}

}  // namespace

std::vector<double> IndexGrowth(double collapsed) {
    std::vector<double> sizes{collapsed};
    double step = 6.0;
    while (sizes.back() < 100.0) {
        sizes.push_back(std::min(100.0, sizes.back() + step));
        step += 1.5;
    }
    return sizes;
}

bool ChapterIndexWanted(const CPublishSettings& settings) {
    return settings.m_bChapterIndex && settings.m_bControlBar && !settings.m_bVideoExport;
}

int32_t ChapterPanelWidth(const SPublishContext& c, const std::vector<const CFrameInfo*>& titles) {
    const SIndexLayout index = LayOutTitles(c, titles, true);
    if (index.layouts.empty()) {
        return 0;
    }
    // The panel is measured in the control sprite's units; on the stage they are scaled by
    // the zoom.
    return int32_t(std::ceil(index.nPanelWidth * c.geometry.fZoom / 100.0));
}

void AddChapterIndexSprite(SPublishContext& c, CSwfMovie& control,
                           const std::vector<SChapterEntry>& chapters) {
    const SMovieGeometry& g = c.geometry;
    const int32_t tw = g.nTwips;
    const bool beside = g.nPanelWidth > 0;
    std::vector<const CFrameInfo*> titles;
    for (const SChapterEntry& chapter : chapters) {
        titles.push_back(chapter.pFrame);
    }
    const size_t count = std::min(chapters.size(), kMaxEntries);
    const SIndexLayout laid = LayOutTitles(c, titles, beside);
    if (laid.layouts.empty()) {
        return;
    }
    const int32_t lineHeight = laid.nLineHeight;
    const double keep = g.fZoom > 0 ? 100.0 / g.fZoom : 1.0;
    // Beside the picture the panel fills the room the stage was widened by.
    const int32_t panelWidth =
        beside ? std::max(laid.nPanelWidth, int32_t(std::ceil(g.nPanelWidth * keep)))
               : laid.nPanelWidth;
    const int32_t panelHeight = lineHeight * int32_t(count) + 2 * kPanelMargin;

    auto index = c.segments.Main().NewTimeline();
    index->SetFrameRate(c.segments.Main().FrameRate());
    CSwfFrame& first = index->GetFrame(0);
    const CFrameInfo firstTitle = TitleRecord(*chapters[0].pFrame, 0, 0);
    CSwfFont& font =
        c.Keep(BubbleTextFont(c.project, firstTitle, *laid.layouts.front().pFont, laid.allText));
    first.AddObject(font);

    if (beside) {
        // The panel runs down the whole stage, the control bar's rows included, and a little
        // past its left edge.
        const auto stageHeight = int32_t(std::ceil(g.StageHeight() * keep));
        CSwfRectangle& panel = Box(c, -kBesideBleed * tw, 0, panelWidth * tw - 1, stageHeight - 1,
                                   SwfColorFromRef(kIndexColour));
        panel.SetLayer(2);
        first.AddObject(panel);
    } else {
        CSwfRectangle& shadow =
            Box(c, kShadowOffset * tw, kShadowOffset * tw, (panelWidth + kShadowOffset) * tw - 1,
                (panelHeight + kShadowOffset) * tw - 1, {0, 0, 0, 50});
        shadow.SetLayer(1);
        first.AddObject(shadow);
        CSwfRectangle& panel =
            Box(c, 0, 0, panelWidth * tw - 1, panelHeight * tw - 1, SwfColorFromRef(kIndexColour));
        panel.SetLayer(2);
        first.AddObject(panel);
    }

    for (size_t i = 0; i < count; ++i) {
        const CBubbleLayout& layout = laid.layouts[i];
        const CFrameInfo look = TitleRecord(*chapters[i].pFrame, 0, 0);
        SBubbleLook how;
        how.pFont = &font;
        auto title = std::make_unique<CSwfSpriteObject>(BuildBubbleTimeline(c, look, layout, how));
        title->SetLayer(3);
        first.AddObject(c.Keep(std::move(title)));

        const int32_t top = kPanelMargin + lineHeight * int32_t(i);
        auto state = [&](int alpha) -> CSwfObject& {
            return Box(c, 0, top * tw, panelWidth * tw - 1, (top + lineHeight) * tw - 1,
                       {255, 255, 255, uint8_t(alpha)});
        };
        CSwfObject& up = state(0);
        CSwfObject& over = state(96);
        CSwfObject& down = state(160);
        CSwfObject& hit = state(0);
        auto button = std::make_unique<CSwfButton>(up, over, down, hit);
        const int32_t position = int32_t(chapters[i].nMovieFrame) + 1;
        button->AddAction(CSwfAction::SetVariable("/control:position", position), kOnRelease);
        button->AddAction(CSwfAction::SetVariable("/control:keep_playing", "1"), kOnRelease);
        button->AddAction(CSwfAction::SetVariable("/control:seek_flag", "1"), kOnRelease);
        button->AddAction(CSwfAction::Play(), kOnRelease);
        button->SetLayer(4);
        first.AddObject(c.Keep(std::move(button)));
    }

    if (beside) {
        // The index stays in the room the stage was widened by, left of the shifted picture.
        first.AddAction(
            CSwfAction::SetProperty("", kPropX, FormatSwfFixed(-g.nPanelWidth * keep * tw / 20.0)));
        first.AddAction(CSwfAction::SetProperty("", kPropY, "0"));
        first.AddAction(CSwfAction::Stop());
    } else {
        AddOpenAndCollapse(c, *index, panelWidth, panelHeight);
    }

    auto sprite = std::make_unique<CSwfSpriteObject>(std::move(index), CSwfString("chapterbox"));
    sprite->SetLayer(kLayerChapterIndex);
    control.GetFrame(0).AddObject(c.Keep(std::move(sprite)));
}
