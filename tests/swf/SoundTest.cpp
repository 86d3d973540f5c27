// The sound tags, the movie's ADPCM and the event sound object: exact bytes, the encoding read
// back by a player's decoder, and a movie with every sound tag read by the outside parser.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/AdpcmSteps.h"
#include "swf/SwfAdpcm.h"
#include "swf/SwfEventSound.h"
#include "swf/SwfMovie.h"
#include "swf/SwfSoundStream.h"
#include "swf/SwfSoundTags.h"
#include "swf/SwfSpriteObject.h"
#include "tests/support/TempDir.h"
#include "tests/swf/SwfJudges.h"
#include "tests/swf/SwfTestSupport.h"
#include "tests/swf/TagBytes.h"

namespace {

// Little-endian 16-bit samples, low byte first. For example, -1000 is 0xFC18 and becomes 18 FC.
Bytes Pcm16(const std::vector<int16_t>& samples) {
    Bytes out;
    for (int16_t s : samples) {
        out.push_back(uint8_t(s & 0xFF));
        out.push_back(uint8_t((s >> 8) & 0xFF));
    }
    return out;
}

// Each call uses a fresh encoder: Encode for `frames` sample frames, then Flush into the same
// output.
Bytes Encode(const Bytes& pcm, uint32_t flags, int codeSize, uint32_t frames) {
    CSwfAdpcmEncoder encoder(flags, codeSize);
    Bytes out;
    encoder.Encode(pcm, frames, out);
    encoder.Flush(out);
    return out;
}

// A player's decoder: packet headers every 4096 sample frames, then sign-and-magnitude codes
// whose magnitude bits add the step and its halves, plus the last half step.
std::vector<int16_t> Decode(const Bytes& data, bool stereo, uint32_t frames) {
    // There is one row per code size from 2 to 5 bits. Each row is indexed by the code's magnitude
    // bits, without the sign, and gives the change to the step index.
    static const std::vector<std::vector<int>> kIndexTables = {
        {-1, 2},
        {-1, -1, 2, 4},
        {-1, -1, -1, -1, 2, 4, 6, 8},
        {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16}};
    CBitReader r(data);
    // The stream's first 2 bits give the code size minus 2.
    const int codeSize = int(r.U(2)) + 2;
    const int channels = stereo ? 2 : 1;
    int32_t predicted[2] = {};
    int32_t index[2] = {};
    std::vector<int16_t> out;
    for (uint32_t f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            // In frame 0 and every 4096th frame, each channel reads a 16-bit signed sample and a
            // 6-bit step index instead of a code. The header sample is output as it stands. For
            // stereo, both channels' headers come before any code.
            if (f % 4096 == 0) {
                predicted[c] = r.S(16);
                index[c] = int32_t(r.U(6));
            } else {
                const uint32_t code = r.U(codeSize);
                const uint32_t sign = 1u << (codeSize - 1);
                int32_t step = kAdpcmSteps[index[c]];
                int32_t delta = 0;
                // Worked example: with 4-bit codes the sign bit is 8. With a step of 16, code 5
                // (binary 0101) adds 16 for bit 4, skips bit 2, adds 4 for bit 1, and then adds
                // the last half step 2, so delta is 22. The sign bit is clear, so delta is added.
                for (uint32_t bit = sign >> 1; bit != 0; bit >>= 1) {
                    if (code & bit) {
                        delta += step;
                    }
                    step >>= 1;
                }
                delta += step;
                // The prediction is kept in the 16-bit range and the step index in 0 to 88.
                predicted[c] =
                    std::clamp(predicted[c] + ((code & sign) != 0 ? -delta : delta), -32768, 32767);
                index[c] =
                    std::clamp(index[c] + kIndexTables[codeSize - 2][code & (sign - 1)], 0, 88);
            }
            out.push_back(int16_t(predicted[c]));
        }
    }
    EXPECT_FALSE(r.Overrun());
    return out;
}

// Signal to noise ratio in decibels of `decoded` against `input`.
double Snr(const std::vector<int16_t>& input, const std::vector<int16_t>& decoded) {
    // The noise is floored at 1 so an exact decode gives a finite value; a signal of 1e8 with no
    // noise gives 80 dB. decoded.at throws if the decode came out short.
    double signal = 0, noise = 0;
    for (size_t i = 0; i < input.size(); ++i) {
        signal += double(input[i]) * input[i];
        const double e = double(input[i]) - decoded.at(i);
        noise += e * e;
    }
    return 10 * std::log10(signal / std::max(noise, 1.0));
}

