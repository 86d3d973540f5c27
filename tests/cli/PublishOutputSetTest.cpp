// `quillo publish` replacing a published set as a user meets it: killed at any moment, on a full
// disk, and on a project that was never finished. After each, the folder holds one whole build:
// the report, the movie, the page, the executable and the SCORM package with its ZIP agree.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <QJsonDocument>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/LocalHttpServer.h"
#include "publish/MoviePublisher.h"
#include "publish/package/ExecutablePayload.h"
#include "publish/package/OutputSet.h"
#include "publish/package/PackageText.h"
#include "publish/package/PublishedPage.h"
#include "tests/publish/PageCheck.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tests/swf/SwfJudges.h"

namespace fs = std::filesystem;

namespace {

// Every file of the set is named from this base with a suffix: ".txt" for the report, "_SCORM" for
// the package folder, ".swf" and ".htm" inside it, and no suffix for the executable. It holds a
// space and a '#', so the page's address goes through UrlEscape before the browser loads it.
constexpr const char* kBase = "Set #1 of";

std::string ReadAll(const fs::path& path) {
    // A file that does not exist or cannot be opened reads as an empty string. The callers rely on
    // that, so a missing movie, page or report shows up as a mismatch rather than an exception.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file under `root` (hidden ones too) with its bytes' hash.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    // Keys are paths relative to `root`. Anything that is not a regular file is recorded as
    // "folder", so an added or removed directory also changes the map. Two snapshots compare equal
    // only when the same paths exist with the same sizes and hashes.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        if (!entry.is_regular_file()) {
            files[name] = "folder";
            continue;
        }
        const std::string bytes = ReadAll(entry.path());
        files[name] =
            std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>()(bytes));
    }
    return files;
}

std::map<std::string, std::string> ZipEntries(const fs::path& path) {
    // Maps each entry name to its uncompressed bytes. An archive that cannot be opened gives an
    // empty map, so every later `count` check on it fails. An entry that cannot be opened keeps
    // `st.size` zero bytes, which will not match the real file.
    std::map<std::string, std::string> entries;
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (zip == nullptr) {
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(zip, zip_uint64_t(i), 0, &st);
        std::string bytes(st.size, '\0');
        if (zip_file_t* file = zip_fopen_index(zip, zip_uint64_t(i), 0)) {
            zip_fread(file, bytes.data(), bytes.size());
            zip_fclose(file);
        }
        entries[st.name] = std::move(bytes);
    }
    zip_close(zip);
    return entries;
}

// The frame rate in the header of a compressed movie, or -1.
int MovieFrameRate(const std::string& movie) {
    // A compressed SWF starts with "CWS", a version byte and a 4-byte length, and zlib data
    // follows from byte 8. Only the first 32 inflated bytes are needed: the stage rectangle, then
    // the 8.8 fixed-point frame rate.
    if (movie.size() < 16 || movie.compare(0, 3, "CWS") != 0) {
        return -1;
    }
    unsigned char head[32] = {};
    z_stream z{};
    inflateInit(&z);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(movie.data() + 8));
    z.avail_in = uInt(movie.size() - 8);
    z.next_out = head;
    z.avail_out = sizeof head;
    inflate(&z, Z_SYNC_FLUSH);
    inflateEnd(&z);
    // The rectangle's first 5 bits give the width of each of its four fields. With 15 bits that is
    // 5 + 60 = 65 bits, which is (65 + 7) / 8 = 9 bytes. The rate's fraction byte is then head[9]
    // and its whole part is head[10], the value returned.
    const int bits = head[0] >> 3;
    const int rectBytes = (5 + 4 * bits + 7) / 8;
    return head[rectBytes + 1];
}

// The frame rate each build is published with, so that a movie tells its build.
int RateOf(int build) {
    // Rates run from 5 to 24 and repeat every 20 builds. Build 1 gets 6, build 2 gets 7, and build
    // 20 gets 5. Two consecutive builds therefore never share a rate, so a movie's rate shows
    // whether it came from the old build or the new one.
    return 5 + build % 20;
}

int ReportBuild(const std::string& report) {
    // Returns the number after the first "\r\nBuild " line. It returns 0 when there is no such
    // line or no number follows it, and SetProblems treats 0 as a missing report.
    int build = 0;
    const size_t line = report.find("\r\nBuild ");
    return line != std::string::npos &&
                   std::sscanf(report.c_str() + line, "\r\nBuild %d", &build) == 1
               ? build
               : 0;
}

