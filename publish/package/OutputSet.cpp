/*
 * Replaces the files of one publish in an output folder by staging them and then moving them in.
 * Begin locks the output folder with flock, finishes any committed set still pending, removes
 * leftovers of dead publishes, and makes a staging folder whose own lock stays open in
 * m_nStagingLock until Commit or Discard. WriteText and CopyIn fill its "files" subfolder, and
 * Drop records files to remove. Commit syncs everything, renames the staging folder to the
 * committed name, and lets PlaceCommitted rename each file into the output. Begin, Commit and
 * FinishPendingOutput all finish a committed set through PlaceCommitted.
 */
#include "publish/package/OutputSet.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <utility>

#include "platform/ReplacingFile.h"

namespace fs = std::filesystem;

namespace {

// IsTempName wants exactly this many characters after the prefix: for base "m",
// ".m.publish.a1B2c3" matches, while the committed folder ".m.publish" is one character shorter
// than the prefix and never does.
constexpr size_t kTempSuffix = 6;  // the random characters of mkdtemp and of the file writers
constexpr const char* kFilesFolder = "files";
constexpr const char* kDroppedList = "dropped";

// Reads errno as it is now, so it must be called before anything else can change errno.
std::string Reason() {
    return std::strerror(errno);
}

std::string CommittedName(const std::string& base) {
    return "." + base + ".publish";
}

std::string StagingPrefix(const std::string& base) {
    return CommittedName(base) + ".";
}

bool IsTempName(const std::string& name, const std::string& prefix) {
    return name.size() == prefix.size() + kTempSuffix && name.starts_with(prefix);
}

// An exclusive lock on a folder, held while the object lives; it ends with the process too.
class CFolderLock {
public:
    // With wait false the lock is tried once with LOCK_NB, so Held tells whether another
    // descriptor already locks the folder; a failed open or lock leaves m_fd at -1.
    explicit CFolderLock(const fs::path& folder, bool wait = true) {
        m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd >= 0 && ::flock(m_fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~CFolderLock() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    CFolderLock(const CFolderLock&) = delete;
    CFolderLock& operator=(const CFolderLock&) = delete;

    bool Held() const { return m_fd >= 0; }
    // Keeps the lock past the object's life; the caller closes the descriptor to end it.
    int Release() { return std::exchange(m_fd, -1); }

private:
    int m_fd = -1;
};

// Puts the file or folder on the disk. False with errno set.
bool SyncPath(const fs::path& path, bool folder) {
    const int fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    // errno from fsync is kept across close so that the caller's Reason() reports the sync failure
    // and not close's.
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

// The files under `root`, relative to it, in name order.
std::vector<std::string> FilesUnder(const fs::path& root) {
    std::vector<std::string> files;
    std::error_code ec;
    // Iteration stops at the first error, which gives a shorter list rather than an exception; the
    // entry's regular-file check follows links, so a link to a file is listed.
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec)) {
            files.push_back(fs::relative(it->path(), root, ec).string());
        }
    }
    // Name order gives PlaceCommitted a fixed order, e.g. "m.swf", "m.txt", "web/ruffle.js".
    std::sort(files.begin(), files.end());
    return files;
}

// Copies with plain reads and writes: the library's copy reports a full disk as an input or
// output error. Empty, or the system's reason.
std::string CopyBytes(const fs::path& source, const fs::path& target) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return "cannot read " + source.string() + ": " + Reason();
    }
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    std::string why = out < 0 ? Reason() : std::string();
    std::vector<char> block(1 << 16);
    // Ends at end of input (got 0, why left empty) or at the first error; EINTR repeats the read,
    // and in the inner loop a failed write adds nothing to done, so it is tried again.
    while (why.empty()) {
        const ssize_t got = ::read(in, block.data(), block.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            why = got < 0 ? "cannot read " + source.string() + ": " + Reason() : std::string();
            break;
        }
        for (ssize_t done = 0; why.empty() && done < got;) {
            const ssize_t n = ::write(out, block.data() + done, size_t(got - done));
            if (n < 0 && errno != EINTR) {
                why = Reason();
            }
            done += n > 0 ? n : 0;
        }
    }
    ::close(in);
    // A failing close of the target can be the first sign of a write error, so it counts unless an
    // earlier error is already kept.
    if (out >= 0 && ::close(out) != 0 && why.empty()) {
        why = Reason();
    }
    return why;
}

