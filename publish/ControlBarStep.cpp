#include "publish/ControlBarStep.h"

#include <string>
#include <vector>

#include "project/model/DemoProject.h"
#include "project/model/FrameInfo.h"
#include "publish/BubbleSpeech.h"
#include "publish/MovieLayers.h"
#include "publish/PictureFile.h"
#include "publish/PublishContext.h"
#include "publish/PublishSettings.h"
#include "publish/ScriptBuilder.h"
#include "publish/SeekControl.h"
#include "publish/controlbar/ControlBarBuilder.h"
#include "publish/controlbar/StartButton.h"
#include "swf/SwfAction.h"
#include "swf/SwfBitmapRect.h"
#include "swf/SwfSpriteObject.h"

namespace {

enum : int { kPropFramesLoaded = 12, kPropName = 13 };
// Logical or, and string equality (SWF 4 actions).
constexpr uint8_t kActionOr = 0x11;
constexpr uint8_t kActionStringEquals = 0x13;

// Whether the movie plays sound that a browser holds back until the viewer's first click: the
// soundtrack's sounds and speech when there is a soundtrack, and speech of bubbles shown on hover,
// which their own sprites carry with or without one.
bool MovieHasSound(SPublishContext& context) {
    const CPublishSettings& settings = context.settings;
    const bool soundtrack = settings.m_sound.nCompression != 0;
    if (soundtrack && settings.m_bSpeakText) {
        return true;
    }
    const CBubbleSpeech speech(context);
    for (const CFrameInfo* p = context.project.FirstFrame(); p != nullptr; p = p->m_pNext) {
        const CFrameInfo& frame = *p;
        if (soundtrack && ((frame.HasSound() && frame.m_bPlaySound != 0) || frame.m_bSpeak != 0)) {
            return true;
        }
        if (frame.HasTalkBubble() && speech.SpeaksOnHover(frame)) {
            return true;
        }
    }
    return false;
}

}  // namespace

CControlBarStep::CControlBarStep(SPublishContext& context) : m_context(context) {}

CControlBarStep::~CControlBarStep() = default;

SBarSize CControlBarStep::SizeFor(const CPublishSettings& settings, int32_t width) {
    return SizeBar(width, BarStyleOf(settings.m_nControlBarStyle),
                   settings.m_bControlBar && !settings.m_bVideoExport);
}

void CControlBarStep::Prepare() {
    const SMovieGeometry& g = m_context.geometry;
    m_size = SizeFor(m_context.settings, g.nWidth);
    LoadInfoPicture();
    m_pControl = m_context.segments.Main().NewTimeline();
    m_pControl->SetStageSize(g.StageWidth(), g.StageHeight());
    m_pControl->SetFrameRate(m_context.segments.Main().FrameRate());
    const std::string zoom = FormatSwfFixed(g.fZoom);
    CSwfFrame& first = m_context.segments.Main().GetFrame(0);
    first.AddAction(CSwfAction::SetProperty("control", kPropXScale, zoom));
    first.AddAction(CSwfAction::SetProperty("control", kPropYScale, zoom));
    // The movie plays from its first frame unless the start button holds it.
    first.AddAction(CSwfAction::SetVariable("/control:playing", "1"));
    if (m_size.nHeight > 0 && m_context.settings.m_bVolume) {
        CScriptBuilder sound;
        sound.Push("GlobalSound").PushInt(0).Push("Sound").Code(kActionNewObject);
        sound.Code(kActionSetVariable);
        sound.AddTo(first);
    }
    if (m_size.nHeight > 0 && m_context.settings.m_bControlsAtTop &&
        !m_context.settings.m_bControlsOverDemo) {
        // The picture moves down under the bar, the control sprite stays at the top.
        const int32_t offset = g.nBarHeight * g.nTwips / 20;
        first.AddAction(CSwfAction::SetProperty("", kPropY, FormatSwfInteger(offset)));
        first.AddAction(CSwfAction::SetProperty("control", kPropY, FormatSwfInteger(-offset)));
    }
}

void CControlBarStep::AddControl(const SZoomView& firstView, uint32_t firstFrame) {
    const CMovieSegments& segments = m_context.segments;
    std::vector<uint32_t> starts;
    for (uint32_t k = 1; k < segments.Count(); ++k) {
        starts.push_back(segments.StartOf(k));
    }
    const uint32_t firstSplit = starts.empty() ? 0 : starts.front();
    m_pControl->GetFrame(0);
    if (m_size.nHeight > 0) {
        AddBar(starts, firstSplit);
    } else {
        // Without a visible bar the control sprite only carries out seeks.
        AddSeekScript(*m_pControl, 1, starts, firstSplit);
    }
    if (m_context.settings.m_bSecureLoad) {
        AddLock();
    }
    if (WantsStartButton()) {
        m_pStartButton = std::make_unique<CStartButton>();
        // A first frame shown by a later segment keeps the button at the movie's start.
        const uint32_t at = segments.SegmentOf(firstFrame) == 0 ? firstFrame : 0;
        m_pStartButton->Add(m_context.segments.Main(), at, firstView, m_context.geometry.nTwips,
                            BarStyleOf(m_context.settings.m_nControlBarStyle),
                            m_context.settings.m_crControlBar);
    }
    auto control = std::make_unique<CSwfSpriteObject>(std::move(m_pControl), CSwfString("control"));
    control->SetLayer(kLayerControl);
    m_context.segments.Main().GetFrame(0).AddObject(m_context.Keep(std::move(control)));
}

