// The whole way from a recording to a page, as a user takes it with keys and the mouse on a
// private X server: the desktop program records the scripted scene and saves it when Ctrl+Del
// stops it; the editor opens the saved project, a talk bubble is typed and a hotspot added on
// its first frame, the project is saved with Ctrl+S and published with Ctrl+D; the published page,
// served on 127.0.0.1 and opened in headless Chromium, plays a movie that carries the bubble
// and the hotspot and shows the bubble where the command line draws it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/EditorController.h"
#include "app/FramePreview.h"
#include "app/MainWindow.h"
#include "app/PublishController.h"
#include "editor/BubbleTextPanel.h"
#include "platform/LocalHttpServer.h"
#include "platform/ScriptedPrompter.h"
#include "project/model/DemoProject.h"
#include "publish/package/PackageText.h"
#include "publish/package/PublishedPage.h"
#include "tests/app/ProgramTestEnv.h"
#include "tests/app/TestStartup.h"
#include "tests/app/WindowTestInput.h"
#include "tests/app/WindowTestWaits.h"
#include "tests/publish/PageCheck.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestKeyboard.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XTestInput.h"
#include "tests/support/XvfbServer.h"
#include "tests/swf/SwfJudges.h"

namespace fs = std::filesystem;

namespace {

using namespace keysym;
constexpr const char* kBubbleText = "Hello road";

// Whether a placement named `prefix` followed by a number is in the movie, in a sprite or not.
bool HasPlacementNamed(const QJsonArray& tags, const QString& prefix) {
    for (const QJsonValue& value : tags) {
        const QJsonObject tag = value.toObject();
        const QString name = tag["name"].toString();
        if (tag["kind"].toString() == "PlaceObject" && name.startsWith(prefix) &&
            name.size() > prefix.size() && name[prefix.size()].isDigit()) {
            return true;
        }
        if (tag.contains("tags") && HasPlacementNamed(tag["tags"].toArray(), prefix)) {
            return true;
        }
    }
    return false;
}

// Whether two colours are alike to the eye: the player smooths edges and rounds colours.
bool Alike(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 24 && std::abs(qGreen(a) - qGreen(b)) <= 24 &&
           std::abs(qBlue(a) - qBlue(b)) <= 24;
}

class RecordToPageTestWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = CSwfJudges::Missing(); !missing.empty()) {
            GTEST_SKIP() << missing;
        }
        ASSERT_TRUE(m_server.Running()) << m_server.Error();
        ASSERT_TRUE(m_manager.Running());
        ASSERT_TRUE(m_keyboard.Ok());
        ASSERT_TRUE(m_mouse.Ok());
        for (const char* sub : {"home", "runtime", "rectmp"}) {
            fs::create_directories(m_dir.File(sub));
        }
        fs::permissions(m_dir.File("runtime"), fs::perms::owner_all);
        setenv("DISPLAY", m_server.Display().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", m_dir.File("runtime").c_str(), 1);
        static int argc = 1;
        static char name[] = "quillo_tests_record_to_page";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "xcb");
        static QApplication* pApp = new QApplication(argc, argv);
        (void)pApp;
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override {
        if (m_scene > 0) {
            kill(m_scene, SIGTERM);
            waitpid(m_scene, nullptr, 0);
        }
    }

    // The recording has made its two capture files and the program listens for commands.
    bool Recording() const {
        int files = 0;
        for (const auto& e : fs::directory_iterator(m_dir.File("rectmp"))) {
            const std::string name = e.path().filename().string();
            files += name.starts_with("DMO") || name.starts_with("DIX") ? 1 : 0;
        }
        return files == 2 && fs::exists(m_dir.File("runtime/quillo-recorder"));
    }

    void Press(std::initializer_list<xcb_keysym_t> keys) { PressAndSettle(m_keyboard, keys); }
    void Type(const std::string& text) { TypeAndSettle(m_keyboard, text); }
    void ClickAt(const QPoint& global) { ClickAndSettle(m_mouse, global); }

    QImage QuilloFrame(const std::string& project, uint32_t n, bool overlays) {
        const std::string png =
            m_dir.File("frame" + std::to_string(n) + (overlays ? "-overlays" : "") + ".png");
        std::vector<std::string> args = {QUILLO_BIN, "frame", project, std::to_string(n), png};
        if (overlays) {
            args.push_back("--overlays");
        }
        EXPECT_EQ(WaitForExit(SpawnProgram(args, {}), 60), 0);
        return QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
    }

    CXvfbServer m_server{{1024, 768, true}};
    CWindowManager m_manager{m_server.Display()};
    CTempDir m_dir;
    CTestKeyboard m_keyboard{m_server.Display()};
    CXTestInput m_mouse{m_server.Display()};
    pid_t m_scene = -1;
};

