// Recording narration: the device and input choice, the narration file written against the
// private sound server, pausing, a source that goes away, and storing the file under its name.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/FakeSoundDevices.h"
#include "platform/PulseSoundDevices.h"
#include "platform/ScriptedPrompter.h"
#include "sound/NarrationRecorder.h"
#include "sound/SoundFile.h"
#include "sound/SoundPath.h"
#include "sound/WavFile.h"
#include "tests/sound/SoundTestSupport.h"
#include "tests/support/PulseTestServer.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;

// Reads a little-endian 32-bit value from the four bytes starting at `at`; the top byte is widened
// to uint32_t before the 24-bit shift so it cannot shift into an int's sign bit. For example,
// bytes 0x11, 0x2B, 0, 0 give 11025. The caller must make sure at + 3 lies inside `b`.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

}  // namespace

// The expected indices show the rule: a name containing "microphone" in any case is chosen, the
// later one when two match; with no such name, a two-entry list ending in "Wave Out Mix" gives 1
// and the other lists give 0, while an empty list gives -1.
TEST(NarrationInput, ChosenByName) {
    struct SCase {
        std::vector<std::string> names;
        int chosen;
    };
    const std::vector<SCase> cases = {
        {{"Line In", "Microphone", "Wave Out Mix"}, 1},
        {{"Line In", "Wave Out Mix"}, 1},
        {{"Wave Out Mix", "Line In", "MICROPHONE (rear)"}, 2},
        {{"Microphone 1", "Wave Out", "microphone 2"}, 2},
        {{"Line In", "CD"}, 0},
        {{"Mic"}, 0},
        {{}, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChooseInput(c.names), c.chosen) << ::testing::PrintToString(c.names);
    }
}

// `bAutoDetect` is on by default: Format then ignores the rate, channels and bits asked for and
// gives 11025 Hz mono 16-bit, and only turning it off lets the settings through.
TEST(NarrationFormat, AutoDetectAndFrequencyList) {
    SNarrationSettings s;
    s.nFrequency = 44100;
    s.nChannels = 2;
    s.nBits = 8;
    const SPcmFormat automatic = s.Format();
    EXPECT_EQ(automatic.nRate, 11025);
    EXPECT_EQ(automatic.nChannels, 1);
    EXPECT_EQ(automatic.nBits, 16);
    s.bAutoDetect = false;
    EXPECT_EQ(s.Format().nRate, 44100);
    EXPECT_EQ(s.Format().nChannels, 2);
    EXPECT_EQ(s.Format().nBits, 8);
    // The list index steps up at 11000, 22000 and 44000 Hz, so 10999 still maps to 0 and 11000 to
    // 1, and anything from 44000 up maps to 3.
    const std::pair<int, int> entries[] = {{8000, 0},  {10999, 0}, {11000, 1}, {21999, 1},
                                           {22000, 2}, {43999, 2}, {44000, 3}, {48000, 3}};
    for (const auto& [hz, index] : entries) {
        EXPECT_EQ(FrequencyListIndex(hz), index) << hz;
    }
}

// Without a device nothing is recorded, and the caller goes on without narration.
TEST(NarrationRecorder, NoDevice) {
    // No device is added, so the list holds only the no-device entry and Start fails without
    // showing any message.
    CFakeSoundDevices devices;
    CScriptedPrompter prompter;
    CNarrationRecorder recorder(devices, prompter);
    EXPECT_EQ(recorder.DeviceList(), std::vector<std::string>{kNoRecordingDevice});
    EXPECT_FALSE(recorder.Start());
    EXPECT_FALSE(recorder.Recording());
    EXPECT_EQ(recorder.PositionMs(), 0);
    EXPECT_TRUE(prompter.Messages().empty());
}