std::vector<fs::path> WebPlayerFilesIn(const fs::path& folder) {
    // Takes every entry in the folder, not only player files. Sorting by path keeps index 0 the
    // same file on every call, which the tests use to pick the same player file each time.
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

class PublishOutputSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts from a freshly generated example project in its own temp dir. The
        // player folder is found two directory levels above the binary.
        ASSERT_EQ(Run({"example", m_dir.File("ex")}), 0) << m_output;
        m_project = m_dir.File("ex/example.lumo");
        m_player = fs::path(QUILLO_BIN).parent_path().parent_path() / "ruffle";
    }

    std::vector<std::string> Env() const {
        // Each run uses a settings folder inside the test's temp dir.
        return {"QUILLO_SETTINGS_DIR=" + m_dir.File("settings")};
    }

    // Runs `quillo`; its exit code (128 + signal when it crashed).
    int Run(std::vector<std::string> args, std::vector<std::string> env = {}) {
        // The caller's variables come first and Env's are appended after them. Output is read back
        // from the log file into m_output, so it reflects only the latest run.
        args.insert(args.begin(), QUILLO_BIN);
        for (const std::string& e : Env()) {
            env.push_back(e);
        }
        const std::string log = m_dir.File("run.log");
        const int code = WaitForExit(SpawnProgramTo(args, env, log), 600);
        m_output = ReadAll(log);
        return code;
    }

    std::vector<std::string> PublishArgs(const fs::path& out, int rate) const {
        // Unlike Run's arguments, this list already starts with the binary, because it is passed
        // straight to SpawnProgramTo.
        return {QUILLO_BIN, "publish", m_project, "-o",    (out / kBase).string(),
                "--exe",    "--scorm", "--zip",   "--fps", std::to_string(rate)};
    }

    // Problems of the set in `out`: every file must be of the build that the report names.
    std::string SetProblems(const fs::path& out) const {
        // Returns an empty string when every part of the set agrees with the report's build.
        // Otherwise it returns each mismatch followed by "; ". The build number ties all the
        // checks together: it fixes the expected rate and the page's "?build=" query, and the
        // movie read here is compared byte for byte with the ZIP's and the executable's copies.
        const fs::path scorm = out / (std::string(kBase) + "_SCORM");
        const std::string report = ReadAll(out / (std::string(kBase) + ".txt"));
        const int build = ReportBuild(report);
        if (build == 0) {
            return "no report";
        }
        std::string problems;
        auto expect = [&](bool ok, const std::string& what) {
            if (!ok) {
                problems += what + "; ";
            }
        };
        const std::string rate = "Playback frame rate: " + std::to_string(RateOf(build)) + "\r\n";
        expect(report.find(rate) != std::string::npos, "the report's frame rate");
        const std::string movie = ReadAll(scorm / (std::string(kBase) + ".swf"));
        const std::string page = ReadAll(scorm / (std::string(kBase) + ".htm"));
        expect(MovieFrameRate(movie) == RateOf(build), "the movie's rate " +
                                                           std::to_string(MovieFrameRate(movie)) +
                                                           " for build " + std::to_string(build));
        // The report gives the size rounded to the nearest KB. A 1535-byte movie reports 1 KB and
        // a 1536-byte movie reports (1536 + 512) / 1024 = 2 KB.
        const std::string size = "Size: " + std::to_string((movie.size() + 512) / 1024) + " KB";
        expect(report.find(size) != std::string::npos, "the report's size");
        expect(page.find("?build=" + std::to_string(build) + "\"") != std::string::npos,
               "the page's build");
        // With --scorm, the movie and page live only inside the package folder. A loose copy
        // beside it could only be left from an earlier, differently shaped publish.
        expect(!fs::exists(out / (std::string(kBase) + ".swf")) &&
                   !fs::exists(out / (std::string(kBase) + ".htm")),
               "a movie or page of another build beside the package");

        std::map<std::string, std::string> player;
        // Only scripts, wasm files and LICENSE files count as the player. They are keyed as
        // "ruffle/<name>", which is also their path inside the package and their record name in
        // the executable.
        for (const fs::path& file : WebPlayerFilesIn(m_player)) {
            const std::string name = file.filename().string();
            if (file.extension() == ".js" || file.extension() == ".wasm" ||
                name.starts_with("LICENSE")) {
                player["ruffle/" + name] = ReadAll(file);
            }
        }
        for (const auto& [name, bytes] : player) {
            expect(ReadAll(scorm / name) == bytes, "the package's " + name);
        }
        const auto zipped = ZipEntries(scorm / (std::string(kBase) + ".zip"));
        expect(zipped.count(std::string(kBase) + ".swf") &&
                   zipped.at(std::string(kBase) + ".swf") == movie,
               "the ZIP's movie");
        expect(zipped.count(std::string(kBase) + ".htm") &&
                   zipped.at(std::string(kBase) + ".htm") == page,
               "the ZIP's page");
        expect(zipped.count("imsmanifest.xml") &&
                   zipped.at("imsmanifest.xml") == ReadAll(scorm / "imsmanifest.xml"),
               "the ZIP's manifest");

        const fs::path exe = out / kBase;
        std::vector<SPayloadRecord> records;
        std::string why;
        // `operator[]` below returns an empty string for a record the executable lacks, so a
        // missing record fails its comparison instead of throwing.
        expect(ReadPayload(exe, records, why), "the executable: " + why);
        std::map<std::string, std::string> carried;
        for (const SPayloadRecord& record : records) {
            carried[record.name] = PayloadRecordData(exe, record);
        }
        expect(carried[std::string(kBase) + ".swf"] == movie, "the executable's movie");
        expect(carried[std::string(kBase) + ".htm"] == page, "the executable's page");
        for (const auto& [name, bytes] : player) {
            expect(carried[name] == bytes, "the executable's " + name);
        }
        return problems;
    }

    // The page of the package in `out` plays in the browser.
    void ExpectPagePlays(const fs::path& out, const std::string& shot) {
        // Serves the package folder, limited to the files PublishedSetFiles lists, and loads the
        // escaped page address. CheckPage writes a screenshot to `shot` in the temp dir, and its
        // JSON is printed only when the exit code is not 0.
        CLocalHttpServer server;
        std::string why;
        const fs::path package = out / (std::string(kBase) + "_SCORM");
        ASSERT_TRUE(server.Start(package, PublishedSetFiles(package, kBase), why)) << why;
        const SPageRun run =
            CheckPage(server.Address(UrlEscape(std::string(kBase) + ".htm")), m_dir.Path() / shot);
        EXPECT_EQ(run.exitCode, 0) << QJsonDocument(run.json).toJson().toStdString();
    }

    CTempDir m_dir;
    std::string m_output;
    std::string m_project;
    fs::path m_player;
};

