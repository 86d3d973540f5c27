// Uploading from the editor on a private X server, driven by synthetic keyboard and mouse input:
// "&Quick Publish" with nothing stored asks for the server first, the upload runs behind a
// progress window and ends with a message; the settings are kept and the password is not.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/MainWindow.h"
#include "app/UploadDialog.h"
#include "platform/ScriptedPrompter.h"
#include "project/model/DemoProject.h"
#include "publish/upload/UploadTarget.h"
#include "settings/SettingsFiles.h"
#include "tests/app/TestStartup.h"
#include "tests/app/WindowTestInput.h"
#include "tests/app/WindowTestProject.h"
#include "tests/app/WindowTestWaits.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestKeySyms.h"
#include "tests/support/TestKeyboard.h"
#include "tests/support/UploadServers.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XTestInput.h"
#include "tests/support/XvfbServer.h"

namespace fs = std::filesystem;

namespace {

using namespace keysym;
using namespace testkeys;

// One X server, window manager and QApplication serve every test of the suite; each test gets its
// own folder, keyboard, mouse, prompter and window, and is skipped when no upload account is set
// up.
class UploadTestWindow : public ::testing::Test {
protected:
    // DISPLAY and the xcb platform are set before the QApplication is built, because Qt opens its
    // display connection when it is built. If the server is not running, the ASSERT only leaves
    // this function and s_pApp stays null, which each test's SetUp then reports.
    static void SetUpTestSuite() {
        s_pServer = new CXvfbServer(CXvfbServer::SOptions{1024, 768, true});
        ASSERT_TRUE(s_pServer->Running()) << s_pServer->Error();
        s_pManager = new CWindowManager(s_pServer->Display());
        setenv("DISPLAY", s_pServer->Display().c_str(), 1);
        qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char name[] = "quillo_tests_upload_window";
        static char* argv[] = {name, nullptr};
        s_pApp = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    // Deletes in reverse order of creation, so Qt's connection is closed before the window manager
    // and the server it talks to go away.
    static void TearDownTestSuite() {
        delete s_pApp;
        s_pApp = nullptr;
        delete s_pManager;
        s_pManager = nullptr;
        delete s_pServer;
        s_pServer = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(s_pApp, nullptr);
        std::string why;
        // TestUploadAccount fills m_account, or gives in `why` the reason the test is skipped.
        if (!TestUploadAccount(m_account, why)) {
            GTEST_SKIP() << why;
        }
        m_pKeyboard = std::make_unique<CTestKeyboard>(s_pServer->Display());
        m_pMouse = std::make_unique<CXTestInput>(s_pServer->Display());
        ASSERT_TRUE(m_pKeyboard->Ok());
        ASSERT_TRUE(m_pMouse->Ok());
        // No session bus: the password stays in the program.
        setenv("XDG_RUNTIME_DIR", m_dir.Path().c_str(), 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    void TearDown() override {
        // The window goes first and on its own, before the startup and prompter it was built with,
        // and Settle then runs with it already gone.
        m_pWindow.reset();
        Settle(100);
    }

    // Runs the command-line program with `args`, its output in quillo.out, which is printed if it
    // does not exit with status 0.
    void Quillo(std::vector<std::string> args) {
        args.insert(args.begin(), QUILLO_BIN);
        const pid_t pid = SpawnProgramTo(args, {}, m_dir.File("quillo.out"));
        EXPECT_EQ(WaitForExit(pid, 120), 0) << ReadAll(m_dir.File("quillo.out"));
    }

    CMainWindow& Open(const std::string& project) {
        m_pStartup = StartProgramWithoutHints(m_dir, {project});
        // A fixed place that fits on the 1024 x 768 screen; the window is built with m_prompter,
        // so its questions and messages are scripted and recorded.
        m_pStartup->Settings().m_state.m_rcMainWindow = {40, 40, 940, 700};
        m_pWindow = std::make_unique<CMainWindow>(m_pStartup->Settings(), m_pStartup->CommandLine(),
                                                  m_prompter);
        m_pWindow->StartUp();
        m_pWindow->show();
        // Keys go to the active window, so the wait covers both the loaded project and the focus.
        EXPECT_TRUE(Until([&] { return m_pWindow->HasProject() && m_pWindow->isActiveWindow(); }))
            << m_prompter.Transcript();
        Settle(300);
        return *m_pWindow;
    }

    void Press(std::initializer_list<xcb_keysym_t> keys) { PressAndSettle(*m_pKeyboard, keys); }
    // A command key for the main window, once it has the focus back from a closed dialog.
    void PressInWindow(QWidget& window, std::initializer_list<xcb_keysym_t> keys) {
        // If the window does not get the focus back within 5000, it asks for it and waits once
        // more; the keys are pressed either way.
        if (!Until([&] { return window.isActiveWindow(); }, 5000)) {
            window.activateWindow();
            Until([&] { return window.isActiveWindow(); }, 5000);
        }
        Press(keys);
    }
    void Type(const std::string& text) { TypeAndSettle(*m_pKeyboard, text); }
    void Click(QWidget* pWidget) {
        ASSERT_NE(pWidget, nullptr);
        // XTest moves the real pointer, so the widget's centre is mapped to screen coordinates.
        ClickAndSettle(*m_pMouse, pWidget->mapToGlobal(pWidget->rect().center()));
    }
    // Types into a field and checks it took the text: on a busy machine the window manager can
    // give the dialog the focus only after the first keys went elsewhere, so it tries again.
    void Fill(QLineEdit* pEdit, const std::string& text) {
        ASSERT_NE(pEdit, nullptr);
        // At most three tries, ending as soon as the field holds the text; Ctrl+A selects what is
        // there, so the typed text replaces it.
        for (int nTry = 0; nTry < 3 && pEdit->text().toStdString() != text; ++nTry) {
            Click(pEdit);
            Until([&] { return pEdit->hasFocus(); }, 3000);
            Press({kControl, 'a'});
            Type(text);
            Until([&] { return pEdit->text().toStdString() == text; }, 2000);
        }
        ASSERT_EQ(pEdit->text().toStdString(), text);
    }
    static std::string ProgressText(QWidget& window) {
        // Gives the progress label for a failure message, or "none shown" when no progress window
        // is visible.
        const auto* pProgress = window.findChild<QProgressDialog*>("uploadProgress");
        return pProgress != nullptr && pProgress->isVisible() ? pProgress->labelText().toStdString()
                                                              : "none shown";
    }
    void Shoot(QWidget& widget, const QString& name) {
        if (const char* dir = std::getenv("QUILLO_SCREENSHOT_DIR")) {
            // grab() paints the widget itself, so the picture does not depend on what covers it on
            // the screen.
            widget.grab().save(QString("%1/%2.png").arg(dir, name));
        }
    }

    static inline CXvfbServer* s_pServer = nullptr;
    static inline CWindowManager* s_pManager = nullptr;
    static inline QApplication* s_pApp = nullptr;
    CTempDir m_dir;
    STestAccount m_account;
    std::unique_ptr<CTestKeyboard> m_pKeyboard;
    std::unique_ptr<CXTestInput> m_pMouse;
    CScriptedPrompter m_prompter;
    std::unique_ptr<CStartup> m_pStartup;
    std::unique_ptr<CMainWindow> m_pWindow;
};

TEST_F(UploadTestWindow, QuickPublishAsksForTheServerThenUploadsThePublishedFiles) {
    const std::string project = m_dir.File("upload demo.lumo");
    ASSERT_TRUE(MakeTestProject(m_dir.Path().string(), project, {20, 20, 20}));
    // Publishing beforehand leaves the .htm and .swf files in the test's folder, the copies the
    // uploaded files are compared with.
    Quillo({"publish", project});
    const fs::path remote = m_dir.Path() / "ftp root";
    CFtpTestServer ftp;
    std::string why;
    ASSERT_TRUE(ftp.Start(m_dir.Path(), remote, false, why)) << why;

    CMainWindow& window = Open(project);
    // With nothing stored, Quick Publish opens the upload dialog instead of sending.
    PressInWindow(window, {kControl, 'p'});
    CUploadDialog* pDialog = nullptr;
    ASSERT_TRUE(Until([&] {
        pDialog = window.findChild<CUploadDialog*>("uploadDialog");
        return pDialog != nullptr && pDialog->isVisible();
    }));
    // The wait is not asserted: Fill clicks into each field and retries if the first keys go
    // elsewhere.
    Until([&] { return pDialog->isActiveWindow(); }, 5000);
    ASSERT_NO_FATAL_FAILURE(Fill(pDialog->findChild<QLineEdit*>("uploadHost"), "127.0.0.1"));
    auto* pPort = pDialog->findChild<QSpinBox*>();
    ASSERT_NE(pPort, nullptr);
    // The port is set directly, since it comes from the running FTP server.
    pPort->setValue(ftp.Port());
    ASSERT_NO_FATAL_FAILURE(Fill(pDialog->findChild<QLineEdit*>("uploadUser"), m_account.strUser));
    ASSERT_NO_FATAL_FAILURE(
        Fill(pDialog->findChild<QLineEdit*>("uploadPassword"), m_account.strPassword));
    ASSERT_NO_FATAL_FAILURE(Fill(pDialog->findChild<QLineEdit*>("uploadFolder"), "www/demo"));
    Shoot(*pDialog, "upload-settings");
    // The dialog is deleted once it closes.
    const QPointer<CUploadDialog> pOpen = pDialog;
    // The QPointer turns null once the dialog is deleted, so this check never reads a freed
    // dialog.
    const auto closed = [&] { return pOpen.isNull() || !pOpen->isVisible(); };
    Press({kReturn});
    if (!Until(closed, 5000)) {
        // The key went elsewhere (a busy window manager can keep the focus a moment longer).
        QPushButton* pUpload = nullptr;
        // Matched by its text, mnemonic ampersand included; the dialog is still there, since the
        // closed check failed.
        for (QPushButton* pButton : pDialog->findChildren<QPushButton*>()) {
            if (pButton->text() == "&Upload") {
                pUpload = pButton;
            }
        }
        ASSERT_TRUE(pUpload != nullptr && pUpload->isEnabled());
        Click(pUpload);
    }
    ASSERT_TRUE(Until(closed, 5000));
    // The progress window, while the web player's files go up.
    QProgressDialog* pProgress = nullptr;
    // The progress window is not asserted: a quick upload may end before its value goes above 0;
    // it is only photographed when seen.
    if (Until(
            [&] {
                pProgress = window.findChild<QProgressDialog*>("uploadProgress");
                return pProgress != nullptr && pProgress->isVisible() && pProgress->value() > 0;
            },
            5000)) {
        Shoot(*pProgress, "upload-progress");
    }

    // The upload ends with a message holding "Uploaded", which the prompter records; up to 180000
    // are allowed for it.
    ASSERT_TRUE(Until([&] { return m_prompter.Transcript().find("Uploaded") != std::string::npos; },
                      180000))
        << m_prompter.Transcript() << "\nprogress: " << ProgressText(window);
    for (const char* name : {"upload demo.htm", "upload demo.swf"}) {
        // Each remote file must have the same bytes as the local one published earlier.
        EXPECT_EQ(ReadAll((remote / "www/demo" / name).string()), ReadAll(m_dir.File(name)))
            << name;
    }
    EXPECT_TRUE(fs::exists(remote / "www/demo/ruffle"));

    // Kept with the project and in the program state, without the password.
    const CUploadTarget stored = LoadUploadTarget(window.Project().m_Settings.m_block);
    EXPECT_EQ(stored.m_strHost, "127.0.0.1");
    EXPECT_EQ(stored.m_nPort, ftp.Port());
    EXPECT_EQ(stored.m_strFolder, "www/demo");
    // The program state must hold the same target as the project, compared as a whole.
    EXPECT_EQ(LoadUploadTarget(window.Settings().m_state.m_block), stored);

    // Quick Publish again: no dialog, nothing to send, the password remembered for the run.
    const std::size_t before = m_prompter.Messages().size();
    PressInWindow(window, {kControl, 'p'});
    ASSERT_TRUE(Until([&] { return m_prompter.Messages().size() > before; }, 60000));
    EXPECT_NE(m_prompter.Messages().back().text.find("Uploaded 0 files"), std::string::npos)
        << m_prompter.Transcript();
}

}  // namespace
