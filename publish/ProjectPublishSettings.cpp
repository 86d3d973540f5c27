/*
 * Moves the publish settings between the project's stored form and the publisher's
 * CPublishSettings. ApplyProjectPublishSettings reads the stored fields, validating or clamping
 * those that could be out of range, and StoreProjectPublishSettings writes them back. Several
 * values share packed fields: the frame rate and three picture quality numbers share the first
 * publish string, the SCORM version and identifier share the third, and the output switches sit
 * above the low 16 bits of the output value. The display size functions read and write the web
 * page values separately, and ApplyDisplaySize turns the choice into a pixel size.
 */
#include "publish/ProjectPublishSettings.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "project/model/ProjectSettings.h"
#include "publish/PublishSettings.h"
#include "publish/controlbar/StoredBarSettings.h"

namespace {

// StoredFrameRate accepts 1 to this value; Prepare in the publish run clamps to the same range.
constexpr int32_t kMaxFrameRate = 120;
// The about text is cut to this many characters when applied and again when stored.
constexpr size_t kMaxAboutText = 128;
// A computed display side above this value falls back to the picture's own size.
constexpr int32_t kMaxDisplaySide = 8192;

// The project's web page values: advanced compression, lock aspect ratio, the display size
// choice, "Vertical:", "Horizontal:" and the web page template.
enum : size_t {
    // Positions in the stored m_nWebPage array; in this order the vertical size comes before the
    // horizontal one.
    kWebAdvanced = 0,
    kWebKeepAspect,
    kWebDisplayChoice,
    kWebVertical,
    kWebHorizontal,
    kWebTemplate
};

// The switches of the executable and the SCORM package with its ZIP file lie above the low 16
// bits of the stored output value, which keep what older files hold there.
enum : int32_t {
    kOutputExe = 0x10000,
    kOutputScorm = 0x20000,
    kOutputScormZip = 0x40000,
    // Store keeps these low bits untouched and replaces only the three switches above them.
    kOutputKept = 0xFFFF
};

// The first publish string: the frame rate, then picture quality, maximum number of colours and
// JPEG quality, separated by spaces (older files hold the rate alone).
std::string_view RateText(const std::string& text) {
    // Everything up to the first space, or the whole text when there is none: "25 2 256 80" gives
    // "25".
    return std::string_view(text).substr(0, text.find(' '));
}

// Reads the three numbers after the rate, all or nothing. Text without a space, an unparsable
// number or any value out of range leaves all three settings as they were. Text after the third
// number is ignored.
void ReadPictureQuality(const std::string& text, CPublishSettings& settings) {
    const size_t space = text.find(' ');
    if (space == std::string::npos) {
        return;
    }
    int32_t values[3] = {};
    // Starts at the space, which the skip loop below passes over; from_chars itself accepts no
    // leading spaces.
    const char* at = text.data() + space;
    const char* end = text.data() + text.size();
    for (int32_t& v : values) {
        while (at < end && *at == ' ') {
            ++at;
        }
        const auto [next, ec] = std::from_chars(at, end, v);
        if (ec != std::errc()) {
            return;
        }
        at = next;
    }
    if (values[0] < kQualitySmallFile || values[0] > kQualityCustom || values[1] < 0 ||
        values[1] > 32000 || values[2] < 1 || values[2] > 100) {
        return;
    }
    settings.m_nPictureQuality = values[0];
    settings.m_nMaxColors = values[1];
    settings.m_nJpegQuality = values[2];
}

// The third publish string: the SCORM version, a tab and the resource identifier.
void ReadScorm(const std::string& text, CPublishSettings& settings) {
    // Without a tab both SCORM fields keep their values. Everything after the first tab, including
    // any further tab, becomes the identifier.
    const size_t tab = text.find('\t');
    if (tab == std::string::npos) {
        return;
    }
    settings.m_strScormVersion = text.substr(0, tab);
    settings.m_strScormIdentifier = text.substr(tab + 1);
}

// Storing with tabs replaced keeps the separating tab the only one in the string, so ReadScorm
// splits it correctly.
std::string WithoutTabs(std::string text) {
    std::replace(text.begin(), text.end(), '\t', ' ');
    return text;
}

// The stored page holds list positions: "Quality:" from 2 bits on, the four sample frequencies,
// "Mono" / "Stereo", "8 bit" / "16 bit".
SMovieSoundSettings MovieSoundSettings(const SSoundPage& page) {
    SMovieSoundSettings sound;
    sound.nCompression = std::clamp(page.m_nCompression, 0, 2);
    sound.nAdpcmBits = std::clamp(page.m_nQuality, 0, 3) + 2;
    sound.nRateIndex = std::clamp(page.m_nFrequency, 0, 3);
    sound.bStereo = page.m_nChannels != 0;
    sound.b16Bit = page.m_nSampleBits != 0;
    sound.nVolume = std::clamp(page.m_nVolume, 0, 30);
    return sound;
}

}  // namespace

