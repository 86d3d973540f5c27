// Finding the installed programs that open pictures, and the command line of one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "editor/outside/ImagePrograms.h"
#include "tests/support/TempDir.h"

namespace {

// Creates any missing parent folders, then writes the entry text.
void WriteEntry(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

// Folders are searched in the order given, each through its applications subfolder, and a missing
// folder is passed over. Only My Paint and Viewer remain: entries with no image type, with
// NoDisplay, of Link type, without Exec, or hidden by the user's entry of the same id are all
// dropped.
TEST(ImagePrograms, FindsApplicationsThatOpenImagesWithEarlierFoldersFirst) {
    CTempDir dir;
    const std::string home = dir.File("home");
    const std::string system = dir.File("system");
    WriteEntry(home + "/applications/paint.desktop",
               "[Desktop Entry]\nType=Application\nName=My Paint\nExec=mypaint %f\n"
               "MimeType=image/png;image/bmp;\n");
    // The same id lower down is hidden by the user's own entry.
    WriteEntry(system + "/applications/paint.desktop",
               "[Desktop Entry]\nType=Application\nName=System Paint\nExec=paint %f\n"
               "MimeType=image/bmp;\n");
    // An entry in a subfolder gets an id with the folder joined by a dash, kde-viewer.desktop; its
    // last MimeType item counts without a closing semicolon, and the Name in the later action
    // group does not replace Viewer.
    WriteEntry(system + "/applications/kde/viewer.desktop",
               "# comment\n[Desktop Entry]\nName=Viewer\nType=Application\nExec=view %U\n"
               "MimeType=text/plain;image/x-bmp\n[Desktop Action New]\nName=Other\n");
    WriteEntry(
        system + "/applications/editor.desktop",
        "[Desktop Entry]\nType=Application\nName=Text\nExec=edit %f\nMimeType=text/plain;\n");
    WriteEntry(system + "/applications/hidden.desktop",
               "[Desktop Entry]\nType=Application\nName=Hidden\nExec=h %f\nMimeType=image/png;\n"
               "NoDisplay=true\n");
    WriteEntry(system + "/applications/link.desktop",
               "[Desktop Entry]\nType=Link\nName=Link\nURL=x\nMimeType=image/png;\n");
    WriteEntry(system + "/applications/noexec.desktop",
               "[Desktop Entry]\nType=Application\nName=NoExec\nMimeType=image/png;\n");
    // A user entry that hides the system's one removes it from the list.
    WriteEntry(home + "/applications/gone.desktop",
               "[Desktop Entry]\nType=Application\nName=Gone\nExec=g\nHidden=true\n");
    WriteEntry(system + "/applications/gone.desktop",
               "[Desktop Entry]\nType=Application\nName=Gone\nExec=g %f\nMimeType=image/png;\n");

    const std::vector<SImageProgram> programs = FindImagePrograms(
        {QString::fromStdString(home), QString::fromStdString(system), dir.File("none").c_str()});
    ASSERT_EQ(programs.size(), 2u);
    EXPECT_EQ(programs[0].name, "My Paint");
    EXPECT_EQ(programs[0].id, "paint.desktop");
    EXPECT_EQ(programs[0].exec, "mypaint %f");
    EXPECT_EQ(programs[1].name, "Viewer");
    EXPECT_EQ(programs[1].id, "kde-viewer.desktop");
}

TEST(ImagePrograms, ExecLineBecomesProgramAndArguments) {
    const QString file = "/tmp/my demo #1-edit0.bmp";
    const struct {
        const char* exec;
        QStringList expected;
    } cases[] = {
        {"paint %f", {"paint", file}},
        {"paint --new-window %U", {"paint", "--new-window", file}},
        {"\"/opt/my paint/bin/paint\" %F", {"/opt/my paint/bin/paint", file}},
        {"paint \"quoted \\\"arg\\\"\" %u", {"paint", "quoted \"arg\"", file}},
        {"paint %i --name=%c %k", {"paint", "--name=Paint", file}},
        {"paint 100%%", {"paint", "100%", file}},
        {"paint", {"paint", file}},
        {"  paint   %f  ", {"paint", file}},
        {"paint \"unterminated %f", {}},
        {"", {}},
        {"%f", {}},
    };
    // Field codes %f, %F, %u and %U become the file, %c becomes the given name, %% a percent sign,
    // and %i and %k are dropped; a line with no file code gets the file added at the end. Quotes
    // keep spaces inside one argument, and a backslash escapes a quote. An unterminated quote, an
    // empty line or a line with no program gives an empty list.
    for (const auto& c : cases) {
        EXPECT_EQ(ExecCommand(c.exec, "Paint", file), c.expected) << c.exec;
    }
}

}  // namespace
