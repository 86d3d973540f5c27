// The player's costs on one core: Advance() and Render() of a 1280 x 720 movie shaped like a
// published recording (a full-stage picture as a bitmap fill each frame, with a sprite bar of a
// gradient and buttons above it; items are frames), and the decoding and mixing of its sound.
#include <benchmark/benchmark.h>

#include <cmath>

#include "player/Player.h"
#include "swf/SwfAdpcm.h"
#include "tests/player/MovieBuilder.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFrames = 10;

Bytes RecordingLikeMovie() {
    CMovieBuilder m(kWidth, kHeight, kFrames);
    CMovieBuilder bar(1, 1);
    bar.GradientRect(900, 0, 0, kWidth, 30, 0x303030FFu, 0x808080FFu).Place(900, 1);
    for (int i = 0; i < 8; ++i) {
        bar.Rect(static_cast<uint16_t>(901 + i), 10 + 40 * i, 5, 30, 20, 0xE0E0E0FFu);
        bar.Place(static_cast<uint16_t>(901 + i), static_cast<uint16_t>(2 + i));
    }
    bar.ShowFrame();
    for (int f = 0; f < kFrames; ++f) {
        std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
        uint32_t seed = 12345u + static_cast<uint32_t>(f);
        for (auto& p : pixels) {
            seed = seed * 1103515245u + 12345u;
            p = 0xFF000000u | (seed >> 8 & 0x00FFFFFFu);
        }
        const auto bitmap = static_cast<uint16_t>(10 + 2 * f);
        const auto shape = static_cast<uint16_t>(11 + 2 * f);
        m.Lossless2(bitmap, kWidth, kHeight, pixels);
        m.BitmapRect(shape, bitmap, 0, 0, kWidth, kHeight);
        if (f > 0) {
            m.Remove(1);
        }
        m.Place(shape, 1);
        if (f == 0) {
            m.Sprite(950, 1, bar.Records()).Place(950, 2, 0, kHeight - 30);
        }
        m.ShowFrame();
    }
    return m.Build(true);
}

void BM_AdvanceAndRender720p(benchmark::State& state) {
    const Bytes movie = RecordingLikeMovie();
    CPlayer player(movie, "bench.swf");
    SPicture picture;
    picture.Reset(kWidth, kHeight, 0);
    for (auto _ : state) {
        player.Advance();
        player.Render(picture);
        benchmark::DoNotOptimize(picture.pixels.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AdvanceAndRender720p)->Unit(benchmark::kMillisecond);

// A minute of narration streamed as 4-bit ADPCM at 22 kHz, one block per frame at 12 frames per
// second, played through with sound on and nothing drawn: the cost of decoding and mixing the
// sound. Items are seconds of sound.
void BM_DecodeAndMixStreamedSound(benchmark::State& state) {
    constexpr int kRate = 22050;
    constexpr uint16_t kSoundFrames = 720;
    CMovieBuilder m(320, 240, kSoundFrames);
    m.Tag(18, {0x0A, 0x1A, 0x00, 0x00});
    for (int f = 0; f < kSoundFrames; ++f) {
        const size_t from = size_t(f) * kRate / 12;
        const size_t to = size_t(f + 1) * kRate / 12;
        std::vector<uint8_t> pcm;
        for (size_t i = from; i < to; ++i) {
            const auto v = static_cast<int16_t>(9000 * std::sin(double(i) * 0.0627) +
                                                4000 * std::sin(double(i) * 0.194));
            pcm.push_back(static_cast<uint8_t>(v));
            pcm.push_back(static_cast<uint8_t>(v >> 8));
        }
        CSwfAdpcmEncoder encoder(CSwfAdpcmEncoder::k16Bit, 4);
        Bytes block;
        encoder.Encode(pcm, static_cast<uint32_t>(to - from), block);
        encoder.Flush(block);
        m.Tag(19, block).ShowFrame();
    }
    const Bytes movie = m.Build(true);
    for (auto _ : state) {
        CPlayer player(movie, "bench.swf");
        player.EnableSound();
        for (int f = 0; f < kSoundFrames; ++f) {
            player.Advance();
            benchmark::DoNotOptimize(player.FrameSound().data());
        }
    }
    state.SetItemsProcessed(state.iterations() * (kSoundFrames / 12));
}
BENCHMARK(BM_DecodeAndMixStreamedSound)->Unit(benchmark::kMillisecond);

}  // namespace
