// The frame sounds in the desktop program against a private sound server: "Play Sound" is heard
// at the frame's volume and falls silent while the desktop is locked, the preview lowers a
// background sound under a frame's sound, and "S&ound Volume..." changes a frame's sound as one
// edit.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QTimer>
#include <QUndoStack>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

#include "app/EditorController.h"
#include "app/FrameSoundController.h"
#include "app/MainWindow.h"
#include "app/RecordingController.h"
#include "app/Startup.h"
#include "platform/PulseSoundDevices.h"
#include "platform/ScriptedPrompter.h"
#include "project/model/DemoProject.h"
#include "sound/SoundPath.h"
#include "sound/SoundProfileFile.h"
#include "sound/WavFile.h"
#include "tests/app/TestStartup.h"
#include "tests/app/WindowTestProject.h"
#include "tests/app/WindowTestWaits.h"
#include "tests/support/PulseTestServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/XvfbServer.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;

void WriteTone(const std::string& path, double fSeconds, double fHz, double fAmplitude) {
    std::vector<int16_t> s(static_cast<size_t>(fSeconds * kRate));
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<int16_t>(
            std::lround(fAmplitude * std::sin(2 * std::numbers::pi * fHz * i / kRate)));
    }
    CWavWriter writer;
    ASSERT_TRUE(writer.Open(path, SWavFormat::Pcm(kRate, 1, 16)));
    ASSERT_TRUE(writer.Write({reinterpret_cast<const uint8_t*>(s.data()), s.size() * 2}));
    ASSERT_TRUE(writer.Finish());
}

// The amplitude of the `fHz` component of `n` samples from `from`.
double ToneAmplitude(const std::vector<int16_t>& s, size_t from, size_t n, double fHz) {
    double re = 0;
    double im = 0;
    for (size_t i = 0; i < n && from + i < s.size(); ++i) {
        const double a = 2 * std::numbers::pi * fHz * static_cast<double>(i) / kRate;
        re += s[from + i] * std::cos(a);
        im += s[from + i] * std::sin(a);
    }
    return 2 * std::hypot(re, im) / static_cast<double>(n);
}

double Rms(const std::vector<int16_t>& s, size_t from, size_t n) {
    double fSum = 0;
    for (size_t i = from; i < from + n && i < s.size(); ++i) {
        fSum += static_cast<double>(s[i]) * s[i];
    }
    return std::sqrt(fSum / static_cast<double>(n));
}

size_t FirstLoud(const std::vector<int16_t>& s, int nLevel) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (std::abs(s[i]) > nLevel) {
            return i;
        }
    }
    return s.size();
}

// What the server's output plays, recorded from its monitor; silence keeps the output running.
class CMonitor {
public:
    bool Start(std::string& why) {
        if (!m_devices.Connect(why)) {
            return false;
        }
        m_pSilence = m_devices.StartPlayback(
            SPcmFormat{kRate, 1, 16}, 1.0,
            [](std::span<uint8_t> block) {
                std::fill(block.begin(), block.end(), 0);
                return block.size();
            },
            why);
        m_pRecording = m_devices.StartRecording(
            CPulseTestServer::kOutputMonitor, SPcmFormat{kRate, 1, 16}, false,
            [this](std::span<const uint8_t> block) {
                std::lock_guard lock(m_mutex);
                const size_t nOld = m_heard.size();
                m_heard.resize(nOld + block.size() / 2);
                std::memcpy(m_heard.data() + nOld, block.data(), block.size() / 2 * 2);
                return true;
            },
            why);
        return m_pSilence && m_pRecording;
    }
    std::vector<int16_t> Heard() {
        std::lock_guard lock(m_mutex);
        return m_heard;
    }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_heard.clear();
    }
    ~CMonitor() {
        if (m_pRecording) {
            m_pRecording->Stop();
        }
    }

private:
    CPulseSoundDevices m_devices;
    std::unique_ptr<ISoundPlayback> m_pSilence;
    std::unique_ptr<ISoundRecording> m_pRecording;
    std::mutex m_mutex;
    std::vector<int16_t> m_heard;
};