// Speech-like test sound: two tones under a slow swell, `seconds` long at `rate`.
std::vector<int16_t> Tones(int rate, double seconds, double pitch) {
    std::vector<int16_t> s;
    for (int i = 0; i < int(rate * seconds); ++i) {
        const double t = double(i) / rate;
        // The swell runs from 0.1 to 1.0 at 1.5 Hz. The two tones peak at 9000 + 4000 = 13000, so
        // the int16_t conversion never leaves range.
        const double swell = 0.55 + 0.45 * std::sin(2 * std::numbers::pi * 1.5 * t);
        s.push_back(int16_t(swell * (9000 * std::sin(2 * std::numbers::pi * pitch * t) +
                                     4000 * std::sin(2 * std::numbers::pi * 3.1 * pitch * t))));
    }
    return s;
}

struct STagCase {
    const char* name;
    std::function<std::unique_ptr<CSwfTag>()> make;
    Bytes record;
};

// Each case builds a tag and compares its whole record, header included, as TagRecord returns it.
// SCOPED_TRACE names the failing case.
TEST(SwfSoundTagsTest, TagsWriteTheirFields) {
    const STagCase cases[] = {
        {"DefineSound: id, ADPCM 22 kHz 16-bit mono, 5 samples, data",
         [] {
             SSwfSoundFormat f{kSwfSoundAdpcm, 2, true, false, 5};
             auto tag = std::make_unique<CSwfDefineSound>(f, Bytes{0xAA, 0xBB});
             tag->SetCharacterId(3);
             return tag;
         },
         B({0x89, 0x03, 3, 0, 0x1A, 5, 0, 0, 0, 0xAA, 0xBB})},
        {"DefineSound: MP3 44 kHz stereo",
         [] {
             // The sample count 0x10203 appears in the record low byte first, as 3, 2, 1, 0.
             SSwfSoundFormat f{kSwfSoundMp3, 3, true, true, 0x10203};
             auto tag = std::make_unique<CSwfDefineSound>(f, Bytes{});
             tag->SetCharacterId(0x102);
             return tag;
         },
         B({0x87, 0x03, 2, 1, 0x2F, 3, 2, 1, 0})},
        {"StartSound: empty sound info",
         [] { return std::make_unique<CSwfStartSound>(3, SSwfSoundInfo{}); },
         B({0xC3, 0x03, 3, 0, 0})},
        {"StartSound: stop",
         [] {
             // The only difference from the empty sound info is the stop flag, which shows up as
             // 0x20 in the last byte.
             return std::make_unique<CSwfStartSound>(3, SSwfSoundInfo{true, false});
         },
         B({0xC3, 0x03, 3, 0, 0x20})},
        {"StartSound: no multiple",
         [] {
             return std::make_unique<CSwfStartSound>(0x201, SSwfSoundInfo{false, true});
         },
         B({0xC3, 0x03, 1, 2, 0x10})},
        {"SoundStreamHead: ADPCM stereo 16-bit 22 kHz",
         [] {
             return std::make_unique<CSwfSoundStreamHead>(
                 SSwfSoundFormat{kSwfSoundAdpcm, 2, true, true, 0}, 1837);
         },
         B({0x84, 0x04, 0x0B, 0x1B, 0x2D, 0x07})},
        {"SoundStreamHead: MP3 from 8-bit mono 11 kHz, the stream says 16-bit, latency seek 0",
         [] {
             return std::make_unique<CSwfSoundStreamHead>(
                 SSwfSoundFormat{kSwfSoundMp3, 1, false, false, 0}, 1024);
         },
         B({0x86, 0x04, 0x04, 0x26, 0x00, 0x04, 0, 0})},
        {"SoundStreamBlock: the bytes as the body",
         [] {
             return std::make_unique<CSwfSoundStreamBlock>(Bytes{1, 2, 3});
         },
         B({0xC3, 0x04, 1, 2, 3})},
    };
    for (const STagCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto tag = c.make();
        EXPECT_EQ(ToHex(TagRecord(*tag)), ToHex(c.record));
    }
}

// The first of 4097 frames goes into the packet header and frames 1 to 4095 get codes. Frame 4096
// starts a second packet, whose header holds it, and no code follows. That is 16426 bits, stored
// in 2054 bytes.
TEST(SwfAdpcmTest, PacketsStartEvery4096FramesAndTheEndIsPaddedWithZeros) {
    std::vector<int16_t> samples;
    for (int i = 0; i < 4097; ++i) {
        samples.push_back(int16_t((i * 37) % 2000 - 1000));
    }
    const Bytes data = Encode(Pcm16(samples), CSwfAdpcmEncoder::k16Bit, 4, 4097);
    // 2 bits of code size, a 22-bit packet header, 4095 4-bit codes, a second packet header.
    const size_t bits = 2 + 22 + 4095 * 4 + 22;
    // (16426 + 7) / 8 = 2054 bytes, which leaves 6 bits of padding at the end.
    ASSERT_EQ(data.size(), (bits + 7) / 8);
    CBitReader r(data);
    EXPECT_EQ(r.U(2), 2u);
    EXPECT_EQ(r.S(16), -1000);
    EXPECT_EQ(r.U(6), 17u);  // the first step of at least 37
    for (int i = 0; i < 4095; ++i) {
        r.U(4);
    }
    // Frame 4096 is (4096 × 37) % 2000 − 1000 = 552, and it is stored whole in the second header.
    EXPECT_EQ(r.S(16), samples[4096]);
    // The last frame has no successor: the smallest step.
    EXPECT_EQ(r.U(6), 0u);
    // The padding bits, 6 here, must all be zero.
    EXPECT_EQ(r.U(int(data.size() * 8 - bits)), 0u);
    EXPECT_FALSE(r.Overrun());
}

