// The main window's capture choices: "Full Screen" with its monitor list, "Selected Area" with
// "Pan", and "Active Window", the frame window they show, and the title "Quillo WxH".
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cstdlib>

#include "app/CaptureController.h"
#include "app/WindowHost.h"
#include "platform/X11ScreenSource.h"
#include "recording/FrameGeometry.h"
#include "settings/SettingsFiles.h"

namespace {

// The buttons in the order of the stored capture mode.
const char* const kModeNames[] = {"Full Screen", "Selected Area", "Active Window"};

// Qt's virtual geometry covers all screens together. It is used when X11 reports no monitors.
SScreenRect QtVirtualScreen() {
    const QRect v = QGuiApplication::primaryScreen()->virtualGeometry();
    return {v.x(), v.y(), v.width(), v.height()};
}

constexpr const char* kActiveWindowHint = "Click the window to record, then press Pause.";

}  // namespace

// Only the host is stored here. Restore, SetMode and ShowSize dereference m_pControls without a
// check, so BuildChoices must run before any of them.
CCaptureController::CCaptureController(IWindowHost& window) : m_window(window) {}

CCaptureController::~CCaptureController() = default;

void CCaptureController::BuildChoices(QHBoxLayout* pRow) {
    m_pControls = std::make_unique<SCaptureControls>();
    SCaptureControls& c = *m_pControls;
    QWidget* pPanel = pRow->parentWidget();
    c.pModes = new QButtonGroup(pPanel);
    // The button ids 0 to 2 are the mode numbers in kModeNames order, so idClicked passes them
    // straight to SetMode.
    for (int i = 0; i < 3; ++i) {
        c.pModeButtons[i] = new QPushButton(kModeNames[i], pPanel);
        c.pModeButtons[i]->setCheckable(true);
        c.pModes->addButton(c.pModeButtons[i], i);
        pRow->addWidget(c.pModeButtons[i]);
    }
    connect(c.pModes, &QButtonGroup::idClicked, this, [this](int id) { SetMode(id); });
    // The monitors are counted as the recording enumerates them.
    if (QGuiApplication::platformName() == "xcb") {
        c.pDisplay = std::make_unique<CX11Display>();
        if (c.pDisplay->IsOpen()) {
            c.pWindows = std::make_unique<CX11WindowSource>(*c.pDisplay);
            CX11ScreenSource screen(*c.pDisplay, false);
            c.monitors = screen.Monitors();
            c.virtualScreen = screen.VirtualScreen();
        }
    }
    // The fallback is a single monitor equal to the whole virtual screen.
    if (c.monitors.empty()) {
        c.virtualScreen = QtVirtualScreen();
        c.monitors.push_back(c.virtualScreen);
    }
    c.pMonitors = new QComboBox(pPanel);
    c.pMonitors->setObjectName("monitorList");
    // Index 0 of the combo is labelled All, and index i is labelled monitor i. The index is stored
    // in nMonitor as it is.
    c.nMonitors = static_cast<int>(c.monitors.size());
    c.pMonitors->addItem("All");
    for (int i = 1; i <= c.nMonitors; ++i) {
        c.pMonitors->addItem(QString::number(i));
    }
    connect(c.pMonitors, &QComboBox::currentIndexChanged, this, [this](int index) {
        // currentIndexChanged reports -1 when the combo has no current item, so the index is
        // raised to 0.
        m_pControls->choice.nMonitor = std::max(index, 0);
        ShowSize();
    });
    pRow->addWidget(c.pMonitors);
    c.pPan = new QCheckBox("Pan", pPanel);
    connect(c.pPan, &QCheckBox::toggled, this,
            [this](bool bOn) { m_pControls->choice.bPan = bOn; });
    pRow->addWidget(c.pPan);
    c.pHint = new QLabel(kActiveWindowHint, pPanel);
    c.pHint->setObjectName("captureHint");
    c.pHint->hide();
    pRow->addWidget(c.pHint, 1);

    // The frame window receives the window source, which is null when X11 is not available.
    c.pFrame = std::make_unique<CCaptureFrameWnd>(&m_window.Widget(), c.pWindows.get(),
                                                  m_window.CommandLine().bHidden);
}

