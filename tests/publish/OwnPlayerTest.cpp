// The own-player executable, run on a private X server as a viewer would run it: it plays the
// movie it carries in a window named after the movie, showing what `quillo play` draws, or full
// screen; a damaged file gets a clear message and an orderly exit, never a crash.
#include <gtest/gtest.h>
#include <signal.h>
#include <xcb/xcb.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "platform/LocalHttpServer.h"
#include "platform/X11Display.h"
#include "platform/X11ScreenSource.h"
#include "publish/package/ExecutablePayload.h"
#include "tests/publish/PublishFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestKeyboard.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XTestInput.h"
#include "tests/support/XvfbServer.h"

namespace fs = std::filesystem;

namespace {

// Publishes a small recording as an own-player executable, runs it on a private Xvfb server, and
// checks through X what it shows and how it exits. FindWindow walks the window tree for a title,
// WaitForWindow polls it, and Grab reads the screen into a QImage. Play runs `quillo play` to get
// the expected picture and the movie's frame count and rate. Each test then drives the player with
// XTest clicks or key presses. It expects exit code 128 + SIGTERM after a kill, and 1 after a
// message box is dismissed; the player's output in player.txt carries the messages that are
// checked.
constexpr xcb_keysym_t kReturn = 0xFF0D;
constexpr xcb_keysym_t kEscape = 0xFF1B;

// A file that cannot be opened gives an empty range, so the result is an empty string rather than
// an error.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The rect is in root-window coordinates; the title is the raw WM_NAME bytes.
struct SFound {
    SScreenRect rect;
    std::string title;
};

// The first viewable window whose name starts with `prefix`, anywhere in the tree.
std::optional<SFound> FindWindow(xcb_connection_t* c, xcb_window_t root, xcb_window_t under,
                                 const std::string& prefix) {
    // The search is depth first: unviewable windows are skipped with their subtrees, and a
    // matching window is not searched into. Every xcb reply is malloc'd and released with free.
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, under), nullptr);
    if (tree == nullptr) {
        return std::nullopt;
    }
    std::optional<SFound> found;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    // The loop stops at the first match, so an earlier sibling's subtree wins over a later
    // sibling.
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        const xcb_window_t w = children[i];
        auto* attr = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
        const bool viewable = attr != nullptr && attr->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attr);
        if (!viewable) {
            continue;
        }
        auto* name = xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr);
        std::string title;
        if (name != nullptr) {
            title.assign(static_cast<const char*>(xcb_get_property_value(name)),
                         size_t(xcb_get_property_value_length(name)));
        }
        free(name);
        // rfind at position 0 is a starts-with test; an empty prefix matches every viewable
        // window.
        if (title.rfind(prefix, 0) == 0) {
            auto* geo = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
            // Geometry is relative to the parent, which may be a window manager's frame, so the
            // origin is translated to the root.
            auto* at = xcb_translate_coordinates_reply(
                c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
            if (geo != nullptr && at != nullptr) {
                // If either reply failed, nothing is recorded and the search goes on with the next
                // sibling.
                found = SFound{{at->dst_x, at->dst_y, geo->width, geo->height}, title};
            }
            free(geo);
            free(at);
        } else {
            found = FindWindow(c, root, w, prefix);
        }
    }
    free(tree);
    return found;
}

class OwnPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT in SetUp ends the test before its body runs.
        ASSERT_TRUE(m_server.Running()) << m_server.Error();
        ASSERT_TRUE(m_display.IsOpen()) << m_display.Error();
    }

    // Publishes a short recording of two coloured areas as the own-player executable.
    std::string PublishPlayer(bool fullScreen, const std::string& playFrom = {}) {
        CMemoryRecording rec(m_dir.Path().string(), 200, 120);
        rec.Fill(0, 0, 199, 119, 0x3060C0);
        rec.Fill(20, 20, 119, 79, 0xF0E0A0);
        rec.Capture(0, 0, 199, 119, 50);
        rec.Fill(130, 30, 180, 100, 0xC02020);
        rec.Capture(130, 30, 180, 100, 50);
        EXPECT_TRUE(rec.Finish());
        CScriptedPrompter prompter;
        // The base name has a space and a '#', so the title and addresses must carry them
        // unchanged, as "My demo #1.swf".
        const std::string base = (m_dir.Path() / "My demo #1").string();
        const SPublished pub = Publish(rec, prompter, base, [&](CPublishSettings& s) {
            s.m_bCreateExe = true;
            s.m_nPlayUsing = 1;
            s.m_bControlBar = true;
            s.m_bFullScreen = fullScreen;
            // An empty playFrom leaves the movie inside the executable; any address makes the
            // player load from it instead.
            s.m_bPlayFromUrl = !playFrom.empty();
            s.m_strPlayUrl = playFrom;
        });
        EXPECT_TRUE(pub.results.strError.empty()) << pub.results.strError;
        // Play needs the published movie's path.
        m_movie = pub.movie;
        return base;
    }

    pid_t Run(const std::string& exe) {
        return SpawnProgramTo({exe}, {"DISPLAY=" + m_server.Display()}, Out("player.txt"));
    }

    // Checks every 100 ms until the deadline and returns the first match, or nothing on timeout.
    std::optional<SFound> WaitForWindow(const std::string& prefix, int seconds = 60) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (auto found = FindWindow(m_display.Connection(), m_display.Root(), m_display.Root(),
                                        prefix)) {
                return found;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return std::nullopt;
    }

    QImage Grab(const SScreenRect& rect) {
        CX11ScreenSource screen(m_display);
        QImage image(rect.width, rect.height, QImage::Format_RGB32);
        std::vector<uint32_t> pixels(size_t(rect.width) * size_t(rect.height));
        EXPECT_TRUE(screen.Grab(rect, pixels.data()));
        for (int y = 0; y < rect.height; ++y) {
            for (int x = 0; x < rect.width; ++x) {
                // The alpha is set to 0xFF, the form Format_RGB32 stores, so the image compares
                // equal to a Format_RGB32 image with the same colours.
                image.setPixel(x, y, 0xFF000000u | pixels[size_t(y * rect.width + x)]);
            }
        }
        return image;
    }

    // `quillo play` of the movie to frame `frame`, as a picture; the movie's frame count and
    // rate go to `frames` and `rate`.
    QImage Play(int frame, int& frames, double& rate) {
        const std::string png = Out("quillo-play.png");
        const pid_t pid = SpawnProgramTo(
            {QUILLO_CLI, "play", m_movie, "--frame", std::to_string(frame), "--png", png}, {},
            Out("play.txt"));
        EXPECT_EQ(WaitForExit(pid, 120), 0) << ReadAll(Out("play.txt"));
        // "  frames N at R per second"
        const std::string said = ReadAll(Out("play.txt"));
        // If "frames " is missing, frames and rate keep the caller's values. stoi reads the
        // leading digits after the 7-character "frames ".
        const size_t at = said.find("frames ");
        EXPECT_NE(at, std::string::npos) << said;
        if (at != std::string::npos) {
            frames = std::stoi(said.substr(at + 7));
            rate = std::stod(said.substr(said.find(" at ", at) + 4));
        }
        // Converting to Format_RGB32 lets the result be compared with Grab's image using ==.
        return QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
    }

    std::string Out(const std::string& name) const { return (m_dir.Path() / name).string(); }

    CTempDir m_dir;
    CXvfbServer m_server;
    CX11Display m_display{m_server.Display()};
    std::string m_movie;
};

