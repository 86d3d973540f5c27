/*
 * Builds the menus, the capture panel and the project view, and holds the project, its file, the
 * compositor that renders frames, and controllers that each take the window as their host.
 * ShowFrame renders a frame through the compositor, keeps a clean copy, draws overlays and
 * refreshes the frame bar, label, duration and marks. m_bUpdating keeps widget signals from
 * feeding back during those refreshes. The preview runs on a single-shot timer: PlayFrame shows a
 * frame, arms the timer for its effective duration and emits FrameShown, and OnPlayTick picks the
 * next frame. Closing asks about unsaved changes, or autosaves at session end, and may leave a
 * restart request.
 */
#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QVBoxLayout>
#include <cstdio>
#include <filesystem>

#include "app/CaptureController.h"
#include "app/CrashSave.h"
#include "app/EditorController.h"
#include "app/FrameDurationControls.h"
#include "app/FrameMarks.h"
#include "app/FramePreview.h"
#include "app/NavigationController.h"
#include "app/OutsideEditController.h"
#include "app/ProjectOpsController.h"
#include "app/PublishController.h"
#include "app/RecordingController.h"
#include "app/ScreenFit.h"
#include "app/UploadController.h"
#include "app/WindowPlacement.h"
#include "editor/FrameScrollBar.h"
#include "editor/PreviewSchedule.h"
#include "platform/LocalHttpServer.h"
#include "platform/Prompter.h"
#include "project/file/ProjectFile.h"
#include "project/model/DemoProject.h"
#include "project/ops/TimingData.h"
#include "project/stream/FrameCompositor.h"
#include "publish/ProjectPublishSettings.h"
#include "publish/PublishSettings.h"
#include "settings/SettingsFiles.h"

namespace fs = std::filesystem;

// All controllers except the recording one are created before any widget exists.
CMainWindow::CMainWindow(CSettingsFiles& settings, SCommandLine commandLine, IPrompter& prompter,
                         SMainWindowHooks hooks)
    : m_settings(settings),
      m_commandLine(std::move(commandLine)),
      m_prompter(prompter),
      m_hooks(std::move(hooks)),
      m_recent(settings.m_state.m_recentFiles),
      m_pProject(std::make_unique<CDemoProject>()),
      m_pCapture(std::make_unique<CCaptureController>(*this)),
      m_pProjectOps(std::make_unique<CProjectOpsController>(*this)),
      m_pEditor(std::make_unique<CEditorController>(*this)),
      m_pNavigation(std::make_unique<CNavigationController>(*this)),
      m_pOutsideEdit(std::make_unique<COutsideEditController>(*this)),
      m_pPublish(std::make_unique<CPublishController>(*this)),
      m_pUpload(std::make_unique<CUploadController>(*this)) {
    setWindowTitle("Quillo");
    BuildMenus();
    // Must exist before BuildCapturePanel below connects the record button to it.
    m_pRecording = std::make_unique<CRecordingController>(*this);
    m_pRecording->BuildMenus(*menuBar());
    auto* pCentral = new QWidget(this);
    auto* pLayout = new QVBoxLayout(pCentral);
    m_pNotices = new QLabel(pCentral);
    m_pNotices->setObjectName("notices");
    m_pNotices->setWordWrap(true);
    m_pNotices->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pNotices->setStyleSheet(
        "QLabel { background: #fff4ce; color: #3b2f00; border: 1px solid #d9b600; padding: 4px; }");
    m_pNotices->hide();
    pLayout->addWidget(m_pNotices);
    pLayout->addWidget(BuildCapturePanel());
    m_pStack = new QStackedWidget(pCentral);
    auto* pEmpty = new QLabel("Open a project or start a recording.", m_pStack);
    pEmpty->setAlignment(Qt::AlignCenter);
    m_pStack->addWidget(pEmpty);
    m_pStack->addWidget(BuildProjectView());
    pLayout->addWidget(m_pStack, 1);
    setCentralWidget(pCentral);
    // Runs after BuildMenus because it needs the save action and the deleted-frames menu made
    // there.
    m_pEditor->BuildMenus(*menuBar(), *m_pFileMenu, m_pSaveAction, *m_pProjectOps->DeletedMenu());
    m_pNavigation->BuildMenus(*menuBar());
    m_pOutsideEdit->BuildMenus(*menuBar());
    statusBar()->addWidget(m_pEditor->PositionLabel());
    resize(800, 600);
    // Single-shot, because each PlayFrame restarts it with that frame's own duration.
    m_playTimer.setSingleShot(true);
    connect(&m_playTimer, &QTimer::timeout, this, &CMainWindow::OnPlayTick);
}

