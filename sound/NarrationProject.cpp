/*
 * Joins a screen narration to its project and recovers narrations left by interrupted recordings.
 * StoreScreenNarration opens the project, moves and analyses the WAV through StoreNarrationFile,
 * attaches it with GiveFirstFrameNarration and then saves. FindLeftoverNarration picks a temporary
 * recording beside a capture file that no live recorder holds, and RepairNarrationFile rewrites
 * that file's sizes from its length.
 */
#include "sound/NarrationProject.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "project/file/ProjectFile.h"
#include "project/model/DemoProject.h"
#include "sound/NarrationRecorder.h"
#include "sound/RecordedFrameSound.h"
#include "sound/RecordedSound.h"
#include "sound/SoundFile.h"
#include "sound/WavFile.h"

namespace fs = std::filesystem;

namespace {

// A file that a running recording holds locked.
bool IsHeld(const fs::path& path) {
    // The recorder holds an exclusive flock on its file, so this shared non-blocking lock fails
    // only while that recording runs; a file that cannot be opened also counts as held.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return true;
    }
    const bool bHeld = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return bHeld;
}

void PutLe32(std::array<char, 4>& b, uint64_t v) {
    for (int i = 0; i < 4; ++i) {
        b[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
    }
}

}  // namespace

std::string ScreenNarrationName(const std::string& project) {
    const fs::path path = fs::absolute(project);
    return (path.parent_path() / (path.stem().string() + "_frame1.wav")).string();
}

void GiveFirstFrameNarration(CDemoProject& project, const std::string& target,
                             const SSoundProfile& profile) {
    CFrameInfo* first = project.FirstFrame();
    if (first == nullptr) {
        return;
    }
    SRecordedFrameSound sound;
    sound.file = target;
    sound.relative = fs::path(target).filename().string();
    sound.profile = profile;
    sound.nLengthMs = SoundFileDurationMs(target);
    AttachRecordedSound(project, *first, sound);
}

bool StoreScreenNarration(const std::string& wav, const std::string& project,
                          const SAnalysisOptions& options, IPrompter& prompter, std::string& why) {
    CDemoProject opened;
    CProjectFile file(opened, prompter);
    if (!file.Open(project)) {
        why = "cannot open " + project;
        return false;
    }
    const std::string target = ScreenNarrationName(project);
    const auto profile = StoreNarrationFile(wav, target, options, nullptr, why);
    if (!profile) {
        return false;
    }
    GiveFirstFrameNarration(opened, target, *profile);
    // With no first frame nothing was attached, so the project is not saved, yet the call succeeds
    // with the narration stored.
    if (opened.FirstFrame() != nullptr && !file.Save()) {
        why = "cannot save " + project + " with its narration " + target;
        return false;
    }
    return true;
}

std::optional<std::string> FindLeftoverNarration(const std::string& capturePath) {
    std::error_code ec;
    const fs::path capture(capturePath);
    const auto captureTime = fs::last_write_time(capture, ec);
    if (ec) {
        return std::nullopt;
    }
    std::optional<std::string> best;
    // Only files within 10 seconds of the capture qualify; each winner narrows the window to its
    // own gap cut to whole seconds, and a tie goes to the later directory entry.
    auto bestGap = std::chrono::seconds(10);
    const fs::path folder = capture.has_parent_path() ? capture.parent_path() : fs::path(".");
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("WAV") || !name.ends_with(".tmp") || !entry.is_regular_file(ec) ||
            IsHeld(entry.path())) {
            continue;
        }
        const auto t = fs::last_write_time(entry.path(), ec);
        if (ec) {
            continue;
        }
        const auto gap = t > captureTime ? t - captureTime : captureTime - t;
        if (gap <= bestGap) {
            bestGap = std::chrono::duration_cast<std::chrono::seconds>(gap);
            best = entry.path().string();
        }
    }
    return best;
}

bool RepairNarrationFile(const std::string& path) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    std::array<char, kWavHeaderSize> header{};
    // The checks at offsets 0, 8 and 36 accept only the recorder's layout, with the data chunk
    // right after a 16-byte fmt chunk; a file shorter than the header fails the read.
    if (!f.read(header.data(), header.size()) || std::memcmp(header.data(), "RIFF", 4) != 0 ||
        std::memcmp(header.data() + 8, "WAVEfmt ", 8) != 0 ||
        std::memcmp(header.data() + 36, "data", 4) != 0) {
        return false;
    }
    const auto blockAlign = static_cast<uint16_t>(static_cast<uint8_t>(header[32]) |
                                                  (static_cast<uint8_t>(header[33]) << 8));
    std::error_code ec;
    const uint64_t size = fs::file_size(path, ec);
    if (ec || blockAlign == 0) {
        return false;
    }
    // Data is what follows the header, capped so both sizes fit 32 bits, then cut to whole frames:
    // with block align 4 and 10003 bytes after the header it becomes 10000, and the RIFF size
    // 10036.
    uint64_t data = std::min<uint64_t>(size - kWavHeaderSize, UINT32_MAX - kWavHeaderSize);
    data -= data % blockAlign;
    std::array<char, 4> b{};
    f.seekp(4);
    PutLe32(b, data + 36);
    f.write(b.data(), 4);
    f.seekp(40);
    PutLe32(b, data);
    f.write(b.data(), 4);
    f.close();
    if (!f) {
        return false;
    }
    // The trailing partial frame is cut off so the file's length matches its header.
    fs::resize_file(path, kWavHeaderSize + data, ec);
    return !ec;
}