TEST(SwfAdpcmTest, APacketStartsWithTheFirstStepThatCoversTheNextDifference) {
    const struct {
        int16_t next;
        uint32_t index;
    } cases[] = {{0, 0}, {7, 0}, {8, 1}, {-8, 1}, {2749, 62}, {2750, 63}, {-30000, 63}};
    // The index is chosen from the size of the first difference alone. 7 still takes index 0, 8
    // needs 1, and -8 gives the same index as 8. Between 2749 and 2750 the index moves from 62 to
    // 63, and -30000 stays at 63, the highest index 6 bits can hold.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next);
        // 3-bit codes, so the leading 2-bit field reads 1.
        const Bytes data = Encode(Pcm16({0, c.next}), CSwfAdpcmEncoder::k16Bit, 3, 2);
        CBitReader r(data);
        EXPECT_EQ(r.U(2), 1u);
        EXPECT_EQ(r.S(16), 0);
        EXPECT_EQ(r.U(6), c.index);
    }
}

TEST(SwfAdpcmTest, StereoWritesBothHeadersBeforeTheCodesThenAlternates) {
    // Left holds still, right falls steeply: the left codes are small, the right ones negative.
    std::vector<int16_t> samples;
    for (int i = 0; i < 3; ++i) {
        samples.push_back(500);
        samples.push_back(int16_t(-100 - 2000 * i));
    }
    const Bytes data =
        Encode(Pcm16(samples), CSwfAdpcmEncoder::kStereo | CSwfAdpcmEncoder::k16Bit, 5, 3);
    // 5-bit codes, so the leading field reads 3 and the sign bit of each code is 0x10.
    CBitReader r(data);
    EXPECT_EQ(r.U(2), 3u);
    EXPECT_EQ(r.S(16), 500);
    EXPECT_EQ(r.U(6), 0u);
    EXPECT_EQ(r.S(16), -100);
    EXPECT_EQ(r.U(6), 59u);  // 2000 lies between the steps 1878 and 2066
    for (int frame = 1; frame < 3; ++frame) {
        // After the two headers, the codes alternate left then right. The still left channel never
        // sets the sign bit, and the falling right channel always does.
        EXPECT_EQ(r.U(5) & 0x10, 0u) << "left " << frame;
        EXPECT_EQ(r.U(5) & 0x10, 0x10u) << "right " << frame;
    }
}

TEST(SwfAdpcmTest, DecodedSoundStaysCloseToTheInputAndGainsWithEveryBit) {
    for (bool stereo : {false, true}) {
        const std::vector<int16_t> left = Tones(11025, 1.5, 220);
        const std::vector<int16_t> right = Tones(11025, 1.5, 330);
        std::vector<int16_t> input;
        for (size_t i = 0; i < left.size(); ++i) {
            input.push_back(left[i]);
            if (stereo) {
                input.push_back(right[i]);
            }
        }
        // 11025 × 1.5 gives 16537 frames, which is 5 packets of up to 4096.
        const uint32_t frames = uint32_t(left.size());
        const uint32_t flags = CSwfAdpcmEncoder::k16Bit | (stereo ? CSwfAdpcmEncoder::kStereo : 0u);
        double previous = 0;
        for (int bits = 2; bits <= 5; ++bits) {
            SCOPED_TRACE(std::to_string(bits) + " bits" + (stereo ? ", stereo" : ""));
            const Bytes data = Encode(Pcm16(input), flags, bits, frames);
            // The upper bound allows one code for every frame and a 22-bit header for every
            // packet, per channel, plus the 2-bit field, rounded up. Mono at 4 bits: 2 + 16537 × 4
            // + 5 × 22 = 66260 bits, so at most 8283 bytes.
            EXPECT_LE(data.size(), (2 + frames * size_t(bits) * (stereo ? 2 : 1) +
                                    (frames / 4096 + 1) * 22 * (stereo ? 2 : 1) + 7) /
                                       8);
            const double snr = Snr(input, Decode(data, stereo, frames));
            // Each extra bit of code must gain more than 3 dB over the size before it, and 5 bits
            // must end above 25 dB.
            EXPECT_GT(snr, previous + 3);
            previous = snr;
        }
        EXPECT_GT(previous, 25);
    }
}