// Storing moves the file into place; a target that cannot be written keeps the temporary file
// and says where it is.
TEST(NarrationRecorder, StoreMovesOrKeeps) {
    CTempDir dir;
    const std::string raw = dir.File("voice.raw");
    // 11025 * 2 zero bytes is one second of 16-bit mono at 11025 Hz, which the fake device plays
    // as its source.
    WriteFileBytes(raw, std::vector<uint8_t>(11025 * 2, 0));
    CFakeSoundDevices devices;
    devices.AddDevice({{"mic", "Microphone"}, {"Line In", "Microphone"}, raw, ""});
    CScriptedPrompter prompter;
    CNarrationRecorder recorder(devices, prompter);
    recorder.SetTempDir(dir.Path().string());
    SNarrationSettings settings;
    // The first real device is index 1, as the server fixture's search also assumes.
    settings.nDevice = 1;
    recorder.SetSettings(settings);
    ASSERT_TRUE(recorder.Start());
    // Starting picks "Microphone" from the device's inputs, as ChooseInput does for that list.
    EXPECT_EQ(devices.SelectedInput("mic"), "Microphone");
    std::this_thread::sleep_for(200ms);
    recorder.Finish();
    const std::string temp = recorder.TempFile();
    ASSERT_TRUE(std::filesystem::exists(temp));

    std::string why;
    // The target folder does not exist, so the move fails; `why` must name the temporary file,
    // which stays for recovery.
    EXPECT_FALSE(recorder.Store(dir.File("no such folder/take.wav"), nullptr, why));
    EXPECT_NE(why.find(temp), std::string::npos) << why;
    EXPECT_TRUE(std::filesystem::exists(temp));

    // An older take of the same name, with its cleaned copy, is replaced.
    const std::string target = dir.File("demo #2_frame1.wav");
    WriteFileBytes(target, std::vector<uint8_t>(10, 1));
    WriteFileBytes(CleanedCopyName(target), std::vector<uint8_t>(10, 1));
    // Storing over the older take replaces it and its cleaned copy, and writes a profile file
    // beside the target.
    const auto profile = recorder.Store(target, nullptr, why);
    ASSERT_TRUE(profile) << why;
    // After a successful store the temporary file is gone, because it was moved rather than
    // copied.
    EXPECT_FALSE(std::filesystem::exists(temp));
    const auto info = ReadWavInfoFromFile(target);
    ASSERT_TRUE(info && info->bDirect);
    EXPECT_EQ(info->format.nSamplesPerSec, 11025u);
    EXPECT_TRUE(std::filesystem::exists(ProfileFileName(target)));
}

