// A publish with every side file switched on, checked from the files it leaves: the report, the
// page and the web player beside it, the executable and the SCORM package.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/ProgramData.h"
#include "publish/package/ExecutablePayload.h"
#include "publish/package/HtmlPage.h"
#include "publish/package/PublishedPage.h"
#include "publish/package/SupportFiles.h"
#include "tests/publish/PublishFixture.h"
#include "tests/publish/ScormJudge.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The base name holds a space and a '#', so the checks below can see where each output
// percent-encodes it (My%20demo%20%231 in URLs and the manifest) and where it keeps it as written
// (file names, the page title, zip entries).
constexpr const char* kBase = "My demo #1";

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string rather
// than an error, so a missing file shows up as a failed content check further on.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lists the archive's entry names in the archive's own order, which the test compares with the
// manifest position by position. An archive that libzip cannot open gives an empty list, so the
// size check that follows fails instead of this helper.
std::vector<std::string> ZipNames(const fs::path& path) {
    std::vector<std::string> names;
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (zip == nullptr) {
        return names;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        names.emplace_back(zip_get_name(zip, zip_uint64_t(i), 0));
    }
    zip_close(zip);
    return names;
}

// Each test gets a fresh temporary folder and a 64 x 48 recording of two frames: a full-screen key
// frame, then a frame whose only change is a square carrying a talk bubble text, which the
// report's transcript must repeat.
class PackagePublishTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_rec = std::make_unique<CMemoryRecording>(m_dir.Path().string(), 64, 48);
        m_rec->Fill(0, 0, 63, 47, 0x2060A0);
        m_rec->Capture(0, 0, 63, 47, 50);
        m_rec->Fill(10, 10, 30, 30, 0xE0E020);
        // Only the square from (10, 10) to (30, 30) changed since the first capture, so the second
        // frame holds just that rectangle.
        CFrameInfo& bubble = m_rec->Capture(10, 10, 30, 30, 50);
        bubble.m_pText = u"Click the yellow square";
        bubble.m_pFormat = bubble.m_pText;
        // Finish creates the compositor that Publish needs. An ASSERT in SetUp ends the test
        // before its body runs.
        ASSERT_TRUE(m_rec->Finish());
    }

    // Publishes to TEMP/My demo #1 with the web page, the executable, the SCORM folder and its zip
    // switched on. `more` runs after those four are set, so a test can switch any of them off
    // again.
    SPublished PublishAll(const std::function<void(CPublishSettings&)>& more = {}) {
        return Publish(*m_rec, m_prompter, (m_dir.Path() / kBase).string(),
                       [&](CPublishSettings& s) {
                           s.m_bCreateWebPage = true;
                           s.m_bCreateExe = true;
                           s.m_bScorm = true;
                           s.m_bScormZip = true;
                           if (more) {
                               more(s);
                           }
                       });
    }

    fs::path Out(const std::string& name) const { return m_dir.Path() / name; }

    // Members are destroyed in reverse order, so m_rec, which deletes its capture files, goes
    // before m_dir removes the folder they are in.
    CTempDir m_dir;
    CScriptedPrompter m_prompter;
    std::unique_ptr<CMemoryRecording> m_rec;
};