TEST(SwfAdpcmTest, EightBitInputIsWidenedAroundItsMidpoint) {
    const std::vector<int16_t> tones = Tones(5500, 1, 200);
    Bytes pcm8;
    std::vector<int16_t> widened;
    for (int16_t s : tones) {
        // The 8-bit sample is 128 plus the 16-bit one divided by 256, rounded toward zero.
        // Widening maps it back as (b − 128) × 256.
        const uint8_t b = uint8_t(128 + s / 256);
        pcm8.push_back(b);
        widened.push_back(int16_t((b - 128) * 256));
    }
    // flags 0, without k16Bit, feeds the bytes as 8-bit samples.
    const Bytes data = Encode(pcm8, 0, 4, uint32_t(pcm8.size()));
    const std::vector<int16_t> decoded = Decode(data, false, uint32_t(pcm8.size()));
    // The first sample is stored whole in the packet header, so it must match the widened value
    // exactly.
    EXPECT_EQ(decoded[0], widened[0]);
    EXPECT_GT(Snr(widened, decoded), 20);
}

TEST(SwfAdpcmTest, VolumeScalesTowardZeroOrTheMidpoint) {
    const struct {
        bool b16Bit;
        int volume;
        Bytes in;
        Bytes out;
    } cases[] = {
        {true, 32767, Pcm16({1000, -1000}), Pcm16({1000, -1000})},
        {true, 16383, Pcm16({1000, -1000, 32767, -32768}), Pcm16({499, -499, 16383, -16383})},
        {true, 0, Pcm16({1000, -1000}), Pcm16({0, 0})},
        {false, 16383, Bytes{0, 128, 255}, Bytes{65, 128, 191}},
        {false, 0, Bytes{0, 255}, Bytes{128, 128}},
    };
    // The expected values follow s × volume / 32767 rounded toward zero: 1000 × 16383 / 32767
    // gives 499, and -32768 gives -16383. 8-bit samples are scaled around 128, so 0 becomes 128 −
    // 63 = 65 and 255 becomes 128 + 63 = 191.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.volume) + (c.b16Bit ? " 16-bit" : " 8-bit"));
        Bytes samples = c.in;
        ScaleSoundVolume(samples, c.b16Bit, c.volume);
        EXPECT_EQ(ToHex(samples), ToHex(c.out));
    }
}

TEST(SwfEventSoundTest, DefinedOnceStartedInEveryFrameAndStoppedOnRemoval) {
    CSwfMovie movie;
    // Five 16-bit mono samples are five sample frames.
    CSwfEventSound sound(Pcm16({0, 100, 200, 300, 301}), 1, true, false, 4, 32767);
    ASSERT_TRUE(sound.IsValid());
    EXPECT_EQ(sound.SampleFrames(), 5u);
    movie.GetFrame(0).AddObject(sound);
    movie.GetFrame(1).RemoveObject(sound);
    movie.GetFrame(2).AddObject(sound);

    // Frame 0 gets the DefineSound (code 14) and then the start. The later frames get no new
    // definition.
    CSwfTagList& first = movie.GetFrame(0).Tags();
    ASSERT_EQ(first.Size(), 2u);
    const Bytes define = TagBody(first[0]);
    EXPECT_EQ(TagCode(TagRecord(first[0])), 14);
    // The DefineSound body is 7 bytes ahead of the encoded data, which takes up the rest.
    EXPECT_EQ(ToHex(Bytes(define.begin(), define.begin() + 7)), ToHex(B({1, 0, 0x16, 5, 0, 0, 0})));
    EXPECT_EQ(define.size(), 7u + sound.EncodedBytes());
    EXPECT_EQ(ToHex(TagRecord(first[1])), ToHex(B({0xC3, 0x03, 1, 0, 0})));
    // The removal in frame 1 writes a StartSound with the stop flag (0x20), the same record as the
    // "StartSound: stop" case.
    ASSERT_EQ(movie.GetFrame(1).Tags().Size(), 1u);
    EXPECT_EQ(ToHex(TagRecord(movie.GetFrame(1).Tags()[0])), ToHex(B({0xC3, 0x03, 1, 0, 0x20})));
    ASSERT_EQ(movie.GetFrame(2).Tags().Size(), 1u);
    EXPECT_EQ(ToHex(TagRecord(movie.GetFrame(2).Tags()[0])), ToHex(B({0xC3, 0x03, 1, 0, 0})));
}

