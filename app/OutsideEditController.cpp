/*
 * Sends the shown frame's composed picture to an outside image program or the clipboard and brings
 * edited pictures back into the frames. Pictures go out through CExternalEditSlots, created on
 * first use from the temp folder and the project's file stem. A single-shot timer, re-armed after
 * each timeout, polls those slots and imports each changed picture into the frame it came from.
 * Import scales the picture to the project size, encodes it as a picture block and replaces the
 * frame's picture through the editor; Paste uses the same import.
 */
#include "app/OutsideEditController.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QUrl>
#include <filesystem>

#include "app/EditorController.h"
#include "app/RecordingController.h"
#include "app/WindowHost.h"
#include "editor/outside/ExternalEditSlots.h"
#include "editor/outside/ImagePrograms.h"
#include "platform/Prompter.h"
#include "project/model/DemoProject.h"
#include "project/stream/FrameCompositor.h"
#include "project/stream/PictureBlock.h"
#include "settings/SettingsFiles.h"

namespace {

constexpr const char* kWarning = "Quillo Warning";
constexpr const char* kError = "Quillo Error";

}  // namespace

COutsideEditController::COutsideEditController(IWindowHost& window) : m_window(window) {
    // Single-shot and restarted only after Poll returns, so a slow poll never overlaps the next,
    // and WriteSlot can pause polling with stop().
    m_pollTimer.setSingleShot(true);
    m_pollTimer.setInterval(CExternalEditSlots::kPollIntervalMs);
    connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        Poll();
        m_pollTimer.start();
    });
}

COutsideEditController::~COutsideEditController() = default;

void COutsideEditController::BuildMenus(QMenuBar& menuBar) {
    QMenu* pMenu = menuBar.addMenu("Picture");
    auto add = [this, pMenu](const QString& text, const QString& key, auto slot) {
        QAction* pAction = pMenu->addAction(text);
        if (!key.isEmpty()) {
            pAction->setShortcut(QKeySequence(key));
        }
        connect(pAction, &QAction::triggered, this, slot);
        return pAction;
    };
    add("&Edit\tAlt+E", "Alt+E", [this] { EditInDefaultEditor(); });
    add("Edit &With...", "", [this] { EditWith(); });
    pMenu->addSeparator();
    add("&Copy\tAlt+C", "Alt+C", [this] { CopyPicture(); });
    add("&Paste\tAlt+V", "Alt+V", [this] { PastePicture(); });
    connect(pMenu, &QMenu::aboutToShow, this, [this, pMenu] {
        for (QAction* pAction : pMenu->actions()) {
            pAction->setEnabled(m_window.ShownFrameRecord() != nullptr);
        }
    });
}

QImage COutsideEditController::ComposedPicture() const {
    CFrameCompositor* pCompositor = m_window.Compositor();
    // With no compositor or shown frame the result is a null image, which CopyPicture treats as
    // nothing to copy.
    if (pCompositor == nullptr || m_window.ShownFrameRecord() == nullptr) {
        return {};
    }
    const CPixelPicture& shown = pCompositor->ShownPicture();
    // The view wraps the compositor's pixels without copying them, at 4 bytes per pixel and
    // width*4 bytes per row; copy() below returns an owned image before the view goes away.
    const QImage view(reinterpret_cast<const uchar*>(shown.m_Pixels.data()), shown.m_nWidth,
                      shown.m_nHeight, shown.m_nWidth * 4, QImage::Format_RGB32);
    // In a pan recording the picture is the desktop; the recorded area is what gets edited.
    const CDemoProject& project = m_window.Project();
    // The crop starts at the compositor's origin and has the project's width and height.
    return view.copy(pCompositor->OriginX(), pCompositor->OriginY(), project.m_nWidth,
                     project.m_nHeight);
}

QString COutsideEditController::WriteSlot() {
    // Polling is paused while the slot is written and restarted at the end whether or not writing
    // succeeded.
    m_pollTimer.stop();
    if (!m_pSlots) {
        m_pSlots = std::make_unique<CExternalEditSlots>(
            QString::fromStdString(m_window.Settings().m_settings.m_strTempDirectory),
            QString::fromStdString(
                std::filesystem::path(m_window.Project().m_pszFileName).stem().string()));
    }
    QString error;
    const QString path = m_pSlots->Start(ComposedPicture(), m_window.ShownFrameRecord(), &error);
    // An empty path means Start failed; its message is shown here, so callers only return.
    if (path.isEmpty()) {
        m_window.Prompter().Error(error.toStdString(), kError);
    }
    m_pollTimer.start();
    return path;
}

void COutsideEditController::EditInDefaultEditor() {
    if (m_window.ShownFrameRecord() == nullptr) {
        return;
    }
    const QString path = WriteSlot();
    if (path.isEmpty()) {
        return;
    }
    // If no program opens the file, the slot just written is abandoned.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        m_pSlots->Abandon();
        m_window.Prompter().Error(
            "No image editor could be started for " + path.toStdString() + ".", kError);
    }
}

