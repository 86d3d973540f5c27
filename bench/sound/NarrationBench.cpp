// The processor time that recording narration adds, in percent of one core: the process's
// time over a few seconds of a tone fed to the private sound server, recorded into a narration
// file, less the same seconds with the tone fed and nothing recorded.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <thread>

#include "platform/PulseSoundDevices.h"
#include "platform/ScriptedPrompter.h"
#include "sound/NarrationRecorder.h"
#include "tests/support/PulseTestServer.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kSeconds = 5;

double CpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The process's processor time over kSeconds, with or without a narration recorded.
double MeasureCpu(CPulseTestServer& server, CNarrationRecorder* pRecorder) {
    CToneFeeder tone(server.InputFifo(), kSeconds * 1000 + 500);
    const double start = CpuSeconds();
    if (pRecorder != nullptr && !pRecorder->Start()) {
        return -1;
    }
    std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
    if (pRecorder != nullptr) {
        pRecorder->Finish();
    }
    return CpuSeconds() - start;
}

void BM_NarrationCpu(benchmark::State& state) {
    CPulseTestServer server;
    CPulseSoundDevices devices;
    std::string why;
    if (!server.IsRunning() || !devices.Connect(why)) {
        state.SkipWithError("no private sound server");
        return;
    }
    CScriptedPrompter prompter;
    CTempDir dir;
    CNarrationRecorder recorder(devices, prompter);
    recorder.SetTempDir(dir.Path().string());
    SNarrationSettings settings;
    settings.bAutoDetect = false;
    settings.nFrequency = static_cast<int>(state.range(0));
    recorder.SetSettings(settings);
    double added = 0;
    for (auto _ : state) {
        const double without = MeasureCpu(server, nullptr);
        const double with = MeasureCpu(server, &recorder);
        added = with - without;
    }
    state.counters["cpu_pct_of_core"] = 100.0 * added / kSeconds;
}

}  // namespace

BENCHMARK(BM_NarrationCpu)
    ->Arg(11025)
    ->Arg(44100)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