TEST(SwfEventSoundTest, DefineOnlyOrUndefinedOrEmptySoundsAddOnlyWhatTheyCan) {
    CSwfMovie movie;
    CSwfEventSound sound(Pcm16({5, 6}), 0, true, true, 2, 32767);
    // A stop before the sound exists has nothing to stop.
    movie.GetFrame(0).RemoveObject(sound);
    EXPECT_TRUE(movie.GetFrame(0).Tags().Empty());
    sound.SetDefineOnly(true);
    // Define-only adds only the DefineSound, with no start.
    movie.GetFrame(0).AddObject(sound);
    ASSERT_EQ(movie.GetFrame(0).Tags().Size(), 1u);
    EXPECT_EQ(TagCode(TagRecord(movie.GetFrame(0).Tags()[0])), 14);
    // ADPCM 5.5 kHz 16-bit stereo, one sample frame.
    const Bytes body = TagBody(movie.GetFrame(0).Tags()[0]);
    // Two 16-bit stereo samples make 4 bytes, which is one sample frame; the count byte reads 1.
    EXPECT_EQ(body[2], 0x13);
    EXPECT_EQ(body[3], 1);

    // No whole sample frame: nothing to define, start or stop.
    CSwfEventSound empty(Bytes{1, 2, 3}, 0, true, true, 4, 32767);
    // Three bytes are less than one 4-byte stereo frame, so the sound is invalid, and adding or
    // removing it writes nothing.
    EXPECT_FALSE(empty.IsValid());
    movie.GetFrame(1).AddObject(empty);
    movie.GetFrame(1).RemoveObject(empty);
    EXPECT_TRUE(movie.GetFrame(1).Tags().Empty());
}

TEST(SwfEventSoundTest, VolumeIsAppliedBeforeEncoding) {
    const std::vector<int16_t> tones = Tones(11025, 0.5, 300);
    CSwfMovie movie;
    CSwfEventSound sound(Pcm16(tones), 1, true, false, 5, 16383);
    movie.GetFrame(0).AddObject(sound);
    const Bytes body = TagBody(movie.GetFrame(0).Tags()[0]);
    // Decoding skips the 7 bytes ahead of the ADPCM data.
    const std::vector<int16_t> decoded =
        Decode(Bytes(body.begin() + 7, body.end()), false, uint32_t(tones.size()));
    std::vector<int16_t> halved;
    for (int16_t s : tones) {
        // The reference is the input scaled by 16383 / 32767, the same way ScaleSoundVolume scales
        // it. That shows the volume was applied before encoding and not left out.
        halved.push_back(int16_t(s * 16383 / 32767));
    }
    EXPECT_GT(Snr(halved, decoded), 25);
}

TEST(SwfSoundMovieTest, TheParserReadsEverySoundTagBack) {
    // The test is skipped when the outside parser can't run.
    if (const std::string missing = CSwfJudges::Missing(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    CTempDir dir;
    const std::string path = dir.File("sound movie.swf");
    CSwfMovie movie;
    movie.GetFrame(0).SetBackgroundColor(0xFFFFFF);
    CSwfEventSound click(Pcm16(Tones(22050, 0.2, 800)), 2, true, false, 3, 32767);
    movie.GetFrame(0).AddObject(click);
    // The click starts in frame 0 and is stopped in frame 2, so the movie holds two top-level
    // StartSound tags.
    movie.GetFrame(2).RemoveObject(click);

    // A sprite that starts its own sound in its second frame.
    auto timeline = movie.NewTimeline();
    CSwfEventSound speech(Pcm16(Tones(11025, 0.3, 150)), 1, true, false, 4, 20000);
    speech.SetDefineOnly(true);
    timeline->GetFrame(0).AddObject(speech);
    // Define-only adds the definition. The removal that follows writes a stop in the sprite's
    // first frame, because the sound is now defined.
    timeline->GetFrame(0).RemoveObject(speech);
    speech.SetDefineOnly(false);
    timeline->GetFrame(1).AddObject(speech);
    CSwfSpriteObject sprite(std::move(timeline), CSwfString("tb1"));
    movie.GetFrame(1).AddObject(sprite);

    // The stream is ADPCM at rate code 1, with one SoundStreamHead in frame 0 and one block in
    // each of frames 0 to 2.
    const SSwfSoundFormat stream{kSwfSoundAdpcm, 1, true, false, 0};
    movie.GetFrame(0).Tags().Add(std::make_unique<CSwfSoundStreamHead>(stream, 918));
    for (uint32_t f = 0; f < 3; ++f) {
        const std::vector<int16_t> block(918, int16_t(100 * f));
        Bytes data = Encode(Pcm16(block), CSwfAdpcmEncoder::k16Bit, 4, 918);
        movie.GetFrame(f).Tags().Add(std::make_unique<CSwfSoundStreamBlock>(std::move(data)));
    }
    ASSERT_TRUE(movie.Save(path)) << movie.Error();

    const SJudgeRun run = CSwfJudges::Parse(path);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const QJsonValue& w : run.json["warnings"].toArray()) {
        EXPECT_FALSE(w.toString().contains("unknown") || w.toString().contains("not allowed"))
            << w.toString().toStdString();
    }
    std::vector<QJsonObject> sounds, starts, heads, blocks, sprites;
    for (const QJsonValue& v : run.json["tags"].toArray()) {
        const QJsonObject tag = v.toObject();
        const QString kind = tag["tag"].toString();
        if (kind == "DefineSound") {
            sounds.push_back(tag);
        } else if (kind == "StartSound") {
            starts.push_back(tag);
        } else if (kind == "SoundStreamHead") {
            heads.push_back(tag);
        } else if (kind == "SoundStreamBlock") {
            blocks.push_back(tag);
        } else if (kind == "DefineSprite") {
            sprites.push_back(tag);
        }
    }
    // Both DefineSound tags, including the one for the sprite's speech sound, are counted among
    // the movie's top-level tags.
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0]["id"].toInt(), 1);
    EXPECT_EQ(sounds[0]["soundRate"].toInt(), 22000);
    EXPECT_EQ(sounds[0]["soundSize"].toInt(), 16);
    EXPECT_EQ(sounds[0]["format"].toInt(), 1);
    // 22050 × 0.2 = 4410 samples for the click, and 11025 × 0.3 = 3307.5, cut to 3307, for the
    // speech.
    EXPECT_EQ(sounds[0]["sampleCount"].toInt(), 4410);
    EXPECT_EQ(sounds[1]["soundRate"].toInt(), 11000);
    EXPECT_EQ(sounds[1]["sampleCount"].toInt(), 3307);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0]["soundId"].toInt(), 1);
    EXPECT_FALSE(starts[0]["soundInfo"].toObject()["syncStop"].toBool());
    EXPECT_TRUE(starts[1]["soundInfo"].toObject()["syncStop"].toBool());
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0]["streamFormat"].toInt(), 1);
    EXPECT_EQ(heads[0]["streamSoundRate"].toInt(), 11000);
    EXPECT_EQ(heads[0]["streamSampleCount"].toInt(), 918);
    EXPECT_EQ(blocks.size(), 3u);

    // Inside the sprite: the stop in its first frame, the start in its second.
    ASSERT_EQ(sprites.size(), 1u);
    std::vector<std::pair<int, bool>> inner;
    int frame = 0;
    // ShowFrame tags inside the sprite count its frames, so each StartSound is paired with the
    // frame it plays in.
    for (const QJsonValue& v : sprites[0]["tags"].toArray()) {
        const QJsonObject tag = v.toObject();
        if (tag["tag"].toString() == "ShowFrame") {
            ++frame;
        } else if (tag["tag"].toString() == "StartSound") {
            EXPECT_EQ(tag["soundId"].toInt(), sounds[1]["id"].toInt());
            inner.emplace_back(frame, tag["soundInfo"].toObject()["syncStop"].toBool());
        }
    }
    EXPECT_EQ(inner, (std::vector<std::pair<int, bool>>{{0, true}, {1, false}}));
}

}  // namespace