// Releases the recording controller before any other member is destroyed.
CMainWindow::~CMainWindow() {
    m_pRecording.reset();
}

void CMainWindow::BuildMenus() {
    m_pFileMenu = menuBar()->addMenu("&File");
    m_pOpenAction =
        m_pFileMenu->addAction(m_commandLine.bRecoverMode ? "Recover Quillo movie..." : "&Open...");
    m_pOpenAction->setShortcut(QKeySequence::Open);
    connect(m_pOpenAction, &QAction::triggered, this,
            [this] { m_commandLine.bRecoverMode ? RecoverChosen() : ChooseAndOpen(); });
    m_pSaveAction = m_pFileMenu->addAction("&Save");
    m_pSaveAction->setShortcut(QKeySequence::Save);
    connect(m_pSaveAction, &QAction::triggered, this, [this] {
        // The modified mark clears and the file joins the recent list only after a successful
        // save.
        if (m_bHasProject && m_pFile->Save()) {
            SetModified(false);
            AddRecent(m_pProject->m_pszFileName);
        }
    });
    m_pShowDemoAction = m_pFileMenu->addAction("&Show Demo");
    m_pShowDemoAction->setShortcut(QKeySequence("Alt+W"));
    connect(m_pShowDemoAction, &QAction::triggered, this, &CMainWindow::ShowDemo);
    m_pPreviewAction = m_pFileMenu->addAction("Pre&view");
    m_pPreviewAction->setShortcut(QKeySequence("Alt+P"));
    connect(m_pPreviewAction, &QAction::triggered, this,
            [this] { m_bPlaying ? StopPlaying() : Play(); });
    m_pPublish->BuildMenus(*m_pFileMenu, m_pShowDemoAction);
    m_pUpload->BuildMenus(*m_pFileMenu, m_pShowDemoAction);
    m_pRecentSeparator = m_pFileMenu->addSeparator();
    m_pFileMenu->addSeparator();
    m_pExitAction = m_pFileMenu->addAction("&Exit");
    connect(m_pExitAction, &QAction::triggered, this, &QWidget::close);
    m_pProjectOps->BuildMenus(*menuBar(), *m_pFileMenu, m_pRecentSeparator);
    // Publishing and uploading need a project; they are offered once one is open.
    for (const char* name : {"createOptions", "createDemo", "createExcerpt", "exportSettings",
                             "uploadPublish", "uploadQuick"}) {
        // Actions are found by object name; any name not present is skipped.
        if (auto* pAction = m_pFileMenu->findChild<QAction*>(name)) {
            m_projectCommands.push_back(pAction);
        }
    }
    m_projectCommands.insert(m_projectCommands.end(),
                             {m_pSaveAction, m_pShowDemoAction, m_pPreviewAction});
    // They stay disabled until ShowProject enables them.
    for (QAction* pAction : m_projectCommands) {
        pAction->setEnabled(false);
    }
}