// A session bus of the test's own, on which the screen saver's lock is announced.
class CSessionBus {
public:
    CSessionBus() {
        std::FILE* pOut =
            ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        if (pOut == nullptr) {
            return;
        }
        char line[512];
        if (std::fgets(line, sizeof line, pOut) != nullptr) {
            m_address = line;
            m_address.erase(m_address.find_last_not_of("\r\n") + 1);
        }
        if (std::fgets(line, sizeof line, pOut) != nullptr) {
            m_nPid = std::atoi(line);
        }
        ::pclose(pOut);
        if (!m_address.empty()) {
            setenv("DBUS_SESSION_BUS_ADDRESS", m_address.c_str(), 1);
        }
    }
    ~CSessionBus() {
        if (m_nPid > 0) {
            ::kill(m_nPid, SIGTERM);
        }
    }
    bool Running() const { return !m_address.empty() && m_nPid > 0; }
    bool AnnounceLock(bool bLocked) const {
        const std::string command =
            "dbus-send --session --type=signal /org/freedesktop/ScreenSaver "
            "org.freedesktop.ScreenSaver.ActiveChanged boolean:" +
            std::string(bLocked ? "true" : "false");
        return std::system(command.c_str()) == 0;
    }

private:
    std::string m_address;
    int m_nPid = 0;
};

class FrameSoundTestWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.Running()) << m_server.Error();
        ASSERT_TRUE(m_sound.IsRunning()) << "the private sound server did not start";
        ASSERT_TRUE(m_bus.Running()) << "the private session bus did not start";
        setenv("DISPLAY", m_server.Display().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", m_dir.Path().c_str(), 1);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "quillo_tests_frame_sound_window";
        static char* argv[] = {name, nullptr};
        static QApplication* pApp = new QApplication(argc, argv);
        (void)pApp;
        QApplication::setQuitOnLastWindowClosed(false);
        m_pStartup = StartProgramWithoutHints(m_dir, {});
        m_pWindow = std::make_unique<CMainWindow>(m_pStartup->Settings(), m_pStartup->CommandLine(),
                                                  m_prompter, m_hooks);
        m_pWindow->StartUp();
        m_pWindow->show();
        const std::string project = m_dir.File("sounds #1.lumo");
        ASSERT_TRUE(MakeTestProject(m_dir.Path().string(), project, {100, 100, 100, 100}));
        ASSERT_TRUE(Window().OpenProject(project)) << m_prompter.Transcript();
    }

    void TearDown() override {
        if (m_pWindow) {
            m_pWindow->close();
        }
        m_pWindow.reset();
    }

    CMainWindow& Window() { return *m_pWindow; }
    CFrameSoundController& Sound() { return Window().Recording().FrameSound(); }

    QAction* Action(const char* name) {
        QAction* pAction = m_pWindow->findChild<QAction*>(name);
        EXPECT_NE(pAction, nullptr) << name;
        return pAction;
    }

    // Gives frame `n` the sound `file` (in the project's folder) outside the history.
    CFrameInfo& GiveSound(uint32_t n, const std::string& file, int32_t nVolume) {
        CFrameInfo& frame = *Window().Project().FrameAt(n);
        frame.m_pszSound = m_dir.File(file);
        frame.m_pszSoundRel = file;
        frame.m_bPlaySound = 1;
        frame.m_nSoundVolume = nVolume;
        frame.m_nSoundParamA = 256;
        frame.m_nSoundParamB = 0;
        frame.m_nSoundParamC = 1000;
        frame.m_fSoundParamD = 1.0f;
        frame.m_nSoundParamE = 0;
        return frame;
    }

    CXvfbServer m_server{{320, 240, true}};
    CPulseTestServer m_sound;
    CSessionBus m_bus;
    CTempDir m_dir;
    CScriptedPrompter m_prompter;
    SMainWindowHooks m_hooks;
    std::unique_ptr<CStartup> m_pStartup;
    std::unique_ptr<CMainWindow> m_pWindow;
};