TEST_F(OwnPlayerTest, PlaysItsMovieInAWindowNamedAfterIt) {
    const std::string exe = PublishPlayer(false);
    int frames = 0;
    double rate = 1;
    // Past its end the movie holds its last frame, bar and all.
    Play(1, frames, rate);
    ASSERT_GT(frames, 1);
    // Asking for five frames past the end gives the held last frame as the expected picture.
    const QImage expected = Play(frames + 5, frames, rate);

    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = Run(exe);
    ASSERT_GT(pid, 0);
    const auto window = WaitForWindow("Quillo Flash Player");
    ASSERT_TRUE(window) << ReadAll(Out("player.txt"));
    EXPECT_EQ(window->title, "Quillo Flash Player : My demo #1.swf");
    // The movie at its published size under the menu bar.
    EXPECT_EQ(window->rect.width, expected.width());
    ASSERT_GT(window->rect.height, expected.height());
    std::this_thread::sleep_until(started +
                                  std::chrono::milliseconds(int(1000 * frames / rate + 1500)));
    // The movie fills the bottom of the window, below the menu bar, so its top is the window's
    // bottom minus the movie height.
    const SScreenRect movie{window->rect.x,
                            window->rect.y + window->rect.height - expected.height(),
                            expected.width(), expected.height()};
    const QImage shown = Grab(movie);
    shown.save(QString::fromStdString(Out("shown.png")));
    EXPECT_EQ(shown, expected) << "compare " << Out("shown.png") << " with quillo-play.png";

    // A click on the bar's first button takes the movie back to its start.
    CXTestInput input(m_server.Display());
    ASSERT_TRUE(input.Ok());
    // The point is 6 pixels from the left and 10 from the bottom of the movie area.
    input.MoveTo(movie.x + 6, movie.y + movie.height - 10);
    input.Click(1);
    input.Sync();
    bool moved = false;
    // This allows up to 50 tries at 100 ms, about 5 s, for the picture to leave the held last
    // frame.
    for (int i = 0; i < 50 && !moved; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        moved = Grab(movie) != expected;
    }
    EXPECT_TRUE(moved) << "the click did not reach the movie";

    kill(pid, SIGTERM);
    // 128 + SIGTERM is the code expected from WaitForExit for a child ended by that signal.
    EXPECT_EQ(WaitForExit(pid, 30), 128 + SIGTERM) << ReadAll(Out("player.txt"));
}

TEST_F(OwnPlayerTest, FullScreenPresentationCoversTheScreenUntilEscape) {
    // A window manager must be running for the full-screen size to be applied.
    CWindowManager manager(m_server.Display());
    ASSERT_TRUE(manager.Running());
    const std::string exe = PublishPlayer(true);
    const pid_t pid = Run(exe);
    ASSERT_GT(pid, 0);
    std::optional<SFound> window;
    const auto screen = m_display.Screen();
    for (int i = 0; i < 300; ++i) {
        window = WaitForWindow("Quillo Flash Player :");
        // The window may first appear at another size, so the loop keeps looking until it is as
        // wide as the screen, for up to 300 tries.
        if (window && window->rect.width == screen->width_in_pixels) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(window) << ReadAll(Out("player.txt"));
    EXPECT_EQ(window->rect, (SScreenRect{0, 0, screen->width_in_pixels, screen->height_in_pixels}));

    // Escape gives the movie its window at the published size.
    int frames = 0;
    double rate = 1;
    // The width of `quillo play`'s picture is the published movie width that the window should
    // return to.
    const int width = Play(1, frames, rate).width();
    CTestKeyboard keyboard(m_server.Display());
    ASSERT_TRUE(keyboard.Ok());
    keyboard.Press({kEscape});
    // This polls up to 100 times; if the window vanishes, the loop ends and the ASSERT below
    // fails.
    for (int i = 0; i < 100 && window && window->rect.width != width; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        window = WaitForWindow("Quillo Flash Player :");
    }
    ASSERT_TRUE(window);
    EXPECT_EQ(window->rect.width, width);
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(pid, 30), 128 + SIGTERM);
}