// The leftovers a killed publish can leave, by this program or by older ones.
std::vector<std::string> Leftovers(const fs::path& out) {
    // Scans the whole tree, package folder included. Any hidden name matches, so after a clean
    // publish even the commit marker must be gone.
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".") || name.ends_with(".part") || name.starts_with("$wf") ||
            name.find(".swf.") != std::string::npos || name.find(".zip.") != std::string::npos) {
            found.push_back(fs::relative(entry.path(), out).string());
        }
    }
    return found;
}

// Kills `pid` as soon as the committed set appears in `out`, or when it ends by itself.
void KillAtCommit(pid_t pid, const fs::path& out) {
    // The watch covers only `out` itself, not its subfolders, which is enough because the marker
    // is created there. The read does not block, so the loop alternates between draining events
    // and checking the child.
    const int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    inotify_add_watch(fd, out.c_str(), IN_MOVED_TO | IN_CREATE);
    const std::string committed = "." + std::string(kBase) + ".publish";
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // Events have variable length: each is a fixed header followed by `len` bytes of name, so
        // the next event starts after both.
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && committed == event->name) {
                kill(pid, SIGKILL);
                close(fd);
                return;
            }
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
        if (n <= 0) {
            siginfo_t info{};
            // WNOWAIT leaves the exited child unreaped, so the caller's WaitForExit can still
            // collect it. Yielding keeps this polling loop from waiting on either the watch or the
            // child.
            if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == pid) {
                break;
            }
            std::this_thread::yield();
        }
    }
    close(fd);
}