// The whole rate text must be digits in range: "25" gives 25, while "25x", an empty text and "0"
// give 0.
int32_t StoredFrameRate(const CSettingsBlock& block) {
    const std::string_view text = RateText(block.m_strPublish[0]);
    int32_t rate = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), rate);
    if (ec != std::errc() || end != text.data() + text.size() || rate < 1 || rate > kMaxFrameRate) {
        return 0;
    }
    return rate;
}

// Replaces only the rate and keeps the rest of the string: rate 30 turns "25 2 256 80" into "30 2
// 256 80", and an empty text becomes "30".
void StoreFrameRate(CSettingsBlock& block, int32_t rate) {
    std::string& text = block.m_strPublish[0];
    text = std::to_string(rate) + text.substr(RateText(text).size());
}

void ApplyProjectPublishSettings(const CProjectSettings& stored, CPublishSettings& settings) {
    // A zero or negative stored speed keeps the publisher's own speed.
    if (stored.m_fPlaybackSpeed > 0) {
        settings.m_fPlaybackSpeed = float(stored.m_fPlaybackSpeed);
    }
    settings.m_fSwfDelayScale = float(stored.m_fSwfDelayScale);
    settings.m_bAdvancedCompression = stored.m_nWebPage[0] != 0;
    settings.m_bKeepAspect = stored.m_nWebPage[1] != 0;
    settings.m_bSpeakText = stored.m_bSpeakText != 0;
    settings.m_bPlayButtonAtStart = stored.m_bPlayButtonAtStart != 0;
    settings.m_bChapterIndex = stored.m_bChapterIndex != 0;
    settings.m_crWebPage = uint32_t(stored.m_crWebPage);
    settings.m_nBorderWidth = stored.m_nBorderWidth;
    ApplyStoredBarSettings(stored, settings);

    const CSettingsBlock& block = stored.m_block;
    if (const int32_t rate = StoredFrameRate(block); rate != 0) {
        settings.m_nFrameRate = rate;
    }
    settings.m_bZoomInStart = block.m_bZoomInAtStart != 0;
    settings.m_bZoomOutEnd = block.m_bZoomOutAtEnd != 0;
    settings.m_bFadeInStart = block.m_bFadeInAtStart != 0;
    settings.m_bFadeOutEnd = block.m_bFadeOutAtEnd != 0;
    settings.m_bLoopMovie = block.m_bLoopMovie != 0;
    settings.m_bFadeInText = block.m_bFadeInText != 0;
    settings.m_bCreateWebPage = block.m_bCreateWebPage != 0;
    // Stored colours are masked to their low 24 bits.
    settings.m_crBackground = uint32_t(block.m_crMovieBackground) & 0xFFFFFF;
    settings.m_bControlsAtTop = block.m_bControlsAtTop != 0;
    settings.m_cursor.bDisplay = block.m_bDisplayMouse != 0;
    settings.m_cursor.bHighlight = block.m_bHighlightMouse != 0;
    settings.m_cursor.bShadow = block.m_bMouseShadow != 0;
    settings.m_cursor.bHiddenActivity = block.m_bShowHiddenActivity != 0;
    settings.m_cursor.crColor = uint32_t(block.m_crClick) & 0xFFFFFF;
    settings.m_bClickRing = block.m_bAnimatedClick != 0;
    settings.m_nClickSize = block.m_nClickSize;
    settings.m_bClickSound = block.m_bClickSound != 0;
    settings.m_bKeySound = block.m_bKeySound != 0;
    settings.m_sound = MovieSoundSettings(block.m_sound);
    settings.m_nPlayUsing = block.m_nPlayUsing;
    settings.m_bFullScreen = block.m_bFullScreen != 0;
    settings.m_bRightClickHotspots = block.m_bRightClickHotspots != 0;
    settings.m_bPlayFromUrl = block.m_bPlayFromUrl != 0;
    settings.m_strPlayUrl = block.m_strPlayUrl;
    // A shorter text is taken whole.
    settings.m_strAboutText = block.m_strAboutText.substr(0, kMaxAboutText);
    settings.m_bFlash6Compression = block.m_bFlash6Compression != 0;
    // The raw stored compression and volume are copied unclamped, apart from the clamped m_sound
    // values above.
    settings.m_nSoundEncoding = block.m_sound.m_nCompression;
    settings.m_nSoundVolume = block.m_sound.m_nVolume;
    // A negative stored template becomes the first one.
    settings.m_nWebPageTemplate = std::max(0, stored.m_nWebPage[kWebTemplate]);
    settings.m_bCreateExe = (block.m_nOutputValue & kOutputExe) != 0;
    settings.m_bScorm = (block.m_nOutputValue & kOutputScorm) != 0;
    settings.m_bScormZip = (block.m_nOutputValue & kOutputScormZip) != 0;
    // Reads the same string as StoredFrameRate above; the rate and the quality numbers are parsed
    // independently.
    ReadPictureQuality(block.m_strPublish[0], settings);
    ReadScorm(block.m_strPublish[2], settings);
}

