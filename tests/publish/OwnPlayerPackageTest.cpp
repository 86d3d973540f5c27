// The own player's reading of what its executable carries: the settings lines as the publisher
// writes them and nothing else, the movie, and the hotspot movies found by the file name a
// script asks for.
#include <gtest/gtest.h>

#include <fstream>

#include "app/player/OwnPlayerPackage.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

void WriteAll(const fs::path& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
}

TEST(OwnPlayerPackage, SettingsAreReadOnlyAsThePublisherWritesThem) {
    SPlayerSettings written;
    written.nWidth = 640;
    written.nHeight = 505;
    written.nScaleDivisor = 2;
    written.bRightClickHotspots = true;
    // A line break in a text does not shift the lines after it.
    written.strAboutText = "Made by us\nin 2026";
    const std::vector<std::string> support = {"/home/a b/one #1.swf", "/tmp/two.swf"};
    SPlayerSettings read;
    std::vector<std::string> paths;
    ASSERT_TRUE(ParsePlayerSettings(PlayerSettingsText(written, support), read, paths));
    EXPECT_EQ(read.nWidth, 640);
    EXPECT_EQ(read.nHeight, 505);
    EXPECT_EQ(read.nScaleDivisor, 2);
    EXPECT_FALSE(read.bFullScreen);
    EXPECT_TRUE(read.bRightClickHotspots);
    EXPECT_EQ(read.strAboutText, "Made by us in 2026");
    EXPECT_EQ(read.strPlayUrl, "");
    EXPECT_EQ(paths, support);

    const char* damaged[] = {
        "640\n505\n2\n0\n1\n0\nabout\n",              // a line short
        "640\n505\n2\n0\n1\n0\nabout\n\nextra\n",     // a path more than counted
        "640\n505\n2\n0\n1\n1\nabout\n\n",            // a path fewer
        "0\n505\n2\n0\n1\n0\nabout\n\n",              // no width
        "640\n-5\n2\n0\n1\n0\nabout\n\n",             // negative height
        "640\n505x\n2\n0\n1\n0\nabout\n\n",           // not a number
        "640\n505\n0\n0\n1\n0\nabout\n\n",            // no scale
        "640\n505\n2\n2\n1\n0\nabout\n\n",            // a switch neither 0 nor 1
        "640\n505\n2\n0\n1\n99999999999\nabout\n\n",  // a count beyond reason
        "640\n505\n2\n0\n1\n0\nabout\n",              // the last line cut
        "",
    };
    for (const char* text : damaged) {
        EXPECT_FALSE(ParsePlayerSettings(text, read, paths)) << text;
    }
}

TEST(OwnPlayerPackage, CarriesTheMovieAndFindsHotspotMoviesByName) {
    CTempDir dir;
    const fs::path stub = dir.Path() / "stub";
    WriteAll(stub, "a program");
    const fs::path movie = dir.Path() / "movie.swf";
    WriteAll(movie, "FWS\x06 the movie");
    const fs::path hotspot = dir.Path() / "hot spot #1.swf";
    WriteAll(hotspot, "FWS\x06 the hotspot");
    const std::vector<std::string> support = {hotspot.string(), "/gone/missing.swf"};
    SPlayerSettings settings;
    settings.nWidth = 320;
    settings.nHeight = 240;
    const fs::path exe = dir.Path() / "demo";
    std::string why;
    ASSERT_TRUE(WritePlayerExecutable(stub, exe, settings, movie, support, why)) << why;

    SOwnPlayerPackage package;
    ASSERT_TRUE(ReadOwnPlayerPackage(exe, package, why)) << why;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadCarriedMovie(package, bytes, why)) << why;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "FWS\x06 the movie");
    struct SCase {
        const char* url;
        const char* data;  // null: none
    };
    const SCase cases[] = {{"hot spot #1.swf", "FWS\x06 the hotspot"},
                           {"./hot spot #1.swf?build=3", "FWS\x06 the hotspot"},
                           {"missing.swf", nullptr},
                           {"movie.swf", nullptr},
                           {"", nullptr}};
    for (const SCase& c : cases) {
        const auto found = package.SupportFile(c.url);
        if (c.data == nullptr) {
            EXPECT_FALSE(found) << c.url;
        } else {
            ASSERT_TRUE(found) << c.url;
            EXPECT_EQ(std::string(found->begin(), found->end()), c.data);
        }
    }

    // A program without a payload, and a payload without settings, are not demonstrations.
    EXPECT_FALSE(ReadOwnPlayerPackage(stub, package, why));
    std::vector<SPackagedFile> files = {{"demo.htm", {}, "<html>"}};
    ASSERT_TRUE(WriteBrowserExecutable(stub, exe, "demo", files, why)) << why;
    EXPECT_FALSE(ReadOwnPlayerPackage(exe, package, why));
    EXPECT_NE(why.find("no player settings"), std::string::npos) << why;
}

}  // namespace