TEST_F(PublishOutputSetTest, KilledPublishesLeaveOneWholeBuild) {
    // Without the SWF judges the test skips before publishing anything.
    if (const std::string missing = CSwfJudges::Missing(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    const fs::path out = m_dir.Path() / "out";
    fs::create_directories(out);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Run({"publish", m_project, "-o", (out / kBase).string(), "--exe", "--scorm", "--zip",
                   "--fps", std::to_string(RateOf(1))}),
              0)
        << m_output;
    // The first, uninterrupted publish sets the range of kill moments. Every moment up to the
    // length of a whole publish is reachable, from before the first write to after the commit.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(SetProblems(out), "");
    // The first file of the packaged player folder after sorting. Its inode and mtime, taken here,
    // are compared after all the later publishes.
    const fs::path wasm = WebPlayerFilesIn(out / (std::string(kBase) + "_SCORM") / "ruffle")[0];
    struct stat before {};
    ASSERT_EQ(stat(wasm.c_str(), &before), 0);

    // The seed goes into every iteration's trace, so a failure reports which random moments were
    // drawn.
    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> moment(0.0, seconds);
    int pending = 0;
    int replaced = 0;
    int kept = 0;
    for (int kill = 0; kill < 30; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill) + ", seed " + std::to_string(seed));
        // Each attempt publishes the next build with that build's own rate. The files it leaves
        // therefore name their build without relying on timestamps.
        const int build = ReportBuild(ReadAll(out / (std::string(kBase) + ".txt")));
        const pid_t pid =
            SpawnProgramTo(PublishArgs(out, RateOf(build + 1)), Env(), m_dir.File("kill.log"));
        // Attempts 4, 9, 14, 19, 24 and 29 are killed right as the commit marker appears, the
        // moment a random delay rarely hits. Those six also play the page in a browser.
        if (kill % 5 == 4) {
            KillAtCommit(pid, out);
        } else {
            std::this_thread::sleep_for(std::chrono::duration<double>(moment(random)));
            ::kill(pid, SIGKILL);
        }
        WaitForExit(pid, 600);
        // A reader (the page server) finishes a set that was committed but not yet in place.
        if (fs::exists(out / ("." + std::string(kBase) + ".publish"))) {
            ++pending;
            // FinishPendingOutput must turn a committed but unfinished set into the new build,
            // after which the checks below must pass.
            ASSERT_TRUE(FinishPendingOutput(out, kBase));
        }
        const int now = ReportBuild(ReadAll(out / (std::string(kBase) + ".txt")));
        // A kill may keep the old build or leave the new one, but nothing else. A mixed set would
        // also fail the SetProblems check on the next line.
        ASSERT_TRUE(now == build || now == build + 1) << now << " after " << build;
        (now == build ? kept : replaced) += 1;
        ASSERT_EQ(SetProblems(out), "");
        if (kill % 5 == 4) {
            ExpectPagePlays(out, "kill" + std::to_string(kill) + ".png");
        }
    }
    // The counts are printed rather than asserted, because where a random kill lands depends on
    // timing.
    std::printf(
        "30 kills: %d kept the previous build, %d left the new one (%d finished by a "
        "reader); one publish takes %.1f s\n",
        kept, replaced, pending, seconds);

    // Leftovers of older programs go with the rest at the next publish.
    for (const char* name : {".part", ".swf.k1ll3d"}) {
        // This creates "Set #1 of.part" and "Set #1 of.swf.k1ll3d". Together with the two files
        // below, each matches one of the Leftovers patterns and must be gone after the next
        // successful publish.
        std::ofstream(out / (std::string(kBase) + name)) << "left";
    }
    std::ofstream(out / "$wfk1ll3d") << "left";
    std::ofstream(out / (std::string(kBase) + "_SCORM") / (std::string(kBase) + ".zip.k1ll3d"))
        << "left";
    const int build = ReportBuild(ReadAll(out / (std::string(kBase) + ".txt")));
    ASSERT_EQ(Run({"publish", m_project, "-o", (out / kBase).string(), "--exe", "--scorm", "--zip",
                   "--fps", std::to_string(RateOf(build + 1))}),
              0)
        << m_output;
    // The clean publish must still advance the build by exactly one, whatever the kills left.
    EXPECT_EQ(ReportBuild(ReadAll(out / (std::string(kBase) + ".txt"))), build + 1);
    EXPECT_EQ(SetProblems(out), "");
    EXPECT_EQ(Leftovers(out), std::vector<std::string>());
    ExpectPagePlays(out, "last.png");

    // The web player, the same each time, was never written again.
    struct stat after {};
    ASSERT_EQ(stat(wasm.c_str(), &after), 0);
    // An unchanged inode rules out replacement by rename. An unchanged mtime rules out rewriting
    // in place.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// A small file system of its own that the test fills up to a chosen point.