TEST_F(PackagePublishTest, EverySideFileFromOnePublish) {
    const SPublished pub = PublishAll();
    // The error text is streamed on failure, so a failed publish says why instead of only that it
    // failed.
    ASSERT_TRUE(pub.results.strError.empty()) << pub.results.strError;
    // A clean publish shows no message box at all; with no errors, the scripted prompter must have
    // heard nothing.
    EXPECT_TRUE(m_prompter.Messages().empty());

    const std::string report = ReadAll(Out(std::string(kBase) + ".txt"));
    // The report starts with the path of the .swf beside the base, although the package later
    // moves the movie away, and uses CRLF line ends throughout.
    EXPECT_TRUE(report.starts_with(Out(std::string(kBase) + ".swf").string() +
                                   "\r\nBuild 1 successfully completed\r\n"));
    EXPECT_TRUE(
        report.ends_with("\r\nAnnotated text transcript:\r\n\r\nClick the yellow square\r\n"));

    // The package took the page and the movie; the report still names where it was built.
    const fs::path scorm = Out(std::string(kBase) + "_SCORM");
    // With a package on, the movie and the page are moved into BASE_SCORM, so neither may stay
    // beside the base.
    EXPECT_FALSE(fs::exists(Out(std::string(kBase) + ".swf")));
    EXPECT_FALSE(fs::exists(Out(std::string(kBase) + ".htm")));
    const std::string movie = ReadAll(scorm / (std::string(kBase) + ".swf"));
    const std::string page = ReadAll(scorm / (std::string(kBase) + ".htm"));
    // "CWS" is the signature of a zlib-compressed SWF file.
    ASSERT_TRUE(movie.starts_with("CWS"));
    // The page loads the movie by its percent-encoded name with the build number as a query, while
    // the title keeps the name as written.
    EXPECT_NE(page.find("url: \"My%20demo%20%231.swf?build=1\""), std::string::npos);
    EXPECT_NE(page.find("<title>My demo #1</title>"), std::string::npos);
    EXPECT_TRUE(fs::exists(scorm / "ruffle" / "ruffle.js"));

    const std::string manifest = ReadAll(scorm / "imsmanifest.xml");
    // In the identifier, the space and the '#' of the base name each become '_', which gives
    // "My_demo__1".
    EXPECT_NE(manifest.find("identifier=\"My_demo__1_Quillo_v7.53\""), std::string::npos);
    std::vector<std::string> listed;
    for (size_t at = manifest.find("<file href=\""); at != std::string::npos;
         at = manifest.find("<file href=\"", at + 1)) {
        const size_t start = at + 12;
        listed.push_back(manifest.substr(start, manifest.find('"', start) - start));
    }
    // The page, the movie and at least one web player file.
    ASSERT_GE(listed.size(), 4u);
    EXPECT_EQ(listed[0], "My%20demo%20%231.htm");
    EXPECT_EQ(listed[1], "My%20demo%20%231.swf");
    // rfind with position 0 can only match at the start, so this is a starts-with test for the web
    // player folder.
    EXPECT_EQ(listed[2].rfind("ruffle/", 0), 0u);

    const std::vector<std::string> zipped = ZipNames(scorm / (std::string(kBase) + ".zip"));
    // The zip holds every file the manifest lists plus the manifest itself, which it does not
    // list.
    ASSERT_EQ(zipped.size(), listed.size() + 1);
    EXPECT_EQ(zipped[0], "imsmanifest.xml");
    // Zip entries use plain file names, unlike the manifest's percent-encoded hrefs.
    EXPECT_EQ(zipped[1], "My demo #1.htm");
    // Every zip entry must also exist as a regular file in the folder, so the zip is a copy of the
    // folder, not a replacement for it.
    for (const std::string& name : zipped) {
        EXPECT_TRUE(fs::is_regular_file(scorm / name)) << name;
    }
    // The external validator runs only when every tool it needs is present; otherwise this check
    // is skipped without failing.
    if (CScormJudge::Missing().empty()) {
        std::string output;
        EXPECT_TRUE(CScormJudge::Validate(scorm / "imsmanifest.xml", output)) << output;
    }

    // The executable carries the same page and movie, and the whole web player.
    const fs::path exe = Out(kBase);
    // Only the permission bits are compared: read, write and execute for the owner; read and
    // execute for everyone else.
    EXPECT_EQ(fs::status(exe).permissions() & fs::perms::all, fs::perms(0755));
    std::vector<SPayloadRecord> records;
    std::string why;
    // The streamed text explains why the payload could not be read.
    ASSERT_TRUE(ReadPayload(exe, records, why)) << why;
    // One record more than the manifest lists. The first is named after the base, and the next
    // three hold the page, the movie and the first web player file, in the manifest's order.
    ASSERT_EQ(records.size(), listed.size() + 1);
    EXPECT_EQ(records[0].name, kBase);
    EXPECT_EQ(PayloadRecordData(exe, records[1]), page);
    EXPECT_EQ(PayloadRecordData(exe, records[2]), movie);
    // Record names are paths relative to the package folder, so the same name finds the packaged
    // copy to compare with.
    EXPECT_EQ(PayloadRecordData(exe, records[3]), ReadAll(scorm / records[3].name));
}

