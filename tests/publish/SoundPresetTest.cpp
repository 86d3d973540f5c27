// The "Compression preset:" list: what each preset sets, which preset a set of choices shows, and
// the names `quillo publish --sound-preset` takes.
#include <gtest/gtest.h>

#include <string>

#include "publish/SoundPreset.h"

namespace {

// One row per preset, in the order of kSoundPresets: the name shown in the list, the name
// SoundPresetNamed takes, and the ADPCM bits, rate index and stereo flag that the preset sets.
struct SExpected {
    const char* shown;
    const char* cli;
    int32_t bits;
    int32_t rateIndex;
    bool stereo;
};

TEST(SoundPresetTest, EachPresetSetsItsChoicesAndIsShownForThem) {
    const SExpected cases[] = {
        {"High compression", "high-compression", 2, 0, false},
        {"Medium compression", "medium-compression", 3, 1, false},
        {"Normal", "normal", 4, 1, false},
        {"Medium quality", "medium-quality", 4, 2, false},
        {"High quality", "high-quality", 5, 3, true},
    };
    // A preset added or removed without a row here fails at once, since the row index is also the
    // value SoundPresetOf must return.
    ASSERT_EQ(std::size(cases), kSoundPresets.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const SExpected& c = cases[i];
        const auto preset = SoundPresetNamed(c.cli);
        ASSERT_TRUE(preset) << c.cli;
        EXPECT_STREQ(preset->name, c.shown);
        // Start from choices of no preset, with the other settings set apart.
        SMovieSoundSettings sound;
        // The test expects compression type and volume to come through ApplySoundPreset unchanged.
        sound.nCompression = 2;
        sound.nVolume = 7;
        sound.nAdpcmBits = 3;
        sound.nRateIndex = 3;
        // Stereo starts opposite to the preset's and 16-bit starts off, so the asserts pass only
        // if the preset writes both.
        sound.bStereo = !c.stereo;
        sound.b16Bit = false;
        ApplySoundPreset(*preset, sound);
        EXPECT_EQ(sound.nAdpcmBits, c.bits) << c.shown;
        EXPECT_EQ(sound.nRateIndex, c.rateIndex) << c.shown;
        EXPECT_EQ(sound.bStereo, c.stereo) << c.shown;
        EXPECT_TRUE(sound.b16Bit) << c.shown;
        EXPECT_EQ(sound.nCompression, 2) << "the compression type is not the preset's";
        EXPECT_EQ(sound.nVolume, 7) << "the volume is not the preset's";
        // Applied settings map back to their own row, for example "Normal" to index 2.
        EXPECT_EQ(SoundPresetOf(sound), int(i)) << c.shown;
    }
    // The settings a new project starts with are "Normal".
    EXPECT_STREQ(kSoundPresets[size_t(SoundPresetOf(SMovieSoundSettings{}))].name, "Normal");
}

TEST(SoundPresetTest, OtherChoicesAreCustomAndOtherNamesAreRefused) {
    // Applies "normal" (4 bits, rate index 1, mono, 16-bit), then one change, and returns the
    // preset index those settings show.
    auto normalWith = [](auto change) {
        SMovieSoundSettings sound;
        ApplySoundPreset(*SoundPresetNamed("normal"), sound);
        change(sound);
        return SoundPresetOf(sound);
    };
    // With the other choices of "normal" kept, 8-bit, stereo or 5 bits match no row.
    EXPECT_EQ(normalWith([](SMovieSoundSettings& s) { s.b16Bit = false; }), kSoundPresetCustom);
    EXPECT_EQ(normalWith([](SMovieSoundSettings& s) { s.bStereo = true; }), kSoundPresetCustom);
    EXPECT_EQ(normalWith([](SMovieSoundSettings& s) { s.nAdpcmBits = 5; }), kSoundPresetCustom);
    // One choice changed can land on another preset.
    EXPECT_EQ(normalWith([](SMovieSoundSettings& s) { s.nRateIndex = 2; }), SoundPresetOf([] {
                  // "normal" with rate index 2 has the same choices as "medium-quality", so both
                  // sides give index 3.
                  SMovieSoundSettings s;
                  ApplySoundPreset(*SoundPresetNamed("medium-quality"), s);
                  return s;
              }()));
    // Only the exact lowercase hyphenated names are accepted; shown names, underscores, a trailing
    // space, "custom" and the empty string all give no preset.
    for (const char* name : {"", "custom", "Normal", "High quality", "high_quality", "normal "}) {
        EXPECT_FALSE(SoundPresetNamed(name)) << '"' << name << '"';
    }
}

}  // namespace
