// The publish settings a project file keeps, taken over into the publisher's settings.
#pragma once

#include <cstdint>

struct CProjectSettings;
struct CPublishSettings;
struct CSettingsBlock;

// "Frame Rate:" is kept as decimal text in the first of the settings block's publish strings.
// Empty, unreadable or out-of-range text gives 0: the publisher keeps its default rate.
int32_t StoredFrameRate(const CSettingsBlock& block);
void StoreFrameRate(CSettingsBlock& block, int32_t rate);

void ApplyProjectPublishSettings(const CProjectSettings& stored, CPublishSettings& settings);
// The inverse: what the publish options dialog changed goes back where the project keeps it.
void StoreProjectPublishSettings(const CPublishSettings& settings, CProjectSettings& stored);

// The web page's display size choice, kept in the project's web page values.
enum EDisplaySize : int32_t {
    kDisplayFull = 0,  // "Full size        (100%)"
    kDisplayThreeQuarters,
    kDisplayHalf,
    kDisplayPreview,
    kDisplayCustom,
    kDisplaySizeCount
};
struct SDisplayChoice {
    EDisplaySize choice = kDisplayFull;
    int32_t nWidth = 640;   // "Horizontal:" of "Custom"
    int32_t nHeight = 480;  // "Vertical:"
};
SDisplayChoice StoredDisplaySize(const CProjectSettings& stored);
void StoreDisplaySize(const SDisplayChoice& display, CProjectSettings& stored);
// The display size (Wd, Hd) of a movie `width` x `height` picture under the stored choice; 0 x 0
// for the full size.
void ApplyDisplaySize(const CProjectSettings& stored, int32_t width, int32_t height,
                      CPublishSettings& settings);