QWidget* CMainWindow::BuildCapturePanel() {
    auto* pPanel = new QWidget(this);
    pPanel->setObjectName("capturePanel");
    m_pCapturePanel = pPanel;
    auto* pRow = new QHBoxLayout(pPanel);
    pRow->setContentsMargins(0, 0, 0, 0);
    pRow->addWidget(new QLabel("Capture:", pPanel));
    m_pCapture->BuildChoices(pRow);
    m_pRecordButton = new QPushButton("Start Recording", pPanel);
    m_pRecordButton->setObjectName("recordButton");
    connect(m_pRecordButton, &QPushButton::clicked, m_pRecording.get(),
            &CRecordingController::StartRecording);
    pRow->addWidget(m_pRecordButton);
    m_pEditButton =
        new QPushButton(m_commandLine.bRecoverMode ? "Recover Demo" : "Edit Demo", pPanel);
    m_pEditButton->setObjectName("editButton");
    // Triggers the open action, so the button opens or recovers just as the menu item does.
    connect(m_pEditButton, &QPushButton::clicked, m_pOpenAction, &QAction::trigger);
    pRow->addWidget(m_pEditButton);
    pRow->addStretch(1);
    return pPanel;
}

QWidget* CMainWindow::BuildProjectView() {
    auto* pView = new QWidget(m_pStack);
    auto* pLayout = new QVBoxLayout(pView);
    pLayout->setContentsMargins(0, 0, 0, 0);
    auto* pEditRow = new QHBoxLayout;
    m_pPreview = new CFramePreview(pView);
    m_pEditor->WatchPreview(*m_pPreview);
    pEditRow->addWidget(m_pPreview, 1);
    pEditRow->addWidget(m_pEditor->BuildSidePanel(pView));
    pLayout->addLayout(pEditRow, 1);
    m_pFrameBar = new CFrameScrollBar(pView);
    m_pEditor->SetScrollBar(*m_pFrameBar);
    m_pNavigation->AttachScrollBar(*m_pFrameBar);
    // Values set by code while m_bUpdating is true are ignored. Otherwise UpdateFrameInfo setting
    // the bar would call ShowFrame again.
    connect(m_pFrameBar, &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_bUpdating) {
            ShowFrame(static_cast<uint32_t>(value));
        }
    });
    pLayout->addWidget(m_pFrameBar);
    auto* pRow = new QHBoxLayout;
    m_pPlayButton = new QPushButton("Play", pView);
    m_pPlayButton->setObjectName("playButton");
    // Triggers the Preview action, which starts or stops the preview.
    connect(m_pPlayButton, &QPushButton::clicked, m_pPreviewAction, &QAction::trigger);
    pRow->addWidget(m_pPlayButton);
    m_pFrameLabel = new QLabel(pView);
    pRow->addWidget(m_pFrameLabel);
    m_pFrameMarks = new CFrameMarks(pView);
    pRow->addWidget(m_pFrameMarks);
    // Parented to the window as a QObject; its widgets go into the project view.
    m_pDurations = new CFrameDurationControls(this);
    m_pDurations->Build(*pRow, pView);
    connect(m_pDurations, &CFrameDurationControls::DurationChosen, this,
            &CMainWindow::SetShownDuration);
    pLayout->addLayout(pRow);
    return pView;
}