TEST_F(RecordToPageTestWindow, ARecordingEditedAndPublishedPlaysItsBubbleAndHotspotOnThePage) {
    // Recorded: the scripted scene in the frame window's rectangle, stopped by its key.
    m_scene =
        SpawnProgram({QUILLO_SCENE_BIN, "--display", m_server.Display(), "--seconds", "120"}, {});
    ASSERT_GT(m_scene, 0);
    const std::string project = m_dir.File("road demo #1.lumo");
    const pid_t recorder = SpawnProgram({QUILLOMATIC_BIN, "/r:" + project, "/s:20,10,260,330"},
                                        ProgramTestEnv(m_dir, "rectmp", m_server.Display()));
    ASSERT_GT(recorder, 0);
    ASSERT_TRUE(Until([&] { return Recording(); }, 20000)) << "the recording did not start";
    // The scene changes every 100 ms; three seconds of it make a few dozen frames.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    m_keyboard.Press({kControl, kDelete});
    ASSERT_EQ(WaitForExit(recorder, 60), 0);
    ASSERT_TRUE(fs::exists(project));
    kill(m_scene, SIGTERM);
    waitpid(m_scene, nullptr, 0);
    m_scene = -1;

    // Edited: the saved project opened, a bubble typed and a hotspot added on its first frame.
    auto pStartup = StartProgramWithoutHints(m_dir, {project});
    pStartup->Settings().m_state.m_rcMainWindow = {40, 40, 940, 700};
    CScriptedPrompter prompter;
    CMainWindow window(pStartup->Settings(), pStartup->CommandLine(), prompter);
    window.StartUp();
    window.show();
    ASSERT_TRUE(Until([&] { return window.HasProject() && window.isActiveWindow(); }, 20000))
        << prompter.Transcript();
    Settle(300);
    ASSERT_EQ(window.ShownFrame(), 0u);
    CFrameInfo& first = *window.Project().FrameAt(0);
    CBubbleTextPanel* pText = window.Editor().TextPanel();
    ClickAt(pText->mapToGlobal(pText->rect().center()));
    Type(kBubbleText);
    ASSERT_TRUE(Until([&] { return first.HasTalkBubble() && first.m_pText == u"Hello road"; }))
        << prompter.Transcript();
    ClickAt(
        window.Preview()->mapToGlobal(window.Preview()->PictureRect().topLeft() + QPoint(4, 4)));
    Press({kAlt, 'h'});
    ASSERT_TRUE(Until([&] { return first.HasHotspot(); }));
    ASSERT_TRUE(first.HotspotWaitsForClick());
    // A hotspot that waits for a click gives its frame the duration 0: the movie stays there
    // until the hotspot is clicked.
    EXPECT_EQ(first.m_nDuration, 0);
    Press({kControl, 's'});
    ASSERT_TRUE(Until([&] { return !window.isWindowModified(); }, 20000)) << prompter.Transcript();

    // Published with the stored options beside the project.
    Press({kControl, 'd'});
    ASSERT_TRUE(Until([&] { return !window.Publish().Publishing(); }, 60000))
        << prompter.Transcript();
    const SPublishResults& results = window.Publish().LastResults();
    ASSERT_TRUE(results.strError.empty()) << results.strError;
    const std::string base = m_dir.File("road demo #1");
    ASSERT_TRUE(fs::exists(base + ".swf"));
    ASSERT_TRUE(fs::exists(base + ".htm"));

    // The movie holds the bubble's and the hotspot's sprites.
    const SJudgeRun parsed = CSwfJudges::Parse(base + ".swf");
    ASSERT_EQ(parsed.exitCode, 0) << parsed.output.substr(0, 2000);
    const QJsonArray tags = parsed.json["tags"].toArray();
    EXPECT_TRUE(HasPlacementNamed(tags, "tb")) << "no talk bubble in the movie";
    EXPECT_TRUE(HasPlacementNamed(tags, "hot")) << "no hotspot in the movie";

    // The page: the waiting hotspot holds the first frame, which shows the bubble where the
    // command line draws it over the recorded picture.
    CLocalHttpServer server;
    std::string why;
    ASSERT_TRUE(server.Start(m_dir.Path(), PublishedSetFiles(m_dir.Path(), "road demo #1"), why))
        << why;
    const fs::path shot = m_dir.Path() / "page.png";
    const SPageRun page = CheckPage(server.Address(UrlEscape("road demo #1.htm")), shot, "--at 2");
    ASSERT_EQ(page.exitCode, 0) << QJsonDocument(page.json).toJson().toStdString();
    const QImage shown =
        QImage(QString::fromStdString(shot.string())).convertToFormat(QImage::Format_RGB32);
    const QImage plain = QuilloFrame(project, 1, false);
    const QImage drawn = QuilloFrame(project, 1, true);
    if (const char* keep = std::getenv("QUILLO_KEEP_SHOTS")) {
        fs::create_directories(keep);
        shown.save(QString("%1/record-to-page.png").arg(keep));
        drawn.save(QString("%1/record-to-page-drawn.png").arg(keep));
    }
    ASSERT_EQ(plain.size(), drawn.size());
    ASSERT_GE(shown.width(), drawn.width());
    ASSERT_GE(shown.height(), drawn.height());
    // Where the bubble covers the recording, the page shows the bubble, not the recording. The
    // hotspot's outline is the editor's mark only: the movie shows the hotspot when pointed at.
    const SRect& hot = first.m_rcHotspot;
    const QRect outline =
        QRect(QPoint(hot.left, hot.top), QPoint(hot.right, hot.bottom)).adjusted(-6, -6, 6, 6);
    int covered = 0;
    int asDrawn = 0;
    int asRecorded = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (outline.contains(x, y) || Alike(drawn.pixel(x, y), plain.pixel(x, y))) {
                continue;
            }
            ++covered;
            asDrawn += Alike(shown.pixel(x, y), drawn.pixel(x, y)) ? 1 : 0;
            asRecorded += Alike(shown.pixel(x, y), plain.pixel(x, y)) ? 1 : 0;
        }
    }
    ASSERT_GT(covered, 200) << "the command line draws no bubble";
    EXPECT_GT(asDrawn, covered * 7 / 10) << asDrawn << " of " << covered;
    EXPECT_LT(asRecorded, covered / 10) << asRecorded << " of " << covered;
}

}  // namespace