TEST_F(FrameSoundTestWindow, PlaySoundIsHeardAtTheFramesVolumeAndNotWhileLocked) {
    constexpr double kAmplitude = 16000.0;
    WriteTone(m_dir.File("tone.wav"), 8.0, 1000.0, kAmplitude);
    GiveSound(0, "tone.wav", 8100);  // the volume slider at 90
    Window().ShowFrame(0);
    CMonitor monitor;
    std::string why;
    ASSERT_TRUE(monitor.Start(why)) << why;
    Settle(500);
    monitor.Clear();

    QAction* pPlay = Action("playSoundAction");
    pPlay->trigger();
    EXPECT_EQ(pPlay->text().toStdString(), "Stop Playing");
    // The monitor hands over what it heard up to a second late, and later on a busy machine.
    std::vector<int16_t> heard;
    size_t nOnset = 0;
    Until(
        [&] {
            heard = monitor.Heard();
            nOnset = FirstLoud(heard, 300);
            return nOnset + kRate < heard.size();
        },
        6000);
    ASSERT_LT(nOnset + kRate, heard.size()) << "the sound was not heard";
    const double fDb =
        20 * std::log10(Rms(heard, nOnset + kRate / 4, kRate / 2) / (kAmplitude / std::sqrt(2.0)));
    EXPECT_NEAR(fDb, 20 * std::log10(8100.0 / 32768.0), 1.0);

    // Locked, it plays on silently; unlocked, it is heard again.
    ASSERT_TRUE(m_bus.AnnounceLock(true));
    ASSERT_TRUE(Until([&] { return Sound().FramePlayer().Muted(); }, 3000));
    Settle(1500);
    heard = monitor.Heard();
    EXPECT_LT(Rms(heard, heard.size() - kRate / 5, kRate / 5), 30.0);
    EXPECT_TRUE(Sound().FramePlayer().IsPlaying());
    ASSERT_TRUE(m_bus.AnnounceLock(false));
    ASSERT_TRUE(Until([&] { return !Sound().FramePlayer().Muted(); }, 3000));
    Settle(1500);
    heard = monitor.Heard();
    EXPECT_GT(Rms(heard, heard.size() - kRate / 5, kRate / 5), 1000.0);

    pPlay->trigger();
    EXPECT_EQ(pPlay->text().toStdString(), "Play Sound");
    EXPECT_FALSE(Sound().FramePlayer().IsPlaying());
    EXPECT_FALSE(Window().Modified());
}

// A background sound from the first frame; the second frame's own sound lowers it to the
// background level for as long as it is heard.
TEST_F(FrameSoundTestWindow, PreviewLowersTheBackgroundUnderAFramesSound) {
    WriteTone(m_dir.File("music.wav"), 6.0, 1000.0, 12000.0);
    WriteTone(m_dir.File("voice.wav"), 1.0, 440.0, 12000.0);
    CFrameInfo& background = GiveSound(0, "music.wav", 32767);
    background.m_bBackgroundSound = 1;
    background.m_nBackgroundVolume = 8192;  // a quarter
    // The background is heard alone for a second first.
    background.m_nDuration = 100;
    background.m_bCustomDuration = 1;
    CFrameInfo& voice = GiveSound(1, "voice.wav", 32767);
    voice.m_bSingleFrameSound = 1;
    CMonitor monitor;
    std::string why;
    ASSERT_TRUE(monitor.Start(why)) << why;
    Settle(500);
    monitor.Clear();

    Window().ShowFrame(0);
    Window().Play();
    Settle(2300);
    Window().StopPlaying();
    EXPECT_FALSE(Sound().BackgroundPlayer().IsPlaying());
    // The monitor hands over what it heard up to a second late.
    Settle(1500);
    const std::vector<int16_t> heard = monitor.Heard();
    // The monitor may drop some of what it heard under load, so the blocks are told apart by
    // what they hold rather than by when they came. Alone, the background is heard at the file's
    // level (the volume is full); under the frame's sound, at a quarter of it.
    std::vector<double> under;
    for (size_t i = 0; i + kRate / 10 <= heard.size(); i += kRate / 10) {
        if (ToneAmplitude(heard, i, kRate / 10, 440.0) > 11000) {
            under.push_back(ToneAmplitude(heard, i, kRate / 10, 1000.0));
        }
    }
    ASSERT_GE(under.size(), 3u) << "the frame's sound was not heard";
    std::sort(under.begin(), under.end());
    const double fUnder = under[under.size() / 2];
    EXPECT_NEAR(20 * std::log10(fUnder / 12000.0), 20 * std::log10(0.25), 1.5);
}