// Blank lines are skipped and a missing file gives an empty list, so nothing is removed when no
// list was written.
std::vector<std::string> ReadLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Moves the files of a committed set into place, the report last, and removes the files it
// dropped. Runs under the folder's lock. False with `why` when a file cannot be moved; what is
// left is moved by the next call.
bool PlaceCommitted(const fs::path& folder, const std::string& base, std::string& why) {
    const fs::path committed = folder / CommittedName(base);
    std::error_code ec;
    // No committed folder means no publish is pending.
    if (!fs::is_directory(committed, ec)) {
        return true;
    }
    const fs::path files = committed / kFilesFolder;
    // Only files still in the committed folder are listed, so after a partial run the next call
    // moves just the rest.
    std::vector<std::string> names = FilesUnder(files);
    const std::string report = base + ".txt";
    // Moves the report to the end and keeps the rest in name order: "m.swf", "m.txt",
    // "web/ruffle.js" becomes "m.swf", "web/ruffle.js", "m.txt", so the report appears only once
    // every other file is in place.
    std::stable_partition(names.begin(), names.end(),
                          [&](const std::string& name) { return name != report; });
    std::set<fs::path> touched = {folder};
    for (const std::string& name : names) {
        const fs::path target = folder / name;
        fs::create_directories(target.parent_path(), ec);
        if (std::rename((files / name).c_str(), target.c_str()) != 0) {
            why = "Unable to write " + target.string() + ": " + Reason();
            return false;
        }
        touched.insert(target.parent_path());
    }
    // Dropped files are removed only after every new file is placed; a name that no longer exists
    // is passed over through ec.
    for (const std::string& name : ReadLines(committed / kDroppedList)) {
        fs::remove(folder / name, ec);
    }
    // The folders with renamed entries are synced before the committed folder goes, so the moves
    // are on the disk before the sign that a set was pending disappears.
    for (const fs::path& dir : touched) {
        SyncPath(dir, true);
    }
    fs::remove_all(committed, ec);
    SyncPath(folder, true);
    return true;
}

}  // namespace

COutputSet::COutputSet(fs::path folder, std::string baseName)
    : m_folder(folder.empty() ? fs::path(".") : std::move(folder)),
      m_strBase(std::move(baseName)) {}

COutputSet::~COutputSet() {
    Discard();
}

bool COutputSet::Begin() {
    // A second Begin first throws away the set the first one staged.
    Discard();
    m_strError.clear();
    m_dropped.clear();
    // The output folder stays locked until Begin returns, so another publish's cleanup cannot find
    // the new staging folder before its own lock is taken.
    CFolderLock lock(m_folder);
    if (!lock.Held()) {
        m_strError = "Unable to write into " + m_folder.string() + ": " + Reason();
        return false;
    }
    std::string why;
    // A failure to place a pending set is not reported here; Commit runs PlaceCommitted again
    // before its own rename and fails then.
    PlaceCommitted(m_folder, m_strBase, why);

    // What killed publishes left: staging folders nobody holds, and the temporary files that
    // older versions wrote straight into the output folder.
    const std::string staging = StagingPrefix(m_strBase);
    const std::string movieTemp = m_strBase + ".swf.";
    std::error_code ec;
    auto clear = [&](const fs::path& dir, const std::string& zipTemp) {
        for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_directory(ec) && IsTempName(name, staging)) {
                // A staging folder whose lock can be taken at once is held by no live publish,
                // since a live one keeps its staging lock open; a locked one is left.
                if (CFolderLock(entry.path(), false).Held()) {
                    fs::remove_all(entry.path(), ec);
                }
            } else if (entry.is_regular_file(ec) &&
                       (name == m_strBase + ".part" || IsTempName(name, movieTemp) ||
                        IsTempName(name, "$wf") || IsTempName(name, zipTemp))) {
                fs::remove(entry.path(), ec);
            }
        }
    };
    // The same cleanup runs in "<base>_SCORM" inside the output folder, when that folder exists.
    clear(m_folder, m_strBase + ".zip.");
    const fs::path scorm = m_folder / (m_strBase + "_SCORM");
    if (fs::is_directory(scorm, ec)) {
        clear(scorm, m_strBase + ".zip.");
    }

    // mkdtemp fills the six trailing X's, e.g. "out/.m.publish.XXXXXX" becomes
    // "out/.m.publish.k3Pz9q", and creates the folder.
    std::string pattern = (m_folder / staging).string() + std::string(kTempSuffix, 'X');
    if (::mkdtemp(pattern.data()) == nullptr) {
        m_strError = "Unable to write into " + m_folder.string() + ": " + Reason();
        return false;
    }
    m_staging = pattern;
    CFolderLock own(m_staging);
    // Staged files go under "files" so the dropped list can sit beside them without being placed
    // as a file of the set.
    if (!own.Held() || ::mkdir((m_staging / kFilesFolder).c_str(), 0777) != 0) {
        m_strError = "Unable to write into " + m_folder.string() + ": " + Reason();
        return false;
    }
    // Release keeps the staging lock past this scope; Commit or Discard closes it.
    m_nStagingLock = own.Release();
    return true;
}