void StoreProjectPublishSettings(const CPublishSettings& settings, CProjectSettings& stored) {
    stored.m_fPlaybackSpeed = settings.m_fPlaybackSpeed;
    stored.m_fSwfDelayScale = settings.m_fSwfDelayScale;
    stored.m_nWebPage[kWebAdvanced] = settings.m_bAdvancedCompression ? 1 : 0;
    stored.m_nWebPage[kWebKeepAspect] = settings.m_bKeepAspect ? 1 : 0;
    stored.m_nWebPage[kWebTemplate] = settings.m_nWebPageTemplate;
    stored.m_bSpeakText = settings.m_bSpeakText ? 1 : 0;
    stored.m_bPlayButtonAtStart = settings.m_bPlayButtonAtStart ? 1 : 0;
    stored.m_bChapterIndex = settings.m_bChapterIndex ? 1 : 0;
    stored.m_crWebPage = int32_t(settings.m_crWebPage & 0xFFFFFF);
    stored.m_nBorderWidth = settings.m_nBorderWidth;
    StoreBarSettings(settings, stored);

    CSettingsBlock& block = stored.m_block;
    // Always writes the four-number form, so any rate-only text from an older file is replaced.
    block.m_strPublish[0] =
        std::to_string(settings.m_nFrameRate) + " " + std::to_string(settings.m_nPictureQuality) +
        " " + std::to_string(settings.m_nMaxColors) + " " + std::to_string(settings.m_nJpegQuality);
    block.m_bZoomInAtStart = settings.m_bZoomInStart ? 1 : 0;
    block.m_bZoomOutAtEnd = settings.m_bZoomOutEnd ? 1 : 0;
    block.m_bFadeInAtStart = settings.m_bFadeInStart ? 1 : 0;
    block.m_bFadeOutAtEnd = settings.m_bFadeOutEnd ? 1 : 0;
    block.m_bLoopMovie = settings.m_bLoopMovie ? 1 : 0;
    block.m_bFadeInText = settings.m_bFadeInText ? 1 : 0;
    block.m_bCreateWebPage = settings.m_bCreateWebPage ? 1 : 0;
    block.m_crMovieBackground = int32_t(settings.m_crBackground & 0xFFFFFF);
    block.m_bControlsAtTop = settings.m_bControlsAtTop ? 1 : 0;
    block.m_bDisplayMouse = settings.m_cursor.bDisplay ? 1 : 0;
    block.m_bHighlightMouse = settings.m_cursor.bHighlight ? 1 : 0;
    block.m_bMouseShadow = settings.m_cursor.bShadow ? 1 : 0;
    block.m_bShowHiddenActivity = settings.m_cursor.bHiddenActivity ? 1 : 0;
    block.m_crClick = int32_t(settings.m_cursor.crColor & 0xFFFFFF);
    block.m_bAnimatedClick = settings.m_bClickRing ? 1 : 0;
    block.m_nClickSize = settings.m_nClickSize;
    block.m_bClickSound = settings.m_bClickSound ? 1 : 0;
    block.m_bKeySound = settings.m_bKeySound ? 1 : 0;
    block.m_nPlayUsing = settings.m_nPlayUsing;
    block.m_bFullScreen = settings.m_bFullScreen ? 1 : 0;
    block.m_bRightClickHotspots = settings.m_bRightClickHotspots ? 1 : 0;
    block.m_bPlayFromUrl = settings.m_bPlayFromUrl ? 1 : 0;
    block.m_strPlayUrl = settings.m_strPlayUrl;
    block.m_strAboutText = settings.m_strAboutText.substr(0, kMaxAboutText);
    block.m_bFlash6Compression = settings.m_bFlash6Compression ? 1 : 0;
    block.m_sound.m_nCompression = settings.m_nSoundEncoding;
    block.m_sound.m_nVolume = settings.m_nSoundVolume;
    // The project's other low bits survive, and each switch is set or cleared from the settings.
    block.m_nOutputValue =
        (block.m_nOutputValue & kOutputKept) | (settings.m_bCreateExe ? kOutputExe : 0) |
        (settings.m_bScorm ? kOutputScorm : 0) | (settings.m_bScormZip ? kOutputScormZip : 0);
    block.m_strPublish[2] =
        WithoutTabs(settings.m_strScormVersion) + "\t" + WithoutTabs(settings.m_strScormIdentifier);
}