TEST_F(FrameSoundTestWindow, SoundVolumeChangesTheFrameAsOneEdit) {
    WriteTone(m_dir.File("voice.wav"), 1.0, 440.0, 8000.0);
    CFrameInfo& frame = GiveSound(2, "voice.wav", 32767);
    frame.m_nSoundParamB = 500;
    Window().ShowFrame(2);
    QUndoStack& history = Window().Editor().History();
    const int nUndo = history.index();

    // Runs the dialog, with `inside` run in its own event loop on its controls.
    const auto run = [&](const std::function<void(QDialog&)>& inside) {
        bool bRan = false;
        QTimer::singleShot(0, [&] {
            auto* pDialog = Window().findChild<QDialog*>("soundVolume");
            ASSERT_NE(pDialog, nullptr);
            const auto done = qScopeGuard([&] {
                if (pDialog->isVisible()) {
                    pDialog->reject();
                }
            });
            inside(*pDialog);
            bRan = true;
        });
        Action("soundVolumeAction")->trigger();
        EXPECT_TRUE(bRan);
    };
    const auto slider = [](QDialog& d, const char* name) { return d.findChild<QSlider*>(name); };
    const auto ok = [](QDialog& d) {
        d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    };

    // What it shows, and OK with nothing changed leaves the frame as it was.
    run([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Volume:  voice");
        EXPECT_EQ(slider(d, "volume")->value(), 181);
        EXPECT_EQ(slider(d, "silence")->value(), 500);
        EXPECT_EQ(slider(d, "silence")->maximum(), 4096);
        EXPECT_EQ(slider(d, "silence")->tickInterval(), 256);
        EXPECT_EQ(slider(d, "noise")->value(), 256);
        // No cleaned copy beside the sound: no blend to choose; not a background sound.
        EXPECT_FALSE(slider(d, "noise")->isEnabled());
        EXPECT_FALSE(d.findChild<QPushButton*>("background")->isEnabled());
        if (const char* dir = std::getenv("QUILLO_SCREENSHOT_DIR")) {
            d.grab().save(QString("%1/sound-volume.png").arg(dir));
        }
        ok(d);
    });
    EXPECT_EQ(frame.m_nSoundVolume, 32767);
    EXPECT_EQ(history.index(), nUndo);
    EXPECT_FALSE(Window().Modified());

    // "Defaults" goes back to the found silence level; Cancel keeps the frame.
    run([&](QDialog& d) {
        slider(d, "silence")->setValue(3000);
        d.findChild<QPushButton*>("defaults")->click();
        EXPECT_EQ(slider(d, "silence")->value(), 1000);
        EXPECT_EQ(slider(d, "volume")->value(), 181);
        d.reject();
    });
    EXPECT_EQ(frame.m_nSoundParamB, 500);
    EXPECT_EQ(history.index(), nUndo);

    // A change is one edit, heard while the dialog plays, and the profile file follows it.
    run([&](QDialog& d) {
        auto* pPlay = d.findChild<QPushButton*>("playSound");
        pPlay->click();
        EXPECT_EQ(pPlay->text().toStdString(), "Stop Playing");
        EXPECT_TRUE(Sound().FramePlayer().IsPlaying());
        slider(d, "volume")->setValue(100);
        EXPECT_EQ(Sound().FramePlayer().Volume(), 10000);
        d.findChild<QCheckBox*>("autoGain")->setChecked(true);
        ok(d);
    });
    EXPECT_FALSE(Sound().FramePlayer().IsPlaying());
    EXPECT_EQ(frame.m_nSoundVolume, 10000);
    EXPECT_EQ(frame.m_bAutoGain, 1);
    EXPECT_TRUE(Window().Modified());
    EXPECT_EQ(history.index(), nUndo + 1);
    const auto profile = ReadSoundProfileFile(ProfileFileName(m_dir.File("voice.wav")));
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(profile->nBlend, 256);
    EXPECT_EQ(profile->nSilence, 500);
    EXPECT_EQ(profile->nFoundSilence, 1000);
    history.undo();
    EXPECT_EQ(frame.m_nSoundVolume, 32767);
    EXPECT_EQ(frame.m_bAutoGain, 0);
}