void CMainWindow::StartUp() {
    CProgramState& state = m_settings.m_state;
    // Only a saved rectangle whose right edge lies past its left edge is used; otherwise Qt's
    // default placement stays.
    if (state.m_rcMainWindow[2] > state.m_rcMainWindow[0]) {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const TWindowRect placed =
            PlaceOnScreen(state.m_rcMainWindow,
                          {screen.left(), screen.top(), screen.right() + 1, screen.bottom() + 1});
        // A window cannot be smaller than its contents: it then grows to the left and upward
        // so that it stays on the screen.
        const QSize size = QSize(placed[2] - placed[0], placed[3] - placed[1])
                               .expandedTo(minimumSizeHint())
                               .boundedTo(screen.size());
        // Example: on a 1920-wide screen, a 1000-wide window placed at 1500 moves to min(1500,
        // 920) = 920.
        const int x =
            std::max(screen.left(), std::min(placed[0], screen.right() + 1 - size.width()));
        const int y =
            std::max(screen.top(), std::min(placed[1], screen.bottom() + 1 - size.height()));
        setGeometry(QRect(QPoint(x, y), size));
    }
    if (m_commandLine.captureRect) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const auto clipped =
            ClipToScreen(*m_commandLine.captureRect, screen.width(), screen.height());
        if (!clipped) {
            m_prompter.Warning("The capture rectangle of /s: lies outside the screen.",
                               "Quillo Warning");
        } else {
            state.m_nCaptureMode = static_cast<int32_t>(ECaptureMode::SelectedArea);
            // The capture frame is stored as left, right, top, bottom.
            state.m_rcCaptureFrame = {clipped->x, clipped->x + clipped->width, clipped->y,
                                      clipped->y + clipped->height};
        }
    }
    KeepFramedOnScreen(*this);
    m_pCapture->Restore();
    FillRecentFiles();
    m_pRecording->Listen();
    // The zero timer runs this once the event loop is running. If the true-colour check fails, the
    // window closes and the command line is not run.
    QTimer::singleShot(0, this, [this] {
        if (!m_pRecording->CheckTrueColour()) {
            close();
            return;
        }
        RunCommandLine();
        OfferLeftovers();
    });
}

void CMainWindow::ShowProject() {
    m_bHasProject = true;
    SetModified(false);
    m_pEditor->ProjectOpened();
    // Each opened project gets a new compositor fed the file's stream sources.
    m_pCompositor = std::make_unique<CFrameCompositor>(*m_pProject);
    m_pCompositor->SetSources(m_pFile->StreamSources());
    RegisterFollowingPictures(*m_pProject, *m_pCompositor);
    UpdateCursorLook();
    for (QAction* pAction : m_projectCommands) {
        pAction->setEnabled(true);
    }
    // A recording starts from a window without a project (File > New), so the capture choices
    // and "Start Recording" give the editor their room.
    m_pCapturePanel->hide();
    // "[*]" is where the modified mark shows.
    setWindowTitle(QString::fromStdString(fs::path(m_pProject->m_pszFileName).filename().string()) +
                   "[*] - Quillo");
    m_bUpdating = true;
    // The range is at least 0..0, even with no frames. The page step is a tenth of the frames with
    // a minimum of 1: 250 frames give 25.
    m_pFrameBar->setRange(0, static_cast<int>(std::max<uint32_t>(m_pProject->FrameCount(), 1) - 1));
    m_pFrameBar->setPageStep(std::max(1, static_cast<int>(m_pProject->FrameCount() / 10)));
    m_bUpdating = false;
    m_pStack->setCurrentIndex(1);
    // The capture frame belongs to recording; over the editor it would only hide the picture.
    if (CCaptureFrameWnd* pFrame = CaptureFrame()) {
        pFrame->HideFrame();
    }
    FillRecentFiles();
    ShowFrame(0);
    m_pPreview->setFocus();
}

void CMainWindow::SetModified(bool bModified) {
    m_bModified = bModified;
    setWindowModified(bModified);
}

void CMainWindow::SavedAs() {
    SetModified(false);
    AddRecent(m_pProject->m_pszFileName);
    m_settings.m_state.m_strLastProjectFolder = ProjectFolder();
    setWindowTitle(QString::fromStdString(fs::path(m_pProject->m_pszFileName).filename().string()) +
                   "[*] - Quillo");
}

// Empty text is ignored. Each notice goes on its own line, and the bar stays shown once it has
// text.
void CMainWindow::AddNotice(const std::string& text) {
    if (text.empty()) {
        return;
    }
    const QString line = QString::fromStdString(text);
    m_pNotices->setText(m_pNotices->text().isEmpty() ? line : m_pNotices->text() + "\n" + line);
    m_pNotices->show();
}

