/*
 * Marks the viewer's input in the movie. AddRing places one ring sprite, built on its first call,
 * at each mouse-down and takes it off once its timeline has run. StartSound puts an event sound in
 * the frame showing a movie frame, or in a video export sets a control variable instead. Sounds
 * are decoded from the built-in WAV table on first use and cached per kind, failures included.
 * Both methods push the context's last effect frame forward.
 */
#include "publish/ClickEffects.h"

#include <algorithm>

#include "publish/ClickSoundData.h"
#include "publish/PublishContext.h"
#include "publish/PublishSettings.h"
#include "sound/MovieSound.h"
#include "sound/WavFile.h"
#include "swf/SwfAction.h"
#include "swf/SwfColor.h"
#include "swf/SwfEventSound.h"
#include "swf/SwfShapeObject.h"
#include "swf/SwfSpriteObject.h"

namespace {

// The control variables a video export sets to "1"; MarkOf gives the first two to the mouse-down
// and mouse-up sounds and the last to all four key sounds.
constexpr std::array<const char*, 3> kMarks = {"/control:down_click", "/control:up_click",
                                               "/control:keyboard_click"};

const char* MarkOf(EClickSound sound) {
    switch (sound) {
        case kSoundClickDown:
            return kMarks[0];
        case kSoundClickUp:
            return kMarks[1];
        default:
            return kMarks[2];
    }
}

}  // namespace

CClickEffects::CClickEffects(SPublishContext& context) : m_context(context) {}

CClickEffects::~CClickEffects() = default;

void CClickEffects::BuildRing(CSwfSpriteObject& sprite, int32_t size, uint32_t colorref,
                              int32_t twips, SPublishContext& context) {
    CSwfMovie& timeline = sprite.Movie();
    // Frame t - 1 shows a circle of radius t pixels whose fill fades as t grows. 200 / size is
    // integer division, so with size 10 the alpha runs 220, 200, ... 40, and above 200 frames it
    // stays 240 throughout.
    for (int32_t t = 1; t <= size; ++t) {
        auto circle = std::make_unique<CSwfEllipse>(0, 0, t * twips);
        circle->SetFillColor(
            SwfColorFromRef(colorref, uint8_t(std::max(0, 240 - t * (200 / size)))));
        circle->SetLineColor(SwfColorFromRef(colorref, 0));
        circle->SetLineWidth(2 * twips);
        CSwfEllipse& kept = context.Keep(std::move(circle));
        timeline.GetFrame(uint32_t(t - 1)).AddObject(kept);
        // The ring shows each circle for one frame only, and none once it has grown fully.
        timeline.GetFrame(uint32_t(t)).RemoveObject(kept);
    }
    // The stop in the empty last frame keeps the sprite from looping back to its first circle.
    timeline.GetFrame(uint32_t(size)).AddAction(CSwfAction::Stop());
}

void CClickEffects::AddRing(uint32_t at, int32_t x, int32_t y) {
    const CPublishSettings& settings = m_context.settings;
    if (!settings.m_bClickRing || settings.m_nClickSize < 1) {
        return;
    }
    const int32_t twips = m_context.geometry.nTwips;
    // The sprite is built only once, so the size of the first call holds for every ring; it is
    // capped at 1000 frames.
    const int32_t size = std::min(settings.m_nClickSize, 1000);
    if (m_pRing == nullptr) {
        auto sprite = std::make_unique<CSwfSpriteObject>(m_context.segments.Main().NewTimeline(),
                                                         CSwfString("mouseflash"));
        sprite->SetLayer(kLayerClickRing);
        BuildRing(*sprite, size, settings.m_cursor.crColor, twips, m_context);
        m_pRing = &m_context.Keep(std::move(sprite));
    }
    CSwfFrame& frame = m_context.Frame(at);
    // A ring still growing from an earlier click starts again at the new one.
    frame.RemoveObject(*m_pRing);
    m_pRing->SetTranslate(x * twips, y * twips);
    frame.AddObject(*m_pRing);
    // The sprite's timeline runs frames 0 to size, so with size 10 a ring placed at movie frame
    // 100 shows its empty last frame at 110 and is taken off at 111.
    const uint32_t gone = at + uint32_t(size) + 1;
    m_context.Frame(gone).RemoveObject(*m_pRing);
    m_context.nLastEffectFrame = std::max(m_context.nLastEffectFrame, gone);
}

CSwfEventSound* CClickEffects::Sound(EClickSound sound) {
    // m_tried keeps a sound that failed from being read again; its m_sounds entry stays null.
    if (m_tried[sound]) {
        return m_sounds[sound];
    }
    m_tried[sound] = true;
    const SClickSoundData& data = ClickSoundTable()[sound];
    const std::optional<SWavInfo> info = ReadWavInfo(data.wav);
    // Only PCM with 8 or 16 bits and one or two channels is used; anything else gives no sound.
    if (!info || !info->bHasData || info->format.nFormatTag != kWaveFormatPcm ||
        (info->format.nBitsPerSample != 8 && info->format.nBitsPerSample != 16) ||
        info->format.nChannels < 1 || info->format.nChannels > 2) {
        return nullptr;
    }
    const auto begin = data.wav.begin() + std::ptrdiff_t(info->nDataOffset);
    std::vector<uint8_t> pcm(begin, begin + std::ptrdiff_t(info->nDataBytes));
    const SMovieSoundSettings& movie = m_context.settings.m_sound;
    auto made = std::make_unique<CSwfEventSound>(
        std::move(pcm), uint8_t(CSoundFormat::RateCode(int(info->format.nSamplesPerSec))),
        info->format.nBitsPerSample == 16, info->format.nChannels == 2,
        std::clamp(movie.nAdpcmBits, 2, 5), movie.SampleVolume());
    if (!made->IsValid()) {
        return nullptr;
    }
    m_sounds[sound] = &m_context.Keep(std::move(made));
    return m_sounds[sound];
}

void CClickEffects::StartSound(EClickSound sound, uint32_t at) {
    CSwfFrame& frame = m_context.segments.FrameShowing(at);
    m_context.nLastEffectFrame = std::max(m_context.nLastEffectFrame, at);
    if (m_context.settings.m_bVideoExport) {
        frame.AddAction(CSwfAction::SetVariable(MarkOf(sound), "1"));
        return;
    }
    // A sound that could not be loaded is left out without an error line.
    if (CSwfEventSound* pSound = Sound(sound)) {
        frame.AddObject(*pSound);
    }
}