namespace {

// One MPEG-2 Layer III frame at 22050 Hz, 32 kbit/s, mono: 72000 x 32 / 22050 = 104 bytes.
Bytes Mp3Frame(uint8_t fill) {
    // The first three bytes match the 0xFFF34000 case below, which parses to 104 bytes and 576
    // samples. The fill byte at offset 4 tells one frame from another.
    Bytes frame(104, fill);
    frame[0] = 0xFF;
    frame[1] = 0xF3;
    frame[2] = 0x40;
    frame[3] = 0xC0;
    return frame;
}

std::string WriteMp3(const CTempDir& dir, size_t frames, bool id3) {
    Bytes file;
    if (id3) {
        // A 20-byte tag body that holds a 0xFF byte, which a scan for the first frame would
        // take for the start of the audio.
        file = B({"ID3", 3, 0, 0, 0, 0, 0, 20});
        // The ID3 header's size field gives a 20-byte body, and the 0xFF at offset 5 is the false
        // sync.
        Bytes body(20, 0);
        body[5] = 0xFF;
        file.insert(file.end(), body.begin(), body.end());
    }
    // Frame i is filled with i cut to a byte, so 200 frames carry 0 to 199 and can be checked in
    // order.
    for (size_t i = 0; i < frames; ++i) {
        const Bytes frame = Mp3Frame(uint8_t(i));
        file.insert(file.end(), frame.begin(), frame.end());
    }
    const std::string path = dir.File(id3 ? "tagged sound.mp3" : "sound.mp3");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    return path;
}

}  // namespace

