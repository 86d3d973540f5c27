// Sound: event sounds and streamed sound decoded from the movie's ADPCM, started, looped, cut,
// shaped and stopped as their frames say, and mixed frame by frame in step with the pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "player/Player.h"
#include "swf/SwfAdpcm.h"
#include "tests/player/MovieBuilder.h"

namespace {

// The builder's movies run at 12 frames per second.
constexpr size_t kFrameSamples = kMixRate / 12;

std::vector<int16_t> Tone(int rate, size_t frames, int channels, const double pitch[2],
                          double amplitude) {
    std::vector<int16_t> s(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            const double t = static_cast<double>(i) / rate;
            s[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                static_cast<int16_t>(amplitude * std::sin(2 * std::numbers::pi * pitch[c] * t));
        }
    }
    return s;
}

Bytes Adpcm(const std::vector<int16_t>& pcm, bool stereo, int codeSize) {
    CSwfAdpcmEncoder encoder(CSwfAdpcmEncoder::k16Bit | (stereo ? CSwfAdpcmEncoder::kStereo : 0),
                             codeSize);
    Bytes out;
    const auto* bytes = reinterpret_cast<const uint8_t*>(pcm.data());
    encoder.Encode({bytes, pcm.size() * 2}, static_cast<uint32_t>(pcm.size() / (stereo ? 2 : 1)),
                   out);
    encoder.Flush(out);
    return out;
}

uint8_t RateCode(int rate) {
    return rate == 44100 ? 3 : rate == 22050 ? 2 : rate == 11025 ? 1 : 0;
}

Bytes DefineSound(uint16_t id, int rate, bool stereo, uint32_t frames, const Bytes& adpcm) {
    Bytes b{static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8),
            static_cast<uint8_t>(0x10 | RateCode(rate) << 2 | 2 | (stereo ? 1 : 0))};
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<uint8_t>(frames >> (8 * i)));
    }
    b.insert(b.end(), adpcm.begin(), adpcm.end());
    return b;
}

void PutU32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

struct SInfo {
    bool stop = false;
    bool noMultiple = false;
    std::optional<uint32_t> in, out;
    uint16_t loops = 0;
    std::vector<SSoundEnvelopePoint> envelope;
};

Bytes StartSound(uint16_t id, const SInfo& info = {}) {
    Bytes b{static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8)};
    b.push_back(static_cast<uint8_t>((info.stop ? 0x20 : 0) | (info.noMultiple ? 0x10 : 0) |
                                     (info.envelope.empty() ? 0 : 0x08) | (info.loops ? 0x04 : 0) |
                                     (info.out ? 0x02 : 0) | (info.in ? 0x01 : 0)));
    if (info.in) {
        PutU32(b, *info.in);
    }
    if (info.out) {
        PutU32(b, *info.out);
    }
    if (info.loops) {
        b.push_back(static_cast<uint8_t>(info.loops));
        b.push_back(static_cast<uint8_t>(info.loops >> 8));
    }
    if (!info.envelope.empty()) {
        b.push_back(static_cast<uint8_t>(info.envelope.size()));
        for (const SSoundEnvelopePoint& p : info.envelope) {
            PutU32(b, p.position);
            for (const uint16_t v : {p.left, p.right}) {
                b.push_back(static_cast<uint8_t>(v));
                b.push_back(static_cast<uint8_t>(v >> 8));
            }
        }
    }
    return b;
}

// Every frame's sound, `ticks` frames of the movie one after another.
std::vector<int16_t> PlaySound(const Bytes& movie, int ticks) {
    CPlayer player(movie, "m.swf");
    player.EnableSound();
    std::vector<int16_t> all;
    for (int i = 0; i < ticks; ++i) {
        player.Advance();
        EXPECT_EQ(player.FrameSound().size(), 2 * kFrameSamples);
        all.insert(all.end(), player.FrameSound().begin(), player.FrameSound().end());
    }
    EXPECT_TRUE(player.Messages().empty()) << player.Messages().front();
    return all;
}

// Root mean square of one side over sample frames [from, to).
double Level(const std::vector<int16_t>& s, size_t from, size_t to, int side) {
    double sum = 0;
    to = std::min(to, s.size() / 2);
    for (size_t i = from; i < to; ++i) {
        sum += double(s[i * 2 + side]) * s[i * 2 + side];
    }
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

// Correlation of one side from `from` on with a tone of `pitch` at 44.1 kHz.
double ToneCorrelation(const std::vector<int16_t>& s, size_t from, size_t count, int side,
                       double pitch) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < count; ++i) {
        const double a = s[(from + i) * 2 + side];
        const double b = std::sin(2 * std::numbers::pi * pitch * double(i) / kMixRate);
        ab += a * b;
        aa += a * a;
        bb += b * b;
    }
    return aa > 0 ? ab / std::sqrt(aa * bb) : 0;
}