void CCaptureController::Restore() {
    SCaptureControls& c = *m_pControls;
    const CProgramState& state = m_window.Settings().m_state;
    // Stored as left, right, top, bottom.
    const auto& r = state.m_rcCaptureFrame;
    // The stored rectangle is applied only when it is non-empty, with right above left and bottom
    // above top; otherwise the frame keeps its own rectangle.
    if (r[1] > r[0] && r[3] > r[2]) {
        c.pFrame->ApplyFrameRect({r[0], r[2], r[1], r[3]});
    }
    c.choice.bPan = m_window.CommandLine().bPan;
    c.pPan->setChecked(c.choice.bPan);
    // The stored mode is clamped to 0 to 2, so an out-of-range value cannot index past
    // pModeButtons.
    SetMode(std::clamp<int>(state.m_nCaptureMode, 0, 2));
}

void CCaptureController::Store() {
    // Store can run before BuildChoices has made the controls, and then it does nothing.
    if (!m_pControls) {
        return;
    }
    CProgramState& state = m_window.Settings().m_state;
    const SRect& r = m_pControls->pFrame->FrameRect();
    // The rectangle is written in the same left, right, top, bottom order that Restore reads.
    state.m_rcCaptureFrame = {r.left, r.right, r.top, r.bottom};
    state.m_nCaptureMode = static_cast<int32_t>(m_pControls->choice.mode);
}

void CCaptureController::SetMode(int nMode) {
    SCaptureControls& c = *m_pControls;
    const auto mode = static_cast<ECaptureMode>(nMode);
    // While bBusy is set, a nested request for one of the two window modes returns at once. A
    // request for Full Screen still goes through.
    if (mode != ECaptureMode::FullScreen && c.bBusy) {
        return;
    }
    c.bBusy = true;
    c.choice.mode = mode;
    // The mode is written to the program state immediately, not only when Store runs.
    m_window.Settings().m_state.m_nCaptureMode = nMode;
    c.pModeButtons[nMode]->setChecked(true);
    CCaptureFrameWnd& frame = *c.pFrame;
    frame.SetMode(mode);
    c.pHint->setVisible(mode == ECaptureMode::ActiveWindow);
    switch (mode) {
        case ECaptureMode::FullScreen:
            // The monitor list is shown only when there is more than one monitor to choose from.
            c.pMonitors->setVisible(c.nMonitors > 1);
            c.pPan->setVisible(false);
            frame.HideFrame();
            ShowSize();
            break;
        case ECaptureMode::SelectedArea: {
            c.pPan->setVisible(true);
            c.pPan->setEnabled(true);
            c.pMonitors->setVisible(false);
            // The frame's rectangle is clamped to the virtual screen's edges before the frame is
            // shown, and the clamped rectangle is then applied.
            const SRect clamped = ClampFrameToScreen(frame.FrameRect(), EdgesOf(c.virtualScreen));
            frame.ShowFrame();
            frame.ApplyFrameRect(clamped);
            m_window.FocusRecordButton();
            break;
        }
        case ECaptureMode::ActiveWindow:
            c.pPan->setVisible(false);
            c.pMonitors->setVisible(false);
            frame.SetInteractive(true);
            frame.ShowFrame();
            // The frame's own rectangle is applied again once the frame is visible, before the
            // frame starts following the active window.
            frame.ApplyFrameRect(frame.FrameRect());
            frame.FollowActiveWindow();
            break;
    }
    c.bBusy = false;
}

void CCaptureController::ShowSize() {
    SCaptureControls& c = *m_pControls;
    // The title shows a size only in full screen mode; the other modes leave the title as it is.
    if (c.choice.mode != ECaptureMode::FullScreen) {
        return;
    }
    const SScreenRect r = ScreenRectFor(c.choice, c.monitors, c.virtualScreen);
    m_window.Widget().setWindowTitle(QString::asprintf("Quillo %dx%d", r.width, r.height));
}

CCaptureFrameWnd* CCaptureController::Frame() const {
    return m_pControls ? m_pControls->pFrame.get() : nullptr;
}

SCaptureChoice CCaptureController::Choice() const {
    return m_pControls ? m_pControls->choice : SCaptureChoice{};
}