TEST(SwfMp3FrameTest, HeadersGiveLengthAndSamplesOrAreRefused) {
    const struct {
        uint32_t header;
        bool valid;
        uint32_t bytes;
        uint32_t samples;
    } cases[] = {
        {0xFFFB9000, true, 417, 1152},  // MPEG-1, 128 kbit/s, 44100 Hz
        {0xFFFB9200, true, 418, 1152},  // ... with padding
        {0xFFF34000, true, 104, 576},   // MPEG-2, 32 kbit/s, 22050 Hz
        {0xFFE34000, true, 208, 576},   // MPEG-2.5, 32 kbit/s, 11025 Hz
        {0xFFFB0000, false, 0, 0},      // free bit rate (index 0)
        {0xFFFBF000, false, 0, 0},      // bad bit rate (index 15)
        {0xFFFB9C00, false, 0, 0},      // reserved sample rate (index 3)
        {0xFFEB9000, false, 0, 0},      // reserved version
        {0xFFF99000, false, 0, 0},      // reserved layer
        {0xFFC00000, false, 0, 0},      // no sync
    };
    for (const auto& c : cases) {
        const auto h = ParseMp3FrameHeader(c.header);
        // Frame bytes are cut to a whole number. For MPEG-1, 144 × 128000 / 44100 = 417.96 gives
        // 417, and padding adds 1. For MPEG-2.5 at 11025 Hz, 72 × 32000 / 11025 = 208.98 gives
        // 208.
        ASSERT_EQ(h.has_value(), c.valid) << std::hex << c.header;
        if (h) {
            EXPECT_EQ(h->FrameBytes(), c.bytes) << std::hex << c.header;
            EXPECT_EQ(h->SamplesPerFrame(), c.samples) << std::hex << c.header;
        }
    }
}

TEST(SwfSoundStreamTest, Mp3BlocksAt22kHzAnd12FpsHoldThreeOrFourFramesAndCarryTheRest) {
    CTempDir dir;
    for (const bool id3 : {false, true}) {
        const std::string path = WriteMp3(dir, 200, id3);
        // With true, the file goes with the stream, so the folder is empty after both passes.
        auto owned = std::make_unique<CSwfMp3StreamSource>(path, true);
        ASSERT_TRUE(owned->IsValid());
        EXPECT_EQ(owned->SamplesPerFrame(), 576u);
        EXPECT_EQ(owned->Format().m_nRateCode, 2);
        CSwfSoundStream stream(std::move(owned), 12);
        // 22050 / 12 = 1837.5 samples per movie frame. The blocks take turns owing 1837 and 1838.
        EXPECT_DOUBLE_EQ(stream.SamplesPerFrame(), 1837.5);
        CSwfTagList head;
        CSwfMovie movie;
        // A second AddToFrame adds no second SoundStreamHead.
        stream.AddToFrame(head, movie);
        stream.AddToFrame(head, movie);
        ASSERT_EQ(head.Size(), 1u);
        // MP3, 22 kHz, 16-bit, mono, 1837 samples per block, no latency.
        EXPECT_EQ(TagBody(head[0]), B({0x0A, 0x2A, 0x2D, 0x07, 0, 0}));

        int64_t owed = 0;
        uint32_t frames = 0;
        uint8_t next = 0;  // the fill byte of the next frame expected
        // Each block holds whole 576-sample MP3 frames, 3 (1728) or 4 (2304). Its seek field is
        // the count of samples carried from earlier blocks. Block 0 takes 3 frames and leaves 1837
        // − 1728 = 109, so block 1 seeks 109.
        for (int b = 0; b < 40; ++b) {
            const Bytes block = stream.NextBlock();
            ASSERT_GE(block.size(), 4u);
            const uint32_t count = block[0] | block[1] << 8;
            const int16_t seek = int16_t(block[2] | block[3] << 8);
            const uint32_t n = uint32_t(block.size() - 4) / 104;
            ASSERT_EQ((block.size() - 4) % 104, 0u);
            EXPECT_TRUE(n == 3 || n == 4) << "block " << b << " holds " << n;
            EXPECT_EQ(count, n * 576);
            // The fill bytes prove that the ID3 body's 0xFF was skipped: the first block still
            // begins with frame 0.
            EXPECT_EQ(seek, owed) << "block " << b;
            for (uint32_t i = 0; i < n; ++i) {
                EXPECT_EQ(block[4 + i * 104 + 4], next++) << "block " << b;
            }
            frames += n;
            owed += int64_t(b % 2 == 0 ? 1837 : 1838) - int64_t(n) * 576;
            EXPECT_GE(owed, 0);
            EXPECT_LT(owed, 576);
        }
        // 40 blocks × 1837.5 = 73500 = 20 × 3675 samples. That total is the frames sent plus the
        // samples still owed.
        EXPECT_EQ(frames * 576 + uint32_t(owed), 20u * 3675u);
    }
    // The temporary files went with their streams.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(SwfSoundStreamTest, Mp3RunsOutIntoNoBlockAndRefusesAFileWithoutFrames) {
    CTempDir dir;
    CSwfSoundStream stream(std::make_unique<CSwfMp3StreamSource>(WriteMp3(dir, 5, false), false),
                           12);
    size_t frames = 0;
    // All five frames come out within four blocks. After that NextBlock returns empty.
    for (int b = 0; b < 4; ++b) {
        const Bytes block = stream.NextBlock();
        frames += block.empty() ? 0 : (block.size() - 4) / 104;
    }
    EXPECT_EQ(frames, 5u);
    EXPECT_TRUE(stream.NextBlock().empty());
    // A file kept by its owner stays.
    EXPECT_TRUE(std::filesystem::exists(dir.File("sound.mp3")));

    const std::string text = dir.File("not.mp3");
    std::FILE* f = std::fopen(text.c_str(), "wb");
    std::fputs("no sound here at all", f);
    std::fclose(f);
    // Text holds no MP3 frame, so the source is invalid and yields no block.
    CSwfMp3StreamSource bad(text, false);
    EXPECT_FALSE(bad.IsValid());
    EXPECT_TRUE(bad.NextBlock(1837, false).empty());
}