QString CMainWindow::Notices() const {
    return m_pNotices->text();
}

QScrollBar* CMainWindow::FrameBar() const {
    return m_pFrameBar;
}

void CMainWindow::UpdateCursorLook() {
    if (!m_pCompositor || !m_pProject) {
        return;
    }
    CPublishSettings settings;
    ApplyProjectPublishSettings(m_pProject->m_Settings, settings);
    m_pCompositor->SetCursorLook(settings.m_cursor);
}

// Rebuilds the compositor's sources after the frames change, then shows the project's current
// frame again.
void CMainWindow::ReloadFrames() {
    m_pCompositor->SetSources(m_pFile->StreamSources());
    RegisterFollowingPictures(*m_pProject, *m_pCompositor);
    m_bUpdating = true;
    m_pFrameBar->setRange(0, static_cast<int>(m_pProject->FrameCount()) - 1);
    m_bUpdating = false;
    ShowFrame(m_pProject->CurrentIndex());
}

void CMainWindow::ShowFrame(uint32_t nIndex) {
    if (!m_bHasProject || m_pProject->FrameCount() == 0) {
        return;
    }
    // The index is clamped to the last frame: asking for 500 of 120 frames shows 119.
    nIndex = std::min(nIndex, m_pProject->FrameCount() - 1);
    // PlayFrame sets m_bPlayStep, so the preview's own steps get through without stopping it.
    if (m_bPlaying && !m_bPlayStep) {
        // Whatever else shows a frame (navigation, an edit) takes over from the preview.
        StopPlaying();
    }
    m_pCompositor->GoToFrame(nIndex);
    const CPixelPicture& picture = m_pCompositor->ShownPicture();
    if (picture.m_nWidth > 0 && picture.m_nHeight > 0) {
        // Wraps the compositor's pixels as 32-bit RGB rows of width * 4 bytes without copying
        // them. copy() then gives the window a picture of its own.
        const QImage view(reinterpret_cast<const uchar*>(picture.m_Pixels.data()), picture.m_nWidth,
                          picture.m_nHeight, picture.m_nWidth * 4, QImage::Format_RGB32);
        m_framePicture = view.copy();
        RedrawOverlays();
    }
    UpdateFrameInfo();
    m_pEditor->FrameShown();
}

// Overlays are drawn on a copy, so m_framePicture stays the clean frame and can be redrawn without
// rendering it again.
void CMainWindow::RedrawOverlays() {
    const CFrameInfo* pFrame = ShownFrameRecord();
    if (m_framePicture.isNull() || pFrame == nullptr) {
        return;
    }
    QImage shown = m_framePicture.copy();
    m_pEditor->DrawOverlays(*pFrame, shown);
    m_pPreview->SetPicture(std::move(shown), m_pEditor->Handles());
}

uint32_t CMainWindow::ShownFrame() const {
    return m_pCompositor ? m_pCompositor->CurrentIndex() : 0;
}

CFrameInfo* CMainWindow::ShownFrameRecord() const {
    return m_bHasProject && m_pCompositor ? m_pCompositor->CurrentFrame() : nullptr;
}

CCaptureFrameWnd* CMainWindow::CaptureFrame() const {
    return m_pCapture->Frame();
}

SCaptureChoice CMainWindow::CaptureChoice() const {
    return m_pCapture->Choice();
}

void CMainWindow::SetCaptureMode(int nMode) {
    m_pCapture->SetMode(nMode);
}

void CMainWindow::UpdateFrameInfo() {
    // Keeps the frame bar's valueChanged from calling ShowFrame while the bar is moved to the
    // shown frame.
    m_bUpdating = true;
    m_pFrameBar->setValue(static_cast<int>(ShownFrame()));
    m_pFrameLabel->setText(FrameText());
    m_pDurations->Show(*m_pProject, m_pCompositor->CurrentFrame());
    m_pFrameMarks->Show(m_pCompositor->CurrentFrame());
    m_bUpdating = false;
}