// The profile made from the volume dialog: noise removal gives a cleaned copy with samples and
// the blend 256, normalising alone an empty cleaned copy and the blend 1024. The silence level,
// gain and offset go into the frame at once, so that Cancel keeps them and drops only the rest.
TEST_F(FrameSoundTestWindow, SoundProfileIsMadeFromTheVolumeDialog) {
    struct SCase {
        const char* name;
        bool bRemoveNoise;
        int nBlend;
        bool bSamples;
    };
    const SCase cases[] = {
        {"noise removed", true, 256, true},
        {"normalised only", false, 1024, false},
    };
    // Quiet noise around a tone: something for the analysis to find.
    std::vector<int16_t> s(2 * kRate);
    uint32_t nSeed = 1;
    for (size_t i = 0; i < s.size(); ++i) {
        nSeed = nSeed * 1103515245u + 12345u;
        const double fNoise = static_cast<double>((nSeed >> 16) % 601) - 300.0;
        const bool bTone = i > kRate / 2 && i < kRate * 3 / 2;
        s[i] = static_cast<int16_t>(
            fNoise + (bTone ? 9000.0 * std::sin(2 * std::numbers::pi * 440.0 * i / kRate) : 0.0));
    }
    CWavWriter writer;
    ASSERT_TRUE(writer.Open(m_dir.File("spoken.wav"), SWavFormat::Pcm(kRate, 1, 16)));
    ASSERT_TRUE(writer.Write({reinterpret_cast<const uint8_t*>(s.data()), s.size() * 2}));
    ASSERT_TRUE(writer.Finish());
    CFrameInfo& frame = GiveSound(1, "spoken.wav", 32767);
    frame.m_nSoundParamA = 700;
    Window().ShowFrame(1);
    QUndoStack& history = Window().Editor().History();
    const std::string cleaned = CleanedCopyName(m_dir.File("spoken.wav"));

    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int nUndo = history.index();
        bool bRan = false;
        QTimer::singleShot(0, [&] {
            auto* pDialog = Window().findChild<QDialog*>("soundVolume");
            ASSERT_NE(pDialog, nullptr);
            const auto done = qScopeGuard([&] { pDialog->reject(); });
            QTimer::singleShot(0, [&] {
                auto* pProfile = pDialog->findChild<QDialog*>("soundProfile");
                ASSERT_NE(pProfile, nullptr);
                pProfile->findChild<QCheckBox*>("removeNoise")->setChecked(c.bRemoveNoise);
                pProfile->findChild<QCheckBox*>("normalize")->setChecked(true);
                if (const char* dir = std::getenv("QUILLO_SCREENSHOT_DIR")) {
                    pProfile->grab().save(QString("%1/sound-profile.png").arg(dir));
                }
                pProfile->findChild<QPushButton*>("createProfile")->click();
            });
            pDialog->findChild<QPushButton*>("profile")->click();
            EXPECT_EQ(pDialog->findChild<QSlider*>("noise")->value(), c.nBlend);
            EXPECT_TRUE(pDialog->findChild<QSlider*>("noise")->isEnabled());
            EXPECT_EQ(pDialog->findChild<QPushButton*>("profile")->text().toStdString(),
                      "Sound Profile...");
            bRan = true;
        });
        Action("soundVolumeAction")->trigger();
        ASSERT_TRUE(bRan);
        std::error_code ec;
        ASSERT_TRUE(fs::exists(cleaned));
        EXPECT_EQ(fs::file_size(cleaned, ec) > 44, c.bSamples) << fs::file_size(cleaned, ec);
        const auto profile = ReadSoundProfileFile(ProfileFileName(m_dir.File("spoken.wav")));
        ASSERT_TRUE(profile.has_value());
        // Kept after Cancel: the profile's values are in the frame, its blend is not.
        EXPECT_EQ(frame.m_nSoundParamA, 700);
        EXPECT_EQ(frame.m_nSoundParamB, profile->nSilence);
        EXPECT_EQ(frame.m_nSoundParamC, profile->nFoundSilence);
        EXPECT_FLOAT_EQ(frame.m_fSoundParamD, profile->fGain);
        EXPECT_EQ(frame.m_nSoundParamE, profile->nZeroOffset);
        EXPECT_GT(profile->fGain, 1.0f);
        EXPECT_EQ(history.index(), nUndo + 1);
    }
}