fs::path COutputSet::Staged(const std::string& relative) const {
    return m_staging / kFilesFolder / relative;
}

fs::path COutputSet::Final(const std::string& relative) const {
    return m_folder / relative;
}

void COutputSet::Drop(const std::string& relative) {
    m_dropped.push_back(relative);
}

bool COutputSet::WriteText(const std::string& relative, const std::string& bytes) {
    const fs::path path = Staged(relative);
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    std::string why = fd < 0 ? Reason() : std::string();
    // A short write continues from done; a failed one adds nothing to done, and EINTR lets the
    // loop try again.
    for (size_t done = 0; why.empty() && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR) {
            why = Reason();
        }
        done += n > 0 ? size_t(n) : 0;
    }
    if (fd >= 0 && ::close(fd) != 0 && why.empty()) {
        why = Reason();
    }
    if (!why.empty()) {
        // The error names where the file will end up, not the staging path.
        m_strError = "Unable to write " + Final(relative).string() + ": " + why;
        return false;
    }
    return true;
}

bool COutputSet::CopyIn(const fs::path& source, const std::string& relative) {
    const fs::path path = Staged(relative);
    const fs::path final = Final(relative);
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    // The same file linked into the set is moved onto itself at the commit, which leaves it
    // untouched.
    if (SameFileContent(source, final) && ::link(final.c_str(), path.c_str()) == 0) {
        return true;
    }
    // When no file is in place, its bytes differ, or linking fails, the source is copied instead.
    const std::string why = CopyBytes(source, path);
    if (!why.empty()) {
        m_strError = "Unable to write " + final.string() + ": " + why;
        return false;
    }
    return true;
}