QString CMainWindow::FrameText() const {
    if (!m_bHasProject) {
        return {};
    }
    return QString("Frame %1 of %2").arg(ShownFrame() + 1).arg(m_pProject->FrameCount());
}

QString CMainWindow::DurationText() const {
    return CFrameDurationControls::DurationText(
        *m_pProject, m_pCompositor ? m_pCompositor->CurrentFrame() : nullptr);
}

// An unchanged value does nothing. Otherwise the preview stops and the frame's fields are written
// directly, outside the editor's history.
void CMainWindow::SetShownDuration(int32_t nHundredths) {
    CFrameInfo* pFrame = m_pCompositor ? m_pCompositor->CurrentFrame() : nullptr;
    if (pFrame == nullptr || pFrame->m_nDuration == nHundredths) {
        return;
    }
    StopPlaying();
    pFrame->m_nDuration = nHundredths;
    // The user's duration stays when the bubble or hotspot changes later.
    pFrame->m_nUserDuration = nHundredths;
    pFrame->m_bCustomDuration = 1;
    SetModified(true);
    UpdateFrameInfo();
}

void CMainWindow::Play() {
    if (!m_bHasProject || m_bPlaying) {
        return;
    }
    // When PreviewStartFrame finds no frame, nothing plays and the button keeps its text.
    const std::optional<uint32_t> nStart =
        PreviewStartFrame(*m_pProject, ShownFrame(), m_pEditor->DeletedHidden());
    if (!nStart) {
        return;
    }
    m_bPlaying = true;
    m_pPlayButton->setText("Stop");
    PlayFrame(*nStart);
}

void CMainWindow::PlayFrame(uint32_t nIndex) {
    m_bPlayStep = true;
    ShowFrame(nIndex);
    m_bPlayStep = false;
    m_pEditor->PreviewShows(*m_pCompositor->CurrentFrame());
    // The effective duration is in 1/100 s, so multiplying by 10 gives milliseconds: 150 becomes
    // 1500 ms.
    m_playTimer.start(m_pProject->EffectiveDuration(*m_pCompositor->CurrentFrame()) * 10);
    // Emitted after the frame is shown, so the sound controller starts that frame's sound along
    // with its picture.
    emit m_previewEvents.FrameShown(*m_pCompositor->CurrentFrame());
}

// The timer stops even when no preview runs, so a pending tick cannot fire later.
void CMainWindow::StopPlaying() {
    m_playTimer.stop();
    if (!m_bPlaying) {
        return;
    }
    m_bPlaying = false;
    m_pPlayButton->setText("Play");
    m_pEditor->PreviewStopped();
    // The selection's handles come back.
    RedrawOverlays();
    emit m_previewEvents.Stopped();
}

void CMainWindow::OnPlayTick() {
    const CFrameInfo* pFrame = m_pCompositor->CurrentFrame();
    // With no current frame, or no next frame, the preview ends.
    const std::optional<uint32_t> nNext =
        pFrame != nullptr ? NextPreviewFrame(*pFrame, ShownFrame(), m_pEditor->DeletedHidden())
                          : std::nullopt;
    if (!nNext) {
        StopPlaying();
        return;
    }
    PlayFrame(*nNext);
}

// The argument list is kept for whoever starts the program again; a refused close clears it.
void CMainWindow::RestartWith(std::vector<std::string> args) {
    m_restart = std::move(args);
    // Unsaved changes are asked about as at every close.
    close();
}

std::string CMainWindow::ProjectStem() const {
    return fs::path(m_pProject->m_pszFileName).stem().string();
}

std::string CMainWindow::ProjectFolder() const {
    std::string folder = fs::path(m_pProject->m_pszFileName).parent_path().string();
    return folder.empty() ? folder : folder + "/";
}

