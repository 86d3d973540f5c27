/*
 * Records the X screen, and narration if asked, into capture files, then turns them into a new
 * .lumo project. RunRecord first checks the flags and their combinations and makes the project and
 * temporary folders. It then builds the X sources, the narration recorder and the grabber, and
 * hands control to CHeadlessRecorder::Record. Record ends on time up, a signal, a command on the
 * socket, a full disk or a failure. Afterwards the stream is stopped, durations are quantised, the
 * project is saved, read back and given its narration. OnSignal shares two globals with this path:
 * g_interrupted before the save, and g_pSaving during it.
 */
#include <signal.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/Command.h"
#include "cli/Subcommands.h"
#include "platform/CommandSocket.h"
#include "platform/ConsolePrompter.h"
#include "platform/DiskSpace.h"
#include "platform/InputEvents.h"
#include "platform/PulseSoundDevices.h"
#include "platform/RecordingClock.h"
#include "platform/X11CursorSource.h"
#include "platform/X11Display.h"
#include "platform/X11InputSource.h"
#include "platform/X11ScreenSource.h"
#include "platform/X11WindowSource.h"
#include "project/file/ProjectFile.h"
#include "project/file/Recovery.h"
#include "project/model/DemoProject.h"
#include "project/model/FrameTiming.h"
#include "recording/HeadlessCaptureArea.h"
#include "recording/HeadlessRecorder.h"
#include "recording/NarrationClock.h"
#include "recording/ScreenGrabber.h"
#include "sound/NarrationProject.h"
#include "sound/NarrationRecorder.h"

namespace {

constexpr std::string_view kName = "record";

// Set only by OnSignal while no save is running; its address goes to recorder.Record together with
// the command socket.
std::atomic<bool> g_interrupted{false};
// While the recording is saved a signal cancels the save instead; the capture files stay.
std::atomic<CConsolePrompter*> g_pSaving{nullptr};

// Installed for SIGINT and SIGTERM just before recording starts, and touches only the two atomics
// and the prompter they name.
void OnSignal(int) {
    if (CConsolePrompter* p = g_pSaving.load()) {
        p->RequestCancel();
    } else {
        g_interrupted.store(true);
    }
}

// The whole text must be one decimal number: "12x" fails because ptr stops before end, and empty
// text fails too. A leading '-' is accepted, so callers check ranges themselves.
bool ParseInt(std::string_view text, int64_t& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// "X,Y,W,H" with a positive width and height.
bool ParseRect(std::string_view text, SScreenRect& rect) {
    // The values are held as int64_t so that each field can be range-checked against int16 before
    // the cast. For example, "10,20,640,480" yields x 10, y 20, width 640, height 480.
    int64_t v[4];
    for (int i = 0; i < 4; ++i) {
        // The first three fields end at the next comma and the fourth takes the rest. So
        // "1,2,3,4,5" fails, because "4,5" is not a number, and "1,2,3" fails because no fourth
        // comma-separated field exists.
        const size_t comma = i < 3 ? text.find(',') : text.size();
        if (comma == std::string_view::npos || !ParseInt(text.substr(0, comma), v[i]) ||
            v[i] < INT16_MIN || v[i] > INT16_MAX) {
            return false;
        }
        // Drops the field and its comma for the first three fields; for the last it empties the
        // text.
        text.remove_prefix(i < 3 ? comma + 1 : comma);
    }
    rect = {static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]),
            static_cast<int32_t>(v[3])};
    // rect is already assigned when a zero or negative size makes this return false.
    return rect.width > 0 && rect.height > 0;
}

// The word printed in brackets on the "recorded" line; an enum value outside the switch gives an
// empty string.
const char* EndText(CHeadlessRecorder::EEnd end) {
    switch (end) {
        case CHeadlessRecorder::EEnd::TimeUp:
            return "time up";
        case CHeadlessRecorder::EEnd::Interrupted:
            return "interrupted";
        case CHeadlessRecorder::EEnd::Stopped:
            return "stopped";
        case CHeadlessRecorder::EEnd::DiskFull:
            return "disk full";
        case CHeadlessRecorder::EEnd::Failed:
            return "failed";
    }
    return "";
}

