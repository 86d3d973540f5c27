// What the tests of published sound share: sounds to give frames (tones, a speech-like sound,
// mono WAV files), a recording of plain frames to give them to, the publish with a chosen
// sound codec, and the movie's streamed sound as FFmpeg reads it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "publish/PublishSettings.h"
#include "sound/Mp3Encoder.h"
#include "sound/WavFile.h"
#include "tests/publish/PublishFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

inline void WriteMonoWav(const std::string& path, const std::vector<int16_t>& samples, int rate) {
    CWavWriter writer;
    ASSERT_TRUE(writer.Open(path, SWavFormat::Pcm(uint32_t(rate), 1, 16)));
    ASSERT_TRUE(
        writer.Write({reinterpret_cast<const uint8_t*>(samples.data()), samples.size() * 2}));
    ASSERT_TRUE(writer.Finish());
}

inline std::vector<int16_t> Tone(int rate, double seconds, double pitch, double amplitude) {
    std::vector<int16_t> s(size_t(rate * seconds));
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] = int16_t(amplitude * std::sin(2 * std::numbers::pi * pitch * double(i) / rate));
    }
    return s;
}

// A speech-like sound: two tones under a slow swell of `swell` Hz, like a voice's level.
inline std::vector<int16_t> Speech(int rate, double seconds, double swell) {
    std::vector<int16_t> s(size_t(rate * seconds));
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / rate;
        const double level = 0.55 + 0.45 * std::sin(2 * std::numbers::pi * swell * t);
        s[i] = int16_t(level * (9000 * std::sin(2 * std::numbers::pi * 220 * t) +
                                4000 * std::sin(2 * std::numbers::pi * 682 * t)));
    }
    return s;
}

// The main timeline's streamed sound as FFmpeg decodes it: mono 16-bit at `rate`, read through
// the file `raw`.
inline std::vector<int16_t> ExtractSound(const std::string& movie, const std::string& raw,
                                         int rate) {
    const pid_t pid =
        SpawnProgramTo({"/usr/bin/ffmpeg", "-v", "error", "-y", "-i", movie, "-map", "0:a:0", "-f",
                        "s16le", "-ac", "1", "-ar", std::to_string(rate), raw},
                       {}, raw + ".log");
    EXPECT_EQ(WaitForExit(pid, 60), 0) << std::ifstream(raw + ".log").rdbuf();
    std::ifstream in(raw, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// A recording of plain 64 x 48 frames, their sounds, and its publish with a sound codec.
class CSoundtrackFixture : public ::testing::Test {
protected:
    static constexpr int kFrameW = 64;
    static constexpr int kFrameH = 48;

    void SetUp() override {
        if (!std::filesystem::exists("/usr/bin/ffmpeg")) {
            GTEST_SKIP() << "ffmpeg is missing";
        }
        std::string why;
        // The publisher binds the plug-in from the program's folder; the test binds the built
        // one first, and that binding is the process's.
        BindMp3Plugin(QUILLO_MP3_PLUGIN_DIR, why);
    }

    // `frames` frames of `duration` 1/100 s, each with a picture change.
    void Record(int frames, int32_t duration) {
        m_nFrameDuration = duration;
        m_pRec.reset();
        m_pRec = std::make_unique<CMemoryRecording>(m_Dir.Path().string(), kFrameW, kFrameH);
        for (int i = 0; i < frames; ++i) {
            m_pRec->Fill(0, 0, kFrameW - 1, kFrameH - 1, uint32_t(0x101010 * (i % 15)));
            m_pRec->Capture(0, 0, kFrameW - 1, kFrameH - 1, duration);
        }
        ASSERT_TRUE(m_pRec->Finish());
    }

    CFrameInfo& Frame(uint32_t i) { return *m_pRec->Project().FrameAt(i); }

    void GiveSound(CFrameInfo& frame, const std::string& path) {
        frame.m_pszSound = path;
        frame.m_bPlaySound = 1;
        frame.m_nSoundVolume = 32767;
        frame.m_nSoundParamA = 1024;
        frame.m_fSoundParamD = 1.0f;
    }

    // `path` as the first frame's sound, continued by the frames after it up to frame
    // `nFrames` - 1: a narration.
    void GiveNarration(const std::string& path, uint32_t nFrames) {
        CFrameInfo& first = Frame(0);
        GiveSound(first, path);
        first.m_bSyncSound = 1;
        first.m_pSyncOwner = &first;
        for (uint32_t i = 1; i < nFrames; ++i) {
            Frame(i).m_pSyncOwner = &first;
            Frame(i).m_nSyncOffset = int32_t(i) * m_nFrameDuration;
        }
    }

    // At 10 frames a second, 22 kHz, 4-bit ADPCM (1) or MP3 (2), without the page and the
    // start button; `more` changes other settings.
    SPublished PublishWith(const std::string& base, int compression,
                           const std::function<void(CPublishSettings&)>& more = {}) {
        return Publish(*m_pRec, m_Prompter, m_Dir.File(base), [&](CPublishSettings& s) {
            s.m_nFrameRate = 10;
            s.m_sound.nCompression = compression;
            s.m_sound.nRateIndex = 2;
            s.m_sound.nAdpcmBits = 4;
            s.m_bStartButtonForSound = false;
            s.m_bCreateWebPage = false;
            if (more) {
                more(s);
            }
        });
    }

    CTempDir m_Dir;
    CScriptedPrompter m_Prompter;
    std::unique_ptr<CMemoryRecording> m_pRec;
    int32_t m_nFrameDuration = 0;
};