TEST_F(FrameSoundTestWindow, BackgroundSettingsGoWithTheVolumeDialogsEdit) {
    WriteTone(m_dir.File("music.wav"), 1.0, 1000.0, 8000.0);
    CFrameInfo& frame = GiveSound(0, "music.wav", 32767);
    frame.m_bBackgroundSound = 1;
    frame.m_nBackgroundVolume = 1024;
    Window().ShowFrame(0);
    QUndoStack& history = Window().Editor().History();
    const int nUndo = history.index();
    bool bRan = false;
    QTimer::singleShot(0, [&] {
        auto* pDialog = Window().findChild<QDialog*>("soundVolume");
        ASSERT_NE(pDialog, nullptr);
        const auto done = qScopeGuard([&] {
            if (pDialog->isVisible()) {
                pDialog->reject();
            }
        });
        auto* pBackground = pDialog->findChild<QPushButton*>("background");
        ASSERT_TRUE(pBackground->isEnabled());
        QTimer::singleShot(0, [&] {
            auto* pSettings = pDialog->findChild<QDialog*>("backgroundSoundSettings");
            ASSERT_NE(pSettings, nullptr);
            EXPECT_EQ(pSettings->windowTitle().toStdString(), "Background sound settings");
            auto* pLevel = pSettings->findChild<QSlider*>("backgroundLevel");
            EXPECT_EQ(pLevel->value(), 32);
            EXPECT_EQ(pLevel->maximum(), 181);
            pLevel->setValue(100);
            pSettings->findChild<QPushButton*>("defaults")->click();
            EXPECT_EQ(pLevel->value(), 32);
            pLevel->setValue(64);
            pSettings->findChild<QCheckBox*>("backgroundSyncEnd")->setChecked(true);
            if (const char* dir = std::getenv("QUILLO_SCREENSHOT_DIR")) {
                pSettings->grab().save(QString("%1/background-sound.png").arg(dir));
            }
            pSettings->accept();
        });
        pBackground->click();
        pDialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        bRan = true;
    });
    Action("soundVolumeAction")->trigger();
    ASSERT_TRUE(bRan);
    EXPECT_EQ(frame.m_nBackgroundVolume, 4096);
    EXPECT_EQ(frame.m_bBackgroundSyncEnd, 1);
    EXPECT_EQ(history.index(), nUndo + 1);
    EXPECT_TRUE(Window().Modified());
    history.undo();
    EXPECT_EQ(frame.m_nBackgroundVolume, 1024);
    EXPECT_EQ(frame.m_bBackgroundSyncEnd, 0);
}