bool CControlBarStep::WantsStartButton() const {
    const CPublishSettings& settings = m_context.settings;
    if (settings.m_bVideoExport) {
        return false;
    }
    return settings.m_bPlayButtonAtStart ||
           (settings.m_bStartButtonForSound && MovieHasSound(m_context));
}

void CControlBarStep::AddBar(std::vector<uint32_t> segmentStarts, uint32_t firstSplit) {
    const SMovieGeometry& g = m_context.geometry;
    const CPublishSettings& settings = m_context.settings;
    SBarInputs in;
    in.nTwips = g.nTwips;
    in.size = m_size;
    // The control sprite is scaled by the zoom, so that the bar keeps its size on the page.
    const double scale = g.fZoom > 0 ? 100.0 / g.fZoom : 1.0;
    in.nWidth = int32_t(g.nWidth * scale);
    const int32_t pictureHeight = int32_t(g.nHeight * scale);
    if (settings.m_bControlsOverDemo) {
        in.nTop = pictureHeight - m_size.Total();
    } else if (settings.m_bControlsAtTop) {
        in.nTop = 0;
    } else {
        in.nTop = pictureHeight;
    }
    in.switches = {.bInfo = m_pInfoBitmap != nullptr,
                   .bTime = settings.m_bShowTime,
                   .bVolume = settings.m_bVolume,
                   .bStopEnd = settings.m_bStopEnd};
    in.colors = settings.m_crControlBar;
    in.nTotalFrames = std::max(1u, m_context.nNextFrame);
    in.nFrameRate = settings.m_nFrameRate;
    in.bContinuePlaying = settings.m_bContinuePlaying;
    in.segmentStarts = std::move(segmentStarts);
    in.nFirstSplit = firstSplit;
    m_pBuilder = std::make_unique<CControlBarBuilder>();
    m_pBuilder->BuildBar(*m_pControl, in);
}

void CControlBarStep::AddLock() {
    // Two frames after the control sprite's own: the first loops back unless locked, the second
    // holds the playing segment until the locked movie has loaded more than two frames. A
    // hotspot that is gone before its movie loaded releases the lock: nothing could release it
    // any more.
    const uint32_t a = std::max(2u, m_pControl->FrameCount());
    CScriptBuilder loop;
    loop.Goto(0).Play();
    CScriptBuilder first;
    first.Get("locked").Code(kActionNot).IfTrue(std::move(loop));
    first.AddTo(m_pControl->GetFrame(a));

    CScriptBuilder loaded;
    loaded.Set("/control:playing", "1").Play().Target("").Set("locked", "0");
    CScriptBuilder waiting;
    waiting.Stop();
    CScriptBuilder hold;
    hold.Set("/control:playing", "0").TargetOf("playing_movie");
    hold.PushInt(kLockedFramesLoaded).Get("/control:locked_movie").PushInt(kPropFramesLoaded);
    hold.Code(kActionGetProperty).Code(kActionLess);
    hold.Get("/control:locked_movie").PushInt(kPropName).Code(kActionGetProperty);
    hold.Push("").Code(kActionStringEquals).Code(kActionOr);
    hold.IfElse(std::move(loaded), std::move(waiting));
    hold.Target("").Goto(uint16_t(a)).Play();
    hold.AddTo(m_pControl->GetFrame(a + 1));
}

void CControlBarStep::LoadInfoPicture() {
    const CPublishSettings& settings = m_context.settings;
    if (m_size.nHeight == 0 || !settings.m_bShowInfo || settings.m_strInfoPicture.empty()) {
        return;
    }
    const std::string& path = settings.m_strInfoPicture;
    std::string why;
    m_pInfoBitmap = LoadPictureBitmap(path, why);
    if (!m_pInfoBitmap) {
        m_context.strErrors += "The information panel picture " + path + " cannot be used (" + why +
                               "); the movie has no information button\n";
    }
}

void CControlBarStep::AddInfoBox() {
    if (!m_pInfoBitmap) {
        return;
    }
    const int32_t w = m_pInfoBitmap->Width();
    const int32_t h = m_pInfoBitmap->Height();
    const SMovieGeometry& g = m_context.geometry;
    const int32_t left = std::max(0, (g.nWidth - w) / 2);
    const int32_t top = std::max(0, (g.nHeight - h) / 2);
    auto bitmap = std::move(m_pInfoBitmap);
    auto& rect = m_context.Keep(std::make_unique<CSwfBitmapRect>(
        g.U(left), g.U(top), g.U(left + w) - 1, g.U(top + h) - 1, std::move(bitmap)));
    // Frame 0 hides the panel, frame 1 shows it; the bar's info button plays from one to the
    // other.
    auto timeline = m_context.segments.Main().NewTimeline();
    CScriptBuilder stop;
    stop.Stop();
    stop.AddTo(timeline->GetFrame(0));
    timeline->GetFrame(1).AddObject(rect);
    CScriptBuilder stay;
    stay.Stop();
    stay.AddTo(timeline->GetFrame(1));
    auto sprite = std::make_unique<CSwfSpriteObject>(std::move(timeline), CSwfString("infobox"));
    sprite->SetLayer(kLayerPicture);
    m_context.segments.Main().GetFrame(0).AddObject(m_context.Keep(std::move(sprite)));
}