class CSmallDisk {
public:
    // The mount needs the right to mount, so it can fail in unprivileged environments. On failure
    // Why returns the errno text and the destructor leaves the path alone. MNT_DETACH unmounts
    // even while something under the path is still open.
    explicit CSmallDisk(const fs::path& path) : m_path(path) {
        fs::create_directories(path);
        if (mount("tmpfs", path.c_str(), "tmpfs", 0, "size=256m,mode=0755") != 0) {
            m_strWhy = std::strerror(errno);
        }
    }
    ~CSmallDisk() {
        if (m_strWhy.empty()) {
            umount2(m_path.c_str(), MNT_DETACH);
        }
    }
    const std::string& Why() const { return m_strWhy; }

    // Fills the disk so that `bytes` stay free.
    bool LeaveFree(uint64_t bytes) {
        // Removing the previous filler first makes each call measure from an empty disk apart from
        // the published set. Asking for more than is free returns false.
        Empty();
        struct statvfs st {};
        statvfs(m_path.c_str(), &st);
        // posix_fallocate reserves real blocks, not a sparse file, so the space is truly gone. It
        // is skipped when nothing needs filling, because a zero length is rejected with EINVAL.
        const uint64_t free = uint64_t(st.f_bavail) * st.f_frsize;
        if (free < bytes) {
            return false;
        }
        const int fd = open((m_path / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const bool ok =
            fd >= 0 && (free == bytes || posix_fallocate(fd, 0, off_t(free - bytes)) == 0);
        close(fd);
        return ok;
    }
    void Empty() { fs::remove(m_path / "filler"); }

private:
    fs::path m_path;
    std::string m_strWhy;
};

uint64_t Blocks(const fs::path& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    // Counts allocated bytes (st_blocks is in 512-byte units) rather than the apparent size,
    // because free space is consumed in whole blocks. A missing file counts as 0.
    return uint64_t(st.st_blocks) * 512;
}

TEST_F(PublishOutputSetTest, AFullDiskFailsThePublishAndKeepsThePreviousSet) {
    CSmallDisk disk(m_dir.Path() / "disk");
    if (!disk.Why().empty()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.Why()
                     << "); the full-disk test needs that right";
    }
    const fs::path out = m_dir.Path() / "disk" / "out";
    fs::create_directories(out);
    ASSERT_EQ(Run({"publish", m_project, "-o", (out / kBase).string(), "--exe", "--scorm", "--zip",
                   "--fps", "10"}),
              0)
        << m_output;
    // The set from the successful first publish. Every failed publish below must leave it byte for
    // byte as it was.
    const auto previous = Snapshot(out);
    const fs::path scorm = out / (std::string(kBase) + "_SCORM");
    const std::string base = kBase;
    // The files are written in this order; each case leaves room for those before it only.
    const uint64_t movie = Blocks(scorm / (base + ".swf"));
    // The old set stays on disk while the new files are written. So the free space in each case
    // counts only the new files written before the one meant to fail. For example, "page" leaves
    // room for the movie and the executable but not the page itself.
    const uint64_t exe = Blocks(out / base);
    const uint64_t page = Blocks(scorm / (base + ".htm"));
    const uint64_t manifest = Blocks(scorm / "imsmanifest.xml");
    const uint64_t zip = Blocks(scorm / (base + ".zip"));
    // A web player unlike the one in place, so that it has to be written.
    const fs::path player = m_dir.Path() / "other player";
    // Appending a newline to every copied file makes this player differ from the packaged one, so
    // a publish using it has to write player files. With the unchanged player, those files are not
    // rewritten.
    fs::copy(m_player, player);
    for (const auto& entry : fs::directory_iterator(player)) {
        std::ofstream(entry.path(), std::ios::app) << "\n";
    }
    const fs::path firstPlayerFile = WebPlayerFilesIn(player)[0];
    // In each case, `named` is the final path of the file whose write must fail, as the error
    // message reports it, not any temporary name.
    const struct {
        const char* what;
        uint64_t free;
        fs::path named;
        bool otherPlayer;
    } cases[] = {
        {"movie", 0, out / (base + ".swf"), false},
        {"executable", movie + exe / 2, out / base, false},
        {"page", movie + exe, scorm / (base + ".htm"), false},
        {"web player", movie + exe + page + 2 * 4096 + fs::file_size(firstPlayerFile) / 2,
         scorm / "ruffle" / firstPlayerFile.filename(), true},
        {"manifest", movie + exe + page, scorm / "imsmanifest.xml", false},
        {"ZIP", movie + exe + page + manifest + zip / 2, scorm / (base + ".zip"), false},
        {"report", movie + exe + page + manifest + zip, out / (base + ".txt"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The filler is recreated for every case, so one case's leftover space cannot affect the
        // next.
        ASSERT_TRUE(disk.LeaveFree(c.free));
        std::vector<std::string> env;
        if (c.otherPlayer) {
            env.push_back("QUILLO_RUFFLE_DIR=" + player.string());
        }
        EXPECT_EQ(Run({"publish", m_project, "-o", (out / kBase).string(), "--exe", "--scorm",
                       "--zip", "--fps", "10"},
                      env),
                  1)
            << m_output;
        // The error must name the file and report ENOSPC rather than a generic I/O error. The
        // snapshot check also catches any temporary file the failed publish left behind.
        EXPECT_NE(m_output.find(c.named.string() + ": "), std::string::npos) << m_output;
        EXPECT_NE(m_output.find("No space left on device"), std::string::npos) << m_output;
        EXPECT_EQ(m_output.find("Input/output error"), std::string::npos) << m_output;
        EXPECT_TRUE(Snapshot(out) == previous) << "the previous set changed";
    }
    disk.Empty();
    EXPECT_EQ(Run({"publish", m_project, "-o", (out / kBase).string(), "--exe", "--scorm", "--zip",
                   "--fps", "10"}),
              0)
        << m_output;
    // "Build 2" shows that none of the seven failed publishes advanced the build count.
    EXPECT_NE(ReadAll(out / (base + ".txt")).find("\r\nBuild 2 successfully completed\r\n"),
              std::string::npos);
}

// A project file without its trailer: the frames lost their durations and overlays. The publish
// says so and fails unless that is accepted.
TEST_F(PublishOutputSetTest, AnUnfinishedProjectIsPublishedWithAnError) {
    // Reads 8-byte words until one is zero, then overwrites the word after it, in host byte order.
    // If no zero word exists, the read fails, tellg gives -1 and the stream goes bad, so the
    // assertion stops the test.
    const std::string unfinished = m_dir.File("unfinished.lumo");
    fs::copy_file(m_project, unfinished);
    {
        std::fstream file(unfinished, std::ios::in | std::ios::out | std::ios::binary);
        uint64_t entry = 1;
        while (entry != 0 && file.read(reinterpret_cast<char*>(&entry), 8)) {
        }
        const uint64_t never = 0xFFFFFFFFu;
        file.seekp(file.tellg());
        file.write(reinterpret_cast<const char*>(&never), 8);
        ASSERT_TRUE(file.good());
    }
    const std::string line = CMoviePublisher::kUnfinishedProjectText;
    const std::string out = m_dir.File("unfinished");
    // Without the flag, the publish exits with 1 but has still written the movie. With the flag,
    // it exits with 0 and prints the same line. The report calls that second run build 2, so the
    // failing run still counted as build 1 for this output.
    EXPECT_EQ(Run({"publish", unfinished, "-o", out}), 1) << m_output;
    EXPECT_NE(m_output.find(line), std::string::npos) << m_output;
    EXPECT_TRUE(fs::exists(out + ".swf"));
    EXPECT_EQ(Run({"publish", unfinished, "-o", out, "--accept-unfinished"}), 0) << m_output;
    EXPECT_NE(m_output.find(line), std::string::npos) << m_output;
    EXPECT_NE(ReadAll(out + ".txt").find("\r\nBuild 2 successfully completed\r\n"),
              std::string::npos);

    // A finished project must not print the line, so it is printed only when the project file is
    // truncated.
    EXPECT_EQ(Run({"publish", m_project, "-o", m_dir.File("finished")}), 0) << m_output;
    EXPECT_EQ(m_output.find(line), std::string::npos) << m_output;
}

}  // namespace