// The temporary file lives as long as the narration may still be wanted: thrown away or never
// started, it goes; a recording cut off by the program's end stays for recovery.
TEST(NarrationRecorder, TemporaryFileGoesWithANarrationThrownAway) {
    struct SCase {
        const char* name;
        bool bDeviceWorks;
        std::function<void(CNarrationRecorder&)> then;
        bool bKept;
    };
    const SCase cases[] = {
        {"discarded while recording", true, [](CNarrationRecorder& r) { r.Discard(); }, false},
        {"discarded while paused", true,
         [](CNarrationRecorder& r) {
             r.Pause();
             r.Discard();
         },
         false},
        {"discarded once finished", true,
         [](CNarrationRecorder& r) {
             r.Finish();
             r.Discard();
         },
         false},
        {"the device does not start", false, [](CNarrationRecorder&) {}, false},
        {"the recorder ends while recording", true, [](CNarrationRecorder&) {}, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTempDir dir;
        const std::string raw = dir.File("voice.raw");
        WriteFileBytes(raw, std::vector<uint8_t>(11025 * 2, 0));
        CFakeSoundDevices devices(20);
        // A device that cannot start points its source at a path that was never created.
        devices.AddDevice({{"mic", "Microphone"}, {}, c.bDeviceWorks ? raw : dir.File("gone"), ""});
        CScriptedPrompter prompter;
        const std::string temp = dir.File("temp");
        // A separate folder is used as the temporary directory, so its emptiness shows whether the
        // temporary file survived.
        std::filesystem::create_directory(temp);
        {
            CNarrationRecorder recorder(devices, prompter);
            recorder.SetTempDir(temp);
            EXPECT_EQ(recorder.Start(), c.bDeviceWorks);
            if (c.bDeviceWorks) {
                // Start creates the temporary file at once, before any data has arrived.
                EXPECT_FALSE(std::filesystem::is_empty(temp));
                std::this_thread::sleep_for(100ms);
            } else {
                ASSERT_EQ(prompter.Messages().size(), 1u);
                EXPECT_EQ(prompter.Messages()[0].text, kNoRecordingDeviceText);
            }
            c.then(recorder);
            // Right after a discard or a failed start, the recorder must no longer be recording
            // and must hold no temporary file name.
            if (!c.bKept) {
                EXPECT_FALSE(recorder.Recording());
                EXPECT_TRUE(recorder.TempFile().empty());
            }
        }
        // The recorder has been destroyed by this point, so only the case that ended while
        // recording may leave a file behind.
        EXPECT_EQ(!std::filesystem::is_empty(temp), c.bKept);
    }
}

TEST(NarrationRecorder, MovesAcrossFileSystems) {
    CTempDir dir;
    struct stat a {};
    struct stat b {};
    // Compares the device numbers of the temporary folder and /dev/shm; the test is skipped if
    // either stat fails or both lie on one file system.
    if (::stat(dir.Path().c_str(), &a) != 0 || ::stat("/dev/shm", &b) != 0 ||
        a.st_dev == b.st_dev) {
        GTEST_SKIP() << "no second file system to move across";
    }
    // The process id keeps runs of the test in parallel from sharing a source file.
    const std::string from = "/dev/shm/quillo-narration-move-" + std::to_string(::getpid());
    WriteFileBytes(from, std::vector<uint8_t>(1000, 7));
    std::string why;
    // A rename cannot cross file systems (it fails with EXDEV), so this checks that the move still
    // brings over every byte and removes the source.
    ASSERT_TRUE(MoveFileInto(from, dir.File("moved.wav"), why)) << why;
    EXPECT_FALSE(std::filesystem::exists(from));
    EXPECT_EQ(ReadFileBytes(dir.File("moved.wav")), std::vector<uint8_t>(1000, 7));
}

class NarrationOnServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.IsRunning()) << "the private sound server did not start";
        std::string why;
        ASSERT_TRUE(m_devices.Connect(why)) << why;
        m_recorder.SetTempDir(m_dir.Path().string());
        SNarrationSettings settings;
        const auto list = m_recorder.DeviceList();
        // Scans from index 1 for the device whose id is the server's input; if several match, the
        // last one wins.
        for (size_t i = 1; i < list.size(); ++i) {
            if (m_recorder.DeviceId(static_cast<int>(i)) == CPulseTestServer::kInput) {
                settings.nDevice = static_cast<int>(i);
            }
        }
        ASSERT_GT(settings.nDevice, 0);
        // Asked for 44.1 kHz stereo, but with the automatic format a narration is 11025 Hz mono.
        settings.nFrequency = 44100;
        settings.nChannels = 2;
        m_recorder.SetSettings(settings);
    }

    // The finished file's bytes, checked for the header a narration of N data bytes has.
    std::vector<uint8_t> FinishedFile() {
        m_recorder.Finish();
        const auto bytes = ReadFileBytes(m_recorder.TempFile());
        // The size is checked first so that the header reads below stay inside the buffer.
        EXPECT_GE(bytes.size(), kWavHeaderSize);
        if (bytes.size() >= kWavHeaderSize) {
            const uint32_t n = static_cast<uint32_t>(bytes.size() - kWavHeaderSize);
            // With the 44-byte header, the RIFF size at offset 4 is the data size plus 36, and the
            // data size itself sits at offset 40. For example, 3 s of data is 66150 bytes, giving
            // 66186.
            EXPECT_EQ(Le32(bytes, 4), n + 36);
            EXPECT_EQ(Le32(bytes, 40), n);
            // Offset 24 holds the sample rate, offset 22 the channel count and offset 34 the bits
            // per sample.
            EXPECT_EQ(Le32(bytes, 24), 11025u);
            EXPECT_EQ(bytes[22], 1);
            EXPECT_EQ(bytes[34], 16);
        }
        return bytes;
    }

    static double Seconds(const std::vector<uint8_t>& bytes) {
        // Divides the data bytes by 22050, the bytes per second of 11025 Hz 16-bit mono.
        return static_cast<double>(bytes.size() - kWavHeaderSize) / (11025.0 * 2);
    }

    CPulseTestServer m_server;
    CPulseSoundDevices m_devices;
    CScriptedPrompter m_prompter;
    CTempDir m_dir;
    // Members are built in declaration order, so the devices and prompter already exist when the
    // recorder takes references to them; on destruction the recorder goes first.
    CNarrationRecorder m_recorder{m_devices, m_prompter};
};

