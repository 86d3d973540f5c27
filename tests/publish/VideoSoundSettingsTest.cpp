// The video export's sound choices applied to a publish: the intermediate movie is ADPCM at the
// video's rate, channels, quality and volume, whatever the movie's own choices were.
#include <gtest/gtest.h>

#include "publish/VideoSoundSettings.h"

TEST(VideoSoundSettingsTest, TheVideoChoicesReplaceTheMoviesAndTheEncodingIsAdpcm) {
    const struct {
        SVideoSoundSettings video;
        int32_t storedCompression;
        bool stored16Bit;
        int32_t rateIndex, bits, volume;
        SVideoAudioFormat audio;
    } cases[] = {
        {{0, false, 0, 0}, 2, true, 0, 2, 0, {5500, 1, 16}},      // MP3 stored: ADPCM anyway
        {{1, true, 3, 30}, 0, true, 1, 5, 30, {11025, 2, 16}},    // "Do not add sound" stored
        {{3, true, 2, 15}, 1, false, 3, 4, 15, {44100, 2, 8}},    // the movie's 8-bit size stays
        {{9, false, -4, 99}, 1, true, 3, 2, 30, {44100, 1, 16}},  // out of range: clamped
    };
    for (const auto& c : cases) {
        CPublishSettings settings;
        settings.m_sound.nCompression = c.storedCompression;
        settings.m_sound.b16Bit = c.stored16Bit;
        settings.m_sound.nRateIndex = 2;
        settings.m_sound.bStereo = !c.video.bStereo;
        ApplyVideoSoundSettings(c.video, settings);
        SCOPED_TRACE(std::to_string(c.video.nRateIndex) + "/" + std::to_string(c.video.nQuality));
        EXPECT_TRUE(settings.m_bVideoExport);
        EXPECT_EQ(settings.m_sound.nCompression, 1);
        EXPECT_EQ(settings.m_sound.nRateIndex, c.rateIndex);
        EXPECT_EQ(settings.m_sound.bStereo, c.video.bStereo);
        EXPECT_EQ(settings.m_sound.nAdpcmBits, c.bits);
        EXPECT_EQ(settings.m_sound.nVolume, c.volume);
        EXPECT_EQ(settings.m_sound.b16Bit, c.stored16Bit);
        const SVideoAudioFormat audio = VideoAudioFormat(settings.m_sound);
        EXPECT_EQ(audio.nRate, c.audio.nRate);
        EXPECT_EQ(audio.nChannels, c.audio.nChannels);
        EXPECT_EQ(audio.nBits, c.audio.nBits);
    }
}

TEST(VideoSoundSettingsTest, ChoicesAreFoundByTheirShownNamesOnly) {
    EXPECT_EQ(VideoSoundRateNamed("5.5 kHz"), 0);
    EXPECT_EQ(VideoSoundRateNamed("11 kHz - voice"), 1);
    EXPECT_EQ(VideoSoundRateNamed("44 kHz - CD quality"), 3);
    EXPECT_EQ(VideoSoundRateNamed("11 kHz"), std::nullopt);
    EXPECT_EQ(VideoSoundQualityNamed("Low"), 0);
    EXPECT_EQ(VideoSoundQualityNamed("High"), 3);
    EXPECT_EQ(VideoSoundQualityNamed("high"), std::nullopt);
}