TEST_F(PackagePublishTest, PageAndWebPlayerBesideTheMovieWithoutAPackage) {
    // Only the web page is on, so the page and the web player are written beside the movie, and
    // neither the executable nor the package is made.
    const SPublished pub =
        Publish(*m_rec, m_prompter, Out("plain").string(), [](CPublishSettings& s) {
            s.m_bCreateWebPage = true;
            s.m_crWebPage = 0x0000FF;  // red, as Windows colour values hold it
            s.m_crBackground = 0xFF0000;
            s.m_nBorderWidth = 3;
        });
    ASSERT_TRUE(pub.results.strError.empty()) << pub.results.strError;
    const std::string page = ReadAll(Out("plain.htm"));
    // Each setting is checked as the literal text it becomes on the page: both colours as six hex
    // digits, the border in pixels, and the 64 x 48 stage as a width limit and an aspect ratio.
    for (const char* part :
         {"<!DOCTYPE html>", "<meta charset=\"utf-8\">", "<script src=\"ruffle/ruffle.js\">",
          "background: #FF0000;", "border: 3px solid #0000FF;", "width: min(64px,",
          "aspect-ratio: 64 / 48;", "url: \"plain.swf?build=1\"", "quality: \"best\"",
          "scale: \"noBorder\"", "salign: \"TL\"", "player.focus();"}) {
        EXPECT_NE(page.find(part), std::string::npos) << part;
    }
    EXPECT_TRUE(fs::exists(Out("ruffle/ruffle.js")));
    bool wasm = false;
    // The web player folder must include at least one .wasm file and no .map files.
    for (const auto& entry : fs::directory_iterator(Out("ruffle"))) {
        wasm = wasm || entry.path().extension() == ".wasm";
        EXPECT_NE(entry.path().extension(), ".map");
    }
    EXPECT_TRUE(wasm);
    // With the executable and the package left off, neither the extensionless base nor BASE_SCORM
    // may appear.
    EXPECT_FALSE(fs::exists(Out("plain")));
    EXPECT_FALSE(fs::exists(Out("plain_SCORM")));
}

// A side file that cannot be made fails the whole publish: its error names it, no box is shown,
// and neither the movie nor any other file of the build is left in the folder.
TEST_F(PackagePublishTest, APackageFailureFailsThePublishAndLeavesNothingOfIt) {
    const std::string scorm = Out(std::string(kBase) + "_SCORM").string();
    // Each case breaks one side file in a different way. The rest of the loop checks that the
    // publish fails, that it stays silent, and what it leaves in the folder.
    const struct {
        const char* what;
        bool ownPlayer;     // the own player, whose program is missing
        bool blockScorm;    // a file where the package's folder should go
        std::string error;  // the start of the error text
    } cases[] = {
        {"executable", true, false, "Unable to create " + Out(kBase).string() + ": "},
        {"SCORM folder", false, true, "Unable to create SCORM package directory    \n" + scorm},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.blockScorm) {
            // A plain file at the package folder's path makes creating that folder fail.
            std::ofstream(scorm) << "in the way";
        }
        // The program's data with the web player but without the own player's program.
        const fs::path data = m_dir.Path() / "program data";
        // The program data folder gets only a link to the real web player folder, so the page can
        // still be made while the own player's program cannot be found.
        if (c.ownPlayer) {
            fs::create_directories(data);
            fs::create_directory_symlink(FindProgramData(kWebPlayerFolder),
                                         data / kWebPlayerFolder);
            setenv("QUILLO_DATA_DIR", data.c_str(), 1);
        }
        CScriptedPrompter prompter;
        const SPublished pub =
            Publish(*m_rec, prompter, Out(kBase).string(), [&](CPublishSettings& s) {
                s.m_bCreateWebPage = true;
                s.m_bCreateExe = true;
                s.m_bScorm = true;
                s.m_bScormZip = true;
                // 1 makes the executable use the own player, which is missing in the first case; 0
                // leaves the second case free of it.
                s.m_nPlayUsing = c.ownPlayer ? 1 : 0;
            });
        // The environment variable and the data folder are cleared before any check, so the next
        // case and later tests start without them.
        unsetenv("QUILLO_DATA_DIR");
        fs::remove_all(data);
        EXPECT_TRUE(pub.results.bFailed);
        EXPECT_TRUE(pub.results.strError.starts_with(c.error)) << pub.results.strError;
        // The failure is reported only through the results; no box is shown.
        EXPECT_TRUE(prompter.Messages().empty());
        std::vector<std::string> left;
        // Collects whatever the build could have left: anything named after the base, any hidden
        // file, and the web player folder.
        for (const auto& entry : fs::directory_iterator(m_dir.Path())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(kBase) || name.starts_with(".") || name == "ruffle") {
                left.push_back(name);
            }
        }
        // In the SCORM case only the blocking file, itself named BASE_SCORM, may remain; in the
        // executable case nothing may.
        EXPECT_EQ(left,
                  std::vector<std::string>(c.blockScorm ? 1 : 0, std::string(kBase) + "_SCORM"));
        // Removes the blocking file before the next case; fs::remove on a path that does not exist
        // returns false without throwing.
        fs::remove(scorm);
    }
}

}  // namespace