TEST_F(OwnPlayerTest, PlaysFromItsAddressWhenItCarriesNoMovie) {
    CWindowManager manager(m_server.Display());
    ASSERT_TRUE(manager.Running());
    CTestKeyboard keyboard(m_server.Display());
    ASSERT_TRUE(keyboard.Ok());
    const fs::path movie = m_dir.Path() / "My demo #1.swf";
    CLocalHttpServer web;
    std::string why;
    // The server serves only the movie's file name from the temp folder.
    ASSERT_TRUE(web.Start(m_dir.Path(), {movie.filename().string()}, why)) << why;
    struct SCase {
        std::string address;
        std::string gone;  // what the player says once the movie is gone
    };
    const SCase cases[] = {
        {"file://" + movie.string(), "cannot read the movie "},
        {web.Address("My%20demo%20%231.swf"), "cannot fetch "},
    };
    for (const SCase& c : cases) {
        // Each case publishes again under the same base name, so the movie removed in the previous
        // case exists again.
        const std::string exe = PublishPlayer(false, c.address);
        pid_t pid = Run(exe);
        ASSERT_GT(pid, 0);
        auto window = WaitForWindow("Quillo Flash Player :");
        ASSERT_TRUE(window) << c.address << ": " << ReadAll(Out("player.txt"));
        // A player loading from an address is named after the address, not after a file.
        EXPECT_EQ(window->title, "Quillo Flash Player : " + c.address);
        kill(pid, SIGTERM);
        EXPECT_EQ(WaitForExit(pid, 30), 128 + SIGTERM);

        // Gone: the viewer is told, and the player ends.
        fs::remove(movie);
        pid = Run(exe);
        ASSERT_GT(pid, 0);
        // With the movie gone, the only window is the message box, whose title is the bare prefix.
        window = WaitForWindow("Quillo Flash Player");
        ASSERT_TRUE(window) << ReadAll(Out("player.txt"));
        EXPECT_EQ(window->title, "Quillo Flash Player");
        // The pause gives the box time to appear and take the key before Return is pressed.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        keyboard.Press({kReturn});
        EXPECT_EQ(WaitForExit(pid, 30), 1);
        EXPECT_NE(ReadAll(Out("player.txt")).find(c.gone + c.address), std::string::npos)
            << ReadAll(Out("player.txt"));
    }
    // The web case fetches the movie at least twice: once when it plays and once when it is gone.
    EXPECT_GE(web.RequestCount(), 2u);
}

TEST_F(OwnPlayerTest, ADamagedFileGetsAClearMessageNeverACrash) {
    CWindowManager manager(m_server.Display());
    ASSERT_TRUE(manager.Running());
    const std::string exe = PublishPlayer(false);
    std::vector<SPayloadRecord> records;
    std::string why;
    ASSERT_TRUE(ReadPayload(exe, records, why)) << why;
    // Returns the byte offset of the first record of that kind, or -1.
    auto offsetOf = [&](EPayloadKind kind) {
        for (const SPayloadRecord& r : records) {
            if (r.kind == kind) {
                return std::streamoff(r.offset);
            }
        }
        return std::streamoff(-1);
    };
    struct SCase {
        const char* what;
        std::function<void(const fs::path&)> damage;
        const char* message;
    };
    const SCase cases[] = {
        {"cut short", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 9); },
         "quillo-player: "},
        {"settings",
         [&](const fs::path& f) {
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             // Writes one 'x' over the byte at the settings record's offset.
             io.seekp(offsetOf(EPayloadKind::Settings));
             io.write("x", 1);
         },
         "are damaged"},
        {"movie",
         [&](const fs::path& f) {
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             io.seekp(offsetOf(EPayloadKind::Movie));
             io.write("XYZ", 3);
         },
         "the movie cannot be played: "},
    };
    CTestKeyboard keyboard(m_server.Display());
    ASSERT_TRUE(keyboard.Ok());
    for (const SCase& c : cases) {
        // Each case damages a fresh copy of the executable, so damage from one case never carries
        // into the next.
        const fs::path copy = Out(std::string("damaged ") + c.what);
        fs::copy_file(exe, copy, fs::copy_options::overwrite_existing);
        c.damage(copy);
        const pid_t pid = Run(copy.string());
        ASSERT_GT(pid, 0);
        // The message waits for the viewer, who closes it.
        const auto box = WaitForWindow("Quillo Flash Player");
        ASSERT_TRUE(box) << c.what << ": " << ReadAll(Out("player.txt"));
        EXPECT_EQ(box->title, "Quillo Flash Player") << c.what;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        keyboard.Press({kReturn});
        // Exit code 1 follows closing the message; a crash would give a signal's code instead.
        EXPECT_EQ(WaitForExit(pid, 30), 1) << c.what;
        // Each case has its own expected text; the cut-short file is only required to print the
        // "quillo-player: " prefix.
        EXPECT_NE(ReadAll(Out("player.txt")).find(c.message), std::string::npos)
            << c.what << ": " << ReadAll(Out("player.txt"));
    }
}

}  // namespace