TEST(PlayerSound, AdpcmEventSoundStartsInItsFrameAndFollowsItsSource) {
    struct SCase {
        int rate;
        bool stereo;
        int codeSize;
        double minCorrelation;
    };
    const SCase cases[] = {
        {44100, false, 4, 0.99}, {22050, true, 2, 0.9},  {11025, false, 3, 0.95},
        {44100, true, 5, 0.99},  {5512, false, 4, 0.95},
    };
    const double pitch[2] = {440, 660};
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + (c.stereo ? " stereo " : " mono ") +
                     std::to_string(c.codeSize) + " bits");
        // 0.25 s: more than one packet of 4096 samples at 44.1 kHz.
        const auto frames = static_cast<uint32_t>(c.rate / 4);
        const std::vector<int16_t> pcm = Tone(c.rate, frames, c.stereo ? 2 : 1, pitch, 12000);
        CMovieBuilder m(20, 20, 8);
        m.Tag(14, DefineSound(5, c.rate, c.stereo, frames, Adpcm(pcm, c.stereo, c.codeSize)));
        m.ShowFrame().ShowFrame().Tag(15, StartSound(5));
        for (int i = 0; i < 6; ++i) {
            m.ShowFrame();
        }
        const std::vector<int16_t> sound = PlaySound(m.Build(), 8);
        // Silent up to the third frame, which starts it at its first sample.
        EXPECT_EQ(Level(sound, 0, 2 * kFrameSamples, 0), 0);
        const size_t start = 2 * kFrameSamples;
        EXPECT_GT(std::abs(sound[start * 2 + 2]) + std::abs(sound[start * 2 + 20]), 0);
        for (int side = 0; side < 2; ++side) {
            const double own = c.stereo ? pitch[side] : pitch[0];
            EXPECT_GT(ToneCorrelation(sound, start, kMixRate / 5, side, own), c.minCorrelation)
                << "side " << side;
            EXPECT_NEAR(Level(sound, start, start + kMixRate / 5, side), 12000 / std::sqrt(2.0),
                        900);
        }
        if (c.stereo) {
            EXPECT_LT(std::abs(ToneCorrelation(sound, start, kMixRate / 5, 0, pitch[1])), 0.1);
        }
        // It ends after its 0.25 s.
        EXPECT_EQ(Level(sound, start + kMixRate / 4 + 8, sound.size() / 2, 0), 0);
    }
}