// Names the capture files that stay behind and how to make a project of them; `bWhole` when
// every byte of the recording reached them.
std::string KeptText(const SCaptureFiles& files, bool bWhole) {
    return std::string(bWhole ? "it is kept" : "what reached the disk is kept") +
           " in the capture files " + files.dataPath + " and " + files.indexPath + "; " +
           RecoverCommand(files.dataPath) + " [OUT.lumo] makes a project of it";
}

// The device list index that `name` gives: a list index, or a device's server name or
// description. Nothing when it names none.
std::optional<int> NarrationDevice(CNarrationRecorder& narration, ISoundDevices& devices,
                                   const std::string& name) {
    // A number is read as an index into narration.DeviceList(). Any other text is matched against
    // RecordingDevices(), and the match's position plus one is returned. For example, the second
    // device (i = 1) gives index 2.
    int64_t n = 0;
    const auto list = narration.DeviceList();
    if (ParseInt(name, n)) {
        // Short-circuiting means list[0] is read only when the list is not empty. A list whose
        // first entry is kNoRecordingDevice accepts no index.
        if (n >= 0 && static_cast<size_t>(n) < list.size() && list[0] != kNoRecordingDevice) {
            return static_cast<int>(n);
        }
        return std::nullopt;
    }
    const auto all = devices.RecordingDevices();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].id == name || all[i].description == name) {
            return static_cast<int>(i) + 1;
        }
    }
    return std::nullopt;
}

}  // namespace

