// Speed of the narration's analysis and noise removal in seconds of sound per second, on 60 s of
// 44.1 kHz mono: noise at -40 dBFS with a tone at -6 dBFS in its middle.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>

#include "sound/NoiseReducer.h"
#include "sound/WavFile.h"

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 60;

std::string MakeNarration(const std::filesystem::path& dir) {
    // Fixed seed, so every run benchmarks the same samples.
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> noise(-327, 327);
    std::vector<int16_t> s(static_cast<size_t>(kRate) * kSeconds);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The tone, at half of full scale, sounds only between 20 s and 40 s. With noise of at
        // most 327 added, a sample stays within int16_t.
        const double tone =
            t > 20 && t < 40 ? 16383 * std::sin(2 * std::numbers::pi * 440 * t) : 0.0;
        s[i] = static_cast<int16_t>(std::lround(tone) + noise(rng));
    }
    const std::string path = (dir / "narration.wav").string();
    CWavWriter writer;
    writer.Open(path, SWavFormat::Pcm(kRate, 1, 16));
    // Passes the samples' own bytes, two per sample, in the machine's byte order.
    writer.Write({reinterpret_cast<const uint8_t*>(s.data()), s.size() * 2});
    writer.Finish();
    return path;
}

void BM_AnalyseAndClean(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "quillo-noise-bench";
    std::filesystem::create_directories(dir);
    const std::string file = MakeNarration(dir);
    const std::string cleaned = (dir / "narration_denoise.wav").string();
    for (auto _ : state) {
        std::string why;
        // The cleaned output is written to the same path on every iteration.
        auto result = AnalyzeSound(file, SAnalysisOptions{}, cleaned, nullptr, why);
        benchmark::DoNotOptimize(result);
        if (!result) {
            state.SkipWithError(why.c_str());
            break;
        }
    }
    // kIsIterationInvariantRate multiplies kSeconds by the iterations and divides by the elapsed
    // time, which gives seconds of sound processed per second.
    state.counters["sound_s_per_s"] =
        benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
    // Removes both the generated input and the cleaned file.
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_AnalyseAndClean)->Unit(benchmark::kMillisecond)->UseRealTime();