TEST(PlayerSound, SoundInfoLoopsCutsShapesAndStops) {
    // A whole number of periods per movie frame: a second start is in phase with the first.
    const double pitch[2] = {1200, 1200};
    constexpr uint32_t kLength = 4410;  // 0.1 s at 44.1 kHz
    const std::vector<int16_t> pcm = Tone(44100, kLength, 1, pitch, 10000);
    const Bytes sound = DefineSound(3, 44100, false, kLength, Adpcm(pcm, false, 5));
    const double full = 10000 / std::sqrt(2.0);
    struct SCase {
        const char* name;
        std::vector<SInfo> frames;  // the StartSound of frames 1, 2, ...
        // Expected levels of the left side over sample ranges from the start.
        std::vector<std::tuple<size_t, size_t, double>> levels;
        int rightSide = 0;  // 1 when the right side must be silent throughout
    };
    SInfo stop;
    stop.stop = true;
    SInfo once;
    once.noMultiple = true;
    SInfo looped;
    looped.loops = 3;
    SInfo cut;
    cut.in = 1000;
    cut.out = 2000;
    SInfo leftOnly;
    leftOnly.envelope = {{0, 32768, 0}};
    SInfo fadeIn;
    fadeIn.envelope = {{0, 0, 0}, {4000, 32768, 32768}};
    const SCase cases[] = {
        {"plays once", {SInfo{}}, {{100, 4300, full}, {4500, 14000, 0}}},
        {"loops", {looped}, {{100, 13000, full}, {13300, 14000, 0}}},
        {"in and out points", {cut}, {{20, 980, full}, {1020, 14000, 0}}},
        {"envelope of one side", {leftOnly}, {{100, 4300, full}}, 1},
        {"envelope fades in", {fadeIn}, {{0, 400, 0.1 * full}, {3800, 4300, 0.97 * full}}},
        // Started again while it plays: two voices sum; without multiple starts one plays.
        {"started twice", {SInfo{}, SInfo{}}, {{kFrameSamples + 100, 4300, 2 * full}}},
        {"not started twice", {once, once}, {{kFrameSamples + 100, 4300, full}}},
        {"stopped", {looped, stop}, {{100, kFrameSamples, full}, {kFrameSamples, 14000, 0}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMovieBuilder m(20, 20, 6);
        m.Tag(14, sound);
        for (const SInfo& info : c.frames) {
            m.Tag(15, StartSound(3, info)).ShowFrame();
        }
        for (size_t i = c.frames.size(); i < 6; ++i) {
            m.ShowFrame();
        }
        const std::vector<int16_t> out = PlaySound(m.Build(), 5);
        for (const auto& [from, to, level] : c.levels) {
            EXPECT_NEAR(Level(out, from, to, 0), level, 0.04 * full + 0.1 * level)
                << from << "..." << to;
        }
        if (c.rightSide == 1) {
            EXPECT_EQ(Level(out, 0, out.size() / 2, 1), 0);
        }
    }
}

TEST(PlayerSound, StreamPlaysTheBlockOfEachFrameShown) {
    // Six frames, each with a block of a 500 Hz tone whose level tells the frame.
    constexpr int kRate = 22050;
    auto movie = [&](bool stopAtFourth) {
        CMovieBuilder m(20, 20, 6);
        m.Tag(18, {0x0A, 0x1A, 0x00, 0x00});  // 22 kHz 16-bit mono ADPCM
        const double pitch[2] = {500, 500};
        for (int f = 0; f < 6; ++f) {
            const size_t from = size_t(f) * kRate / 12;
            const size_t to = size_t(f + 1) * kRate / 12;
            std::vector<int16_t> block = Tone(kRate, to, 1, pitch, 3000.0 * (f + 1));
            block.erase(block.begin(), block.begin() + std::ptrdiff_t(from));
            m.Tag(19, Adpcm(block, false, 4));
            if (stopAtFourth && f == 3) {
                m.Action(CScript().Op(0x07));
            }
            m.ShowFrame();
        }
        return m.Build();
    };
    // Playing on loops back: the seventh frame shown is the first again and so is its sound.
    const std::vector<int16_t> looped = PlaySound(movie(false), 9);
    for (int tick = 0; tick < 9; ++tick) {
        const double expected = 3000.0 * (tick % 6 + 1) / std::sqrt(2.0);
        EXPECT_NEAR(Level(looped, tick * kFrameSamples + 200, (tick + 1) * kFrameSamples - 200, 0),
                    expected, 0.06 * expected)
            << "frame shown " << tick + 1;
    }
    // A timeline that stops falls silent: its stream waits with it.
    const std::vector<int16_t> stopped = PlaySound(movie(true), 7);
    EXPECT_GT(Level(stopped, 3 * kFrameSamples + 200, 4 * kFrameSamples - 200, 0), 8000);
    EXPECT_EQ(Level(stopped, 4 * kFrameSamples, 7 * kFrameSamples, 0), 0);
}

TEST(PlayerSound, MovieWithoutSoundEnabledOrDamagedSoundStaysQuiet) {
    // A sound whose data is cut short plays what there is; an MP3 sound without a decoder is
    // reported and silent; a start of an undefined sound is reported.
    const double pitch[2] = {440, 440};
    const std::vector<int16_t> pcm = Tone(44100, 8000, 1, pitch, 8000);
    Bytes data = Adpcm(pcm, false, 4);
    data.resize(data.size() / 2);
    CMovieBuilder m(20, 20, 2);
    Bytes mp3{9, 0, 0x2E, 0x40, 0x1F, 0, 0, 0, 0, 0xFF, 0xFB, 0x90, 0x00};
    m.Tag(14, DefineSound(2, 44100, false, 8000, data)).Tag(14, mp3);
    m.Tag(15, StartSound(2)).Tag(15, StartSound(9)).Tag(15, StartSound(77)).ShowFrame().ShowFrame();
    CPlayer player(m.Build(), "m.swf");
    player.EnableSound();
    player.Advance();
    EXPECT_GT(Level(player.FrameSound(), 0, kFrameSamples, 0), 4000);
    player.Advance();
    EXPECT_GT(Level(player.FrameSound(), 0, 4000 - kFrameSamples - 10, 0), 4000);
    EXPECT_EQ(Level(player.FrameSound(), 4000 - kFrameSamples + 10, kFrameSamples, 0), 0);
    ASSERT_EQ(player.Messages().size(), 2u);
    EXPECT_NE(player.Messages()[0].find("MP3"), std::string::npos) << player.Messages()[0];
    EXPECT_NE(player.Messages()[1].find("not defined"), std::string::npos);
    // Without EnableSound no sound is made.
    CPlayer quiet(m.Build(), "m.swf");
    quiet.Advance();
    EXPECT_TRUE(quiet.FrameSound().empty());
}

}  // namespace