TEST(SwfSoundStreamTest, AdpcmBlocksFollowTheFramesEachDecodableOnItsOwn) {
    std::vector<int16_t> input = Tones(11025, 1.0, 440);
    input.insert(input.end(), {300, 200, 100, 0, -100});
    auto owned = std::make_unique<CSwfAdpcmStreamSource>(Pcm16(input), 1, false, 4, 32767);
    // At 10 frames per second, 11025 Hz gives 1102.5 samples per frame, and the head records 1102.
    CSwfSoundStream stream(std::move(owned), 10);
    CSwfTagList head;
    CSwfMovie movie;
    stream.AddToFrame(head, movie);
    // ADPCM, 11 kHz, 16-bit, mono, 1102 samples per block.
    EXPECT_EQ(TagBody(head[0]), B({0x06, 0x16, 0x4E, 0x04}));

    std::vector<int16_t> decoded;
    for (uint64_t b = 0; b < 10; ++b) {
        // Block b ends at sample (b + 1) x 1102.5: the blocks take turns at 1102 and 1103.
        const uint32_t count = uint32_t(std::floor((b + 1) * 1102.5) - std::floor(b * 1102.5));
        const Bytes block = stream.NextBlock();
        // Each block is a separate stream: a 2-bit field, then a header holding its first sample,
        // then 4-bit codes for the rest. That makes it decodable on its own. For 1102 samples: 2 +
        // 22 + 1101 × 4 = 4428 bits, or 554 bytes.
        ASSERT_EQ(block.size(), (2 + 22 + (count - 1) * 4 + 7) / 8) << "block " << b;
        const std::vector<int16_t> part = Decode(block, false, count);
        decoded.insert(decoded.end(), part.begin(), part.end());
    }
    // The ten blocks, 1102 + 1103 + ..., add up to exactly one second, 11025 samples. The 5 extra
    // samples are left.
    EXPECT_EQ(decoded.size(), 11025u);
    // The last block holds only the 5 samples that remain.
    const Bytes last = stream.NextBlock();
    EXPECT_EQ(last.size(), (2 + 22 + 4 * 4 + 7) / 8u);
    EXPECT_TRUE(stream.NextBlock().empty());
    EXPECT_GE(Snr(std::vector<int16_t>(input.begin(), input.begin() + decoded.size()), decoded),
              20.0);

    // An empty block adds no tag.
    CSwfStreamBlockObject none(stream);
    // The block object is made after the stream has run out, so it holds nothing.
    EXPECT_TRUE(none.IsEmpty());
    CSwfTagList frame;
    none.AddToFrame(frame, movie);
    EXPECT_TRUE(frame.Empty());
}

TEST(SwfSoundStreamTest, ASilentBlockIsSilenceAndLeavesTheSoundAlone) {
    const std::vector<int16_t> input = Tones(22050, 0.2, 440);
    CSwfSoundStream silenced(
        std::make_unique<CSwfAdpcmStreamSource>(Pcm16(input), 2, false, 4, 32767), 10);
    CSwfSoundStream plain(std::make_unique<CSwfAdpcmStreamSource>(Pcm16(input), 2, false, 4, 32767),
                          10);
    // At 22050 Hz and 10 frames per second, one block is 2205 samples, and every sample the silent
    // block decodes to is 0.
    const Bytes quiet = silenced.NextBlock(true);
    for (const int16_t s : Decode(quiet, false, 2205)) {
        ASSERT_EQ(s, 0);
    }
    // The same block asked for again plays the sound itself.
    EXPECT_EQ(silenced.NextBlock(), plain.NextBlock());
    // The silent block did not use up any audio, so the silenced stream's first two real blocks
    // match the plain stream's first two.
    EXPECT_EQ(silenced.NextBlock(), plain.NextBlock());

    // A stereo block starts with both channels' packet headers.
    std::vector<int16_t> stereo;
    for (int i = 0; i < 100; ++i) {
        stereo.push_back(int16_t(1000 + i));
        stereo.push_back(int16_t(-2000 - i));
    }
    // 2-bit codes, so the leading field reads 0. The left header (1000) and the right header
    // (-2000) follow it back to back.
    CSwfAdpcmStreamSource source(Pcm16(stereo), 1, true, 2, 32767);
    const Bytes block = source.NextBlock(100, false);
    CBitReader r(block);
    EXPECT_EQ(r.U(2), 0u);
    EXPECT_EQ(r.S(16), 1000);
    r.U(6);
    EXPECT_EQ(r.S(16), -2000);
}