// A loaded sound lies over the frames it lasts into unless "Single frame" is on; it brings the
// profile made for it before; removing it takes it off those frames too; a frame can be fitted
// to its single-frame sound. Each is one edit.
TEST_F(FrameSoundTestWindow, LoadRemoveAndFitASoundAsOneEditEach) {
    WriteTone(m_dir.File("voice 2.wav"), 2.5, 440.0, 8000.0);
    ASSERT_TRUE(WriteSoundProfileFile(ProfileFileName(m_dir.File("voice 2.wav")),
                                      {256, 123, 456, 1.25f, 2}));
    WriteTone(m_dir.File("broken.wav"), 0.5, 440.0, 8000.0);
    fs::resize_file(m_dir.File("broken.wav"), 20);
    CDemoProject& p = Window().Project();
    QUndoStack& history = Window().Editor().History();
    Window().ShowFrame(1);
    Window().findChild<QCheckBox*>("singleFrameSound")->setChecked(false);
    const int nUndo = history.index();
    const auto followers = [&] {
        std::vector<uint32_t> found;
        for (uint32_t i = 0; i < p.FrameCount(); ++i) {
            if (p.FrameAt(i)->m_pSyncOwner == p.FrameAt(1) && i != 1) {
                found.push_back(i);
            }
        }
        return found;
    };

    // What the decoder cannot read is refused and changes nothing.
    m_prompter.QueueFileName(m_dir.File("broken.wav"));
    Action("loadSoundAction")->trigger();
    EXPECT_FALSE(p.FrameAt(1)->HasSound());
    EXPECT_NE(m_prompter.Transcript().find("Unable to open audio file."), std::string::npos);
    EXPECT_EQ(history.index(), nUndo);

    m_prompter.QueueFileName(m_dir.File("voice 2.wav"));
    Action("loadSoundAction")->trigger();
    const CFrameInfo& frame = *p.FrameAt(1);
    ASSERT_TRUE(frame.HasSound()) << m_prompter.Transcript();
    EXPECT_EQ(*frame.m_pszSoundRel, "voice 2.wav");
    EXPECT_EQ(frame.m_nSoundVolume, 32767);
    EXPECT_EQ(frame.m_nSoundParamB, 123);
    EXPECT_FLOAT_EQ(frame.m_fSoundParamD, 1.25f);
    EXPECT_EQ(frame.m_bSingleFrameSound, 0);
    EXPECT_EQ(followers(), (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(history.index(), nUndo + 1);
    EXPECT_TRUE(Window().Modified());

    // Laid over several frames, the sound leaves the frame's duration alone.
    const int32_t nDuration = frame.m_nDuration;
    Action("fitDurationAction")->trigger();
    EXPECT_EQ(frame.m_nDuration, nDuration);
    EXPECT_EQ(history.index(), nUndo + 1);

    Action("removeSoundAction")->trigger();
    EXPECT_FALSE(frame.HasSound());
    EXPECT_TRUE(followers().empty());
    EXPECT_EQ(history.index(), nUndo + 2);
    history.undo();
    EXPECT_TRUE(frame.HasSound());
    EXPECT_EQ(followers(), (std::vector<uint32_t>{2, 3}));

    // A single-frame sound: the frame can be made to last as long as it, as one edit.
    Window().ShowFrame(3);
    Window().findChild<QCheckBox*>("singleFrameSound")->setChecked(true);
    m_prompter.QueueFileName(m_dir.File("voice 2.wav"));
    Action("loadSoundAction")->trigger();
    const CFrameInfo& single = *p.FrameAt(3);
    ASSERT_TRUE(single.HasSound());
    EXPECT_EQ(single.m_bSingleFrameSound, 1);
    // The frame follows its sound by itself until the user gives it a duration of its own.
    EXPECT_EQ(single.m_nDuration, 250);
    Window().SetShownDuration(120);
    ASSERT_EQ(single.m_nDuration, 120);
    const int nBeforeFit = history.index();
    Action("fitDurationAction")->trigger();
    EXPECT_EQ(single.m_nDuration, 250);
    EXPECT_EQ(history.index(), nBeforeFit + 1);
    history.undo();
    EXPECT_EQ(single.m_nDuration, 120);
}

}  // namespace