std::optional<SImageProgram> COutsideEditController::ChooseProgram(
    const std::vector<SImageProgram>& programs) {
    QStringList names;
    for (const SImageProgram& program : programs) {
        names << program.name;
    }
    bool bChosen = false;
    const QString name = QInputDialog::getItem(&m_window.Widget(), "Edit With",
                                               "Open the picture with:", names, 0, false, &bChosen);
    // The list is not editable, so the name comes from it; indexOf takes the first match, so
    // duplicate names resolve to the first program.
    const qsizetype nIndex = names.indexOf(name);
    if (!bChosen || nIndex < 0) {
        return std::nullopt;
    }
    return programs[size_t(nIndex)];
}

void COutsideEditController::EditWith() {
    if (m_window.ShownFrameRecord() == nullptr) {
        return;
    }
    const std::vector<SImageProgram> programs = FindImagePrograms(XdgDataFolders());
    if (programs.empty()) {
        m_window.Prompter().Warning("No installed program for pictures was found.", kWarning);
        return;
    }
    const std::optional<SImageProgram> program = ChooseProgram(programs);
    if (!program) {
        return;
    }
    const QString path = WriteSlot();
    if (path.isEmpty()) {
        return;
    }
    const QStringList command = ExecCommand(program->exec, program->name, path);
    // The first element is the program and the rest are its arguments; an empty command counts as
    // a failed start.
    if (command.isEmpty() || !QProcess::startDetached(command.first(), command.mid(1))) {
        m_pSlots->Abandon();
        m_window.Prompter().Error(program->name.toStdString() + " could not be started.", kError);
    }
}

int COutsideEditController::Poll() {
    // A save or another long operation shows its progress modally and lets timers run; the
    // frames must not change under it.
    if (!m_pSlots || !m_window.HasProject() || m_window.Recording().Recorder().Running() ||
        QApplication::activeModalWidget() != nullptr) {
        return 0;
    }
    return m_pSlots->Poll([this](CFrameInfo& frame, const QImage& picture) {
        // A frame removed from the project since its slot was written is not imported.
        if (m_window.Project().IndexOf(&frame) >= 0) {
            Import(frame, picture);
        }
    });
}

bool COutsideEditController::Import(CFrameInfo& frame, const QImage& picture) {
    const CDemoProject& project = m_window.Project();
    // Any other size is stretched to the project size without keeping the aspect ratio; both
    // branches end in RGB32, so each scan line holds 32-bit pixels.
    const QImage fitted = picture.size() == QSize(project.m_nWidth, project.m_nHeight)
                              ? picture.convertToFormat(QImage::Format_RGB32)
                              : picture
                                    .scaled(project.m_nWidth, project.m_nHeight,
                                            Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                    .convertToFormat(QImage::Format_RGB32);
    CPixelPicture pixels{fitted.width(), fitted.height(), {}};
    pixels.m_Pixels.reserve(size_t(fitted.width()) * size_t(fitted.height()));
    for (int y = 0; y < fitted.height(); ++y) {
        const auto* pRow = reinterpret_cast<const uint32_t*>(fitted.constScanLine(y));
        for (int x = 0; x < fitted.width(); ++x) {
            // The top byte is masked off, keeping the 24 colour bits; for example 0xFF336699 is
            // stored as 0x336699.
            pixels.m_Pixels.push_back(pRow[x] & 0xFFFFFF);
        }
    }
    std::vector<uint8_t> block = EncodePictureBlock(pixels);
    // An empty block counts as an encoding failure, and the frame is left unchanged.
    if (block.empty()) {
        m_window.Prompter().Error("The picture could not be compressed.", kError);
        return false;
    }
    // The picture replaces the frame's own picture; a reach over following frames belonged to
    // the picture it replaces.
    m_window.Editor().EditFrame("Edit Picture", frame, [&block](CFrameRecord& r) {
        r.m_pPicture = std::move(block);
        r.m_bPictureUndone = 0;
        r.m_bPictureLayer = 0;
        r.m_bPictureFollowing = 0;
    });
    return true;
}

void COutsideEditController::CopyPicture() {
    const QImage picture = ComposedPicture();
    // A null picture leaves the clipboard as it was.
    if (!picture.isNull()) {
        QGuiApplication::clipboard()->setImage(picture);
    }
}

void COutsideEditController::PastePicture() {
    CFrameInfo* pFrame = m_window.ShownFrameRecord();
    if (pFrame == nullptr) {
        return;
    }
    const QImage picture = QGuiApplication::clipboard()->image();
    if (picture.isNull()) {
        m_window.Prompter().Warning("The clipboard holds no picture to paste.", kWarning);
        return;
    }
    // Paste goes through the same Import as a polled file, so the picture is scaled and becomes
    // one history step.
    Import(*pFrame, picture);
}