TEST_F(NarrationOnServer, ToneRecordsAsWav) {
    CToneFeeder feeder(m_server.InputFifo(), 4000);
    ASSERT_TRUE(m_recorder.Start());
    std::this_thread::sleep_for(3s);
    // The position follows the time spent recording, here within 150 ms of 3 s.
    EXPECT_NEAR(static_cast<double>(m_recorder.PositionMs()), 3000.0, 150.0);
    EXPECT_GT(m_recorder.Level(), 20);
    const auto bytes = FinishedFile();
    EXPECT_NEAR(Seconds(bytes), 3.0, 0.15);
    // The tone arrived: the recorded samples are loud.
    const auto samples =
        AsSamples16({bytes.data() + kWavHeaderSize, bytes.size() - kWavHeaderSize});
    int16_t peak = 0;
    for (const int16_t s : samples) {
        peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
    }
    // A peak above 4000 shows that the tone, not silence, was recorded.
    EXPECT_GT(peak, 4000);
}

// The tone is fed only while recording: the server's fifo would otherwise keep what was fed
// during the pause, which a microphone does not.
TEST_F(NarrationOnServer, PauseHoldsThePosition) {
    {
        CToneFeeder feeder(m_server.InputFifo(), 1000);
        ASSERT_TRUE(m_recorder.Start());
        std::this_thread::sleep_for(1s);
    }
    m_recorder.Pause();
    // Pausing stops the recorder running, and the position barely moves during the one-second
    // pause.
    EXPECT_FALSE(m_recorder.Running());
    const int64_t atPause = m_recorder.PositionMs();
    std::this_thread::sleep_for(1s);
    EXPECT_LT(m_recorder.PositionMs(), atPause + 100);
    m_recorder.Resume();
    EXPECT_TRUE(m_recorder.Running());
    {
        CToneFeeder feeder(m_server.InputFifo(), 1000);
        std::this_thread::sleep_for(1s);
    }
    // Two seconds were recorded, so the second spent paused is not counted in the position or the
    // file.
    EXPECT_NEAR(static_cast<double>(m_recorder.PositionMs()), 2000.0, 200.0);
    EXPECT_NEAR(Seconds(FinishedFile()), 2.0, 0.2);
}