// The files a page's server shows are the published set: the page, the movie, the web player and
// the hotspot movies the movie loads, beside the page or in its package's folder. The project,
// the report, other movies and the web player's notes in the folder are not part of it.
TEST_F(PackagePublishTest, ThePublishedSetIsWhatThePageLoads) {
    fs::create_directories(Out("clips"));
    // The clip sits in a subfolder and its name has a space and a '#'. The set below expects it as
    // "clip #1.swf" in the page's folder, not under clips/.
    const std::string clip = WriteClip(Out("clips/clip #1.swf").string(), 3);
    CMemoryRecording rec(m_dir.Path().string(), 64, 48);
    rec.Fill(0, 0, 63, 47, 0x2060A0);
    CFrameInfo& frame = rec.Capture(0, 0, 63, 47, 50);
    // A hotspot whose style is a movie and whose image is the clip, so the published movie loads
    // that clip.
    frame.m_bHotspot = 1;
    frame.m_nHotspotStyle = kHotspotFlashMovie;
    frame.m_rcHotspot = {10, 10, 30, 30};
    frame.m_pszHotspotImage = clip;
    ASSERT_TRUE(rec.Finish());
    // A project file named after the base and an unrelated movie, neither of which may appear in
    // the set.
    std::ofstream(Out("My demo #1.lumo")) << "project";
    WriteClip(Out("other.swf").string(), 2);

    // The same rule is checked with the page beside the base and with the page inside BASE_SCORM.
    for (const bool scorm : {false, true}) {
        SCOPED_TRACE(scorm ? "package" : "page");
        const SPublished pub =
            Publish(rec, m_prompter, Out(kBase).string(), [scorm](CPublishSettings& s) {
                s.m_bCreateWebPage = true;
                s.m_bScorm = scorm;
            });
        ASSERT_TRUE(pub.results.strError.empty()) << pub.results.strError;
        const fs::path folder = scorm ? Out(std::string(kBase) + "_SCORM") : m_dir.Path();
        // A notes file added after publishing. The expected list takes the web player files from
        // WebPlayerFiles, and the page's set must equal it, so the notes must stay out.
        std::ofstream(folder / "ruffle" / "README.md") << "notes";
        std::vector<std::string> expected = {"My demo #1.htm", "My demo #1.swf", "clip #1.swf"};
        for (const fs::path& file : WebPlayerFiles(folder / "ruffle")) {
            expected.push_back("ruffle/" + file.filename().string());
        }
        // The lookup is given the output base, not a folder, and must find the page inside
        // BASE_SCORM when a package was made.
        const auto page = FindPublishedPage(Out(kBase).string());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->folder, folder);
        EXPECT_EQ(page->strPage, "My demo #1.htm");
        std::vector<std::string> files = page->files;
        // Both lists are sorted because only their contents are part of the rule, not their order.
        std::sort(files.begin(), files.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(files, expected);
    }
}