SDisplayChoice StoredDisplaySize(const CProjectSettings& stored) {
    const int32_t choice = stored.m_nWebPage[kWebDisplayChoice];
    SDisplayChoice display;
    // A stored choice outside the enumeration reads as full size.
    display.choice =
        choice >= 0 && choice < kDisplaySizeCount ? EDisplaySize(choice) : kDisplayFull;
    display.nWidth = stored.m_nWebPage[kWebHorizontal];
    display.nHeight = stored.m_nWebPage[kWebVertical];
    return display;
}

void StoreDisplaySize(const SDisplayChoice& display, CProjectSettings& stored) {
    stored.m_nWebPage[kWebDisplayChoice] = display.choice;
    stored.m_nWebPage[kWebHorizontal] = display.nWidth;
    stored.m_nWebPage[kWebVertical] = display.nHeight;
}

// Example for an 800 x 600 picture: three quarters gives 600 x 450, and half gives 400 x 300.
// Preview and custom take their stored sizes. Full size leaves 0 x 0, which the check below keeps.
void ApplyDisplaySize(const CProjectSettings& stored, int32_t width, int32_t height,
                      CPublishSettings& settings) {
    int32_t w = 0;
    int32_t h = 0;
    const SDisplayChoice display = StoredDisplaySize(stored);
    switch (display.choice) {
        case kDisplayThreeQuarters:
            w = width * 3 / 4;
            h = height * 3 / 4;
            break;
        case kDisplayHalf:
            w = width / 2;
            h = height / 2;
            break;
        case kDisplayPreview:
            w = stored.m_nPreviewWidth;
            h = stored.m_nPreviewHeight;
            break;
        case kDisplayCustom:
            w = display.nWidth;
            h = display.nHeight;
            break;
        case kDisplayFull:
        case kDisplaySizeCount:
            break;
    }
    // A size that cannot be shown falls back to the picture's own.
    if (w < 1 || h < 1 || w > kMaxDisplaySide || h > kMaxDisplaySide) {
        w = 0;
        h = 0;
    }
    settings.m_nDisplayWidth = w;
    settings.m_nDisplayHeight = h;
}