int RunRecord(std::span<const std::string> args) {
    std::string out;
    std::string dir;
    std::string display;
    SScreenRect rect;
    SScreenRect area;
    SCaptureChoice choice;
    bool followActive = false;
    int64_t seconds = 0;
    CRecordingOptions options;
    // Passed to CX11ScreenSource; --no-shm clears it.
    bool sharedMemory = true;
    bool bNarration = false;
    std::string narrationDevice;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        int64_t n = 0;
        if (a == "--display" && hasValue) {
            display = args[++i];
        } else if (a == "--temp" && hasValue) {
            dir = args[++i];
        } else if (a == "--seconds" && hasValue) {
            // The upper limit keeps seconds * 1000 (at most 86,400,000) within the uint32_t that
            // Record takes.
            if (!ParseInt(args[++i], seconds) || seconds < 1 || seconds > 86400) {
                return UsageError(kName, "--seconds takes 1 to 86400");
            }
        } else if (a == "--rect" && hasValue) {
            if (!ParseRect(args[++i], rect)) {
                return UsageError(kName, "--rect takes X,Y,WIDTH,HEIGHT");
            }
        } else if (a == "--area" && hasValue) {
            if (!ParseRect(args[++i], area)) {
                return UsageError(kName, "--area takes X,Y,WIDTH,HEIGHT");
            }
            // Only --area chooses SelectedArea; --monitor just sets the monitor number, and
            // --follow-active is resolved after the loop.
            choice.mode = ECaptureMode::SelectedArea;
        } else if (a == "--monitor" && hasValue) {
            if (!ParseInt(args[++i], n) || n < 1 || n > 64) {
                return UsageError(kName, "--monitor takes 1 to 64");
            }
            choice.nMonitor = static_cast<int32_t>(n);
        } else if (a == "--pan") {
            choice.bPan = true;
        } else if (a == "--follow-active") {
            followActive = true;
        } else if ((a == "--fps" || a == "--mouse-fps") && hasValue) {
            if (!ParseInt(args[++i], n) || n < 1 || n > 100) {
                return UsageError(kName, a + " takes 1 to 100");
            }
            // Either flag turns on custom rates; the rate not given keeps the value
            // CRecordingOptions already holds.
            options.m_bCustomRates = 1;
            (a == "--fps" ? options.m_nScreenFps : options.m_nMouseFps) = static_cast<uint32_t>(n);
        } else if (a == "--no-mouse") {
            options.m_bRecordMouse = 0;
        } else if (a == "--smooth") {
            options.m_bSmoothMovement = 1;
        } else if (a == "--zlib") {
            options.m_bExtraCompression = 1;
        } else if (a == "--no-shm") {
            sharedMemory = false;
        } else if (a == "--narration") {
            bNarration = true;
            // The next argument counts as the device name only if it is not an option and either
            // the project is already named or another non-option follows. So "--narration 2
            // out.lumo" takes 2 as the device, while "--narration out.lumo" leaves out.lumo as the
            // project.
            if (hasValue && !args[i + 1].starts_with("--") &&
                (!out.empty() || (i + 2 < args.size() && !args[i + 2].starts_with("--")))) {
                narrationDevice = args[++i];
            }
        } else if (!a.starts_with("--") && out.empty()) {
            out = a;
        } else {
            return UsageError(kName, "unknown argument " + a);
        }
    }
    if (out.empty()) {
        return UsageError(kName, "no project file given");
    }
    // A positive width here means the flag was given, since ParseRect rejects zero sizes.
    if (rect.width > 0 && (area.width > 0 || choice.nMonitor > 0 || followActive)) {
        return UsageError(kName, "--rect goes with none of --area, --monitor and --follow-active");
    }
    if (choice.nMonitor > 0 && (area.width > 0 || followActive)) {
        return UsageError(kName,
                          "--monitor records a whole monitor; leave out --area and "
                          "--follow-active");
    }
    if (choice.bPan && area.width <= 0) {
        return UsageError(kName, "--pan needs --area");
    }
    // With --area the mode stays SelectedArea and following the active window only moves that
    // area.
    if (followActive && choice.mode != ECaptureMode::SelectedArea) {
        choice.mode = ECaptureMode::ActiveWindow;
    }
    std::error_code ec;
    // Checked both before and after ".lumo" is appended, since either name could be an existing
    // folder.
    if (std::filesystem::is_directory(out, ec)) {
        return UsageError(kName, out + " is a folder; give the project file to write");
    }
    if (!out.ends_with(".lumo")) {
        out += ".lumo";
        if (std::filesystem::is_directory(out, ec)) {
            return UsageError(kName, out + " is a folder; give the project file to write");
        }
    }
    const std::filesystem::path outFolder = std::filesystem::path(out).parent_path();
    if (!outFolder.empty()) {
        // The error code is ignored; the is_directory test below decides.
        std::filesystem::create_directories(outFolder, ec);
        if (!std::filesystem::is_directory(outFolder)) {
            return Failure(kName, "cannot make the folder " + outFolder.string());
        }
    }
    // Without --temp the capture files go beside the project, or into the current folder when the
    // project has no folder part.
    if (dir.empty()) {
        dir = outFolder.empty() ? std::string(".") : outFolder.string();
    }
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::is_directory(dir)) {
        return Failure(kName, "cannot make the folder " + dir);
    }

    CX11Display x11(display);
    if (!x11.IsOpen()) {
        return Failure(kName, x11.Error());
    }
    CX11ScreenSource screen(x11, sharedMemory);
    if (!screen.Readable()) {
        return Failure(kName, "the X display does not hold 24- or 32-bit pixels");
    }
    CX11CursorSource cursor(x11);
    CInputEvents events;
    CX11InputSource input(display, events);
    CInputEventSource eventSource(input);
    CSteadyClock steadyClock;
    SRecorderFlags flags;
    CConsolePrompter prompter;
    CDemoProject project;
    // Narration: the device layer, the recorder and the clock that follows its position. Without
    // a sound server the recorder finds no device and the screen is recorded alone.
    CPulseSoundDevices devices;
    CNarrationRecorder narration(devices, prompter);
    CNarrationClock clock(steadyClock, narration);
    // A failed connection only warns and the screen is still recorded, with m_bRecordSound set. A
    // device name that matches nothing fails the command; without a name the recorder keeps its
    // default settings.
    if (bNarration) {
        std::string why;
        if (!devices.Connect(why)) {
            std::fprintf(stderr, "quillo record: no narration: %s\n", why.c_str());
        } else if (!narrationDevice.empty()) {
            const auto index = NarrationDevice(narration, devices, narrationDevice);
            if (!index) {
                return UsageError(kName, "no recording device " + narrationDevice +
                                             " (quillo sound devices lists them)");
            }
            SNarrationSettings settings;
            settings.nDevice = *index;
            narration.SetSettings(settings);
        }
        narration.SetTempDir(dir);
        options.m_bRecordSound = 1;
    }
    CHeadlessRecorder recorder(steadyClock, events, flags, &eventSource);
    CScreenGrabber grabber({project, screen, cursor, events, clock, prompter, recorder}, flags);
    grabber.SetNarration(&narration);
    // Without a cursor source the mouse is not recorded, even though no flag asked for that.
    if (!cursor.Available()) {
        options.m_bRecordMouse = 0;
    }
    // The frame that nobody sees: the area grown by the frame's border, or the active window.
    CX11WindowSource windows(x11);
    const SScreenRect virtualScreen = screen.VirtualScreen();
    // The area grown by 3 pixels on each side, so 100,100 640x480 becomes 97,97 646x486. It is
    // empty when no --area was given.
    const SScreenRect frame =
        area.width > 0 ? SScreenRect{area.x - 3, area.y - 3, area.width + 6, area.height + 6}
                       : SScreenRect{};
    // The window source is passed only with --follow-active.
    CHeadlessCaptureArea captureArea(frame, virtualScreen, followActive ? &windows : nullptr);
    if (choice.mode == ECaptureMode::ActiveWindow && !captureArea.SnapToActiveWindow()) {
        return Failure(kName, "there is no active window to record");
    }
    options.m_bFollowActiveWindow = followActive ? 1 : 0;
    grabber.SetCaptureArea(choice, &captureArea);
    grabber.SetOptions(options);
    grabber.SetTempDir(dir);
    grabber.SetCaptureRect(rect);
    // Free space is measured once, here, on the temporary folder.
    grabber.SetFreeSpace(FreeDiskBytes(dir));

    // Handlers are installed only now, so a signal during setup still ends the process in the
    // usual way.
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // `quillo stop` and its other codes reach the recording through this socket.
    CCommandSocket commands;
    // A socket that cannot listen only warns; the recording still runs until time up or a signal.
    if (!commands.Listen(RecorderSocketPath())) {
        std::fprintf(stderr, "quillo record: %s quillo stop cannot reach this recording.\n",
                     commands.Error().c_str());
    }
    // Without --seconds the limit passed is 0.
    const CHeadlessRecorder::EEnd end =
        recorder.Record(grabber, static_cast<uint32_t>(seconds * 1000), &g_interrupted, &commands);
    commands.Close();
    // Read before Finish, so it tells whether narration was running during the recording.
    const bool bNarrated = narration.Recording();
    narration.Finish();
    // On failure the stream is discarded, so no capture files are named.
    if (end == CHeadlessRecorder::EEnd::Failed) {
        grabber.Stream().Discard();
        return Failure(kName, "the recording could not be made");
    }
    SCaptureFiles files;
    // files is used in the message even when Stop fails, to name what was left on disk.
    if (!grabber.Stream().Stop(files)) {
        // A refused write leaves a gap in the capture file, which only a recovery reads.
        return Failure(kName, std::string(end == CHeadlessRecorder::EEnd::DiskFull
                                              ? "the disk is full"
                                              : "the capture files could not be written") +
                                  ": the recording was not saved as " + out + "; " +
                                  KeptText(files, false));
    }

    // Nobody edits a recording of this command: its durations are rounded as the editor
    // rounds those of a fresh recording, before the project is written.
    QuantiseRecordedDurations(project, bNarrated);
    // During the save a signal cancels the save through this prompter rather than setting
    // g_interrupted; it is cleared as soon as SaveNewRecording returns.
    g_pSaving.store(&prompter);
    CProjectFile projectFile(project, prompter);
    const bool bSaved = projectFile.SaveNewRecording(files, out);
    g_pSaving.store(nullptr);

    // Frame durations are summed in hundredths of a second, so 1234 prints as "12.34 s". The
    // key-frame count adds each frame's m_bKeyFrame.
    int64_t hundredths = 0;
    uint32_t keyFrames = 0;
    for (const CFrameInfo* f = project.FirstFrame(); f != nullptr; f = f->m_pNext) {
        hundredths += f->m_nDuration;
        keyFrames += f->m_bKeyFrame;
    }
    const SScreenRect& r = grabber.CaptureRect();
    std::printf("recorded   %d,%d %dx%d (%s)\n", r.x, r.y, r.width, r.height, EndText(end));
    // Printed only when the grabber panned and at least one frame exists, since the first and last
    // frames are dereferenced.
    if (grabber.Panning() && project.FirstFrame() != nullptr) {
        std::printf("panned     from %u,%u to %u,%u\n", project.FirstFrame()->m_nPanX,
                    project.FirstFrame()->m_nPanY, project.LastFrame()->m_nPanX,
                    project.LastFrame()->m_nPanY);
    }
    std::printf("input      %s\n", recorder.InputWasActive() ? "clicks and keys" : "none");
    std::printf("frames     %u (%u key frames)\n", project.FrameCount(), keyFrames);
    std::printf("duration   %lld.%02lld s\n", static_cast<long long>(hundredths / 100),
                static_cast<long long>(hundredths % 100));
    std::printf("cursors    %zu\n", project.m_CursorImages.m_Images.size());
    std::printf("pictures   %llu bytes\n", static_cast<unsigned long long>(files.nDataBytes));
    // The summary is printed even when the save failed; the flush pushes it out of stdout's buffer
    // before the failure is reported.
    if (!bSaved) {
        std::fflush(stdout);
        return Failure(
            kName,
            std::string(end == CHeadlessRecorder::EEnd::DiskFull ? "the disk is full: " : "") +
                "the recording was not saved as " + out + "; " + KeptText(files, true));
    }
    // The saved project is read back, as the editor would open it after a recording.
    CDemoProject saved;
    // Opened read-only only to prove that the written project can be read.
    CProjectFile check(saved, prompter, {.bReadOnly = true});
    if (!check.Open(out)) {
        std::fflush(stdout);
        return Failure(kName, "Unable to open captured demo.");
    }
    std::printf("saved      %s\n", out.c_str());
    // The narration is stored only after the project is saved and reads back.
    if (bNarrated) {
        // The narration becomes the first frame's sound; when that fails its file stays.
        std::string why;
        if (!StoreScreenNarration(narration.TempFile(), out, narration.Settings().Analysis(),
                                  prompter, why)) {
            return Failure(kName, why + "; the narration stays in " + narration.TempFile());
        }
        std::printf("narration  %s\n", ScreenNarrationName(out).c_str());
    }
    // Here the project is saved and complete up to the stop, yet the command still fails so the
    // early stop is not missed.
    if (end == CHeadlessRecorder::EEnd::DiskFull) {
        return Failure(kName,
                       "the disk is full: the recording stopped early; what was recorded "
                       "up to then is saved as " +
                           out);
    }
    return kExitOk;
}