// The default name is the project's folder and stem with "_recovered". When asked, a cancelled
// dialog returns false and nothing is saved.
bool CMainWindow::EmergencySave(bool bAskName) {
    if (!m_bHasProject) {
        return false;
    }
    std::string name = ProjectFolder() + ProjectStem() + "_recovered.lumo";
    if (bAskName) {
        auto chosen = m_prompter.AskSaveName({"Save Quillo movie as...", name, kProjectFilter});
        if (!chosen) {
            return false;
        }
        name = *chosen;
    }
    return m_pFile->SaveAs(name);
}

// A crash-save plan is kept only for a modified project whose copy could be prepared; otherwise
// any kept plan is dropped.
void CMainWindow::PrepareCrashSave() {
    SProjectCopyPlan plan;
    if (!m_bHasProject || !m_bModified || !PrepareProjectCopy(*m_pFile, *m_pProject, plan)) {
        DropCrashSave();
        return;
    }
    KeepCrashSave(std::move(plan), ProjectFolder() + ProjectStem() + "_recovered.lumo");
}

// Set before close so closeEvent skips the modal-dialog check and saves without asking.
void CMainWindow::CloseForAutosave() {
    m_bAutosave = true;
    m_pRecording->EndForSessionEnd();
    close();
}

bool CMainWindow::SaveSettings() {
    const QRect g = geometry();
    // QRect's right and bottom are inclusive; the stored rectangle uses exclusive edges, hence the
    // + 1.
    m_settings.m_state.m_rcMainWindow = {g.left(), g.top(), g.right() + 1, g.bottom() + 1};
    m_pCapture->Store();
    return m_settings.Exit();
}

void CMainWindow::keyPressEvent(QKeyEvent* pEvent) {
    // The editor gets the first chance at navigation keys; the rest go to QMainWindow.
    if (m_pEditor->HandleNavigationKey(*pEvent)) {
        return;
    }
    QMainWindow::keyPressEvent(pEvent);
}

void CMainWindow::closeEvent(QCloseEvent* pEvent) {
    // While a modal dialog is open, an ordinary close is refused with a beep and a taskbar alert.
    if (!m_bAutosave && QApplication::activeModalWidget() != nullptr) {
        QApplication::beep();
        QApplication::alert(this);
        pEvent->ignore();
        return;
    }
    if (m_bAutosave) {
        m_pPublish->StopForExit();
    } else if (!m_pPublish->AllowClose()) {
        // Clearing the restart request means a refused close does not restart the program later.
        m_restart.reset();
        pEvent->ignore();
        return;
    }
    m_pUpload->StopForExit();
    StopPlaying();
    m_pRecording->EndForSessionEnd();
    if (m_bHasProject && m_bModified) {
        if (m_bAutosave) {
            // The autosave goes beside the project under the stem with "_autosave", without asking
            // the user.
            m_autosaveName = ProjectFolder() + ProjectStem() + "_autosave.lumo";
            m_pFile->SaveAs(m_autosaveName);
        } else {
            const std::string stem = ProjectStem();
            const EMsgAnswer answer = m_prompter.Message(
                {"Save changes to " + stem + " ?    ", stem + " has been changed",
                 EMsgIcon::Question, EMsgButtons::YesNoCancel, EMsgAnswer::Yes});
            // Cancel, or Yes followed by a failed save, keeps the window open; No closes without
            // saving.
            if (answer == EMsgAnswer::Cancel || (answer == EMsgAnswer::Yes && !m_pFile->Save())) {
                m_restart.reset();
                pEvent->ignore();
                return;
            }
        }
        SetModified(false);
    }
    if (m_bHasProject) {
        m_pFile->LeaveProject();
    }
    SaveSettings();
    // Holding Ctrl while the window closes asks for a restart with no arguments.
    if (!m_restart && (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier)) {
        m_restart = std::vector<std::string>{};
    }
    pEvent->accept();
}

void CMainWindow::FocusRecordButton() {
    m_pRecordButton->setFocus();
}