bool COutputSet::Commit() {
    m_strError.clear();
    // Without a successful Begin there is no staging folder to commit.
    if (m_staging.empty()) {
        m_strError = "Unable to write into " + m_folder.string() + ": nothing was written";
        return false;
    }
    const fs::path files = m_staging / kFilesFolder;
    std::error_code ec;
    std::set<fs::path> folders = {m_staging, files};
    for (const std::string& name : FilesUnder(files)) {
        // Each file is synced before the commit point, so a committed set never holds unwritten
        // data.
        if (!SyncPath(files / name, false)) {
            m_strError = "Unable to write " + Final(name).string() + ": " + Reason();
            return false;
        }
        // Whatever would stop a file from being moved into place fails the set now, while the
        // previous one is still whole.
        if (fs::is_directory(Final(name), ec)) {
            m_strError = "Unable to write " + Final(name).string() + ": " + std::strerror(EISDIR);
            return false;
        }
        // Checks each folder from the target's own up to, not including, the output folder; for
        // "web/ruffle.js" only out/web. symlink_status counts a file or dangling link there as
        // blocking, while a link to a folder passes is_directory.
        for (fs::path dir = Final(name).parent_path(); dir != m_folder && !dir.empty();
             dir = dir.parent_path()) {
            if (fs::exists(fs::symlink_status(dir, ec)) && !fs::is_directory(dir, ec)) {
                m_strError =
                    "Unable to write " + Final(name).string() + ": " + std::strerror(ENOTDIR);
                return false;
            }
        }
        folders.insert((files / name).parent_path());
    }
    std::string list;
    for (const std::string& name : m_dropped) {
        list += name + "\n";
    }
    std::string why;
    if (!WriteFileReplacing((m_staging / kDroppedList).string(), list, &why)) {
        m_strError = AsFinal(why);
        return false;
    }
    // The staging folder and every folder with a staged file are synced so their entries are on
    // the disk before the rename.
    for (const fs::path& dir : folders) {
        if (!SyncPath(dir, true)) {
            m_strError = "Unable to write into " + m_folder.string() + ": " + Reason();
            return false;
        }
    }

    CFolderLock lock(m_folder);
    // An older committed set is placed first: the rename below needs the committed name free, and
    // older files must not land after newer ones.
    if (!PlaceCommitted(m_folder, m_strBase, why)) {
        m_strError = why;
        return false;
    }
    const fs::path committed = m_folder / CommittedName(m_strBase);
    // This rename is the commit point: before it the previous set is untouched, after it the new
    // set is the one any later PlaceCommitted finishes.
    if (std::rename(m_staging.c_str(), committed.c_str()) != 0) {
        m_strError = "Unable to write into " + m_folder.string() + ": " + Reason();
        return false;
    }
    SyncPath(m_folder, true);
    ::close(std::exchange(m_nStagingLock, -1));
    // Clearing m_staging keeps Discard and the destructor from removing what is now the committed
    // folder.
    m_staging.clear();
    // A failure here leaves the remaining files in the committed folder for the next Begin or
    // FinishPendingOutput.
    if (!PlaceCommitted(m_folder, m_strBase, why)) {
        m_strError = why;
        return false;
    }
    return true;
}

void COutputSet::Discard() {
    // After a successful Commit both fields are already cleared, so this does nothing.
    if (!m_staging.empty()) {
        std::error_code ec;
        fs::remove_all(m_staging, ec);
        m_staging.clear();
    }
    if (m_nStagingLock >= 0) {
        ::close(std::exchange(m_nStagingLock, -1));
    }
}

std::string COutputSet::AsFinal(std::string text) const {
    if (m_staging.empty()) {
        return text;
    }
    const std::string from = (m_staging / kFilesFolder).string();
    const std::string to = m_folder.string();
    // Replaces each occurrence and searches on past the inserted text: with
    // "/out/.m.publish.k3Pz9q/files" and "/out", "/out/.m.publish.k3Pz9q/files/m.swf" becomes
    // "/out/m.swf".
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

bool FinishPendingOutput(const fs::path& folder, const std::string& baseName) {
    std::error_code ec;
    // The check without the lock keeps the usual case, nothing pending, from waiting on another
    // publish's lock.
    if (!fs::is_directory(folder / CommittedName(baseName), ec)) {
        return true;
    }
    CFolderLock lock(folder);
    std::string why;
    return lock.Held() && PlaceCommitted(folder, baseName, why);
}

bool SameFileContent(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    const auto size = fs::file_size(a, ec);
    // Unequal sizes, or a size that cannot be read, give false without reading any bytes.
    if (ec || fs::file_size(b, ec) != size || ec) {
        return false;
    }
    std::ifstream inA(a, std::ios::binary);
    std::ifstream inB(b, std::ios::binary);
    std::string blockA(1 << 16, '\0');
    std::string blockB(1 << 16, '\0');
    while (inA && inB) {
        inA.read(blockA.data(), std::streamsize(blockA.size()));
        inB.read(blockB.data(), std::streamsize(blockB.size()));
        if (inA.gcount() != inB.gcount() ||
            std::memcmp(blockA.data(), blockB.data(), size_t(inA.gcount())) != 0) {
            return false;
        }
    }
    // Both streams must have reached their end; a read that fails earlier gives false. Two empty
    // files compare equal.
    return inA.eof() && inB.eof();
}