TEST_F(NarrationOnServer, SourceGoneKeepsWhatWasRecorded) {
    CToneFeeder feeder(m_server.InputFifo(), 4000);
    ASSERT_TRUE(m_recorder.Start());
    std::this_thread::sleep_for(1s);
    // Unloading the pipe source removes the device while the recording is running.
    ASSERT_TRUE(m_server.Pactl("unload-module module-pipe-source"));
    // Polls CheckDevice up to 50 times, 20 ms apart (about 1 s), until the recorder notices the
    // loss.
    for (int i = 0; i < 50 && m_recorder.Running(); ++i) {
        m_recorder.CheckDevice();
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_FALSE(m_recorder.Running());
    // Further checks after the loss must not show the message again: exactly one kDeviceLostText
    // is expected.
    m_recorder.CheckDevice();
    m_recorder.CheckDevice();
    ASSERT_EQ(m_prompter.Messages().size(), 1u) << m_prompter.Transcript();
    EXPECT_EQ(m_prompter.Messages()[0].text, kDeviceLostText);
    EXPECT_TRUE(m_recorder.Interrupted());
    // The second recorded before the loss stays in the file.
    EXPECT_NEAR(Seconds(FinishedFile()), 1.0, 0.2);
}

// A narration in a chosen format records that format: the header says it, the samples of every
// channel carry the tone (8-bit ones unsigned around 128), and it is stored and analysed as it is.
TEST_F(NarrationOnServer, EveryRecordingFormatRecordsAndStores) {
    struct SCase {
        int nRate;
        int nChannels;
        int nBits;
    };
    const SCase cases[] = {{22050, 2, 16}, {44100, 2, 16}, {11025, 1, 8}, {22050, 2, 8}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.nRate) + " Hz, " + std::to_string(c.nChannels) +
                     " channels, " + std::to_string(c.nBits) + " bits");
        // Starts from the current settings so that the device chosen in SetUp is kept.
        SNarrationSettings settings = m_recorder.Settings();
        settings.bAutoDetect = false;
        settings.nFrequency = c.nRate;
        settings.nChannels = c.nChannels;
        settings.nBits = c.nBits;
        m_recorder.SetSettings(settings);
        {
            CToneFeeder feeder(m_server.InputFifo(), 1500);
            ASSERT_TRUE(m_recorder.Start()) << m_prompter.Transcript();
            std::this_thread::sleep_for(1500ms);
        }
        EXPECT_GT(m_recorder.Level(), 20);
        m_recorder.Finish();
        const auto bytes = ReadFileBytes(m_recorder.TempFile());
        ASSERT_GT(bytes.size(), kWavHeaderSize);
        const uint32_t n = static_cast<uint32_t>(bytes.size() - kWavHeaderSize);
        // A frame is channels times bytes per sample; for example, 22050 Hz stereo 16-bit gives 4
        // bytes, so the byte rate at offset 28 is 88200 and the block align at offset 32 is 4.
        const uint32_t nFrameBytes = static_cast<uint32_t>(c.nChannels * c.nBits / 8);
        EXPECT_EQ(Le32(bytes, 4), n + 36);
        EXPECT_EQ(Le32(bytes, 40), n);
        // The data must hold whole frames only.
        EXPECT_EQ(n % nFrameBytes, 0u);
        EXPECT_EQ(bytes[22], c.nChannels);
        EXPECT_EQ(Le32(bytes, 24), static_cast<uint32_t>(c.nRate));
        EXPECT_EQ(Le32(bytes, 28), static_cast<uint32_t>(c.nRate) * nFrameBytes);
        EXPECT_EQ(bytes[32], nFrameBytes);
        EXPECT_EQ(bytes[34], c.nBits);
        EXPECT_NEAR(static_cast<double>(n) / nFrameBytes / c.nRate, 1.5, 0.2);

        // The tone's amplitude of 8000 in 16 bits is 31 in 8 bits.
        const std::span<const uint8_t> data(bytes.data() + kWavHeaderSize, n);
        std::vector<int> peaks(static_cast<size_t>(c.nChannels), 0);
        const std::vector<int16_t> samples16 =
            c.nBits == 16 ? AsSamples16(data) : std::vector<int16_t>();
        const size_t nSamples = c.nBits == 16 ? samples16.size() : data.size();
        for (size_t i = 0; i < nSamples; ++i) {
            // 8-bit samples are unsigned around 128, so 128 is taken away; the samples are
            // interleaved, so i modulo the channel count selects the channel's peak.
            const int s = c.nBits == 16 ? samples16[i] : data[i] - 128;
            int& peak = peaks[i % static_cast<size_t>(c.nChannels)];
            peak = std::max(peak, std::abs(s));
        }
        for (const int peak : peaks) {
            // The bounds sit around 8000 for 16-bit samples and around 31 (8000 / 256) for 8-bit
            // ones.
            if (c.nBits == 16) {
                EXPECT_GT(peak, 6000);
                EXPECT_LT(peak, 10000);
            } else {
                EXPECT_GT(peak, 23);
                EXPECT_LT(peak, 40);
            }
        }

        std::string why;
        const std::string target =
            m_dir.File("take " + std::to_string(c.nRate) + "-" + std::to_string(c.nBits) + ".wav");
        // The file is stored and analysed in its own format, and the profile's blend comes back as
        // 256.
        const auto profile = m_recorder.Store(target, nullptr, why);
        ASSERT_TRUE(profile) << why;
        EXPECT_EQ(profile->nBlend, 256);
        const auto info = ReadWavInfoFromFile(target);
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->format.nSamplesPerSec, static_cast<uint32_t>(c.nRate));
        EXPECT_EQ(info->format.nChannels, c.nChannels);
        EXPECT_EQ(info->format.nBitsPerSample, c.nBits);
        // The stored file's length matches the 1.5 s recorded, within 200 ms.
        EXPECT_NEAR(static_cast<double>(SoundFileDurationMs(target)), 1500.0, 200.0);
        EXPECT_TRUE(std::filesystem::exists(ProfileFileName(target)));
    }
}
